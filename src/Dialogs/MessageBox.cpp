// GUI thread.
#include "MessageBox.h"
#include "ui_MessageBox.h"

#include "CGlobalInstance.h"
#include "ResourceImages.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

namespace {
// A text wider than this wraps; the box grows in height instead.
constexpr int kMaxTextWidth = 460;
constexpr int kAutoCloseMs = 5000;
} // namespace

MessageBox::MessageBox(int code, bool modal, QWidget *parent) : QWidget(parent), ui(new Ui::MessageBox)
{
    ui->setupUi(this);
    setWindowIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    // A title bar with the close button only, above other windows.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        setWindowModality(Qt::ApplicationModal);
    }
    setWindowTitle(tr("Information"));
    ui->lblMsgText->setWordWrap(true);
    setIconPath(QStringLiteral(":/icons/error"));

    setText(CGlobalInstance::getErrorByCode(code));
    ui->btnCancel->hide();

    connect(ui->btnOK, &QPushButton::clicked, this, [this]() {
        emit sigOk();
        close();
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this]() {
        emit sigCancel();
        close();
    });
}

MessageBox::~MessageBox()
{
    delete ui;
}

void MessageBox::setImportant(bool showCancel)
{
    setIconPath(QStringLiteral(":/icons/important"));
    ui->btnCancel->setVisible(showCancel);
}

void MessageBox::setImportantText(const QString &text)
{
    setIconPath(QStringLiteral(":/icons/important"));
    setText(text);
}

void MessageBox::setQuestion(const QString &text)
{
    ui->btnCancel->show();
    setImportantText(text);
}

void MessageBox::setError(const QString &text)
{
    setIconPath(QStringLiteral(":/icons/error"));
    setText(text);
}

void MessageBox::setTextSelectable()
{
    ui->lblMsgText->setTextFormat(Qt::PlainText);
    ui->lblMsgText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QPoint MessageBox::centerPosition(const QSize &screenSize, const QSize &boxSize)
{
    return QPoint((screenSize.width() - boxSize.width()) / 2, (screenSize.height() - boxSize.height()) / 2 - 32);
}

void MessageBox::showCenter()
{
    show();
    move(centerPosition(CGlobalInstance::getScreenRect().size(), size()));
}

void MessageBox::autoClose()
{
    // Bound to the box: a box that is already gone cancels the timer.
    QTimer::singleShot(kAutoCloseMs, this, [this]() {
        if (isVisible()) {
            close();
        }
    });
}

void MessageBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return;
    }
    if (ui->btnOK->hasFocus()) {
        emit sigOk();
        close();
    } else if (ui->btnCancel->hasFocus()) {
        close();
    }
}

void MessageBox::setIconPath(const QString &path)
{
    ui->lblMsgImage->setPixmap(ResourceImages::pixmap(path));
}

void MessageBox::setText(const QString &text)
{
    ui->lblMsgText->setText(text);
    // The form is 300 x 150; a longer text makes the box wider up to a limit
    // and then taller, so that no text is cut off.
    ensurePolished();
    ui->lblMsgText->ensurePolished();
    const QFontMetrics metrics(ui->lblMsgText->font());
    const int fullWidth = metrics.horizontalAdvance(text) + 2;
    const int textWidth = qMin(fullWidth, kMaxTextWidth);
    ui->lblMsgText->setMinimumWidth(textWidth);
    const int textHeight = qMax(30,
                                metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text).height() +
                                    4);
    ui->lblMsgText->setMinimumHeight(textHeight);
    // Margins 9 + 15, the text row and the button row, with room between.
    const int height = 9 + 15 + qMax(textHeight, 40) + 30 + 40;
    resize(QSize(layout()->totalMinimumSize().width(), height).expandedTo(QSize(300, 150)));
}
