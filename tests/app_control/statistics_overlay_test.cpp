// The statistics overlay: what it shows of the relayed statistics, the room
// its buttons get, and the moderator's actions on the participant whose
// tile it describes.

#include "ControlTestSupport.h"

#include "QStaticsWidget.h"

#include <QLabel>
#include <QToolButton>

#include <memory>

using namespace controltest;

namespace {

const std::string kOwn = "9000001@conference.127.0.0.1/pc-10001";
const std::string kOmar = "9000001@conference.127.0.0.1/ep-demo-omar";
const std::string kGrace = "9000001@conference.127.0.0.1/ep-demo-grace";

class StatisticsOverlayTest : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        fake.moderator = true;
        overlay = std::make_unique<QStaticsWidget>();
        user_info omar;
        omar.userJid = kOmar;
        omar.nickname = "Omar Haddad";
        omar.audioMuted = true;
        CGlobalInstance::updateUserList(omar);
    }
    void TearDown() override
    {
        overlay.reset();
        ConferenceTest::TearDown();
    }
    QString text(const char *name) const { return overlay->findChild<QLabel *>(name)->text(); }
    QToolButton *button(const char *name) const { return overlay->findChild<QToolButton *>(name); }
    QString icon(const char *name) const { return button(name)->property("iconPath").toString(); }
    bool barShown() const { return !overlay->findChild<QWidget *>("m_controlBarWidget")->isHidden(); }

    std::unique_ptr<QStaticsWidget> overlay;
};

} // namespace

TEST_F(StatisticsOverlayTest, StartsAtZeroAndShowsTheRelayedPacketLossOfItsParticipant)
{
    EXPECT_EQ(text("m_lblDownload"), "0 %");
    EXPECT_EQ(text("m_lblUpload"), "0 %");
    EXPECT_EQ(text("m_lblResolution"), "0 x 0");
    EXPECT_TRUE(overlay->isHidden());

    overlay->setUserJid(kOmar);
    overlay->showStatics(false);
    overlay->slotStat(kOmar, 3, 7);
    EXPECT_EQ(text("m_lblDownload"), "3 %");
    EXPECT_EQ(text("m_lblUpload"), "7 %");
    // Another participant's report does not reach the labels ...
    overlay->slotStat(kGrace, 12, 1);
    EXPECT_EQ(text("m_lblDownload"), "3 %");
    // ... but shows as soon as the overlay moves to that tile, and a tile
    // without reports reads 0 %.
    overlay->setUserJid(kGrace);
    EXPECT_EQ(text("m_lblDownload"), "12 %");
    overlay->setUserJid(kOwn);
    EXPECT_EQ(text("m_lblDownload"), "0 %");
    // Reports match by the participant's resource, whatever the address form.
    overlay->setUserJid(kOmar);
    overlay->slotStat("ep-demo-omar", 5, 5);
    EXPECT_EQ(text("m_lblUpload"), "5 %");

    overlay->setResolution(1280, 720);
    EXPECT_EQ(text("m_lblResolution"), "1280 x 720");
}

TEST_F(StatisticsOverlayTest, ButtonsForEachRoleAndTile)
{
    overlay->setUserJid(kOmar);
    overlay->showStatics(false);
    EXPECT_FALSE(barShown());
    EXPECT_TRUE(overlay->isVisible());

    // A participant's placement left it 80 px high; the moderator's buttons
    // get their room back.
    overlay->setGeometry(300, 610, 240, 80);
    overlay->showStatics(true);
    EXPECT_TRUE(barShown());
    EXPECT_GE(overlay->height(), 108);
    EXPECT_FALSE(button("m_btnTransfer")->isHidden());
    EXPECT_FALSE(button("m_btnkickout")->isHidden());
    EXPECT_EQ(icon("m_btnAudio"), ":/icons/micphone_unmute"); // read from the participants map
    EXPECT_EQ(icon("m_btnVideo"), ":/icons/video_call");

    // The own tile offers microphone, camera and stage only.
    g_isVideoMuted = true;
    overlay->setUserJid(kOwn);
    overlay->showStatics(true);
    EXPECT_TRUE(button("m_btnTransfer")->isHidden());
    EXPECT_TRUE(button("m_btnkickout")->isHidden());
    EXPECT_FALSE(button("m_btnShowscreen")->isHidden());
    EXPECT_EQ(icon("m_btnVideo"), ":/icons/no_video");
    EXPECT_EQ(icon("m_btnAudio"), ":/icons/micphone");

    // A participant missing from the map keeps the previous state.
    overlay->setUserJid("9000001@conference.127.0.0.1/gone");
    overlay->showStatics(true);
    EXPECT_EQ(icon("m_btnVideo"), ":/icons/no_video");
}

TEST_F(StatisticsOverlayTest, OwnTileMutedByTheModeratorIsRefused)
{
    fake.moderator = false;
    g_meetingInfo.withAudio = false;
    g_meetingInfo.withVideo = false;
    g_isAudioMuted = true;
    overlay->setUserJid(kOwn);
    overlay->showStatics(true);
    QSignalSpy audio(overlay.get(), &QStaticsWidget::sigMuteAudio);
    for (const char *name : {"m_btnAudio", "m_btnVideo"}) {
        SCOPED_TRACE(name);
        button(name)->click();
        EXPECT_EQ(shown(theBox()).code, 100004);
        EXPECT_FALSE(shown(theBox()).cancel);
        closeBoxes();
    }
    EXPECT_TRUE(g_isAudioMuted);
    EXPECT_FALSE(overlay->isVisible()); // closed before acting

    // Allowed: only the flag and the bar's signal, never a remote request.
    g_meetingInfo.withAudio = true;
    button("m_btnAudio")->click();
    EXPECT_FALSE(g_isAudioMuted);
    ASSERT_EQ(audio.size(), 1);
    EXPECT_FALSE(audio.at(0).at(0).toBool());
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(StatisticsOverlayTest, RemoteActionsAskAndOnlyOkSends)
{
    struct Row {
        const char *button;
        int code;
        Call call; // Omar is shown with his microphone muted
    };
    const Row rows[] = {
        {"m_btnAudio", 100000, {"MuteRemoteAudio", {kOmar, "false"}}},
        {"m_btnVideo", 100001, {"MuteRemoteVideo", {kOmar, "true"}}},
        {"m_btnTransfer", 100002, {"GrantAdmin", {kOmar}}},
        {"m_btnkickout", 100003, {"KickOut", {kOmar}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.button);
        fake.calls.clear();
        overlay->setUserJid(kOmar);
        overlay->showStatics(true);
        button(r.button)->click();
        EXPECT_EQ(shown(theBox()).code, r.code);
        EXPECT_TRUE(shown(theBox()).cancel);
        answer(false);
        EXPECT_TRUE(fake.calls.empty());

        overlay->showStatics(true);
        button(r.button)->click();
        // The mouse moves on to another tile before the answer: the action
        // still goes to the participant it was asked for.
        overlay->setUserJid(kGrace);
        answer(true);
        EXPECT_EQ(fake.calls, (std::vector<Call>{r.call}));
    }
}

TEST_F(StatisticsOverlayTest, TransferIsAnnouncedOnlyWhenGranted)
{
    overlay->setUserJid(kOmar);
    overlay->showStatics(true);
    QSignalSpy transfer(overlay.get(), &QStaticsWidget::sigTransferModerator);
    fake.result = -1;
    button("m_btnTransfer")->click();
    answer(true);
    EXPECT_EQ(transfer.size(), 0);
    fake.result = 0;
    button("m_btnTransfer")->click();
    answer(true);
    ASSERT_EQ(transfer.size(), 1);
    EXPECT_EQ(transfer.at(0).at(0).value<std::string>(), kOmar);
}

TEST_F(StatisticsOverlayTest, RefusalsWhileSharingAndForGateways)
{
    overlay->setUserJid("9000001@conference.127.0.0.1/gateway-sip-1");
    overlay->showStatics(true);
    button("m_btnTransfer")->click();
    EXPECT_EQ(shown(theBox()).code, 100011);
    EXPECT_FALSE(shown(theBox()).cancel);
    closeBoxes();

    g_isScreenSharing = true;
    overlay->setUserJid(kOmar);
    button("m_btnTransfer")->click();
    EXPECT_EQ(shown(theBox()).code, 100005);
    closeBoxes();
    button("m_btnShowscreen")->click(); // the stage stays while the own share runs
    EXPECT_TRUE(fake.calls.empty());

    g_isScreenSharing = false;
    button("m_btnShowscreen")->click();
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"SetStage", {kOmar, "false"}}}));
    EXPECT_TRUE(overlay->isVisible()); // the stage button leaves it open
}

TEST_F(StatisticsOverlayTest, RoleLostBeforeTheClickOrTheAnswerSendsNothing)
{
    for (const char *name : {"m_btnAudio", "m_btnVideo", "m_btnTransfer", "m_btnShowscreen", "m_btnkickout"}) {
        SCOPED_TRACE(name);
        overlay->setUserJid(kOmar);
        overlay->showStatics(true);
        fake.moderator = false;
        button(name)->click();
        EXPECT_TRUE(openBoxes().empty());

        if (std::string(name) != "m_btnShowscreen") {
            fake.moderator = true;
            overlay->showStatics(true);
            button(name)->click();
            fake.moderator = false;
            answer(true);
        }
        fake.moderator = true;
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(StatisticsOverlayTest, LeavingTheOverlayIsReported)
{
    QSignalSpy left(overlay.get(), &QStaticsWidget::sigLeaveStaticsWidget);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(overlay.get(), &leave);
    EXPECT_EQ(left.size(), 1);
}
