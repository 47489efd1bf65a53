// GUI thread only.
#include "QLayoutManagerWidget.h"
#include "LogHandler.h"
#include "ui_QLayoutManagerWidget.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"
#include "LayoutPositions.h"
#include "QPickCandiateWidget.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QtDebug>

QLayoutManagerWidget::QLayoutManagerWidget(QWidget *parent) : QWidget(parent), ui(new Ui::QLayoutManagerWidget)
{
    ui->setupUi(this);
    // Without the customize hint the window manager keeps its minimise and
    // maximise buttons.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowModal);
    setWindowIcon(QIcon(":/images/logo"));
    setWindowTitle(tr("LayoutManager"));

    // The tab follows the mode the service announced: Tiles opens on page 1, any other mode on
    // page 0 (Surround).
    m_tabIndex = g_splitScreenMode == SplitScreenTiles ? 1 : 0;
    ui->tabManagerWidget->setCurrentIndex(m_tabIndex);

    // Both rows lay their pickers out on placeholder widgets, edge to edge.
    m_mainLayout = new QHBoxLayout(ui->mainscreenWidget);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_subLayout = new QHBoxLayout(ui->subVideoWidget);
    m_subLayout->setContentsMargins(0, 0, 0, 0);

    // The tab changes by click, wheel, Ctrl+Tab or arrow keys: whatever made
    // it, the pickers and what OK sends follow the page shown.
    connect(ui->tabManagerWidget, &QTabWidget::currentChanged, this, &QLayoutManagerWidget::onTabChanged);
    connect(ui->btnOk, &QPushButton::clicked, this, &QLayoutManagerWidget::onOk);
}

QLayoutManagerWidget::~QLayoutManagerWidget()
{
    // The tab widget goes after this part of the dialog; the pages it drops
    // then change its current tab.
    disconnect(ui->tabManagerWidget, nullptr, this, nullptr);
    // The pickers are deleted here while the row layouts still exist; delete ui then takes the
    // layouts with their widgets.
    clearPickers();
    delete ui; // the row layouts go with their widgets
}

void QLayoutManagerWidget::showLayout()
{
    show();
    buildPickers();
}

void QLayoutManagerWidget::slotUpdateLayout()
{
    // Only a change in the number of participants rebuilds; with the same number the pickers, and
    // any choices not yet sent, stay.
    if (m_pickers.size() == g_participantList.size()) {
        return;
    }
    clearPickers();
    buildPickers();
}

// ---- building ----------------------------------------------------------------------

void QLayoutManagerWidget::clearPickers()
{
    for (QHBoxLayout *layout : {m_mainLayout, m_subLayout}) {
        // takeAt(0) until null empties the row, stretches included; the pickers those items held
        // are deleted in the next loop.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item; // a widget item leaves its widget alone
        }
    }
    for (QPickCandiateWidget *picker : m_pickers) {
        delete picker;
    }
    m_pickers.clear();
}

void QLayoutManagerWidget::buildPickers()
{
    const int count = static_cast<int>(g_participantList.size());
    // The Tiles tab builds its grid for any count. Surround builds only with at least one
    // participant: the master row from surroundRow(0) and the sub row from surroundRow(count).
    if (m_tabIndex == 1) {
        addTilesGrid();
    } else if (count >= 1) {
        addSurroundRow(0, m_mainLayout);
        addSurroundRow(count, m_subLayout);
    }
}

bool QLayoutManagerWidget::storedPolling(int position)
{
    // g_layoutList holds the polling flags onOk last had accepted; a position past its end reads
    // as not polling.
    return position < static_cast<int>(g_layoutList.size()) && g_layoutList[static_cast<size_t>(position)];
}

void QLayoutManagerWidget::addSurroundRow(int count, QHBoxLayout *layout)
{
    // Stretches on both sides centre the fixed-width pickers in the row.
    layout->addStretch();
    for (const LayoutPositions::RowPicker &row : LayoutPositions::surroundRow(count)) {
        // The master row (count 0) is titled masterScreen; each sub position shows its number.
        const QString title = count == 0 ? tr("masterScreen") : QString::number(row.position);
        // createPicker gives no parent; addWidget below hands the picker to the row's widget.
        QPickCandiateWidget *picker = createPicker(title, getParticipantId(row.position), storedPolling(row.position));
        picker->setFixedWidth(row.width);
        layout->addWidget(picker);
    }
    layout->addStretch();
}

void QLayoutManagerWidget::addTilesGrid()
{
    const int count = static_cast<int>(g_participantList.size());
    const std::optional<LayoutPositions::Grid> grid = LayoutPositions::tilesGrid(count);
    // When tilesGrid has no grid for this count, no pickers are built, and OK then sends only the
    // mode change.
    if (!grid) {
        return;
    }
    // The area's size is read here, after showLayout has shown the dialog.
    addTiles(count, ui->managerWidget->width(), ui->managerWidget->height(), grid->rows, grid->columns);
}

void QLayoutManagerWidget::addTiles(int count, int width, int height, int rows, int cols)
{
    // tilesRects places the tiles from the count and the area alone.
    Q_UNUSED(rows);
    Q_UNUSED(cols);
    const std::vector<QRect> rects = LayoutPositions::tilesRects(count, width, height);
    for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
        // Tiles pickers are not in a layout: they belong to the Tiles page, are placed by
        // setGeometry and shown one by one. Titles count from 1 while participants count from 0,
        // so tile "1" starts with participant 0.
        auto *picker = new QPickCandiateWidget(QString::number(i + 1), getParticipantId(i), storedPolling(i),
                                               ui->tabTiles);
        connect(picker, &QPickCandiateWidget::sigIndexChange, this,
                [this, picker](QString endpoint) { onPickerChanged(picker, endpoint); });
        picker->setGeometry(rects[static_cast<size_t>(i)]);
        picker->show();
        m_pickers.push_back(picker);
    }
}

QPickCandiateWidget *QLayoutManagerWidget::createPicker(QString title, QString userId, bool polling)
{
    auto *picker = new QPickCandiateWidget(title, userId, polling, nullptr);
    connect(picker, &QPickCandiateWidget::sigIndexChange, this,
            [this, picker](QString endpoint) { onPickerChanged(picker, endpoint); });
    m_pickers.push_back(picker);
    return picker;
}

QString QLayoutManagerWidget::getParticipantId(int index) const
{
    // An index outside the list yields an empty id: the picker starts with no user, and OK asks
    // for one with showTip.
    if (index < 0 || index >= static_cast<int>(g_participantList.size())) {
        return QString();
    }
    return QString::fromStdString(LayoutPositions::entryUserId(g_participantList[static_cast<size_t>(index)]));
}

// ---- the user's choices -------------------------------------------------------------

void QLayoutManagerWidget::onPickerChanged(QPickCandiateWidget *picker, const QString &endpoint)
{
    // One user fills at most one position: the position that had the user
    // loses it and says so.
    picker->stopPolling();
    // Any other position that held the chosen user is cleared, so one user fills at most one
    // position.
    for (QPickCandiateWidget *other : m_pickers) {
        if (other != picker && other->getUserId() == endpoint) {
            other->clearSelection();
        }
    }
}

void QLayoutManagerWidget::onTabChanged(int index)
{
    // The current index again, or -1 when the tab widget has no page left, rebuilds nothing.
    if (index == m_tabIndex || index < 0) {
        return;
    }
    m_tabIndex = index;
    clearPickers();
    buildPickers();
}

void QLayoutManagerWidget::onOk()
{
    // The role may have gone while the dialog was open.
    if (!ConferenceActions::userIsModerator()) {
        qInfo() << "QLayoutManagerWidget: not moderator, nothing sent";
        return;
    }
    // Every position must name a user before anything is sent.
    bool complete = true;
    // Every empty position shows its tip, not only the first found, before OK gives up.
    for (QPickCandiateWidget *picker : m_pickers) {
        if (picker->getUserId().isEmpty()) {
            picker->showTip();
            complete = false;
        }
    }
    if (!complete) {
        qDebug() << "empty";
        return;
    }

    // Any announced mode other than Surround counts as Tiles. When the tab shown differs, the
    // other mode is sent first: announced Surround with the Tiles tab sends Tiles, announced Tiles
    // with the Surround tab sends Surround.
    const bool tilesAnnounced = g_splitScreenMode != SplitScreenSurround;
    if ((m_tabIndex == 1) != tilesAnnounced) {
        const int mode = g_splitScreenMode == SplitScreenSurround ? SplitScreenTiles : SplitScreenSurround;
        // A refused mode change stops OK before the selection, and the dialog stays open.
        if (g_interface->SetSplitScreen(mode) != 0) {
            qInfo() << "QLayoutManagerWidget: SetSplitScreen" << mode << "refused";
            return;
        }
    }
    // With no positions there is nothing to select, so the dialog closes after the mode change.
    if (m_pickers.empty()) {
        close();
        return;
    }

    QString text;
    std::vector<bool> flags;
    for (size_t i = 0; i < m_pickers.size(); ++i) {
        QPickCandiateWidget *picker = m_pickers[i];
        // Positions are joined in creation order: three pickers with the second one polling give
        // "u1,polling,u3" and the flags false, true, false.
        text += picker->isPolling() ? QStringLiteral("polling") : picker->getUserId();
        flags.push_back(picker->isPolling());
        if (i + 1 < m_pickers.size()) {
            text += ",";
        }
    }
    qDebug() << "==SelectParticipants==" << LogHandler::logged(text);
    if (g_interface->SelectParticipants(text.toStdString()) != 0) {
        return;
    }
    // The flags are stored only once the service took the selection; storedPolling reads them when
    // pickers are built next.
    g_layoutList = flags;
    close();
}
