// The log folder set up as the program sets it up (its Qt message handler and
// the libraries' glog started by LogFolder, here with a small cap), and a
// signalling client in it that takes storms through the local conference
// service on 127.0.0.1.

#include "CGlobalInstance.h"
#include "LogFolder.h"
#include "LogHandler.h"

#include "room_test_util.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/room_router.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <glog/logging.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr qint64 kCap = 4 * 1024 * 1024;
using roomtest::Client;
using roomtest::kRoom;

class LogFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tavro_test::trustTestCa();
        // As main does it, once per process: the handler, then the folder.
        static const bool started = [] {
            qInstallMessageHandler(messageHandler);
            LogFolder::start("log_folder_test", CGlobalInstance::getLogPath(), kCap, 1);
            return true;
        }();
        (void)started;
    }

    static QString folder() { return CGlobalInstance::getLogPath(); }

    // Everything the libraries' files hold now.
    static std::string libraryLines()
    {
        google::FlushLogFiles(google::GLOG_INFO);
        std::string all;
        const QDir dir(folder());
        for (const QString &name : dir.entryList({"*.log.INFO.*"}, QDir::Files | QDir::NoSymLinks, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                all += file.readAll().toStdString();
            }
        }
        return all;
    }

    static int count(const std::string &text, const std::string &needle)
    {
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) {
            ++n;
        }
        return n;
    }

    std::unique_ptr<Client> Connect(const std::string &uid, const std::string &endpoint)
    {
        return roomtest::Connect(m_service, m_lastConnection, uid, endpoint);
    }

    // Connects, joins the room (the observer named moderator) and sends the
    // first room presence.
    std::unique_ptr<Client> Join(const std::string &uid, const std::string &endpoint, const std::string &nick)
    {
        auto c = Connect(uid, endpoint);
        c->nick = nick;
        conference_info conf;
        conf.focusJid = "focus@auth.127.0.0.1/focus";
        conf.moderatorJid = "10001@127.0.0.1/pc-a";
        const size_t before = m_router.members(kRoom).size();
        EXPECT_EQ(c->signal.JoinConference(c->jid(), kRoom, nick, &conf), 0);
        EXPECT_TRUE(m_router.waitForMembers(kRoom, before + 1, 5s));
        presence_info own;
        own.userId = uid;
        own.nick = nick;
        own.configRole = "NONE";
        EXPECT_EQ(c->signal.presence(own, 0), 0);
        return c;
    }

    tavro_test::ConferenceService m_service;
    tavro_test::RoomRouter m_router{m_service};
    int m_lastConnection = 0;
};

// A participant changes its nickname thousands of times, and every line of
// it is written (no interval): twice the cap in lines. Older runs' files go
// first, oldest first; the folder never holds more than the cap; the newest
// lines and today's file are there at the end. (glog names a file by the
// second it began in, so it starts at most one file a second: the storm comes
// in batches of less than a file, a second apart.)
TEST_F(LogFolderTest, APresenceStormKeepsTheFolderUnderItsCap)
{
    // Files of older runs, oldest first, 3 MB of the 4.
    const QStringList old = {"2001-01-01_log.txt", "log_folder_test.host.user.log.INFO.20010102-000000.7",
                             "2001-01-03_log.txt"};
    for (int i = 0; i < old.size(); ++i) {
        QFile file(QDir(folder()).filePath(old[i]));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(1024 * 1024, 'o')), 1024 * 1024);
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 1, 1 + i), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    auto observer = Join("10001", "pc-a", "Alice");
    auto storm = Join("10002", "pc-b", "Bob");
    ASSERT_FALSE(observer->log.waitFor("onUpdateUserList|" + storm->occupant() + "|Bob|").empty());
    observer->signal.SetRepeatInterval(0s);

    constexpr int kBatches = 12;
    constexpr int kEach = 300;
    presence_info state;
    state.userId = storm->uid;
    state.configRole = "NONE";
    for (int batch = 0; batch < kBatches; ++batch) {
        SCOPED_TRACE(batch);
        std::this_thread::sleep_for(1100ms);
        for (int i = 0; i < kEach; ++i) {
            state.nick = "n" + std::to_string(batch * kEach + i);
            ASSERT_EQ(storm->signal.presence(state, 0), 0);
        }
        ASSERT_FALSE(observer->log.waitFor("onUpdateUserList|" + storm->occupant() + "|" + state.nick + "|").empty());
        observer->log.clear();
        qDebug() << "batch" << batch << "taken";
        google::FlushLogFiles(google::GLOG_INFO);
        const qint64 size = LogFolder::folderSize(folder());
        EXPECT_LE(size, kCap);
        // The older runs' files go in the order of their age.
        bool gone = true;
        for (const QString &name : old) {
            const bool here = QFileInfo::exists(QDir(folder()).filePath(name));
            EXPECT_TRUE(here || gone) << name.toStdString() << " went before an older file";
            gone = gone && !here;
        }
    }
    for (const QString &name : old) {
        EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath(name))) << name.toStdString();
    }
    EXPECT_NE(libraryLines().find(">n" + std::to_string(kBatches * kEach - 1) + "<"), std::string::npos);
    QFile today(LogHandler::logFilePath(QDateTime::currentDateTime()));
    ASSERT_TRUE(today.open(QIODevice::ReadOnly));
    EXPECT_TRUE(today.readAll().contains("batch " + QByteArray::number(kBatches - 1) + " taken"));
}

// A storm of one kind of stanza from one sender writes one line per
// interval (here an hour: the whole storm falls into one), and the next line
// after the interval counts those left out.
TEST_F(LogFolderTest, AStormFromOneSenderWritesOneLinePerInterval)
{
    auto observer = Join("10001", "pc-a", "Alice");
    auto mallory = Join("10003", "pc-m", "Mallory");
    auto stranger = Connect("10004", "pc-s");
    ASSERT_FALSE(observer->log.waitFor("onUpdateUserList|" + mallory->occupant() + "|Mallory|").empty());
    const std::string ofmeet = "http://igniterealtime.org/protocol/ofmeet";

    struct Row {
        const char *name;
        Client *sender;
        std::string stanza;
        std::string line; // what the stanza's line holds, and no other line
    };
    const Row rows[] = {
        {"presence from outside the room", stranger.get(),
         "<presence xmlns=\"jabber:client\" to=\"10001@127.0.0.1\"><x xmlns=\"" + ofmeet +
             "\"><nick xmlns=\"http://jabber.org/protocol/nick\">Ghost</nick></x></presence>",
         "presence from \"10004@127.0.0.1/pc-s\", outside the joined room, ignored"},
        {"mute from a participant", mallory.get(),
         "<iq xmlns=\"jabber:client\" type=\"set\" id=\"m1\" to=\"" + observer->occupant() +
             "\"><mute xmlns=\"http://jitsi.org/jitmeet/audio\">true</mute></iq>",
         "HandleMute: ignored, sent by " + mallory->occupant()},
        {"call invites from a stranger", stranger.get(),
         "<message xmlns=\"jabber:client\" type=\"chat\" to=\"10001@127.0.0.1\"><call "
         "xmlns=\"http://igniterealtime.org/protocol/ringing\" type=\"invite\" roomID=\"8000001\" "
         "nickname=\"Caller\"/></message>",
         "type=\"invite\""},
    };
    constexpr int kStorm = 300;
    int marker = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Sends the stanza `times` times, then waits until it has been taken.
        auto send = [&](int times) {
            for (int i = 0; i < times; ++i) {
                ASSERT_EQ(row.sender->signal.SendStanza(row.stanza), 0);
            }
            if (row.sender == stranger.get()) {
                ASSERT_NO_FATAL_FAILURE(roomtest::AwaitPresenceMarker(*stranger, "10001@127.0.0.1", observer->log));
            } else {
                const std::string mark = "mark" + std::to_string(++marker);
                ASSERT_NO_FATAL_FAILURE(roomtest::AwaitGroupMarker(*row.sender, mark, observer->log));
            }
            observer->log.clear();
        };
        observer->signal.SetRepeatInterval(1h);
        send(kStorm);
        EXPECT_EQ(count(libraryLines(), row.line), 1);

        observer->signal.SetRepeatInterval(0s);
        send(1);
        const std::string lines = libraryLines();
        EXPECT_EQ(count(lines, row.line), 2);
        // The second (a stanza's line may run over several) says how many of
        // the storm were left out.
        const std::string rest = lines.substr(lines.rfind(row.line));
        EXPECT_NE(rest.find("(" + std::to_string(kStorm - 1) + " more like it not logged)"), std::string::npos) << rest;
    }
}

} // namespace
