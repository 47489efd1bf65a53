#pragma once

// Shared pieces of the control suites: a facade that records the conference
// operations and answers them as the test says, the message boxes that the
// controls open, and a fixture that resets the process-wide state.

#include "CGlobalInstance.h"
#include "CTavroCallback.h" // std::string as a signal argument
#include "FakeTavroInterface.h"
#include "MessageBox.h"

#include "tavro_test_support/join.h"
#include "tavro_test_support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace controltest {

// One facade call, with its arguments as text.
struct Call {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const Call &other) const { return name == other.name && args == other.args; }
};

inline void PrintTo(const Call &call, std::ostream *out)
{
    *out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
        *out << (i ? ", " : "") << call.args[i];
    }
    *out << ")";
}

inline std::string flag(bool value)
{
    return value ? "true" : "false";
}

class ConferenceFake : public FakeTavroInterface {
public:
    bool moderator = false;
    int result = 0;                     // what every recorded operation returns...
    std::map<std::string, int> results; // ...unless the operation's name has its own
    std::vector<Call> calls;

    bool IsModerator() override { return moderator; }
    int LeaveConference() override { return add({"LeaveConference", {}}); }
    int Logout() override { return add({"Logout", {}}); }
    int LockConference(bool lock) override { return add({"LockConference", {flag(lock)}}); }
    int StartRecord(std::string rule) override { return add({"StartRecord", {rule}}); }
    int StopRecord() override { return add({"StopRecord", {}}); }
    int SetStage(std::string jid, bool screen) override { return add({"SetStage", {jid, flag(screen)}}); }
    int HandsUp(std::string action, std::string jid, std::string nickname) override
    {
        return add({"HandsUp", {action, jid, nickname}});
    }
    int SetSplitScreen(int mode) override { return add({"SetSplitScreen", {std::to_string(mode)}}); }
    int SelectParticipants(std::string text) override { return add({"SelectParticipants", {text}}); }
    int ExtendConference(std::string room, int minutes) override
    {
        return add({"ExtendConference", {room, std::to_string(minutes)}});
    }
    int GetModerator(std::string room, std::string password) override
    {
        return add({"GetModerator", {room, password}});
    }
    int SipCallOut(std::string dial) override { return add({"SipCallOut", {dial}}); }
    int PhoneCallOut(std::string number, int *code) override
    {
        if (code != nullptr) {
            *code = 200;
        }
        return add({"PhoneCallOut", {number}});
    }
    int SipHangUp(std::string number) override { return add({"SipHangUp", {number}}); }
    int MuteRemoteAudio(std::string jid, bool mute) override { return add({"MuteRemoteAudio", {jid, flag(mute)}}); }
    int MuteRemoteVideo(std::string jid, bool mute) override { return add({"MuteRemoteVideo", {jid, flag(mute)}}); }
    int GrantAdmin(std::string jid) override { return add({"GrantAdmin", {jid}}); }
    int KickOut(std::string jid) override { return add({"KickOut", {jid}}); }
    int SendWhiteboard(std::string action, std::string type, std::string message) override
    {
        return add({"SendWhiteboard", {action, type, message}});
    }
    bool EnableLocalAudio(bool enable) override
    {
        add({"EnableLocalAudio", {flag(enable)}});
        return true;
    }
    bool EnableLocalVideo(bool enable) override
    {
        add({"EnableLocalVideo", {flag(enable)}});
        return true;
    }

private:
    int add(Call call)
    {
        auto own = results.find(call.name);
        calls.push_back(std::move(call));
        return own != results.end() ? own->second : result;
    }
};

// Processes Qt events until pred holds or the limit has passed.
inline bool waitFor(const std::function<bool()> &pred, std::chrono::milliseconds limit = tavro_test::kWaitLimit)
{
    return tavro_test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pred();
        },
        limit);
}

// Joins `room` through `sdk`, pumping Qt's events while it retries.
inline int joinWhenOpen(TavroInterface *sdk, const std::string &room)
{
    return tavro_test::joinWhenOpen(*sdk, room, [](const std::function<bool()> &pred) { return waitFor(pred); });
}

// The message boxes now open.
inline std::vector<MessageBox *> openBoxes()
{
    std::vector<MessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<MessageBox *>(widget);
        if (box != nullptr && box->isVisible()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

// What a shown box says: the code whose text it shows (0 when none matches)
// and whether it offers Cancel.
struct Shown {
    int code = 0;
    bool cancel = false;
};

inline Shown shown(MessageBox *box)
{
    Shown out;
    const QString text = box->findChild<QLabel *>("lblMsgText")->text();
    for (int code = 100000; code <= 100029; ++code) {
        if (CGlobalInstance::getErrorByCode(code) == text) {
            out.code = code;
        }
    }
    out.cancel = box->findChild<QPushButton *>("btnCancel")->isVisible();
    return out;
}

// The one open box (fails when there is not exactly one).
inline MessageBox *theBox()
{
    const std::vector<MessageBox *> boxes = openBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.size() == 1 ? boxes.front() : nullptr;
}

// Answers the one open box with OK or Cancel and lets it go.
inline void answer(bool ok)
{
    MessageBox *box = theBox();
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton *>(ok ? "btnOK" : "btnCancel")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closes every open box without an answer.
inline void closeBoxes()
{
    for (MessageBox *box : openBoxes()) {
        box->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Resets the conference part of the process-wide state around each test and
// installs the fake facade.
class ConferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTavroCallback::registerMetaTypes();
        g_interface = &fake;
        g_userSession = user_session();
        g_userSession.userJid = "9000001@conference.127.0.0.1/pc-10001";
        g_userSession.userName = "Alice";
        g_userSession.localLabel = "local-camera";
        g_meetingInfo = meeting_info();
        g_meetingInfo.withAudio = true;
        g_meetingInfo.withVideo = true;
        g_meetingInfo.hasRecord = true;
        g_isAudioMuted = false;
        g_isVideoMuted = false;
        g_isAnonymous = false;
        g_isScreenSharing = false;
        g_isWhiteboardOpen = false;
        g_splitScreenMode = SplitScreenSurround;
        g_fullScreen = false;
        g_handsUpMap.clear();
        CGlobalInstance::clearUserList();
    }
    void TearDown() override
    {
        closeBoxes();
        g_interface = nullptr;
        CGlobalInstance::clearUserList();
    }

    ConferenceFake fake;
};

} // namespace controltest
