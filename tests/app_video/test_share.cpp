// The share picker against a canned desktop, and the conference window's
// share slots: which tiles are offered and how large, the choice of each
// tab, what a share starts and announces, a failed start, the refusal with
// nobody else on screen, stopping, and a shared window that is closed.
#include "CannedCapture.h"
#include "VideoFixture.h"

#include "MessageBox.h"
#include "QNoticeWidget.h"
#include "ScreenItem.h"
#include "ScreenShareWidget.h"
#include "CTavroCallback.h" // std::string as a signal argument
#include "ConferenceActions.h"
#include "VideoControlWidget.h"
#include "ui_ScreenItem.h"
#include "ui_ScreenShareWidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

struct ShareCall {
    std::string label;
    bool isScreen;
    int frameRate;
    int sourceId;
    int windowId;
};

class ShareFacade : public RenderingFacade {
public:
    std::vector<ShareCall> shares;
    int shareResult = 0;
    int StartScreenShare(const std::string &label, bool isScreen, int frameRate, int sourceId, int windowId) override
    {
        shares.push_back({label, isScreen, frameRate, sourceId, windowId});
        return shareResult;
    }
};

constexpr int kOwnWindow = 0x4400001;
const std::string kLongTitle = "Quarterly report draft with all the numbers - Document Editor";

class SharePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_interface = &facade;
        g_shareWindowId = 0;
        g_shareScreenId = 0;
        desktop->screens = {{0, "", 0x3366cc}};
        desktop->windows = {
            {0x500001, kLongTitle, 0xcc0000},
            {0x500002, "Terminal", 0x00cc00},
            {0x500003, "Weekly Meeting notes", 0x0000cc},         // excluded word
            {0x500004, "meeting minutes (lower case)", 0xcccc00}, // listed
            {0x500005, "tavro_desktop", 0xcc00cc},                // the program
            {0x500006, "Pelvarine", 0x00cccc},                    // excluded word
            {kOwnWindow, "Conference", 0x777777},                 // the conference window
            {0x500008, "No thumbnail", 0},                        // nothing to show
        };
    }
    void TearDown() override
    {
        delete picker.data();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MessageBox *>(widget) != nullptr) {
                delete widget;
            }
        }
        g_shareWindowId = 0;
        g_shareScreenId = 0;
        g_interface = nullptr;
    }

    ScreenShareWidget *open()
    {
        picker = new ScreenShareWidget(kOwnWindow, nullptr);
        picker->show();
        return picker;
    }
    // The user clicks a tab: the picker hears the click before the tab
    // changes.
    void clickTab(int index)
    {
        emit picker->form()->tabWidget->tabBarClicked(index);
        picker->form()->tabWidget->setCurrentIndex(index);
    }
    static std::vector<ScreenItem *> tiles(QListWidget *list)
    {
        std::vector<ScreenItem *> out;
        for (int i = 0; i < list->count(); ++i) {
            out.push_back(qobject_cast<ScreenItem *>(list->itemWidget(list->item(i))));
        }
        return out;
    }
    static std::vector<int> ids(QListWidget *list)
    {
        std::vector<int> out;
        for (ScreenItem *tile : tiles(list)) {
            out.push_back(tile->sourceId());
        }
        return out;
    }
    QPushButton *shareButton() const { return picker->form()->btnScreenShare; }

    ShareFacade facade;
    std::shared_ptr<CannedDesktop> desktop = std::make_shared<CannedDesktop>();
    CannedCaptureScope scope{desktop};
    QPointer<ScreenShareWidget> picker;
};

TEST_F(SharePickerTest, TilesHaveTheirSizesAndTheWindowListLeavesOutTheProgramsOwn)
{
    // One screen: one large tile, chosen at once.
    open();
    auto screenTiles = tiles(picker->form()->screenListWidget);
    ASSERT_EQ(screenTiles.size(), 1u);
    EXPECT_EQ(screenTiles[0]->size(), QSize(445, 240));
    EXPECT_FALSE(screenTiles[0]->form()->lblImage->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(picker->chosenId(0), std::optional<int>(0));
    delete picker.data();

    // Two screens: two smaller tiles.
    desktop->screens.push_back({1, "", 0x66cc33});
    open();
    screenTiles = tiles(picker->form()->screenListWidget);
    ASSERT_EQ(screenTiles.size(), 2u);
    EXPECT_EQ(screenTiles[1]->size(), QSize(284, 295));

    // Windows: nothing until the tab is clicked; then every window but the
    // program's own, the excluded words and the one without a thumbnail.
    EXPECT_EQ(picker->form()->windowListWidget->count(), 0);
    EXPECT_TRUE(picker->hintLabel()->isHidden());
    clickTab(1);
    EXPECT_FALSE(picker->hintLabel()->isHidden());
    EXPECT_EQ(ids(picker->form()->windowListWidget), (std::vector<int>{0x500001, 0x500002, 0x500004}));
    const auto windowTiles = tiles(picker->form()->windowListWidget);
    EXPECT_EQ(windowTiles[0]->size(), QSize(189, 147));
    // The long title is elided at 146 px (60 % of the form's 280 less 36),
    // the short one kept, both as plain text.
    QLabel *caption = windowTiles[0]->form()->lblText;
    EXPECT_NE(caption->text(), QString::fromStdString(kLongTitle));
    EXPECT_TRUE(caption->text().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(caption->font()).horizontalAdvance(caption->text()), 146);
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    EXPECT_EQ(windowTiles[1]->form()->lblText->text(), "Terminal");
    EXPECT_FALSE(windowTiles[1]->form()->lblIcon->pixmap(Qt::ReturnByValue).isNull());

    // Clicking the tab that is current refreshes nothing.
    desktop->windows.push_back({0x500009, "New window", 0x123456});
    clickTab(1);
    EXPECT_EQ(picker->form()->windowListWidget->count(), 3);
    delete picker.data();

    // The program's own windows, whatever their titles (a viewer's
    // annotation layer, a companion without a title), are left out too.
    QWidget layer;
    layer.setWindowTitle("tavro_screensharewhiteborad");
    QWidget untitled;
    for (QWidget *own : {&layer, &untitled}) {
        desktop->windows.push_back(
            {static_cast<std::int64_t>(own->winId()), own->windowTitle().toStdString(), 0x654321});
    }
    open();
    clickTab(1);
    EXPECT_EQ(ids(picker->form()->windowListWidget), (std::vector<int>{0x500001, 0x500002, 0x500004, 0x500009}));
}

TEST_F(SharePickerTest, EachTabKeepsItsOwnChoiceAndShareNeedsOne)
{
    open();
    EXPECT_TRUE(shareButton()->isEnabled()); // the first screen
    clickTab(1);
    EXPECT_FALSE(shareButton()->isEnabled()); // no window chosen yet
    QListWidget *windows = picker->form()->windowListWidget;
    windows->setCurrentRow(1);
    EXPECT_EQ(picker->chosenId(1), std::optional<int>(0x500002));
    EXPECT_TRUE(shareButton()->isEnabled());
    // Selecting another tile moves the border and the bold caption.
    windows->setCurrentRow(0);
    const auto windowTiles = tiles(windows);
    EXPECT_TRUE(windowTiles[0]->styleSheet().contains("2px solid blue"));
    EXPECT_TRUE(windowTiles[1]->styleSheet().contains("border:none"));
    EXPECT_TRUE(windowTiles[0]->form()->lblText->styleSheet().contains("bold"));

    // Back on the screens the screen choice holds: sharing shares the screen,
    // never the window chosen on the other tab.
    clickTab(0);
    EXPECT_EQ(picker->chosenId(0), std::optional<int>(0));
    EXPECT_EQ(picker->chosenId(1), std::optional<int>(0x500001));
    QSignalSpy announced(picker, &ScreenShareWidget::sigAddSecondStream);
    shareButton()->click();
    ASSERT_EQ(facade.shares.size(), 1u);
    EXPECT_TRUE(facade.shares[0].isScreen);
    EXPECT_EQ(facade.shares[0].sourceId, 0);
    EXPECT_EQ(facade.shares[0].frameRate, 20);
    EXPECT_EQ(facade.shares[0].windowId, kOwnWindow);
    EXPECT_EQ(g_shareWindowId, 0);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_TRUE(desktop->selected.empty());
}

TEST_F(SharePickerTest, AChoiceNoLongerListedIsDroppedWhenTheTabIsFilledAgain)
{
    // The chosen source goes while the other tab is shown; coming back
    // refills the tab without it, and Share has nothing to share.
    struct Row {
        const char *name;
        int tab;
        int row; // the tile chosen
        int id;  // its source
    };
    const Row rows[] = {{"screen", 0, 1, 1}, {"window", 1, 1, 0x500002}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        desktop->screens.push_back({1, "", 0x66cc33});
        open();
        QListWidget *list = row.tab == 0 ? picker->form()->screenListWidget : picker->form()->windowListWidget;
        clickTab(row.tab);
        list->setCurrentRow(row.row);
        ASSERT_EQ(picker->chosenId(row.tab), std::optional<int>(row.id));
        clickTab(1 - row.tab);
        auto &sources = row.tab == 0 ? desktop->screens : desktop->windows;
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [&](const CannedSource &source) { return source.id == row.id; }),
                      sources.end());
        clickTab(row.tab);
        EXPECT_EQ(picker->chosenId(row.tab), std::nullopt);
        EXPECT_EQ(list->currentItem(), nullptr);
        EXPECT_FALSE(shareButton()->isEnabled());
        shareButton()->click();
        EXPECT_TRUE(facade.shares.empty());
        TearDown();
    }
}

TEST_F(SharePickerTest, SharingAWindowStartsItAnnouncesTheLabelAndCloses)
{
    desktop->screens.push_back({1, "", 0x66cc33});
    open();
    clickTab(1);
    picker->form()->windowListWidget->setCurrentRow(1);
    std::vector<std::string> announced;
    QObject::connect(picker, &ScreenShareWidget::sigAddSecondStream,
                     [&](std::string label) { announced.push_back(label); });
    shareButton()->click();

    ASSERT_EQ(facade.shares.size(), 1u);
    const ShareCall &call = facade.shares[0];
    EXPECT_FALSE(call.isScreen);
    EXPECT_EQ(call.frameRate, 15);
    EXPECT_EQ(call.sourceId, 0x500002);
    EXPECT_EQ(call.windowId, 0);
    EXPECT_EQ(g_shareWindowId, 0x500002);
    EXPECT_EQ(desktop->selected, (std::vector<std::int64_t>{0x500002}));
    // The label: one to four digits without a leading zero, announced once.
    ASSERT_EQ(announced.size(), 1u);
    const std::string label = announced[0];
    EXPECT_EQ(label, call.label);
    EXPECT_TRUE(QRegularExpression("^(0|[1-9][0-9]{0,3})$").match(QString::fromStdString(label)).hasMatch()) << label;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());

    // The second screen shared: its id is kept for the annotation layer.
    facade.shares.clear();
    open();
    picker->form()->screenListWidget->setCurrentRow(1);
    shareButton()->click();
    ASSERT_EQ(facade.shares.size(), 1u);
    EXPECT_EQ(facade.shares[0].sourceId, 1);
    EXPECT_EQ(g_shareWindowId, 0);
    EXPECT_EQ(g_shareScreenId, 1);
}

TEST_F(SharePickerTest, AFailedStartShowsAMessageAndAnnouncesNothing)
{
    facade.shareResult = -1;
    open();
    clickTab(1);
    picker->form()->windowListWidget->setCurrentRow(0);
    QSignalSpy announced(picker, &ScreenShareWidget::sigAddSecondStream);
    shareButton()->click();
    EXPECT_EQ(facade.shares.size(), 1u);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(g_shareWindowId, 0);
    EXPECT_TRUE(desktop->selected.empty());
    bool shown = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<MessageBox *>(widget);
        if (box != nullptr && box->isVisible()) {
            shown = box->findChild<QLabel *>("lblMsgText")->text() == CGlobalInstance::getErrorByCode(100031);
        }
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(CGlobalInstance::getErrorByCode(100031).contains("100031")); // a plain message
}

// ---- the conference window's side ----------------------------------------------

class ShareWindowTest : public VideoWindowTest {
protected:
    void SetUp() override
    {
        VideoWindowTest::SetUp();
        g_interface = &shareFacade;
    }
    void TearDown() override
    {
        VideoWindowTest::TearDown();
        g_isScreenSharing = false;
    }
    ShareFacade shareFacade;
    std::shared_ptr<CannedDesktop> desktop = std::make_shared<CannedDesktop>();
    CannedCaptureScope scope{desktop};
};

TEST_F(ShareWindowTest, SharingNeedsSomebodyElseOnScreen)
{
    open();
    QSignalSpy messages(window.data(), &VideoWidget::sigMessageBox);
    window->slotShareStream(true);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toInt(), 700105);
    EXPECT_EQ(window->sharePicker(), nullptr);

    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    window->slotShareStream(true);
    ASSERT_NE(window->sharePicker(), nullptr);
    EXPECT_TRUE(window->sharePicker()->isVisible());
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(ShareWindowTest, AStartedShareLightsTheButtonAndStoppingEndsIt)
{
    open();
    auto *share = window->controlBar()->findChild<QToolButton *>("m_btnShare");
    window->slotAddSecondStream("4711");
    EXPECT_TRUE(g_isScreenSharing);
    EXPECT_EQ(window->shareLabel(), "4711");
    EXPECT_EQ(share->styleSheet(), ConferenceActions::toggleStyle(true));

    g_shareWindowId = 0x500002;
    window->slotShareStream(false);
    EXPECT_FALSE(g_isScreenSharing);
    EXPECT_EQ(g_shareWindowId, 0);
    EXPECT_EQ(shareFacade.shareStops, std::vector<std::string>({"4711"}));
    EXPECT_EQ(share->styleSheet(), ConferenceActions::toggleStyle(false));
}

TEST_F(ShareWindowTest, AClosedSharedWindowEndsTheShareWithANote)
{
    open();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    auto *share = window->controlBar()->findChild<QToolButton *>("m_btnShare");
    auto lookedAt = [&](int times) {
        const int from = desktop->windowRectsAsked;
        return QTest::qWaitFor([&] { return desktop->windowRectsAsked >= from + times; }, 20000);
    };

    // A shared screen has no window to look for.
    window->slotAddSecondStream("4711");
    EXPECT_FALSE(window->sharedWindowWatched());
    window->slotShareStream(false);

    // The window is there (minimised or covered it still is): the share goes on.
    desktop->windowRects[0x500002] = {300, 200, 640, 400};
    g_shareWindowId = 0x500002;
    window->slotAddSecondStream("4712");
    EXPECT_TRUE(window->sharedWindowWatched());
    auto *annotate = window->controlBar()->findChild<QToolButton *>("m_btnAnnotate");
    window->controlBar()->updateAnnotateButton(true); // as under a compositing manager
    ASSERT_TRUE(lookedAt(2));
    EXPECT_TRUE(g_isScreenSharing);
    EXPECT_EQ(share->styleSheet(), ConferenceActions::toggleStyle(true));

    // Closed: the share ends as the share button ends it, and a note says why.
    desktop->windowRects.erase(0x500002);
    ASSERT_TRUE(QTest::qWaitFor([] { return !g_isScreenSharing; }, 20000));
    EXPECT_EQ(shareFacade.shareStops, std::vector<std::string>({"4711", "4712"}));
    EXPECT_EQ(g_shareWindowId, 0);
    EXPECT_EQ(share->styleSheet(), ConferenceActions::toggleStyle(false));
    EXPECT_FALSE(annotate->isVisibleTo(window->controlBar()));
    ASSERT_EQ(window->notices().size(), 1u);
    QLabel *note = window->notices()[0]->findChild<QLabel *>("m_lblContent");
    EXPECT_EQ(note->text(), QNoticeWidget::noticeText(QNoticeWidget::kSharedWindowClosed));
    EXPECT_FALSE(note->text().isEmpty());
    // Nothing more is looked for.
    EXPECT_FALSE(window->sharedWindowWatched());

    // Closed while the meeting is minimised: no note stands over a window
    // that is not there; it shows when the meeting comes back, once.
    for (QNoticeWidget *notice : window->notices()) {
        notice->slotTimeout();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->notices().empty(); }, 20000));
    desktop->windowRects[0x500003] = {300, 200, 640, 400};
    g_shareWindowId = 0x500003;
    window->slotAddSecondStream("4713");
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    desktop->windowRects.erase(0x500003);
    ASSERT_TRUE(QTest::qWaitFor([] { return !g_isScreenSharing; }, 20000));
    EXPECT_EQ(shareFacade.shareStops, std::vector<std::string>({"4711", "4712", "4713"}));
    EXPECT_TRUE(window->notices().empty());
    window->showNormal();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->notices().size(), 1u);
    EXPECT_EQ(window->notices()[0]->findChild<QLabel *>("m_lblContent")->text(),
              QNoticeWidget::noticeText(QNoticeWidget::kSharedWindowClosed));
    window->showMinimized();
    window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->notices().size(), 1u) << "told once";
}

} // namespace
