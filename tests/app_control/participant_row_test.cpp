// Participant rows: client types, the buttons each role gets, the own row's
// mute and its refusal, and the moderator's remote actions, each confirmed
// first and sent only while the user is moderator.

#include "ControlTestSupport.h"

#include "QUserInfoWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>

#include <memory>

using namespace controltest;

namespace {

const std::string kOwn = "9000001@conference.127.0.0.1/pc-10001";
const std::string kBob = "9000001@conference.127.0.0.1/web-10002";
const std::string kGateway = "9000001@conference.127.0.0.1/gateway-sip-1";

// Fixture that holds at most one row at a time, built by make and destroyed in TearDown before the
// base fixture tears down, so the row never outlives the state it reads.
class ParticipantRowTest : public ConferenceTest {
protected:
    // The arguments go to the constructor in its own order; the defaults build a participant row
    // with camera and microphone on and the default nickname.
    QUserInfoWidget &make(const std::string &jid, bool isSelf, bool isModerator = false, bool videoMuted = false,
                          bool audioMuted = false, const std::string &nickname = "Bob")
    {
        // Assigning destroys the previous row only after the new one is built, so each make leaves
        // exactly one row in place.
        row = std::make_unique<QUserInfoWidget>(jid, nickname, isSelf, isModerator, videoMuted, audioMuted);
        return *row;
    }
    // Lookup is by object name, so each name used in the tests must match the row's child button
    // names.
    QToolButton *button(const char *name) const { return row->findChild<QToolButton *>(name); }
    // Reads the dynamic "iconPath" property the row sets on its buttons; a button without that
    // property gives an empty string.
    QString icon(const char *name) const { return button(name)->property("iconPath").toString(); }
    // Uses isHidden rather than isVisible because most rows are never shown, and isVisible would
    // then be false whatever the label's own state.
    bool markShown() const { return !row->findChild<QLabel *>("m_lblSelf")->isHidden(); }
    void TearDown() override
    {
        // The row goes first, while the base fixture's state is still in place.
        row.reset();
        ConferenceTest::TearDown();
    }

    std::unique_ptr<QUserInfoWidget> row;
};

} // namespace

// The icon depends only on the text after the first "/", or on the whole address when there is
// none, and the kinds are tried in a fixed order with the first match winning: "web-pc" contains
// both, and pc wins. An empty string means no kind matched.
TEST(ParticipantRowClientType, FirstKindNamedByTheResourceDecides)
{
    struct Row {
        const char *jid;
        const char *icon;
    };
    const Row rows[] = {
        {"room@conference.host/pc-1", ":/icons/pc"},
        {"room@conference.host/web-1", ":/icons/web"},
        {"room@conference.host/android-1", ":/icons/android"},
        {"room@conference.host/ios-1", ":/icons/apple"},
        {"room@conference.host/gateway-1", ":/icons/callsip"},
        {"room@conference.host/web-pc", ":/icons/pc"},   // pc is tested first
        {"pc-room@conference.host/ep-1", ""},            // only the resource counts
        {"room@conference.host/ep-demo-omar", ""},       // none of the kinds
        {"android-without-resource", ":/icons/android"}, // no "/": the whole address
    };
    // The address is streamed with each failure so the failing case can be named.
    for (const Row &row : rows) {
        EXPECT_EQ(QUserInfoWidget::clientTypeIcon(row.jid), row.icon) << row.jid;
    }
}

// Mute buttons are enabled for a moderator on any row and for the own row of anyone; transfer and
// kick-out show only for a moderator looking at another row; the client-type button is never
// enabled.
TEST_F(ParticipantRowTest, ButtonsFollowTheRoleOfTheUserAndTheRow)
{
    struct Row {
        const char *name;
        bool moderator;
        bool self;
        bool muteEnabled;
        bool transferShown;
    };
    const Row rows[] = {
        {"moderator, own row", true, true, true, false},
        {"moderator, other row", true, false, true, true},
        {"participant, own row", false, true, true, false},
        {"participant, other row", false, false, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The role is set before make because the buttons come out of the role at construction;
        // the isModerator argument stays false throughout.
        fake.moderator = r.moderator;
        // A fresh row for each case, so no case sees buttons left over from the one before.
        make(r.self ? kOwn : kBob, r.self);
        EXPECT_EQ(button("m_btnMuteAudio")->isEnabled(), r.muteEnabled);
        EXPECT_EQ(button("m_btnMuteVideo")->isEnabled(), r.muteEnabled);
        EXPECT_EQ(!button("m_btnTransferModerator")->isHidden(), r.transferShown);
        EXPECT_EQ(!button("m_btnKickout")->isHidden(), r.transferShown);
        EXPECT_FALSE(button("m_btnClientType")->isEnabled());
    }

    // Becoming moderator and losing the role again.
    fake.moderator = false;
    // Built without the role; the two explicit calls then switch mute enabling and kick-out
    // visibility together, without rebuilding the row.
    make(kBob, false);
    row->enableModeratorActions();
    EXPECT_TRUE(button("m_btnMuteAudio")->isEnabled());
    EXPECT_FALSE(button("m_btnKickout")->isHidden());
    row->disableModeratorActions();
    EXPECT_FALSE(button("m_btnMuteAudio")->isEnabled());
    EXPECT_TRUE(button("m_btnKickout")->isHidden());
}

TEST_F(ParticipantRowTest, OwnRowMutedByTheModeratorIsRefused)
{
    // Own row, not moderator, camera muted and microphone muted, while the meeting forbids both
    // audio and video.
    make(kOwn, true, false, true, true);
    g_meetingInfo.withAudio = false;
    g_meetingInfo.withVideo = false;
    g_isAudioMuted = true;
    g_isVideoMuted = true;
    // The spy is attached before the refused clicks, so its count of zero later proves they
    // emitted nothing.
    QSignalSpy audio(row.get(), &QUserInfoWidget::sigMuteAudio);
    // Each click opens one refusal box without a cancel button; closeBoxes runs before the next
    // click so each iteration reads only its own box.
    for (const char *name : {"m_btnMuteAudio", "m_btnMuteVideo"}) {
        SCOPED_TRACE(name);
        button(name)->click();
        EXPECT_EQ(shown(theBox()).code, 100004);
        EXPECT_FALSE(shown(theBox()).cancel);
        closeBoxes();
    }
    EXPECT_TRUE(g_isAudioMuted);
    EXPECT_TRUE(g_isVideoMuted);
    EXPECT_EQ(audio.size(), 0);

    // Allowed again: the own row switches the flags and tells the bar,
    // without any request.
    g_meetingInfo.withAudio = true;
    // With both allowed again, the same buttons unmute locally.
    g_meetingInfo.withVideo = true;
    QSignalSpy video(row.get(), &QUserInfoWidget::sigMuteVideo);
    button("m_btnMuteAudio")->click();
    button("m_btnMuteVideo")->click();
    EXPECT_FALSE(g_isAudioMuted);
    EXPECT_FALSE(g_isVideoMuted);
    // The spy has counted since before the refusals, so a single entry means only the allowed
    // click emitted.
    ASSERT_EQ(audio.size(), 1);
    // The signal carries the new muted state, here false.
    EXPECT_FALSE(audio.at(0).at(0).toBool());
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(icon("m_btnMuteAudio"), ":/icons/micphone");
    EXPECT_TRUE(openBoxes().empty());
    // The own row never goes through the facade: no call is recorded.
    EXPECT_TRUE(fake.calls.empty());
}

// Each remote action asks first, with its own code and a cancel button; Cancel sends nothing and
// OK sends exactly one call. The mute calls carry the opposite of the shown state: the microphone
// is shown muted, so the audio request says "false", and the camera is on, so the video request
// says "true".
TEST_F(ParticipantRowTest, RemoteActionsAskAndOnlyOkSends)
{
    struct Row {
        const char *button;
        int code;
        Call call; // for Bob shown with microphone muted and camera on
    };
    const Row rows[] = {
        {"m_btnMuteAudio", 100000, {"MuteRemoteAudio", {kBob, "false"}}},
        {"m_btnMuteVideo", 100001, {"MuteRemoteVideo", {kBob, "true"}}},
        {"m_btnTransferModerator", 100002, {"GrantAdmin", {kBob}}},
        {"m_btnKickout", 100003, {"KickOut", {kBob}}},
    };
    fake.moderator = true;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.button);
        // A fresh row each time, shown with microphone muted and camera on, so the mute arguments
        // in the table hold for every iteration.
        make(kBob, false, false, false, true);
        // Clears what the previous iteration sent, so the comparison below sees only this one.
        fake.calls.clear();
        button(r.button)->click();
        EXPECT_EQ(shown(theBox()).code, r.code);
        EXPECT_TRUE(shown(theBox()).cancel);
        // Cancelling must leave the facade untouched.
        answer(false);
        EXPECT_TRUE(fake.calls.empty());

        // A second click asks again; nothing of the cancelled question carries over.
        button(r.button)->click();
        answer(true);
        // The whole vector is compared, so an extra or repeated call also fails.
        EXPECT_EQ(fake.calls, (std::vector<Call>{r.call}));
    }
}

// The role is checked twice: at the click, where its lack opens no question, and at the answer,
// where its lack sends no call even after OK.
TEST_F(ParticipantRowTest, RoleLostBeforeTheClickOrTheAnswerSendsNothing)
{
    for (const char *name : {"m_btnMuteAudio", "m_btnMuteVideo", "m_btnTransferModerator", "m_btnKickout"}) {
        SCOPED_TRACE(name);
        fake.moderator = true;
        // Built with the role so every button is enabled or shown before the role is dropped.
        make(kBob, false);
        fake.moderator = false; // lost before the click
        button(name)->click();
        EXPECT_TRUE(openBoxes().empty());

        fake.moderator = true;
        button(name)->click();
        // Dropped while the box is open; the OK that follows must send nothing.
        fake.moderator = false; // lost while the question is open
        answer(true);
        EXPECT_TRUE(fake.calls.empty());
    }
}

// Both refusals come before any question and carry no cancel button. The same gateway row is used
// for both clicks, so while a share runs the sharing refusal wins over the gateway refusal, and
// only once sharing stops does the gateway code appear.
TEST_F(ParticipantRowTest, TransferRefusalsComeBeforeAnyQuestion)
{
    fake.moderator = true;
    make(kGateway, false);
    g_isScreenSharing = true;
    button("m_btnTransferModerator")->click();
    EXPECT_EQ(shown(theBox()).code, 100005);
    EXPECT_FALSE(shown(theBox()).cancel);
    closeBoxes();
    g_isScreenSharing = false;
    button("m_btnTransferModerator")->click();
    EXPECT_EQ(shown(theBox()).code, 100011);
    EXPECT_FALSE(shown(theBox()).cancel);
    closeBoxes();
    EXPECT_TRUE(fake.calls.empty());
}

// The transfer result decides: a failing grant leaves the mark and the signal out, a successful
// one shows the mark at once and emits the new moderator's address, and a later presence without
// the moderator flag hides the mark again.
TEST_F(ParticipantRowTest, SuccessfulTransferMarksTheNewModeratorAtOnce)
{
    fake.moderator = true;
    make(kBob, false);
    QSignalSpy transfer(row.get(), &QUserInfoWidget::sigTransferModerator);

    // What the fake facade returns for the grant; -1 fails it and 0 succeeds.
    fake.result = -1;
    button("m_btnTransferModerator")->click();
    answer(true);
    EXPECT_FALSE(markShown());
    EXPECT_EQ(transfer.size(), 0);

    fake.result = 0;
    button("m_btnTransferModerator")->click();
    answer(true);
    // The mark appears right after the grant succeeds, without waiting for a presence.
    EXPECT_TRUE(markShown());
    ASSERT_EQ(transfer.size(), 1);
    EXPECT_EQ(transfer.at(0).at(0).value<std::string>(), kBob);

    // A presence that still reports no moderator takes the mark back.
    row->updateStatus(false, false, false);
    EXPECT_FALSE(markShown());
}

// A row built unmuted shows the plain icons; a presence with all three flags true shows the mark
// and both muted icons and updates the stored audio state.
TEST_F(ParticipantRowTest, PresenceUpdatesTheRow)
{
    make(kBob, false);
    EXPECT_EQ(icon("m_btnMuteAudio"), ":/icons/micphone");
    EXPECT_EQ(icon("m_btnMuteVideo"), ":/icons/video_call");
    row->updateStatus(true, true, true);
    EXPECT_TRUE(markShown());
    EXPECT_EQ(icon("m_btnMuteAudio"), ":/icons/micphone_unmute");
    EXPECT_EQ(icon("m_btnMuteVideo"), ":/icons/no_video");
    EXPECT_TRUE(row->isAudioMuted());
    // The slots change only what is shown; a presence equal to the stored
    // state changes nothing.
    row->slotMuteAudio(false);
    // slotMuteAudio changed only the icon, so the stored state is still muted; this presence
    // equals it, the row does not redraw, and the unmuted icon set by the slot stays.
    row->updateStatus(true, true, true);
    EXPECT_EQ(icon("m_btnMuteAudio"), ":/icons/micphone");
}

TEST_F(ParticipantRowTest, LongNicknameIsElidedToTheNameWidth)
{
    const std::string longName = "Maximilian Alexander von Hohenberg";
    // A nickname far wider than the name area, passed as the sixth argument.
    make(kBob, false, false, false, false, longName);
    auto *label = row->findChild<QLabel *>("m_lblName");
    const QFontMetrics metrics(label->font());
    // Elided to at most 85 pixels of the label's own font, ending in an ellipsis character.
    EXPECT_LE(metrics.horizontalAdvance(label->text()), 85);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));

    // A different nickname replaces the text; a short one fits and is not elided.
    row->setNickname("Bo");
    EXPECT_EQ(label->text(), "Bo");
    // Overwriting the label directly shows whether the next call touches it at all.
    label->setText("marker");
    row->setNickname("Bo"); // the same nickname: nothing
    EXPECT_EQ(label->text(), "marker");
}

// Entering the name label emits the nickname and the row's top-left corner in global coordinates;
// leaving emits once.
TEST_F(ParticipantRowTest, HoveringTheNameReportsItWithTheRowsCorner)
{
    make(kBob, false);
    // Moved and shown so that mapToGlobal gives a real position.
    row->move(200, 300);
    row->show();
    QSignalSpy enter(row.get(), &QUserInfoWidget::sigEnterWidget);
    QSignalSpy leave(row.get(), &QUserInfoWidget::sigLeaveWidget);
    auto *label = row->findChild<QLabel *>("m_lblName");
    QEvent in(QEvent::Enter);
    // sendEvent delivers synchronously, so the spies can be read at once.
    QCoreApplication::sendEvent(label, &in);
    QEvent out(QEvent::Leave);
    QCoreApplication::sendEvent(label, &out);
    ASSERT_EQ(enter.size(), 1);
    EXPECT_EQ(enter.at(0).at(0).value<std::string>(), "Bob");
    EXPECT_EQ(enter.at(0).at(1).toPoint(), row->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(leave.size(), 1);
}
