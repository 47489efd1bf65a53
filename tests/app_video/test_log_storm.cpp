// The program's own log through storms from one participant: a thread
// reports the participant's changes through the real SDK callback bridge (as
// the signalling thread does) into the conference window wired as the main
// window wires it, with recent-call rows that follow presence, and the
// program's message handler and log folder set up as main sets them up (here
// with small caps). A storm waits for the window between its rounds, so that
// the window applies a state of every round, however fast the machine.
#include "ConferenceHost.h"
#include "VideoFixture.h"

#include "CTavroCallback.h"
#include "LogFolder.h"
#include "LogHandler.h"
#include "RecentsItem.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr qint64 kDayCap = 256 * 1024;
constexpr qint64 kFolderCap = 1024 * 1024;

class LogStormTest : public VideoWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // As main does it, once per process: the handler, then the folder.
        static const bool started = [] {
            qInstallMessageHandler(messageHandler);
            LogHandler::setDailyCap(kDayCap);
            LogFolder::start("log_storm_test", CGlobalInstance::getLogPath(), kFolderCap, 1);
            return true;
        }();
        (void)started;
    }

    void SetUp() override
    {
        VideoWindowTest::SetUp();
        facade.moderator = true; // the one who takes the raised hands
        g_handsUpMap.clear();
        bridge.setTarget(&host);
        QObject::connect(&host, &videotest::ConferenceHost::sigAddUser, &host,
                         [this](const user_info &user) { latest = user.nickname; });
        emit host.sigStartConference();
        ASSERT_FALSE(host.view.isNull());
        for (const char *id : {"10001", "10002", "10003"}) {
            rows.push_back(std::make_unique<RecentsItem>(id, id, 60, 1700000000, 0, false, nullptr));
            QObject::connect(&host, &videotest::ConferenceHost::sigUpdateRecentItemStatus, rows.back().get(),
                             &RecentsItem::slotUpdateRecentItemStatus);
        }
    }

    void TearDown() override
    {
        bridge.setTarget(nullptr);
        rows.clear();
        if (!host.view.isNull()) {
            delete host.view.data();
        }
        LogHandler::repeatedLines().SetInterval(tavro_text::kRepeatInterval);
        VideoWindowTest::TearDown();
    }

    // One round of the storm from the signalling thread: the participant
    // changes its name and mute flags `changes` times (in every other round
    // it also leaves and comes back), raises its hand and opens its
    // annotation; then the window takes it all.
    void round(int number, int changes)
    {
        const std::string jid = occupant("storm");
        std::thread signalling([&] {
            for (int i = 0; i < changes; ++i) {
                user_info user = participant("storm", "n" + std::to_string(number) + "-" + std::to_string(i));
                user.audioMuted = (i & 1) != 0;
                user.videoMuted = (i & 2) != 0;
                bridge.onUpdateUserList(user);
                if (number % 2 == 1 && i == changes / 2) {
                    bridge.onRemoveUserList(jid);
                }
                bridge.onHandsUp("apply", jid, "n");
                bridge.onAnnotate("create", "1280x720", jid);
            }
            // Taken after all of the above: the last name, and a hand from
            // another participant, which waits behind the storm's hands.
            user_info last = participant("storm", "last" + std::to_string(number));
            bridge.onUpdateUserList(last);
            bridge.onHandsUp("apply", occupant("marker") + std::to_string(number), "m");
        });
        signalling.join();
        const std::string marker = occupant("marker") + std::to_string(number);
        ASSERT_TRUE(videotest::pumpUntil([&] {
            return latest == "last" + std::to_string(number) && g_handsUpMap.count(marker) == 1;
        })) << latest;
    }

    // Everything in the log folder's files of the program, in writing order.
    static QByteArray programLog()
    {
        QDir folder(CGlobalInstance::getLogPath());
        QFileInfoList files = folder.entryInfoList({"*_log*.txt"}, QDir::Files);
        std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return a.lastModified() != b.lastModified() ? a.lastModified() < b.lastModified()
                                                        : a.fileName().size() < b.fileName().size();
        });
        QByteArray all;
        for (const QFileInfo &info : files) {
            QFile file(info.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly)) {
                all += file.readAll();
            }
        }
        return all;
    }

    CTavroCallback bridge;
    videotest::ConferenceHost host;
    std::vector<std::unique_ptr<RecentsItem>> rows;
    std::string latest;
};

// The storm's lines: of each kind one, however many states the window took
// (here the interval is an hour, so that the whole storm falls into one).
TEST_F(LogStormTest, AStormFromOneParticipantWritesOneLineOfEachKind)
{
    LogHandler::repeatedLines().SetInterval(1h);
    qInfo() << "storm begins";
    for (int number = 0; number < 20; ++number) {
        ASSERT_NO_FATAL_FAILURE(round(number, 20));
    }
    qInfo() << "storm over";

    const QByteArray all = programLog();
    const int begins = all.indexOf("storm begins");
    const int over = all.indexOf("storm over");
    ASSERT_GE(begins, 0);
    ASSERT_GT(over, begins);
    // The program's own lines about the storm's participant (not Qt's own,
    // nor the hands that marked the ends of the rounds).
    QByteArray storm;
    for (const QByteArray &line : all.mid(begins, over - begins).split('\n')) {
        if (!line.contains("(:0)") && !line.contains("/marker")) {
            storm += line + '\n';
        }
    }
    // The bridge's report and the five lines of a name change; leaving and
    // coming back; presence on the recent-call rows (three rows, one
    // participant); a hand and an annotation.
    const char *kinds[] = {"updateUserList==",
                           "VideoWidget::sigAddUser ==",
                           "==updateUserInfo==",
                           "==slotVideoMute==",
                           "slotAddUser==",
                           "updateStatus==",
                           "remove user list ==",
                           "slotRemoveUser ==",
                           "removeUserFromList remove ==",
                           "updateUserList add==",
                           "addItemWidget ==",
                           "slotUpdateRecentItemStatus==",
                           "slotHandsUp==",
                           "slotAnnotate =="};
    for (const char *kind : kinds) {
        EXPECT_EQ(storm.count(kind), 1) << kind;
    }
    EXPECT_LT(storm.size(), 8 * 1024) << storm.right(3000).toStdString();
}

// A storm that writes every line (as from many participants) fills the day's
// file again and again: each next file of the day takes over, the folder's
// cap removes the oldest, and what is written after the storm is there.
TEST_F(LogStormTest, AStormThatFillsTheDaysFileLeavesTheLogUnderItsCapsAndLogging)
{
    LogHandler::repeatedLines().SetInterval(0s);
    const QString folder = CGlobalInstance::getLogPath();
    const QDateTime now = QDateTime::currentDateTime();
    const QString fifth = QFileInfo(LogHandler::logFilePath(now, 5)).fileName();
    int number = 0;
    while (!QFile::exists(folder + fifth)) {
        ASSERT_LT(number, 2000) << "the storm never reached " << fifth.toStdString();
        ASSERT_NO_FATAL_FAILURE(round(number++, 5));
        EXPECT_LE(LogFolder::folderSize(folder), kFolderCap);
    }
    qInfo() << "after the storm";
    if (QDateTime::currentDateTime().date() != now.date()) {
        GTEST_SKIP() << "the day changed during the storm";
    }

    EXPECT_LE(LogFolder::folderSize(folder), kFolderCap);
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        EXPECT_LE(file.size(), kDayCap) << file.fileName().toStdString();
    }
    // The oldest of the day went first.
    EXPECT_FALSE(QFile::exists(LogHandler::logFilePath(now)));
    EXPECT_TRUE(programLog().contains("after the storm"));
}

} // namespace
