// The share picker (see ScreenShareWidget.h).
#include "ScreenShareWidget.h"
#include "ui_ScreenShareWidget.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"
#include "DesktopCapture.h"
#include "ScreenItem.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabBar>
#include <QWindow>

#include <algorithm>

namespace {
// Tab indices double as indices into m_chosen, so the screen choice (slot 0) and the window choice
// (slot 1) are kept apart. chosenId, updateShareButton and share all rely on there being exactly
// these two tabs.
constexpr int kScreenTab = 0;
constexpr int kWindowTab = 1;
// Shown when a share could not be started.
constexpr int kShareFailedCode = 100031;

// Decodes the capture library's encoded image buffer and fits it into a tile, keeping the aspect
// ratio. A missing, empty or undecodable buffer gives a null pixmap. Example: a 1920x1080 picture
// in a 284x295 tile scales to about 284x160.
QPixmap thumbnail(const std::uint8_t *bytes, int size, const QSize &tile)
{
    QPixmap pixmap;
    if (bytes != nullptr && size > 0) {
        pixmap.loadFromData(bytes, static_cast<uint>(size));
    }
    if (pixmap.isNull()) {
        return pixmap;
    }
    // FastTransformation is used because every tile is scaled again on each refill.
    return pixmap.scaled(tile, Qt::KeepAspectRatio, Qt::FastTransformation);
}
} // namespace

ScreenShareWidget::ScreenShareWidget(int ownWindowId, QWidget *parent)
    : QWidget(parent), ui(new Ui::ScreenShareWidget), m_ownWindowId(ownWindowId)
{
    // 1. Form, title, icon.
    ui->setupUi(this);
    setWindowTitle(tr("Screen Share"));
    setWindowIcon(QIcon(":/images/logo"));

    // 2. A modal dialog without minimise and maximise buttons.
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowMaximizeButtonHint);
    // Every close path (Cancel, a finished share, a failed share) frees the widget, so the
    // destructor runs after each of them.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowModal);
    setFixedSize(700, 480);

    // 3, 4. The screen tab; the capture instance.
    ui->tabWidget->setCurrentIndex(kScreenTab);
    // The capture instance must exist before the first fill, which reads the source list and
    // thumbnails from it.
    m_capture = DesktopCapture::create();

    // 5. Both lists alike.
    for (QListWidget *list : {ui->screenListWidget, ui->windowListWidget}) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setViewMode(QListView::IconMode);
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
        list->setSpacing(20);
        // The fill functions derive tile sizes from these fixed 668x360 list dimensions, so they
        // must be set before fillScreenList runs.
        list->setFixedSize(668, 360);
    }

    // 6. The hint of the window tab.
    m_hint = new QLabel(this);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setText(tr("*Some applications are not open yet"));
    m_hint->setStyleSheet("background:white;color:red;font-size:12px;font-family:Microsoft YaHei");
    m_hint->setGeometry(15, 430, 300, 20);
    // The hint must exist before fillScreenList runs, because fillScreenList hides it and
    // fillWindowList shows it.
    m_hint->hide();

    // 7. The screens.
    fillScreenList();

    // 8. Selections, tabs, buttons.
    connect(ui->screenListWidget, &QListWidget::currentItemChanged, this,
            [this] { onCurrentItemChanged(ui->screenListWidget, kScreenTab); });
    // Each lambda passes its own list and tab, so one handler updates the right m_chosen slot.
    connect(ui->windowListWidget, &QListWidget::currentItemChanged, this,
            [this] { onCurrentItemChanged(ui->windowListWidget, kWindowTab); });
    // tabBarClicked fires while the old tab is still current, so onTabBarClicked can skip
    // refilling the tab already shown. currentChanged then sets the button for the tab that is now
    // visible.
    connect(ui->tabWidget, &QTabWidget::tabBarClicked, this, &ScreenShareWidget::onTabBarClicked);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &ScreenShareWidget::updateShareButton);
    connect(ui->btnScreenShare, &QPushButton::clicked, this, &ScreenShareWidget::share);
    connect(ui->btnScreenCancel, &QPushButton::clicked, this, &QWidget::close);
    // The screen tab starts with its first screen chosen.
    if (ui->screenListWidget->count() > 0) {
        // Signals are not blocked here, so currentItemChanged fires and onCurrentItemChanged
        // stores the first screen's id as the screen choice.
        ui->screenListWidget->setCurrentRow(0);
    }
    // When no screen is listed, no selection signal fires, so the button state is set here
    // directly.
    updateShareButton();
}

ScreenShareWidget::~ScreenShareWidget()
{
    qDebug() << "~ScreenShareWidget";
    // clearList deletes the tile widgets with signals blocked. It has to run before delete ui,
    // because it reaches the lists through ui.
    clearList(ui->screenListWidget);
    clearList(ui->windowListWidget);
    delete ui;
}

std::optional<int> ScreenShareWidget::chosenId(int tab) const
{
    // Any other tab value yields no choice instead of indexing outside the two-slot array.
    return tab == kScreenTab || tab == kWindowTab ? m_chosen[tab] : std::nullopt;
}

bool ScreenShareWidget::isOwnWindow(std::int64_t id)
{
    // The program's own windows (a viewer's annotation layer, the bar, a
    // notice) are no application windows to share.
    const QList<QWindow *> windows = QGuiApplication::allWindows();
    // Windows without a native handle are skipped, because QWindow::winId() would create one just
    // to compare it.
    return std::any_of(windows.begin(), windows.end(), [id](const QWindow *window) {
        return window->handle() != nullptr && static_cast<std::int64_t>(window->winId()) == id;
    });
}

bool ScreenShareWidget::isExcludedTitle(const std::string &title)
{
    // This is a case-sensitive substring match: a title that contains one of these words anywhere
    // is excluded.
    for (const char *word : {"tavro_desktop", "Meeting", "Pelvarine"}) {
        if (title.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void ScreenShareWidget::slotTranslatorLanguage()
{
    ui->tabWidget->setTabText(kScreenTab, tr("Desktop Screen"));
    ui->tabWidget->setTabText(kWindowTab, tr("Application Window"));
    ui->btnScreenShare->setText(tr("Share"));
    ui->btnScreenCancel->setText(tr("Cancel"));
    setWindowTitle(tr("Screen Share"));
}

void ScreenShareWidget::onTabBarClicked(int index)
{
    if (index == ui->tabWidget->currentIndex()) {
        return;
    }
    // Switching tabs always reads the sources again, so each list shows the screens or windows as
    // they are at that moment.
    if (index == kScreenTab) {
        fillScreenList();
        return;
    }
    fillWindowList();
}

void ScreenShareWidget::clearList(QListWidget *list)
{
    // Refilling never changes the choice: block the selection signal.
    const bool blocked = list->blockSignals(true);
    while (list->count() > 0) {
        QListWidgetItem *item = list->item(0);
        // The tile widget is deleted explicitly. takeItem only detaches the item from the list, so
        // the item is deleted here as well.
        delete list->itemWidget(item);
        delete list->takeItem(0);
    }
    // The signal-blocking state that blockSignals returned is restored, so a caller that had
    // signals blocked keeps them blocked.
    list->blockSignals(blocked);
}

void ScreenShareWidget::fillScreenList()
{
    m_hint->hide();
    QListWidget *list = ui->screenListWidget;
    clearList(list);
    // m_sources is shared by both fill functions and overwritten each time; true asks for screens,
    // and fillWindowList passes false.
    m_capture->getSourceList(&m_sources, true);
    // A single screen gets two thirds of the list, 445x240. With two or more screens, tiles are
    // laid out two per row at (668-100)/2 by 360-65, which is 284x295.
    QSize tile(2 * list->width() / 3, 2 * list->height() / 3);
    if (m_sources.size() > 1) {
        tile = QSize((list->width() - 100) / 2, list->height() - 65);
    }
    for (const capture_source &source : m_sources) {
        int size = 0;
        // The size is an out parameter; a zero size or null buffer makes thumbnail return a null
        // pixmap, but the screen is still listed.
        const std::uint8_t *bytes = m_capture->getScreenThumbnail(&size, source.id);
        auto *item = new QListWidgetItem();
        auto *widget = new ScreenItem(static_cast<int>(source.id), true, nullptr);
        widget->setFixedSize(tile);
        widget->setImage(thumbnail(bytes, size, tile));
        item->setSizeHint(tile);
        list->addItem(item);
        list->setItemWidget(item, widget);
        // The earlier choice is reselected with signals blocked so onCurrentItemChanged does not
        // run. The tile is therefore marked selected by hand.
        if (m_chosen[kScreenTab] == static_cast<int>(source.id)) {
            const bool blocked = list->blockSignals(true);
            list->setCurrentItem(item);
            widget->setSelected(true);
            list->blockSignals(blocked);
        }
    }
    // A chosen screen that is no longer listed is no choice.
    if (list->currentItem() == nullptr) {
        // Resetting the choice here disables Share through the updateShareButton call that
        // follows.
        m_chosen[kScreenTab].reset();
    }
    updateShareButton();
}

void ScreenShareWidget::fillWindowList()
{
    m_hint->show();
    m_hint->raise();
    QListWidget *list = ui->windowListWidget;
    clearList(list);
    m_capture->getSourceList(&m_sources, false);
    // Window tiles are laid out three per row and two rows high: (668-100)/3 by (360-65)/2, which
    // is 189x147.
    const QSize tile((list->width() - 100) / 3, (list->height() - 65) / 2);
    // The picker's own native window id, so the picker never offers itself.
    const qint64 pickerId = static_cast<qint64>(winId());
    for (const capture_source &source : m_sources) {
        // Skipped windows are the picker itself, the conference window from the constructor, any
        // native window of this process, and titles on the exclusion list.
        if (source.id == pickerId || source.id == m_ownWindowId || isOwnWindow(source.id) ||
            isExcludedTitle(source.title)) {
            continue;
        }
        int size = 0;
        capture_icon icon;
        const std::uint8_t *bytes = m_capture->getWindowThumbnail(source.id, &size, &icon);
        // Unlike screens, windows without thumbnail data are left out altogether.
        if (size <= 0) {
            continue; // gone, or nothing to show
        }
        auto *item = new QListWidgetItem();
        auto *widget = new ScreenItem(static_cast<int>(source.id), false, nullptr);
        // Captions are elided at the form's width, before the tile's size is
        // fixed.
        widget->setTitleAndIcon(source.title, DesktopCapture::iconPixmap(icon));
        widget->setFixedSize(tile);
        widget->setImage(thumbnail(bytes, size, tile));
        item->setSizeHint(tile);
        list->addItem(item);
        list->setItemWidget(item, widget);
        if (m_chosen[kWindowTab] == static_cast<int>(source.id)) {
            const bool blocked = list->blockSignals(true);
            list->setCurrentItem(item);
            widget->setSelected(true);
            list->blockSignals(blocked);
        }
    }
    // A chosen window that is no longer listed is no choice.
    if (list->currentItem() == nullptr) {
        m_chosen[kWindowTab].reset();
    }
    updateShareButton();
}

void ScreenShareWidget::onCurrentItemChanged(QListWidget *list, int tab)
{
    // Only the current item's tile is marked selected; every other tile is cleared.
    for (int i = 0; i < list->count(); ++i) {
        auto *widget = qobject_cast<ScreenItem *>(list->itemWidget(list->item(i)));
        if (widget != nullptr) {
            widget->setSelected(list->item(i) == list->currentItem());
        }
    }
    auto *current = list->currentItem() != nullptr ? qobject_cast<ScreenItem *>(list->itemWidget(list->currentItem()))
                                                   : nullptr;
    // When there is no current item, the stored choice stays as it was; the fill functions reset
    // it once the source is no longer listed.
    if (current != nullptr) {
        m_chosen[tab] = current->sourceId();
    }
    updateShareButton();
}

void ScreenShareWidget::updateShareButton()
{
    // Any index other than the window tab is treated as the screen tab, matching share().
    ui->btnScreenShare->setEnabled(
        m_chosen[ui->tabWidget->currentIndex() == kWindowTab ? kWindowTab : kScreenTab].has_value());
}

void ScreenShareWidget::share()
{
    // The visible tab decides what is shared, so a choice left in the other tab is ignored.
    const bool isScreen = ui->tabWidget->currentIndex() != kWindowTab;
    const std::optional<int> chosen = m_chosen[isScreen ? kScreenTab : kWindowTab];
    if (!chosen) {
        return;
    }
    hide();
    // A label of one to four digits that nobody can guess.
    const std::string label = QString::asprintf("%d", QRandomGenerator::system()->bounded(10000)).toStdString();
    int result = -1;
    if (g_interface != nullptr) {
        // Screen and window shares pass different flags, numbers and owner ids. result stays -1
        // when g_interface is null, which sends control into the failure branch.
        result = isScreen ? g_interface->StartScreenShare(label, true, 20, *chosen, m_ownWindowId)
                          : g_interface->StartScreenShare(label, false, 15, *chosen, 0);
    }
    if (result != 0) {
        qWarning() << "ScreenShareWidget: StartScreenShare failed:" << result;
        ConferenceActions::showRefusal(kShareFailedCode, ConferenceActions::RefusalLook::Important);
        close();
        return;
    }
    // On success, one global gets the chosen id and the other is reset to 0, according to which
    // kind was shared.
    g_shareWindowId = isScreen ? 0 : *chosen;
    g_shareScreenId = isScreen ? *chosen : 0;
    if (!isScreen) {
        // The id is narrowed to 32 bits for selectWindow, and only window shares call it.
        m_capture->selectWindow(static_cast<std::uint32_t>(*chosen));
    }
    // The emitted label is the same string passed to StartScreenShare, so receivers can match the
    // second stream.
    emit sigAddSecondStream(label);
    close();
}
