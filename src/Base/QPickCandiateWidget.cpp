// GUI thread only.
#include "QPickCandiateWidget.h"
#include "ui_QPickCandiateWidget.h"

#include "CGlobalInstance.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOption>

QPickCandiateWidget::QPickCandiateWidget(QString title, QString userId, bool polling, QWidget *parent)
    : QWidget(parent), ui(new Ui::QPickCandiateWidget), m_polling(polling)
{
    ui->setupUi(this);
    ui->lblPickTitle->setText(title);
    // The switch and m_polling both start from the argument; toggled is only connected at the end,
    // so m_polling is not set a second time here.
    ui->switchControl->setToggle(polling);

    // The strip is a child outside the layouts; showTip gives it its geometry.
    m_lblTip = new QLabel(this);
    m_lblTip->setObjectName("lblTip");
    m_lblTip->setAlignment(Qt::AlignCenter);
    m_lblTip->setStyleSheet("background:white;color:red;font-size:12px;font-family:\"Microsoft YaHei\";");
    m_lblTip->setText(tr("Please select user"));
    m_lblTip->hide();

    // The own user first, then the participants in the map's order; every
    // item carries the user's resource.
    ui->comboBox->clear();
    // The own user's item carries the resource of the own address; each participant's item carries
    // the user list's key, which is what userId and getUserId compare against.
    ui->comboBox->addItem(QString::fromStdString(CGlobalInstance::sessionText(&user_session::userName)),
                          QString::fromStdString(
                              CGlobalInstance::getResource(CGlobalInstance::sessionText(&user_session::userJid))));
    for (const auto &entry : CGlobalInstance::getUserList()) {
        ui->comboBox->addItem(QString::fromStdString(entry.second.nickname), QString::fromStdString(entry.first));
    }
    // Stays -1 when no item's data equals userId exactly, and setCurrentIndex(-1) then leaves the
    // combo with nothing selected.
    int selected = -1;
    for (int i = 0; i < ui->comboBox->count(); ++i) {
        if (ui->comboBox->itemData(i, Qt::UserRole).toString() == userId) {
            selected = i;
            break;
        }
    }
    ui->comboBox->setCurrentIndex(selected);

    // Connected after the selection above, which therefore raises nothing.
    connect(ui->comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Index -1 comes from clearSelection; ignoring it keeps sigIndexChange from firing and
        // keeps the strip that clearSelection shows right after.
        if (index == -1) {
            return;
        }
        // Choosing any user removes the red strip.
        m_lblTip->hide();
        emit sigIndexChange(ui->comboBox->itemData(index, Qt::UserRole).toString());
    });
    // The switch is the only thing that sets m_polling here; stopPolling also sets it directly,
    // without relying on what setToggle emits.
    connect(ui->switchControl, &SwitchControl::toggled, this, [this](bool checked) { m_polling = checked; });
}

QPickCandiateWidget::~QPickCandiateWidget()
{
    delete ui;
}

QString QPickCandiateWidget::getUserId() const
{
    if (ui->comboBox->currentIndex() < 0) {
        return QString();
    }
    return ui->comboBox->currentData(Qt::UserRole).toString();
}

void QPickCandiateWidget::clearSelection()
{
    ui->comboBox->setCurrentIndex(-1);
    showTip();
    stopPolling();
}

void QPickCandiateWidget::showTip()
{
    // The strip takes the widget's size at the time of the call: a 20-pixel band across the full
    // width at the bottom edge.
    m_lblTip->setGeometry(0, height() - 20, width(), 20);
    m_lblTip->show();
    // Raised so it lies over the combo and switch instead of under them.
    m_lblTip->raise();
}

void QPickCandiateWidget::stopPolling()
{
    ui->switchControl->setToggle(false);
    m_polling = false;
}

bool QPickCandiateWidget::isTipVisible() const
{
    // isVisibleTo reports the strip's own state even while the dialog itself is not yet shown or
    // is hidden.
    return m_lblTip->isVisibleTo(this);
}

void QPickCandiateWidget::paintEvent(QPaintEvent *event)
{
    // A plain QWidget subclass draws its style-sheet background only
    // through the style.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}

void QPickCandiateWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPollingRow();
}

void QPickCandiateWidget::fitPollingRow()
{
    constexpr int kSideMargin = 10;
    const int row = ui->lblPolling->sizeHint().width() + ui->horizontalLayout_2->spacing() +
                    ui->switchControl->minimumWidth();
    // Half the room left beside the row, clamped to 0 to 10. Example: width 200, row 150 gives 25,
    // so 10; width 160 gives 5; width 140 gives -5, so 0.
    const int side = qBound(0, (width() - row) / 2, kSideMargin);
    QMargins margins = ui->verticalLayout_2->contentsMargins();
    // Margins are only set when they change, since every setContentsMargins invalidates the
    // layout.
    if (margins.left() != side || margins.right() != side) {
        margins.setLeft(side);
        margins.setRight(side);
        ui->verticalLayout_2->setContentsMargins(margins);
    }
}
