/*
 * Tests the participant list kept by CGlobalInstance. Entries are keyed by the resource part of an
 * address: the text after the last '/', or the whole address when there is none. The list supports
 * lookups by SSRC, label, key and address, plus moderator and telephone checks; a separate
 * presence map is keyed by the lowercased id. Every test starts and ends with clearUserList and
 * captures Qt debug lines, so the add and remove reports can be counted. The last test runs
 * writers, a reader and repeated clearing at once, to check that the shared list stays usable
 * under concurrent calls.
 */
#include "CGlobalInstance.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Guards s_lines, because in the concurrent test several threads may log at the same time.
std::mutex s_linesMutex;
QStringList s_lines;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard<std::mutex> lock(s_linesMutex);
    s_lines << message;
}

// Builds an entry whose labels come from the SSRCs with a "video-" or "screen-" prefix. The label
// is empty when its SSRC is empty, and the flags keep their defaults.
user_info participant(const std::string &jid, const std::string &nickname, const std::string &videoSsrc = "",
                      const std::string &screenSsrc = "")
{
    user_info user;
    user.userJid = jid;
    user.nickname = nickname;
    user.video.ssrc = videoSsrc;
    user.video.label = videoSsrc.empty() ? "" : "video-" + videoSsrc;
    user.screen.ssrc = screenSsrc;
    user.screen.label = screenSsrc.empty() ? "" : "screen-" + screenSsrc;
    return user;
}

class ParticipantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is shared by the whole process, so each test must start with it empty.
        CGlobalInstance::clearUserList();
        {
            std::lock_guard<std::mutex> lock(s_linesMutex);
            s_lines.clear();
        }
        // The old handler is kept so TearDown can restore whatever was installed before.
        m_previous = qInstallMessageHandler(captureMessages);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        CGlobalInstance::clearUserList();
    }

    static QStringList lines()
    {
        std::lock_guard<std::mutex> lock(s_linesMutex);
        // Returns a copy taken under the lock, so callers can index it while other threads keep
        // appending.
        return s_lines;
    }

    QtMessageHandler m_previous = nullptr;
};

TEST_F(ParticipantsTest, ReportsAddOrReplaceByResource)
{
    CGlobalInstance::updateUserList(participant("room@conference.x/abc", "Alice", "111"));
    ASSERT_EQ(lines().size(), 1);
    // Only a new key logs; the line has the form "updateUserList add== <nickname> <address>".
    EXPECT_EQ(lines()[0], QString("updateUserList add== Alice room@conference.x/abc"));

    user_info changed = participant("other-room@conference.x/abc", "Alice B", "222", "333");
    changed.isModerator = true;
    changed.audioMuted = true;
    changed.videoMuted = true;
    // Same key "abc", so the whole entry is replaced, including its address and flags.
    CGlobalInstance::updateUserList(changed);
    EXPECT_EQ(lines().size(), 1); // a replacement writes nothing

    const auto users = CGlobalInstance::getUserList();
    ASSERT_EQ(users.size(), 1u);
    const user_info &stored = users.at("abc");
    EXPECT_EQ(stored.userJid, "other-room@conference.x/abc");
    EXPECT_EQ(stored.nickname, "Alice B");
    EXPECT_EQ(stored.video.ssrc, "222");
    EXPECT_EQ(stored.screen.label, "screen-333");
    EXPECT_TRUE(stored.isModerator);
    EXPECT_TRUE(stored.audioMuted);
    EXPECT_TRUE(stored.videoMuted);

    // An address without "/" is its own key.
    CGlobalInstance::updateUserList(participant("plain", "Plain"));
    EXPECT_EQ(CGlobalInstance::getNicknameByJid("plain"), "Plain");
    // The lookup reduces its argument to the resource too, so any room prefix finds "plain".
    EXPECT_EQ(CGlobalInstance::getNicknameByJid("anything/plain"), "Plain");
    EXPECT_EQ(CGlobalInstance::getNicknameByJid("room/unknown"), "");
}

TEST_F(ParticipantsTest, RemoveByResource)
{
    CGlobalInstance::updateUserList(participant("room/abc", "Alice"));
    const int before = lines().size();
    // Removing a key that is not there logs nothing and leaves the list untouched.
    CGlobalInstance::removeUserFromList("room/nobody");
    EXPECT_EQ(lines().size(), before);
    EXPECT_EQ(CGlobalInstance::getUserList().size(), 1u);

    // Removal also matches by resource, and the log line repeats the address as passed in.
    CGlobalInstance::removeUserFromList("elsewhere/abc");
    EXPECT_TRUE(CGlobalInstance::getUserList().empty());
    ASSERT_EQ(lines().size(), before + 1);
    EXPECT_EQ(lines().last(), QString("removeUserFromList remove == elsewhere/abc"));
}

TEST_F(ParticipantsTest, Lookups)
{
    // Key order: "a" < "b" < "c".
    user_info first = participant("room/b", "Bob", "100", "500");
    user_info second = participant("room/c", "Carol", "500", "600");
    second.videoMuted = true;
    user_info third = participant("room/a", "Ann", "700");
    third.video.label = "shared-label";
    first.video.label = "shared-label";
    first.videoMuted = false;
    third.videoMuted = true;
    CGlobalInstance::updateUserList(first);
    CGlobalInstance::updateUserList(second);
    CGlobalInstance::updateUserList(third);

    std::string label = "keep", nickname = "keep";
    // Video 500 is Carol's; Bob's screen 500 does not count for video.
    EXPECT_EQ(CGlobalInstance::getLabelBySsrc("500", label, nickname, false), 0);
    EXPECT_EQ(label, "video-500");
    EXPECT_EQ(nickname, "Carol");
    EXPECT_EQ(CGlobalInstance::getLabelBySsrc("500", label, nickname, true), 0);
    EXPECT_EQ(label, "screen-500");
    EXPECT_EQ(nickname, "Bob");
    label = nickname = "keep";
    EXPECT_EQ(CGlobalInstance::getLabelBySsrc("999", label, nickname, false), -1);
    EXPECT_EQ(label, "keep");
    EXPECT_EQ(nickname, "keep");

    // The first entry in key order ("a", Ann) decides.
    EXPECT_TRUE(CGlobalInstance::isVideoMuted("shared-label"));
    EXPECT_TRUE(CGlobalInstance::isVideoMuted("video-500"));
    EXPECT_FALSE(CGlobalInstance::isVideoMuted("no-such-label"));

    std::string jid = "keep";
    bool muted = false;
    // The key and the video SSRC must both match the same entry. The address, nickname and mute
    // flag are then filled and the label is returned.
    EXPECT_EQ(CGlobalInstance::getVideoLabel("c", "500", jid, nickname, muted), "video-500");
    EXPECT_EQ(jid, "room/c");
    EXPECT_EQ(nickname, "Carol");
    EXPECT_TRUE(muted);
    jid = nickname = "keep";
    muted = false;
    // Carol's video SSRC is 500, so 100 finds nothing, an empty string comes back and the outputs
    // stay untouched.
    EXPECT_EQ(CGlobalInstance::getVideoLabel("c", "100", jid, nickname, muted), "");
    EXPECT_EQ(CGlobalInstance::getVideoLabel("room/c", "500", jid, nickname, muted), ""); // used as the key as is
    EXPECT_EQ(jid, "keep");
    EXPECT_EQ(nickname, "keep");
    EXPECT_FALSE(muted);
}

TEST_F(ParticipantsTest, ModeratorAndTelephoneParticipants)
{
    // An empty list counts as having lost the moderator, and so does a list with no moderator
    // entry.
    EXPECT_TRUE(CGlobalInstance::isLostModerator());
    CGlobalInstance::updateUserList(participant("room/gateway-1", "tel:123"));
    CGlobalInstance::updateUserList(participant("room/gateway-2", "sip:456"));
    CGlobalInstance::updateUserList(participant("room/desk", "tel:789"));
    EXPECT_TRUE(CGlobalInstance::isLostModerator());

    struct Case {
        const char *jid;
        bool tel;
    };
    const Case cases[] = {
        {"room/gateway-1", true},  {"room/gateway-2", false}, // nickname lacks "tel:"
        {"room/desk", false},                                 // address lacks "gateway"
        {"room/Gateway-1", false},                            // case-sensitive
        {"room/gateway-9", false},                            // unknown
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CGlobalInstance::isTelUser(c.jid), c.tel) << c.jid;
    }

    user_info moderator = participant("room/boss", "Boss");
    moderator.isModerator = true;
    CGlobalInstance::updateUserList(moderator);
    EXPECT_FALSE(CGlobalInstance::isLostModerator());
    CGlobalInstance::removeUserFromList("room/boss");
    // Removing the only moderator brings back the lost state.
    EXPECT_TRUE(CGlobalInstance::isLostModerator());
}

TEST_F(ParticipantsTest, PresenceIsStoredAndLookedUpUnderTheLowerCasedId)
{
    // Ids are lowercased both when stored and when looked up. A later false overwrites the entry,
    // and an id never set reads as false.
    CGlobalInstance::setUserPresence("MixedCase", true);
    CGlobalInstance::setUserPresence("lower", true);
    EXPECT_TRUE(CGlobalInstance::getUserPresence("MixedCase"));
    EXPECT_TRUE(CGlobalInstance::getUserPresence("mixedcase"));
    CGlobalInstance::setUserPresence("MIXEDCASE", false);
    EXPECT_FALSE(CGlobalInstance::getUserPresence("mixedCase"));
    EXPECT_TRUE(CGlobalInstance::getUserPresence("lower"));
    EXPECT_TRUE(CGlobalInstance::getUserPresence("LOWER"));
    EXPECT_FALSE(CGlobalInstance::getUserPresence("unknown"));
    CGlobalInstance::setUserPresence("lower", false);
    EXPECT_FALSE(CGlobalInstance::getUserPresence("Lower"));
}

TEST_F(ParticipantsTest, ConcurrentReportsAndLookups)
{
    // Signalling-thread writers against GUI-thread readers and emptying.
    constexpr int kWriters = 4;
    constexpr int kRounds = 400;
    std::atomic<bool> stop{false};
    std::atomic<bool> clearsDone{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w, &clearsDone] {
            for (int i = 0; i < kRounds; ++i) {
                const std::string jid = "room/w" + std::to_string(w) + "-" + std::to_string(i % 8);
                user_info user = participant(jid, "tel:" + std::to_string(i), std::to_string(i));
                user.isModerator = (i % 3) == 0;
                CGlobalInstance::updateUserList(user);
                if (i % 5 == 0) {
                    CGlobalInstance::removeUserFromList(jid);
                }
                CGlobalInstance::setUserPresence("user" + std::to_string(i % 4), (i % 2) == 0);
            }
            // Writers wait here until all clears are done, so their final entries cannot be wiped
            // and the checks at the end hold.
            while (!clearsDone.load()) {
                std::this_thread::yield();
            }
            CGlobalInstance::updateUserList(participant("room/final-" + std::to_string(w), "done"));
        });
    }
    std::thread reader([&stop] {
        std::string label, nickname, jid;
        bool muted = false;
        while (!stop.load()) {
            CGlobalInstance::getLabelBySsrc("7", label, nickname, false);
            CGlobalInstance::getVideoLabel("w1-3", "11", jid, nickname, muted);
            CGlobalInstance::isVideoMuted("video-5");
            CGlobalInstance::isLostModerator();
            CGlobalInstance::isTelUser("room/gateway");
            CGlobalInstance::getNicknameByJid("room/w0-1");
            CGlobalInstance::getUserPresence("USER1");
            (void)CGlobalInstance::getUserList().size();
        }
    });
    for (int i = 0; i < 50; ++i) {
        CGlobalInstance::clearUserList();
        std::this_thread::yield();
    }
    clearsDone = true;
    for (auto &writer : writers) {
        writer.join();
    }
    // The reader stops only after every writer has joined, so its lookups overlap all the writes.
    stop = true;
    reader.join();

    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(CGlobalInstance::getNicknameByJid("room/final-" + std::to_string(w)), "done");
    }
}

} // namespace
