// The control bar: the recording state machine on short timers, the refusal
// orders, confirmations, the role checked at the click, lock and whiteboard
// state that follows the service's acceptance, hands up, tooltips and the
// call-out indicator stack.

#include "ControlTestSupport.h"

#include "TipWidget.h"
#include "VideoControlWidget.h"
#include "WhiteboardWidget.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QEventLoop>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace controltest;

namespace {

// The style sheets a button carries when on and when off. Checks compare them as exact text, so
// any change in the widget's wording breaks them. The ring check later expects kOn followed by one
// more semicolon. A lock or whiteboard button whose state never changed keeps an empty style
// sheet, not kOff.
const char kOn[] = "background:#57d3be;";
const char kOff[] = "background:transparent;";

// Every test runs as moderator unless it clears fake.moderator. The bar reads the role twice: when
// it is built, to show or hide buttons, and again at each click. Clearing the flag before make()
// builds a participant's bar. Clearing it after make() gives a bar that still shows moderator
// buttons but must refuse them.
class ControlBarTest : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        fake.moderator = true;
    }
    void TearDown() override
    {
        // The bar goes before the base fixture tears down, so the widget and its timers are gone
        // before the shared state they read is reset.
        bar.reset();
        ConferenceTest::TearDown();
    }

    // Each call builds a new bar and destroys the previous one. Loops such as the share refusals
    // call it once per row, so no state carries over between rows. Without an argument the default
    // ControlBarTimers apply.
    VideoControlWidget &make(ControlBarTimers timers = ControlBarTimers())
    {
        bar = std::make_unique<VideoControlWidget>(nullptr, timers);
        return *bar;
    }
    // Buttons are found by object name. A renamed button returns null here, and the next click
    // dereferences it.
    QToolButton *button(const char *name) const { return bar->findChild<QToolButton *>(name); }
    // Icon checks compare the resource path reported by VideoControlWidget::iconPath, not pixels.
    QString icon(const char *name) const { return VideoControlWidget::iconPath(button(name)); }
    // QAbstractButton::click emits clicked synchronously, so the effects are in place on the next
    // line. It does nothing on a disabled button, which is why clicks during the recording wait
    // have no effect.
    void click(const char *name) { button(name)->click(); }

    std::unique_ptr<VideoControlWidget> bar;
};

// Timers short enough to run out during a test; the one a test waits for is
// made short, the others stay long.
ControlBarTimers fastTimers(int wait, int enable)
{
    // Both blink periods are fixed at 20 ms, so waitFor can see an icon or style flip. The test
    // picks the wait and enable periods; it passes 600000 ms for any timer that must not run out
    // during the test.
    ControlBarTimers timers;
    timers.recordBlink = 20;
    timers.recordWait = wait;
    timers.recordEnable = enable;
    timers.ringBlink = 20;
    return timers;
}

} // namespace

// ---- recording ---------------------------------------------------------------------

TEST_F(ControlBarTest, StartedRecordingNotConfirmedReturnsToIdleAfterTheWait)
{
    // The wait is 60 ms and the enable timer is long. Only the end of the wait can re-enable the
    // button. The click sends StartRecord and shows the recording icon and kOn while disabled. No
    // notification follows, so after about 60 ms the button returns to the idle icon, kOff and
    // enabled.
    make(fastTimers(60, 600000));
    click("m_btnRecord");
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"StartRecord", {"recording"}}}));
    EXPECT_EQ(icon("m_btnRecord"), ":/icons/recording");
    EXPECT_EQ(button("m_btnRecord")->styleSheet(), kOn);
    EXPECT_FALSE(button("m_btnRecord")->isEnabled());

    // ASSERT stops the test if the wait never ended within waitFor's limit. Otherwise the idle
    // checks below would fail confusingly.
    ASSERT_TRUE(waitFor([&] { return button("m_btnRecord")->isEnabled(); }));
    EXPECT_EQ(icon("m_btnRecord"), ":/icons/record");
    EXPECT_EQ(button("m_btnRecord")->styleSheet(), kOff);
    EXPECT_FALSE(bar->isRecording());
}

TEST_F(ControlBarTest, FailedStartLeavesTheButtonIdle)
{
    // A result of -1 makes the fake report the call as failed. The bar then never enters the
    // starting state: the button is still enabled right after the click, with no timer involved.
    fake.result = -1;
    make();
    click("m_btnRecord");
    EXPECT_TRUE(button("m_btnRecord")->isEnabled());
    EXPECT_EQ(icon("m_btnRecord"), ":/icons/record");
    EXPECT_EQ(button("m_btnRecord")->styleSheet(), kOff);
}

TEST_F(ControlBarTest, ConfirmedRecordingBlinksAndStopsAfterConfirmation)
{
    // Here the wait is long and the enable timer is 60 ms, so any re-enabling comes from the
    // notification or the short timer, not the wait. show() is needed because the icon alternates
    // only while the bar is visible.
    make(fastTimers(600000, 60));
    bar->show();
    click("m_btnRecord");
    bar->slotNotifyRecord(true);
    EXPECT_TRUE(bar->isRecording());
    EXPECT_TRUE(button("m_btnRecord")->isEnabled()); // the wait ended with the notification
    // The icon alternates while the bar is shown.
    ASSERT_TRUE(waitFor([&] { return icon("m_btnRecord") == ":/icons/record"; }));
    // Two waits in a row prove the icon flips in both directions rather than being set once.
    ASSERT_TRUE(waitFor([&] { return icon("m_btnRecord") == ":/icons/recording"; }));

    // Stopping asks first; Cancel sends nothing.
    fake.calls.clear();
    click("m_btnRecord");
    // The question box offers Cancel. answer(false) picks it, and answer(true) picks OK.
    EXPECT_EQ(shown(theBox()).code, 100008);
    EXPECT_TRUE(shown(theBox()).cancel);
    answer(false);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(bar->isRecording());

    click("m_btnRecord");
    answer(true);
    // After OK the state is idle at once. It does not wait for the recorder to report.
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"StopRecord", {}}}));
    EXPECT_FALSE(bar->isRecording());
    EXPECT_EQ(icon("m_btnRecord"), ":/icons/record");
    EXPECT_EQ(button("m_btnRecord")->styleSheet(), kOff);

    // The recorder's later report equals the state and changes nothing; the
    // icon no longer blinks.
    bar->slotNotifyRecord(false);
    // 100 ms covers several 20 ms blink periods, so a blink still running would likely have
    // changed the icon by now.
    QTest::qWait(100);
    EXPECT_EQ(icon("m_btnRecord"), ":/icons/record");
}

TEST_F(ControlBarTest, FailedStopKeepsTheRecordingGoing)
{
    // The notification puts the bar into recording without a click, so no start timer is pending.
    // result is set to -1 afterwards so that only the stop fails.
    make();
    bar->slotNotifyRecord(true);
    fake.result = -1;
    click("m_btnRecord");
    answer(true);
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"StopRecord", {}}}));
    EXPECT_TRUE(bar->isRecording());
    EXPECT_EQ(button("m_btnRecord")->styleSheet(), kOn);
}

TEST_F(ControlBarTest, EndedRecordingEnablesTheButtonOnlyAfterItsTimer)
{
    // The wait is ten minutes, so the re-enabling that waitFor sees at the end can only come from
    // the 80 ms timer. Before that, the notifications end the first start at once and leave the
    // button enabled.
    make(fastTimers(600000, 80));
    click("m_btnRecord"); // starting: disabled
    bar->slotNotifyRecord(true);
    bar->slotNotifyRecord(false);
    EXPECT_FALSE(bar->isRecording());
    EXPECT_TRUE(button("m_btnRecord")->isEnabled());
    // A new start right away is disabled until its own answer or the timer.
    click("m_btnRecord");
    EXPECT_FALSE(button("m_btnRecord")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return button("m_btnRecord")->isEnabled(); }));
}

TEST_F(ControlBarTest, ParticipantSeesTheRecordButtonOnlyWhileARecordingRuns)
{
    // Built as a participant, the record button is hidden until a recording runs. A click on it
    // while shown sends nothing and opens no box.
    fake.moderator = false;
    make();
    EXPECT_TRUE(button("m_btnRecord")->isHidden());
    bar->slotNotifyRecord(true);
    EXPECT_FALSE(button("m_btnRecord")->isHidden());
    click("m_btnRecord"); // not a moderator: nothing
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(openBoxes().empty());
    bar->slotNotifyRecord(false);
    EXPECT_TRUE(button("m_btnRecord")->isHidden());
}

// ---- share refusals ----------------------------------------------------------------

TEST_F(ControlBarTest, ShareRefusalsComeInTheirOrder)
{
    // One row per share click, in the order the bar applies its refusals. Each row sets the same
    // conditions as a later row plus one more, so the expected code proves which check comes
    // first. For example, the first row meets every condition, yet only its layout refusal is
    // shown.
    struct Row {
        const char *name;
        int split;
        bool videoMuted;
        bool whiteboard;
        bool sharing;
        int code;    // 0: no message
        bool cancel; // the message asks
        int emitted; // sigShareStream emitted at once: -1 none, 0 false, 1 true
    };
    const Row rows[] = {
        {"tiles layout before everything", 5, true, true, true, 100009, false, -1},
        {"camera muted, no share", 0, true, true, false, 100012, false, -1},
        {"camera muted while sharing asks to stop", 0, true, false, true, 100007, true, -1},
        {"whiteboard open", 0, false, true, false, 100013, false, -1},
        {"whiteboard before the stop question", 0, false, true, true, 100013, false, -1},
        {"sharing asks to stop", 0, false, false, true, 100007, true, -1},
        {"free to share", 0, false, false, false, 0, false, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        make();
        // The globals are set after make(), so the bar meets them at the click and not at
        // construction.
        g_splitScreenMode = row.split;
        g_isVideoMuted = row.videoMuted;
        g_isWhiteboardOpen = row.whiteboard;
        bar->setShareState(row.sharing);
        // The spy is made per row because make() replaced the bar it watches.
        QSignalSpy share(bar.get(), &VideoControlWidget::sigShareStream);
        click("m_btnShare");
        if (row.code == 0) {
            EXPECT_TRUE(openBoxes().empty());
        } else {
            ASSERT_EQ(openBoxes().size(), 1u);
            EXPECT_EQ(shown(theBox()).code, row.code);
            EXPECT_EQ(shown(theBox()).cancel, row.cancel);
        }
        // Only the free row emits at once, with true. A stop question emits nothing before it is
        // answered.
        ASSERT_EQ(share.size(), row.emitted < 0 ? 0 : 1);
        if (row.emitted >= 0) {
            EXPECT_EQ(share.at(0).at(0).toBool(), row.emitted == 1);
        }
        // The box is closed so the next row starts with no open box for openBoxes() to count.
        closeBoxes();
    }
}

TEST_F(ControlBarTest, StoppingAShareAsksAndOnlyOkStopsIt)
{
    make();
    // The annotate button is shown while sharing. Cancel leaves both the share and the button; OK
    // emits sigShareStream(false) and hides the button.
    bar->updateAnnotateButton(true);
    bar->setShareState(true);
    QSignalSpy share(bar.get(), &VideoControlWidget::sigShareStream);
    click("m_btnShare");
    answer(false);
    EXPECT_EQ(share.size(), 0);
    EXPECT_FALSE(button("m_btnAnnotate")->isHidden());
    click("m_btnShare");
    answer(true);
    ASSERT_EQ(share.size(), 1);
    EXPECT_FALSE(share.at(0).at(0).toBool());
    EXPECT_TRUE(button("m_btnAnnotate")->isHidden());
}

// ---- role at the click ---------------------------------------------------------------

TEST_F(ControlBarTest, RoleLostBeforeTheClickSendsNothing)
{
    // Every named button is shown because the bar was built as moderator. Dropping the role
    // afterwards makes each click meet the role check at click time. The clicks must send nothing,
    // ask nothing and leave g_isWhiteboardOpen false.
    make(); // built as moderator: the buttons are shown
    fake.moderator = false;
    QSignalSpy share(bar.get(), &VideoControlWidget::sigShareStream);
    for (const char *name :
         {"m_btnShare", "m_btnRecord", "m_btnLock", "m_btnWhiteboard", "m_btnLayout", "m_btnSip", "m_btnCallPhone"}) {
        SCOPED_TRACE(name);
        click(name);
        EXPECT_TRUE(openBoxes().empty());
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(share.size(), 0);
    EXPECT_FALSE(g_isWhiteboardOpen);
}

TEST_F(ControlBarTest, RoleLostWhileAStopQuestionIsOpenSendsNothing)
{
    // The role is dropped while the stop question is open. The check after OK must see it, so the
    // recording goes on and StopRecord is never sent.
    make();
    bar->slotNotifyRecord(true);
    click("m_btnRecord");
    fake.moderator = false;
    answer(true);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(bar->isRecording());
}

TEST_F(ControlBarTest, ModeratorButtonsFollowTheRole)
{
    // With the meeting offering no recording, the record button stays hidden even for a moderator.
    g_meetingInfo.hasRecord = false;
    make();
    const char *moderatorOnly[] = {"m_btnLock",   "m_btnShare", "m_btnWhiteboard",
                                   "m_btnLayout", "m_btnSip",   "m_btnCallPhone"};
    for (const char *name : moderatorOnly) {
        EXPECT_FALSE(button(name)->isHidden()) << name;
    }
    EXPECT_TRUE(button("m_btnRecord")->isHidden()); // the meeting offers no recording
    // A pending hand makes the ring button appear. The transfer must hide the ring along with
    // every moderator button.
    bar->slotHandsUp("apply", "9000001@conference.127.0.0.1/web-1", "Bob");
    bar->slotTransferModerator();
    for (const char *name : moderatorOnly) {
        EXPECT_TRUE(button(name)->isHidden()) << name;
    }
    EXPECT_TRUE(button("m_btnRing")->isHidden());
    // hasRecord is set before the grant, so the regained role shows the record button. The grant
    // also hides the hands-up button that was made visible just before it.
    g_meetingInfo.hasRecord = true;
    bar->setHandsUpVisible(true);
    bar->slotGrantAdmin();
    EXPECT_FALSE(button("m_btnRecord")->isHidden());
    EXPECT_TRUE(button("m_btnHandsUp")->isHidden());
    EXPECT_FALSE(button("m_btnLock")->isHidden());
}

// ---- lock and whiteboard ---------------------------------------------------------------

TEST_F(ControlBarTest, LockStateChangesOnlyWhenTheRequestSucceeded)
{
    make();
    // With a failing fake, the lock click shows a message with code 100015 and no Cancel, and the
    // state stays unlocked.
    fake.result = -1;
    click("m_btnLock");
    // A lock that did not go through says so with the network message.
    MessageBox *box = theBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(shown(box).code, 100015);
    EXPECT_FALSE(shown(box).cancel);
    closeBoxes();
    // The second click asks to lock again, with "true", because the failed first click never
    // changed the state.
    click("m_btnLock");
    closeBoxes();
    // A refused lock stays unlocked: both clicks asked to lock.
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"LockConference", {"true"}}, {"LockConference", {"true"}}}));
    EXPECT_FALSE(bar->isLocked());
    EXPECT_EQ(icon("m_btnLock"), ":/icons/unlock");
    EXPECT_EQ(button("m_btnLock")->styleSheet(), "");

    fake.result = 0;
    click("m_btnLock");
    EXPECT_TRUE(bar->isLocked());
    EXPECT_EQ(icon("m_btnLock"), ":/icons/lock");
    EXPECT_EQ(button("m_btnLock")->styleSheet(), kOn);

    // The service's lock message changes the look but keeps the icon.
    bar->slotLockConference(false);
    EXPECT_FALSE(bar->isLocked());
    EXPECT_EQ(button("m_btnLock")->styleSheet(), kOff);
    EXPECT_EQ(icon("m_btnLock"), ":/icons/lock");
    click("m_btnLock");
    EXPECT_EQ(fake.calls.back(), (Call{"LockConference", {"true"}}));
}

TEST_F(ControlBarTest, WhiteboardOpensAndClosesOnlyWhenTheServiceTookTheRequest)
{
    // Each SendWhiteboard call carries the action, this type string and an empty third argument.
    const std::string type = "static/apps/drawing/index.html";
    make();
    // The spy records one false when the board opens and one true when it closes.
    QSignalSpy visible(bar.get(), &VideoControlWidget::sigVideoWidgetVisible);

    // A refused create leaves the global closed and the button's style sheet empty.
    fake.result = -1;
    click("m_btnWhiteboard");
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"SendWhiteboard", {"create", type, ""}}}));
    EXPECT_FALSE(g_isWhiteboardOpen);
    EXPECT_EQ(button("m_btnWhiteboard")->styleSheet(), "");

    fake.result = 0;
    click("m_btnWhiteboard");
    EXPECT_TRUE(g_isWhiteboardOpen);
    EXPECT_EQ(button("m_btnWhiteboard")->styleSheet(), kOn);
    // The drawing board opens and the conference view hides.
    ASSERT_EQ(visible.size(), 1);
    EXPECT_FALSE(visible.at(0).at(0).toBool());
    // The board is a top-level widget, so it is searched among QApplication's top-level widgets.
    // The QPointer lets the test see when the board is deleted.
    QPointer<WhiteboardWidget> board;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<WhiteboardWidget *>(widget)) {
            board = found;
        }
    }
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->canDraw());
    EXPECT_TRUE(board->isVisible());
    // The bar's requests for the drawing so far reach it.
    board->slotMousePress({1, 1});
    board->slotMouseMove({2, 2});
    fake.calls.clear();
    emit bar->sigGetInit();
    ASSERT_TRUE(waitFor([&] { return !fake.calls.empty(); }));
    EXPECT_EQ(fake.calls.front().args.at(1), "init");

    // Closing asks; Cancel sends nothing.
    fake.calls.clear();
    click("m_btnWhiteboard");
    EXPECT_EQ(shown(theBox()).code, 100006);
    answer(false);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(g_isWhiteboardOpen);

    // A refused destroy leaves the board open.
    fake.result = -1;
    click("m_btnWhiteboard");
    answer(true);
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"SendWhiteboard", {"destroy", type, ""}}}));
    EXPECT_TRUE(g_isWhiteboardOpen);
    EXPECT_EQ(button("m_btnWhiteboard")->styleSheet(), kOn);

    fake.result = 0;
    click("m_btnWhiteboard");
    answer(true);
    EXPECT_FALSE(g_isWhiteboardOpen);
    EXPECT_EQ(button("m_btnWhiteboard")->styleSheet(), kOff);
    ASSERT_EQ(visible.size(), 2);
    EXPECT_TRUE(visible.at(1).at(0).toBool());
    // On a successful destroy the board is deleted, so the QPointer is null.
    EXPECT_FALSE(board);
}

TEST_F(ControlBarTest, WhiteboardClosesWhenTheRoleIsHandedOn)
{
    // The click opens the board with the fake's default result, as the assertion below requires.
    make();
    click("m_btnWhiteboard");
    QPointer<WhiteboardWidget> board;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<WhiteboardWidget *>(widget)) {
            board = found;
        }
    }
    ASSERT_TRUE(board);
    // The spy starts after the opening so that only the close is counted.
    QSignalSpy visible(bar.get(), &VideoControlWidget::sigVideoWidgetVisible);
    fake.moderator = false;
    // Handing the role on closes the board without a question. It also restores the conference
    // view and turns the button off.
    bar->slotTransferModerator();
    EXPECT_FALSE(board);
    EXPECT_FALSE(g_isWhiteboardOpen);
    EXPECT_EQ(button("m_btnWhiteboard")->styleSheet(), kOff);
    ASSERT_EQ(visible.size(), 1);
    EXPECT_TRUE(visible.at(0).at(0).toBool());
}

TEST_F(ControlBarTest, WhiteboardAndLayoutRefusalsWhileSharing)
{
    make();
    bar->setShareState(true);
    // While sharing with a board open, the whiteboard click shows message 100014 with no Cancel.
    g_isWhiteboardOpen = true;
    click("m_btnWhiteboard");
    EXPECT_EQ(shown(theBox()).code, 100014);
    EXPECT_FALSE(shown(theBox()).cancel);
    closeBoxes();
    // A layout click while a whiteboard is open does nothing at all.
    click("m_btnLayout");
    EXPECT_TRUE(openBoxes().empty());
    // With the board closed but the share still running, the layout click shows message 100010.
    // Neither refusal reaches the service.
    g_isWhiteboardOpen = false;
    click("m_btnLayout");
    EXPECT_EQ(shown(theBox()).code, 100010);
    EXPECT_TRUE(fake.calls.empty());
}

// ---- own microphone and camera -----------------------------------------------------------

TEST_F(ControlBarTest, MutedByTheModeratorAParticipantCannotUnmute)
{
    // With withAudio and withVideo false, a muted participant's clicks change nothing. They send
    // no call, emit nothing and open no box.
    fake.moderator = false;
    make();
    g_meetingInfo.withAudio = false;
    g_meetingInfo.withVideo = false;
    g_isAudioMuted = true;
    g_isVideoMuted = true;
    QSignalSpy mic(bar.get(), &VideoControlWidget::sigMicPhone);
    click("m_btnMicPhone");
    click("m_btnVideo");
    EXPECT_TRUE(g_isAudioMuted);
    EXPECT_TRUE(g_isVideoMuted);
    EXPECT_EQ(mic.size(), 0);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(openBoxes().empty());

    // Once allowed, the buttons switch the devices and tell the rows.
    g_meetingInfo.withAudio = true;
    g_meetingInfo.withVideo = true;
    QSignalSpy video(bar.get(), &VideoControlWidget::sigVideoMute);
    click("m_btnMicPhone");
    click("m_btnVideo");
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"EnableLocalAudio", {"true"}}, {"EnableLocalVideo", {"true"}}}));
    ASSERT_EQ(mic.size(), 1);
    EXPECT_FALSE(mic.at(0).at(0).toBool());
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video.at(0).at(0).value<std::string>(), "local-camera");
    EXPECT_EQ(icon("m_btnMicPhone"), ":/icons/micphone");
    EXPECT_EQ(button("m_btnMicPhone")->styleSheet(), kOff);
    bar->slotMicPhone(true);
    EXPECT_EQ(icon("m_btnMicPhone"), ":/icons/micphone_unmute");
    EXPECT_EQ(button("m_btnMicPhone")->styleSheet(), kOn);
}

// ---- panels, layout and leave --------------------------------------------------------------

TEST_F(ControlBarTest, ParticipantListAndChatAreNeverShownTogether)
{
    // The notice sets the chat_msg icon until the chat is opened. Chat, then participants, then
    // chat again: the chat spy holds true, then false; the users spy holds true, then false.
    // Opening either panel closes the other and turns its button off.
    make();
    QSignalSpy users(bar.get(), &VideoControlWidget::sigUserInfo);
    QSignalSpy chat(bar.get(), &VideoControlWidget::sigChatVisible);
    bar->showChatNotice();
    EXPECT_EQ(icon("m_btnChat"), ":/icons/chat_msg");
    click("m_btnChat");
    EXPECT_EQ(icon("m_btnChat"), ":/icons/chat"); // the notice is read
    click("m_btnPatipants");
    ASSERT_EQ(chat.size(), 2);
    EXPECT_FALSE(chat.at(1).at(0).toBool());
    EXPECT_EQ(button("m_btnChat")->styleSheet(), kOff);
    click("m_btnChat");
    ASSERT_EQ(users.size(), 2);
    EXPECT_TRUE(users.at(0).at(0).toBool());
    EXPECT_FALSE(users.at(1).at(0).toBool());
    EXPECT_EQ(button("m_btnPatipants")->styleSheet(), kOff);
}

TEST_F(ControlBarTest, SubVideoButtonDoesNothingInTheTilesLayout)
{
    // In the tiles layout the strip button emits nothing. In the surround layout it emits false
    // and turns on.
    make();
    QSignalSpy strip(bar.get(), &VideoControlWidget::sigSubVideoVisible);
    g_splitScreenMode = SplitScreenTiles;
    click("m_btnScreen");
    EXPECT_EQ(strip.size(), 0);
    g_splitScreenMode = SplitScreenSurround;
    click("m_btnScreen");
    ASSERT_EQ(strip.size(), 1);
    EXPECT_FALSE(strip.at(0).at(0).toBool());
    EXPECT_EQ(button("m_btnScreen")->styleSheet(), kOn);
}

TEST_F(ControlBarTest, FullScreenStateWithTheSameValueDoesNothing)
{
    // g_fullScreen is read at construction, giving the collapse icon. The marker style sheet shows
    // that setting the same state returns without touching the button. Setting a new state changes
    // the icon but does not emit; only the click emits, here true.
    g_fullScreen = true;
    make();
    EXPECT_EQ(icon("m_btnFullScreen"), ":/icons/collapse");
    button("m_btnFullScreen")->setStyleSheet("marker");
    bar->setFullScreenState(true);
    EXPECT_EQ(button("m_btnFullScreen")->styleSheet(), "marker");
    QSignalSpy full(bar.get(), &VideoControlWidget::sigFullscreen);
    bar->setFullScreenState(false);
    EXPECT_EQ(icon("m_btnFullScreen"), ":/icons/expand");
    EXPECT_EQ(full.size(), 0);
    click("m_btnFullScreen");
    ASSERT_EQ(full.size(), 1);
    EXPECT_TRUE(full.at(0).at(0).toBool());
}

TEST_F(ControlBarTest, LeavingAnAnonymousSessionLogsOutAndEndsTheProgram)
{
    // Leaving a normal session sends only LeaveConference.
    make();
    click("m_btnClose");
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"LeaveConference", {}}}));

    fake.calls.clear();
    // The anonymous click is queued into a nested loop. exec() returns 0 when the application
    // exits with 0, which also ends this loop. It returns 7 if the 5-second guard fires instead.
    g_isAnonymous = true;
    QEventLoop loop;
    QTimer::singleShot(0, bar.get(), [&] { click("m_btnClose"); });
    QTimer::singleShot(5000, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"LeaveConference", {}}, {"Logout", {}}}));
}

// ---- hands up --------------------------------------------------------------------------

TEST_F(ControlBarTest, OnlyTheModeratorHearsTheBellOfAnotherParticipantsHand)
{
    // The bar and g_handsUpMap are rebuilt for each case. The own case uses the session's own
    // address. Only a moderator receiving another participant's hand shows the ring, emits
    // sigHandsUp once and records the address in the map.
    const std::string bob = "9000001@conference.127.0.0.1/web-10002";
    const struct {
        const char *name;
        bool moderator;
        bool own; // the service's echo of the user's own request
        bool rings;
    } cases[] = {
        {"the moderator, another participant's hand", true, false, true},
        {"the moderator, his own request", true, true, false},
        {"a participant, another participant's hand", false, false, false},
        {"a participant, his own request", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_handsUpMap.clear();
        fake.moderator = c.moderator;
        make(fastTimers(600000, 600000));
        bar->show();
        QSignalSpy requests(bar.get(), &VideoControlWidget::sigHandsUp);
        const std::string from = c.own ? g_userSession.userJid : bob;
        bar->slotHandsUp("apply", from, "Bob");
        EXPECT_EQ(button("m_btnRing")->isVisible(), c.rings);
        EXPECT_EQ(requests.size(), c.rings ? 1 : 0);
        EXPECT_EQ(g_handsUpMap.count(from), c.rings ? 1u : 0u);
        // The moderator's answer leaves a participant's bar without it too.
        bar->slotHandsUp("agree", from, "");
        EXPECT_EQ(button("m_btnRing")->isVisible(), c.rings);
    }
}

TEST_F(ControlBarTest, ARepeatedRequestIsAnnouncedOnceButRingsAgain)
{
    // The first request shows the ring, and waitFor sees it blink on. The test then hides the ring
    // itself. The repeated request shows it again but emits no second sigHandsUp and adds no
    // second map entry.
    make(fastTimers(600000, 600000));
    bar->show();
    QSignalSpy requests(bar.get(), &VideoControlWidget::sigHandsUp);
    const std::string bob = "9000001@conference.127.0.0.1/web-10002";
    bar->slotHandsUp("apply", bob, "Bob");
    EXPECT_FALSE(button("m_btnRing")->isHidden());
    ASSERT_TRUE(waitFor([&] { return button("m_btnRing")->styleSheet() == "background:#57d3be;;"; }));
    button("m_btnRing")->hide();
    bar->slotHandsUp("apply", bob, "Bob");
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(g_handsUpMap.size(), 1u);
    EXPECT_FALSE(button("m_btnRing")->isHidden());

    // The user's own hand click sends HandsUp with "apply", his own address and the name "Alice".
    bar->setHandsUpVisible(true);
    click("m_btnHandsUp");
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"HandsUp", {"apply", g_userSession.userJid, "Alice"}}}));
}

// The service tells the whole room of each answer. Only an agreement to the
// user's own request (his full address) takes his hands-up button; an
// answer to another participant, whose request may wait while his does,
// leaves it, and so does one to his account's bare address, which his
// programs elsewhere share.
TEST_F(ControlBarTest, OnlyAnAgreementToTheOwnRequestTakesTheHandsUpButton)
{
    // The address is set before make() so the bar compares answers against it. The cases need an
    // exact match on the full address.
    fake.moderator = false;
    g_userSession.userJid = "10001@127.0.0.1/pc-10001";
    make();
    const struct {
        const char *action;
        const char *userjid;
        bool kept;
    } cases[] = {
        {"agree", "10001@127.0.0.1/pc-10001", false}, {"refuse", "10001@127.0.0.1/pc-10001", true},
        {"agree", "10002@127.0.0.1/pc-10002", true},  {"refuse", "10002@127.0.0.1/pc-10002", true},
        {"agree", "10001@127.0.0.1", true},           {"agree", "10001@127.0.0.1/web-10001", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.userjid);
        // The button is made visible before each case, so every case starts from the same state
        // regardless of the previous one.
        bar->setHandsUpVisible(true);
        bar->slotHandsUp(c.action, c.userjid, "");
        EXPECT_EQ(!button("m_btnHandsUp")->isHidden(), c.kept);
    }
}

// ---- tooltips ------------------------------------------------------------------------------

TEST_F(ControlBarTest, TooltipSitsUnderTheButtonAndNeverAboveTheScreen)
{
    // Enter and Leave are sent straight to the button. The tip's x is the bar's global x plus the
    // button's x inside the bar. Trace for the second row: y -40 is taken as 0, and 0 plus 60
    // gives 60.
    make();
    bar->resize(1296, 60);
    struct Row {
        int barY;
        int tipY; // the button's height below the bar's top, the top taken as 0 when above the screen
    };
    for (const Row row : {Row{300, 360}, Row{-40, 60}}) {
        SCOPED_TRACE(row.barY);
        bar->move(100, row.barY);
        bar->show();
        QToolButton *chat = button("m_btnChat");
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(chat, &enter);
        TipWidget *tip = bar->tipWidget();
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->text(), "chat");
        EXPECT_EQ(tip->pos(), QPoint(bar->mapToGlobal(QPoint(0, 0)).x() + chat->x(), row.tipY));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(chat, &leave);
        EXPECT_FALSE(tip->isVisible());
    }
}

TEST_F(ControlBarTest, TooltipGoesOnceThePointerIsOffItsButtonEvenUntold)
{
    make();
    bar->resize(1296, 60);
    bar->move(100, 300);
    bar->show();
    TipWidget *tip = bar->tipWidget();
    QToolButton *chat = button("m_btnChat");
    const QPoint centre = chat->mapToGlobal(chat->rect().center());
    enum class Then { PointerGoes, Press, BarHides };
    for (const Then then : {Then::PointerGoes, Then::Press, Then::BarHides}) {
        SCOPED_TRACE(static_cast<int>(then));
        bar->show();
        QCursor::setPos(centre);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(chat, &enter);
        ASSERT_TRUE(tip->isVisible());
        // No leave reaches the button in any of these.
        switch (then) {
        case Then::PointerGoes:
            // The pointer is moved away without a Leave, so the tip hides only later. The test
            // polls for it.
            QCursor::setPos(centre + QPoint(0, 200));
            EXPECT_TRUE(waitFor([&] { return !tip->isVisible(); }));
            break;
        case Then::Press: {
            QMouseEvent press(QEvent::MouseButtonPress, chat->rect().center(), centre, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(chat, &press);
            EXPECT_FALSE(tip->isVisible());
            // The release follows the press so the button is not left pressed for the next case.
            QMouseEvent release(QEvent::MouseButtonRelease, chat->rect().center(), centre, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(chat, &release);
            break;
        }
        case Then::BarHides:
            bar->hide();
            EXPECT_FALSE(tip->isVisible());
            break;
        }
    }
}

// ---- call-out indicators ---------------------------------------------------------------------

TEST_F(ControlBarTest, ClosingAnIndicatorMovesOnlyTheNewerOnesUp)
{
    make();
    // The expected layout: each indicator sits 6 pixels from the right edge, the newest 10 pixels
    // above the bottom, and slots are 48 + 5 = 53 pixels apart. For a 1920 by 1080 area: x is
    // 1652, and the newest is at y 1022, the next at 969 and the oldest at 916.
    const QRect available = CGlobalInstance::getAvailableRect();
    auto indicator = [] {
        auto *w = new QWidget(nullptr, Qt::FramelessWindowHint);
        w->resize(262, 48);
        return w;
    };
    const int slot = 48 + 5;
    const int bottom = available.height() - 48 - 10;
    const int x = available.width() - 262 - 6;
    auto settled = [&](QWidget *w, int y) {
        const bool ok = waitFor([&] { return w->pos() == QPoint(x, y); });
        EXPECT_EQ(w->pos(), QPoint(x, y));
        return ok;
    };

    QWidget *a = indicator();
    bar->addCallWidget(a);
    ASSERT_TRUE(settled(a, bottom));
    QWidget *b = indicator();
    bar->addCallWidget(b);
    QWidget *c = indicator();
    bar->addCallWidget(c);
    ASSERT_TRUE(settled(c, bottom));
    ASSERT_TRUE(settled(b, bottom - slot));
    ASSERT_TRUE(settled(a, bottom - 2 * slot));

    // A child QPropertyAnimation named slide counts as a move in progress. The test relies on it
    // being gone once the move ends.
    auto sliding = [](QWidget *w) { return w->findChild<QPropertyAnimation *>("slide") != nullptr; };
    // All moves from adding end before any removal, so the checks after it see only moves the
    // removal started.
    ASSERT_TRUE(waitFor([&] { return !sliding(a) && !sliding(b) && !sliding(c); }));

    // The newest goes: no other moves.
    QPointer<QWidget> gone = c;
    // Removing the newest starts no move for the others. The removed indicator is deleted.
    bar->removeCallWidget(c);
    EXPECT_FALSE(sliding(a));
    EXPECT_FALSE(sliding(b));
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
    EXPECT_EQ(b->pos(), QPoint(x, bottom - slot));
    EXPECT_EQ(a->pos(), QPoint(x, bottom - 2 * slot));

    // The oldest goes: the newer one moves up one slot.
    bar->removeCallWidget(a);
    EXPECT_TRUE(settled(b, bottom - 2 * slot));
    EXPECT_EQ(bar->callWidgets(), (std::vector<QWidget *>{b}));
}
