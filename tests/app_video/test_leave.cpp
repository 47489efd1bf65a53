// Leaving while events still arrive: a thread raises the main window's
// signals the way the SDK callback bridge does (participants, stage, mutes,
// chat, notices), queued into the GUI thread, while the conference is left
// in the middle. Meant to run under AddressSanitizer too: an event that
// reached a deleted window or tile would show here.
#include "ConferenceHost.h"
#include "VideoFixture.h"

#include "QStaticsWidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

using LeaveWhileEventsArrive = VideoWindowTest;

TEST_F(LeaveWhileEventsArrive, NothingReachesTheClosedWindowAndEveryRenderStops)
{
    videotest::ConferenceHost host;
    emit host.sigStartConference();
    QPointer<VideoWidget> view = host.view;
    ASSERT_FALSE(view.isNull());

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread bridge([&] {
        const std::string list = piece("alpha") + "," + piece("bravo") + "," + piece("charlie") + "," + piece("own-ep");
        for (int i = 0; !stop && i < 400; ++i) {
            user_info user = participant(i % 2 ? "bravo" : "delta", i % 2 ? "Bob" : "Dee", i % 3 == 0);
            CGlobalInstance::updateUserList(user);
            emit host.sigAddUser(user);
            emit host.sigShowSubWidget(occupant(i % 2 ? "alpha" : "bravo"), false, i % 2 ? "s-alpha" : "s-bravo",
                                       i % 4 ? 0 : 5, list);
            emit host.sigMuteVideo(std::string("label-bravo"), i % 2 == 0);
            emit host.sigChat(std::string("Bob"), "message " + std::to_string(i));
            emit host.sigNotice(i % 13);
            if (i % 5 == 0) {
                emit host.sigRemoveUser(occupant("delta"));
                CGlobalInstance::removeUserFromList(occupant("delta"));
            }
            rounds = i + 1;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    // Some of the events land, then the conference is left.
    ASSERT_TRUE(videotest::pumpUntil([&] { return rounds >= 50; }, std::chrono::seconds(20)));
    QCoreApplication::processEvents();
    g_isInConference = false; // the leave report clears it before it is raised
    emit host.sigLeaveConference();
    ASSERT_TRUE(videotest::pumpUntil([&] { return view.isNull(); }, std::chrono::seconds(10)));

    // The rest arrives after the window is gone.
    stop = true;
    bridge.join();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(facade.active.empty()) << facade.active.size() << " renders still running";
    EXPECT_EQ(facade.closedLocal, 1);
    EXPECT_EQ(g_splitScreenMode, 0);
}

TEST_F(LeaveWhileEventsArrive, AKickOutClosesTheWindowLikeALeave)
{
    videotest::ConferenceHost host;
    emit host.sigStartConference();
    QPointer<VideoWidget> view = host.view;
    ASSERT_FALSE(view.isNull());
    emit host.sigShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    emit host.sigKickout();
    ASSERT_TRUE(videotest::pumpUntil([&] { return view.isNull(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(facade.active.empty());
    // A second conference gets each event once.
    emit host.sigStartConference();
    QPointer<VideoWidget> second = host.view;
    ASSERT_FALSE(second.isNull());
    emit host.sigAddUser(participant("echo", "Eve"));
    EXPECT_EQ(second->rowItems().size(), 5u); // own, a, b, c, Eve
    emit host.sigLeaveConference();
    ASSERT_TRUE(videotest::pumpUntil([&] { return second.isNull(); }, std::chrono::seconds(10)));
}

// The main window's statistics reports reach the overlay of a conference
// window built with the main window's wiring.
TEST_F(LeaveWhileEventsArrive, TheOverlayShowsTheReportedPacketLoss)
{
    videotest::ConferenceHost host;
    emit host.sigStartConference();
    QPointer<VideoWidget> view = host.view;
    ASSERT_FALSE(view.isNull());
    QStaticsWidget *overlay = view->staticsWidget();
    ASSERT_NE(overlay, nullptr);
    emit host.sigStat(occupant("alpha"), 7, 3);
    emit host.sigStat(occupant("bravo"), 12, 1);
    overlay->setUserJid(occupant("alpha"));
    auto *download = overlay->findChild<QLabel *>("m_lblDownload");
    auto *upload = overlay->findChild<QLabel *>("m_lblUpload");
    ASSERT_TRUE(download != nullptr && upload != nullptr);
    EXPECT_EQ(download->text(), "7 %");
    EXPECT_EQ(upload->text(), "3 %");
    emit host.sigStat(occupant("alpha"), 9, 4); // the shown participant's new report
    EXPECT_EQ(download->text(), "9 %");
    emit host.sigLeaveConference();
    ASSERT_TRUE(videotest::pumpUntil([&] { return view.isNull(); }, std::chrono::seconds(10)));
}

} // namespace
