// The SDK callback bridge against a stand-in main window that declares the
// signals the bridge raises, with a recorder connected to each of them the way
// the real window connects (automatic connections, receiver on the GUI
// thread).

#include "CGlobalInstance.h"
#include "CTavroCallback.h"
#include "FakeTavroInterface.h"
#include "MainWindow.h"
#include "ShellTestEnvironment.h"

#include <tavro_test_support/wait.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <climits>
#include <map>
#include <thread>

namespace {

// Declares the bridge's signals like the main window does.
class TargetWindow : public QWidget {
    Q_OBJECT
signals:
    // Each signal here needs a record() overload on Recorder with exactly the same parameter
    // types, or Recorder::attach fails when the fixture connects them.
    void sigStartConference();
    void sigSetConferenceInfo(std::string conferenceId);
    void sigRemoveStream(std::string label);
    void sigUpdateMyConferences(conferences data);
    // These pass the list by non-const reference; the tests raise them only from the GUI thread,
    // where the automatic connection calls record(conference_contacts &) directly instead of
    // queuing a copy.
    void sigGetContacts(conference_contacts &data);
    void sigGetSearchContacts(conference_contacts &data);
    void sigRingCall(std::string userJid, std::string type, std::string roomId, std::string nickname, int callType,
                     int isCaller, std::string meetPassword);
    void sigLeaveConference();
    void sigNotifyRecord(bool isRecord);
    void sigAddUser(user_info user);
    void sigRemoveUser(std::string userJid);
    void sigGrantAdmin();
    void sigTransferModerator(std::string userJid);
    void sigKickout();
    void sigMuteAudio(bool isMute);
    void sigMuteVideo(bool isMute);
    void sigLockConference(bool isLock);
    void sigPresence(std::string userId, bool onLine);
    void sigUpdateRecentItemStatus(std::string userId, bool onLine);
    void sigMessageBox(int code);
    void sigNotice(int notice);
    void sigChangeNickname(std::string nickname);
    void sigDownloadImage(QString url);
    // The five-argument record overload prints the bool as true/false, so (stage@x, true, 1234, 5,
    // "a,b") reads "sigShowSubWidget(stage@x,true,1234,5,a,b)"; the comma inside the last string
    // is not escaped.
    void sigShowSubWidget(std::string stageJid, bool screen, std::string ssrc, int splitScreen, std::string partipants);
    void sigWhiteBoard(std::string action, std::string data, std::string from);
    void sigAnnotate(std::string action, std::string data, std::string userjid);
    void sigStat(std::string userJid, int download, int upload);
    void sigUpdateLayout();
    void sigHandsUp(std::string action, std::string userjid, std::string nickname);
    void sigChat(std::string nickname, std::string msg);
    void sigDelayConference(std::string msg);
    void sigNetworkError();
    void sigSip(std::string sip);
    void sigLostModerator(bool isLost);
};

// One delivered signal: "name(arg,arg)" and whether it ran on the GUI thread.
struct Delivery {
    // Signal name and its printed arguments, e.g. "sigStat(bob,2,-2)", compared as text by the
    // tests.
    QString text;
    // True when the slot ran in the recorder's own thread, i.e. the thread that created the
    // fixture and runs the event loop.
    bool onGuiThread;
};

// Converts through QString::fromStdString, which reads the bytes as UTF-8.
QString str(const std::string &text)
{
    return QString::fromStdString(text);
}

// Records every signal of the target it is attached to. One overload of
// record() per argument list; the signal's name comes from the sender.
class Recorder : public QObject {
    Q_OBJECT
public:
    // Starts at methodOffset() so only the target class's own signals are wired, not QWidget's or
    // QObject's. For each signal it builds the slot signature from the parameter types and
    // connects with the default automatic connection. The recorder lives in the GUI thread, so
    // emissions from a worker thread arrive queued and emissions on the GUI thread run inside the
    // emit.
    void attach(QObject *target)
    {
        const QMetaObject *meta = target->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod signal = meta->method(i);
            if (signal.methodType() != QMetaMethod::Signal) {
                continue;
            }
            // For sigStat(std::string,int,int) this builds "record(std::string,int,int)"; a
            // parameterless signal gives "record()".
            QByteArray slot = "record(" + signal.parameterTypes().join(',') + ")";
            const int index = metaObject()->indexOfSlot(slot.constData());
            // ASSERT_* in a void helper returns from attach only; the failure is still recorded
            // against the running test, and later signals stay unconnected.
            ASSERT_GE(index, 0) << slot.constData();
            // Connecting by QMetaMethod picks the overload whose signature was matched above; a
            // false return means Qt refused the pair.
            ASSERT_TRUE(QObject::connect(target, signal, this, metaObject()->method(index)));
        }
    }

    // Returns a copy taken under the lock so callers can iterate while further slots append.
    QList<Delivery> deliveries()
    {
        QMutexLocker lock(&m_mutex);
        return m_deliveries;
    }
    // Drops the thread flag so whole delivery sequences can be compared with EXPECT_EQ.
    QStringList texts()
    {
        QStringList out;
        for (const Delivery &d : deliveries()) {
            out << d.text;
        }
        return out;
    }
    // Used between phases of a test so later expectations only see the deliveries that follow.
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_deliveries.clear();
    }

public slots:
    // Serves every parameterless signal; the name is filled in by add from the sender.
    void record() { add({}); }
    void record(std::string a) { add({str(a)}); }
    // Bools print as the words true and false, not as 1 or 0.
    void record(bool a) { add({a ? "true" : "false"}); }
    void record(int a) { add({QString::number(a)}); }
    void record(QString a) { add({a}); }
    void record(std::string a, std::string b) { add({str(a), str(b)}); }
    void record(std::string a, std::string b, std::string c) { add({str(a), str(b), str(c)}); }
    void record(std::string a, bool b) { add({str(a), b ? "true" : "false"}); }
    void record(std::string a, int b, int c) { add({str(a), QString::number(b), QString::number(c)}); }
    // Only the participant's address and nickname are printed; other fields are checked through
    // CGlobalInstance::getUserList instead.
    void record(user_info u) { add({str(u.userJid), str(u.nickname)}); }
    // Prints the total and the item count, so total 7 with two items reads "(7,2)".
    void record(conferences c) { add({QString::number(c.total), QString::number(c.items.size())}); }
    // Prints only the number of contacts, so three contacts read "(3)".
    void record(conference_contacts &c) { add({QString::number(c.size())}); }
    void record(std::string a, std::string b, std::string c, std::string d, int e, int f, std::string g)
    {
        add({str(a), str(b), str(c), str(d), QString::number(e), QString::number(f), str(g)});
    }
    void record(std::string a, bool b, std::string c, int d, std::string e)
    {
        add({str(a), b ? "true" : "false", str(c), QString::number(d), str(e)});
    }

private:
    // Takes the signal's name from sender() and senderSignalIndex(), which Qt sets for both direct
    // and queued invocations. The lock lets deliveries() read from one thread while the slot
    // appends on another. Example: sigMuteAudio(true) becomes "sigMuteAudio(true)" with
    // onGuiThread set when the slot ran in the recorder's thread.
    void add(const QStringList &args)
    {
        const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
        QMutexLocker lock(&m_mutex);
        m_deliveries.push_back(
            {QString::fromLatin1(signal.name()) + "(" + args.join(',') + ")", QThread::currentThread() == thread()});
    }

    QMutex m_mutex;
    QList<Delivery> m_deliveries;
};

// A facade whose moderator answer and personal-meeting passwords the test sets.
class BridgeFacade : public FakeTavroInterface {
public:
    // The value IsModerator returns; tests flip it to choose between moderator-only branches.
    bool moderator = false;
    // Counts IsModerator calls; the shown tests never read it.
    int IsModeratorCalls = 0;
    bool IsModerator() override
    {
        ++IsModeratorCalls;
        return moderator;
    }
    // Always succeeds with fixed passwords; the login test expects these exact strings in the
    // meeting info after a successful login.
    int GetUserInfo(std::string &meetPassword, std::string &ownerPassword) override
    {
        meetPassword = "meet-pw";
        ownerPassword = "owner-pw";
        return 0;
    }
};

// Qt's own complaints about signals that cannot be raised or queued.
QMutex g_logMutex;
// Shared by the handler and the fixture; guarded by g_logMutex because Qt can log from any thread.
QStringList g_qtComplaints;
QtMessageHandler g_previousHandler = nullptr;

// Keeps only messages about arguments that cannot be queued or about signals or methods that
// cannot be found, so TearDown can fail a test whose signals Qt dropped silently. Every message,
// kept or not, is then passed on to the previous handler so normal output is unchanged.
void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains("Cannot queue arguments") || message.contains("No such method") ||
        message.contains("No such signal")) {
        QMutexLocker lock(&g_logMutex);
        g_qtComplaints << message;
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    }
}

// Builds a participant in room "room1" whose address ends with the given resource; the video label
// is derived from the resource, e.g. "ep-bob" gives "video-ep-bob".
user_info participant(const std::string &resource, const std::string &nickname, bool moderator = false)
{
    user_info user;
    user.userJid = "room1@conference.tavro.test/" + resource;
    user.nickname = nickname;
    user.video.label = "video-" + resource;
    user.isModerator = moderator;
    return user;
}

class BridgeTest : public ::testing::Test {
protected:
    // The message handler goes in before anything connects, so connection complaints raised by
    // attach are captured too. The globals are reset because they outlive each test.
    void SetUp() override
    {
        g_previousHandler = qInstallMessageHandler(captureHandler);
        {
            QMutexLocker lock(&g_logMutex);
            g_qtComplaints.clear();
        }
        // The bridge and CGlobalInstance reach the facade through this global, so IsModerator and
        // GetUserInfo answer from the fixture.
        g_interface = &facade;
        g_isInConference = false;
        g_isAnonymous = false;
        g_isLogin = false;
        g_isAudioMuted = false;
        g_isVideoMuted = false;
        g_meetingInfo.withAudio = true;
        g_meetingInfo.withVideo = true;
        // Sets the own user's address; its resource ep-alice is what the drawing test expects to
        // be filtered out.
        CGlobalInstance::setSessionText(&user_session::userJid, "alice@tavro.test/ep-alice");
        CGlobalInstance::clearUserList();
        // The target is set before the recorder attaches, so every emission into the window is
        // recorded.
        bridge.setTarget(&window);
        g_mainWindow = &window;
        recorder.attach(&window);
    }

    // Restores the previous handler first, then fails the test if Qt reported any dropped signal
    // during it.
    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        QMutexLocker lock(&g_logMutex);
        EXPECT_TRUE(g_qtComplaints.isEmpty()) << g_qtComplaints.join('\n').toStdString();
        g_interface = nullptr;
        g_mainWindow = nullptr;
        g_isInConference = false;
    }

    // Runs fn on a thread of its own, as the signalling library would.
    static void onWorker(const std::function<void()> &fn)
    {
        // Joining before returning means every call on the worker has finished before the test
        // inspects anything, while queued deliveries are still waiting for the GUI thread to
        // process events.
        std::thread worker(fn);
        worker.join();
    }

    // Waits (processing events) until at least count deliveries arrived.
    bool waitFor(int count)
    {
        // Each poll processes pending events on the calling thread, which is what lets queued
        // deliveries reach the recorder.
        return tavro_test::waitUntil([&] {
            QCoreApplication::processEvents();
            return recorder.deliveries().size() >= count;
        });
    }

    // Declared first, so it outlives the bridge that calls it through g_interface.
    BridgeFacade facade;
    TargetWindow window;
    Recorder recorder;
    // Declared last, so it is destroyed first.
    CTavroCallback bridge;
};

TEST_F(BridgeTest, TargetDeclaresEverySignalTheBridgeRaises)
{
    for (const char *signature : CTavroCallback::raisedSignals()) {
        EXPECT_GE(TargetWindow::staticMetaObject.indexOfSignal(signature), 0) << signature;
        EXPECT_GE(MainWindow::staticMetaObject.indexOfSignal(signature), 0) << "MainWindow lacks " << signature;
    }
}

TEST_F(BridgeTest, WorkerThreadEventsReachTheGuiThreadQueuedAndInOrder)
{
    // Opens the gate; without it most of these events emit nothing.
    g_isInConference = true;
    onWorker([this] {
        bridge.onChat("bob", "hello");
        bridge.onUpdateUserList(participant("ep-bob", "bob", true));
        bridge.onMuteAudio(true);
        bridge.onStat("bob@tavro.test", 1, 2, 4, 9, -9);
        bridge.onRingCall("carol@tavro.test/x", "call", "900", "carol", 1, 0, "pw");
        // One call yields two signals: sigShowSubWidget with the arguments, then sigUpdateLayout.
        bridge.onConferencePartipants("stage@x", true, "1234", 5, "a,b");
        bridge.onRemoveUserList("room1@conference.tavro.test/ep-bob");
        bridge.onNetworkError();
    });
    // Nothing ran during the worker's calls: every delivery is queued.
    EXPECT_TRUE(recorder.deliveries().isEmpty());
    // Participant reports wait merged, one per participant, in the place of
    // the first: Bob came and went before the window looked, so it sees him
    // go only.
    const QStringList expected = {
        "sigChat(bob,hello)",
        "sigRemoveUser(room1@conference.tavro.test/ep-bob)",
        "sigUpdateRecentItemStatus(room1,false)",
        "sigStat(bob@tavro.test,2,-2)",
        "sigMuteAudio(true)",
        "sigRingCall(carol@tavro.test/x,call,900,carol,1,0,pw)",
        "sigShowSubWidget(stage@x,true,1234,5,a,b)",
        "sigUpdateLayout()",
        "sigNetworkError()",
    };
    // Waits for all nine deliveries and prints what did arrive if they never do.
    ASSERT_TRUE(waitFor(expected.size())) << recorder.texts().join('\n').toStdString();
    EXPECT_EQ(recorder.texts(), expected);
    for (const Delivery &d : recorder.deliveries()) {
        EXPECT_TRUE(d.onGuiThread) << d.text.toStdString();
    }
    // The mute flags change when the worker's call runs, not when the window receives the signal.
    EXPECT_TRUE(g_isAudioMuted);
    EXPECT_FALSE(g_meetingInfo.withAudio);
    // Bob was added and removed, so the list is empty again.
    EXPECT_TRUE(CGlobalInstance::getUserList().empty());
}

// From the GUI thread the automatic connection delivers inside the call, so each expectation holds
// right after the bridge returns, without waiting.
TEST_F(BridgeTest, GuiThreadEventsAreHandledInsideTheCall)
{
    login_result login;
    login.jid = "alice@tavro.test/ep-2";
    login.cNumber = "8001";
    login.mUserName = "Alice";
    login.photo = "https://tavro.test/p.png";
    login.videoNum = 4;
    // A successful login emits the photo download and then the conference info carrying cNumber,
    // marks the session logged in, shows the window and stores the jid, number, passwords and
    // video count checked below.
    bridge.onLogin(200, login);
    EXPECT_EQ(recorder.texts(),
              QStringList({"sigDownloadImage(https://tavro.test/p.png)", "sigSetConferenceInfo(8001)"}));
    EXPECT_TRUE(g_isLogin);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(CGlobalInstance::sessionText(&user_session::userJid), "alice@tavro.test/ep-2");
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::conferenceId), "8001");
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::meetPassword), "meet-pw");
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::ownerPassword), "owner-pw");
    EXPECT_EQ(g_userSession.videoNum, 4);

    // Clears the login deliveries so only the list results are compared.
    recorder.clear();
    conferences list;
    list.total = 7;
    list.items.resize(2);
    conference_contacts contacts;
    contacts.resize(3);
    bridge.onUpdateMyConferences(200, &list);
    bridge.onGetContacts(200, &contacts);
    bridge.onGetSearchContacts(200, &contacts);
    // Between them, the two failed contact lookups with null data give exactly one
    // sigMessageBox(300110).
    bridge.onGetContacts(500, nullptr);
    bridge.onGetSearchContacts(500, nullptr);
    // A failed conference list passes its own status, 401, to the message box.
    bridge.onUpdateMyConferences(401, nullptr);
    // A failed login also passes its status through, and emits nothing else.
    bridge.onLogin(300101, login_result());
    EXPECT_EQ(recorder.texts(),
              QStringList({"sigUpdateMyConferences(7,2)", "sigGetContacts(3)", "sigGetSearchContacts(3)",
                           "sigMessageBox(300110)", "sigMessageBox(401)", "sigMessageBox(300101)"}));
    for (const Delivery &d : recorder.deliveries()) {
        EXPECT_TRUE(d.onGuiThread);
    }
}

// Anonymous users never see the lobby: the login emits nothing and leaves the window hidden, and
// the join hides it again before the conference starts.
TEST_F(BridgeTest, AnonymousLoginAndJoinLeaveTheLobbyHidden)
{
    g_isAnonymous = true;
    window.hide();
    bridge.onLogin(200, login_result());
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_FALSE(window.isVisible());

    window.show();
    join_result join;
    join.room = "900";
    join.resolution = "720";
    join.width = "1280";
    join.bandwidth = "fast"; // not a number
    join.maxViewNum = "9";
    join.stageJid = "stage@x";
    join.withAudio = true;
    bool hiddenAtStart = false;
    // Captures the window's state at the moment sigStartConference is emitted, showing that hiding
    // the window and opening the gate both happen before the signal.
    QObject::connect(&window, &TargetWindow::sigStartConference, &window,
                     [&] { hiddenAtStart = !window.isVisible() && g_isInConference; });
    // The join is parsed into g_meetingInfo: "720" gives the video height, "1280" the width, the
    // non-numeric bandwidth becomes 0, and "9" gives maxViewNum.
    bridge.onJoinConference(200, join);
    EXPECT_TRUE(hiddenAtStart);
    EXPECT_EQ(g_meetingInfo.videoHeight, 720);
    EXPECT_EQ(g_meetingInfo.videoWidth, 1280);
    EXPECT_EQ(g_meetingInfo.bandwidth, 0);
    EXPECT_EQ(g_meetingInfo.maxViewNum, 9);
    EXPECT_TRUE(g_meetingInfo.withAudio);
    // The join result's withVideo was left as constructed, and the test expects the meeting to
    // follow it.
    EXPECT_FALSE(g_meetingInfo.withVideo);
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::stageJid), "stage@x");
    EXPECT_EQ(recorder.texts(), QStringList({"sigStartConference()"}));
}

// With g_isInConference false, every call in the first block must change nothing and emit nothing.
TEST_F(BridgeTest, GatedEventsOutsideAConferenceChangeAndEmitNothing)
{
    bridge.onStat("x", 0, 0, 1, 1, 1);
    bridge.onWhiteBoard("draw", "{}", "room1@conference.tavro.test/ep-bob");
    bridge.onAnnotate("draw", "{}", "room1@conference.tavro.test/ep-bob");
    bridge.onChat("bob", "hi");
    bridge.onUpdateUserList(participant("ep-bob", "bob"));
    bridge.onRemoveUserList("room1@conference.tavro.test/ep-bob");
    // Control messages are gated as well, so "allAudio" leaves the audio flags untouched here.
    bridge.onControlMsg("allAudio", true, "");
    bridge.onMuteAudio(true);
    bridge.onMuteVideo(true);
    bridge.onChangeNickname("bobby");
    bridge.onConferencePartipants("s", false, "", 0, "");
    bridge.onHandsUp("up", "bob", "bob");
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('\n').toStdString();
    EXPECT_TRUE(CGlobalInstance::getUserList().empty());
    EXPECT_FALSE(g_isAudioMuted);
    EXPECT_FALSE(g_isVideoMuted);
    EXPECT_TRUE(g_meetingInfo.withAudio);

    // Events without the gate pass at any time.
    bridge.onRemoveStream("label-1");
    // The calls from here on are not gated and pass with the gate closed.
    bridge.onPresence("bob", true);
    bridge.onNotifyRecord(true);
    bridge.onKickout();
    bridge.onAddStream("label-2");
    bridge.onSipRef(1);
    bridge.onGrantAdmin();
    // A recording request: refused (its status), unanswered (the network
    // message), taken (nothing).
    bridge.onRecordCall(403);
    bridge.onRecordCall(0);
    // Closing with status 0 gives the same message as the unanswered call; status 200 gives none.
    bridge.onRecordClose(0);
    bridge.onRecordClose(200);
    EXPECT_EQ(recorder.texts(), QStringList({"sigRemoveStream(label-1)", "sigPresence(bob,true)",
                                             "sigNotifyRecord(true)", "sigKickout()", "sigMessageBox(300417)",
                                             "sigMessageBox(403)", "sigMessageBox(100015)", "sigMessageBox(100015)"}));

    // The leave report closes the gate and empties the map first.
    g_isInConference = true;
    // Adds a participant so the leave report has a non-empty map to clear.
    bridge.onUpdateUserList(participant("ep-bob", "bob"));
    recorder.clear();
    // Runs inside the emission, so it proves the map is emptied before the window hears of the
    // leave.
    QObject::connect(&window, &TargetWindow::sigLeaveConference, &window,
                     [] { EXPECT_TRUE(CGlobalInstance::getUserList().empty()); });
    bridge.onLeaveConference();
    EXPECT_FALSE(g_isInConference);
    EXPECT_EQ(recorder.texts(), QStringList({"sigLeaveConference()"}));
}

// Each row sends one control message with the gate open and lists the exact signals expected;
// words that match no branch emit nothing.
TEST_F(BridgeTest, ControlDispatch)
{
    struct Case {
        const char *type;
        bool flag;
        const char *value;
        bool moderator; // what the facade answers
        QStringList expected;
    };
    // "moderator" with flag true grants admin, with false it transfers to the value's address, and
    // both end with sigLostModerator(false); "toClose" is passed on only when the facade says the
    // own user moderates.
    const Case cases[] = {
        {"allAudio", true, "", false, {"sigMuteAudio(true)"}},
        {"audio", false, "", false, {"sigMuteAudio(false)"}},
        {"allVideo", true, "", false, {"sigMuteVideo(true)"}},
        {"video", false, "", false, {"sigMuteVideo(false)"}},
        {"lostModerator", true, "", false, {"sigLostModerator(true)", "sigMessageBox(100016)"}},
        {"moderator", true, "", false, {"sigGrantAdmin()", "sigLostModerator(false)"}},
        {"moderator",
         false,
         "room1@c/ep-bob",
         false,
         {"sigTransferModerator(room1@c/ep-bob)", "sigLostModerator(false)"}},
        {"lock", true, "", false, {"sigLockConference(true)", "sigNotice(5)"}},
        {"unlock", false, "", false, {"sigLockConference(false)", "sigNotice(6)"}},
        {"groupChat", false, "all quiet", false, {"sigChat(admin,all quiet)"}},
        {"privateChat", false, "psst", false, {"sigChat(admin,psst)"}},
        {"toClose", false, "5", true, {"sigDelayConference(5)"}},
        {"toClose", false, "5", false, {}},
        {"Audio", true, "", false, {}}, // the words are case-sensitive
        {"somethingElse", true, "x", false, {}},
    };
    // Control messages are gated, so the gate stays open for the whole table.
    g_isInConference = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        recorder.clear();
        // Only the toClose rows depend on this answer.
        facade.moderator = c.moderator;
        bridge.onControlMsg(c.type, c.flag, c.value);
        EXPECT_EQ(recorder.texts(), c.expected);
    }
}

// Called on the GUI thread, so the checks run right after the calls with no event processing; the
// flags already match the signal the window received.
TEST_F(BridgeTest, MuteEventsSetTheFlagsBeforeTheSignal)
{
    g_isInConference = true;
    // "allAudio" with true mutes audio and also clears g_meetingInfo.withAudio.
    bridge.onControlMsg("allAudio", true, "");
    EXPECT_TRUE(g_isAudioMuted);
    EXPECT_FALSE(g_meetingInfo.withAudio);
    bridge.onMuteVideo(true);
    EXPECT_TRUE(g_isVideoMuted);
    EXPECT_FALSE(g_meetingInfo.withVideo);
    bridge.onMuteVideo(false);
    EXPECT_FALSE(g_isVideoMuted);
    EXPECT_TRUE(g_meetingInfo.withVideo);
}

// lossRatio truncates toward zero and never divides by zero: a zero total gives 0, 7/-2 gives -3,
// and INT_MIN/-1, which overflows int, saturates to INT_MAX.
TEST_F(BridgeTest, LossRatios)
{
    struct Case {
        int part;
        int total;
        int expected;
    };
    const Case cases[] = {
        {5, 0, 0},
        {9, 4, 2},
        {-9, 4, -2},
        {7, -2, -3},
        {INT_MIN, -1, INT_MAX}, // would trap as int arithmetic
        {INT_MIN, 1, INT_MIN},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CTavroCallback::lossRatio(c.part, c.total), c.expected) << c.part << " / " << c.total;
    }
    g_isInConference = true;
    // The fourth value, -1, is the divisor: INT_MIN/-1 saturates to INT_MAX and 0/-1 gives 0,
    // hence "sigStat(bob,INT_MAX,0)".
    bridge.onStat("bob", 0, 0, -1, INT_MIN, 0);
    // Stat reports are waited for even from the GUI thread, since they are delivered later rather
    // than inside the call.
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(recorder.texts(), QStringList({QString("sigStat(bob,%1,0)").arg(INT_MAX)}));
}

// A report adds the participant, then announces the room part of the address, "room1", as online.
// A nickname starting with sip: or h323:, or made of digits, also gives sigSip. While the own user
// does not moderate, the report ends with sigLostModerator carrying the opposite of the
// participant's moderator flag.
TEST_F(BridgeTest, ParticipantReports)
{
    g_isInConference = true;
    facade.moderator = false;
    bridge.onUpdateUserList(participant("ep-gw", "sip:1000@pbx", false));
    // Participant reports are merged and applied later even when made on the GUI thread, so the
    // test waits for them.
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(recorder.texts(),
              QStringList({"sigAddUser(room1@conference.tavro.test/ep-gw,sip:1000@pbx)",
                           "sigUpdateRecentItemStatus(room1,true)", "sigSip(sip:1000@pbx)", "sigLostModerator(true)"}));
    recorder.clear();
    bridge.onUpdateUserList(participant("ep-mod", "h323:room", true));
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(recorder.texts(),
              QStringList({"sigAddUser(room1@conference.tavro.test/ep-mod,h323:room)",
                           "sigUpdateRecentItemStatus(room1,true)", "sigSip(h323:room)", "sigLostModerator(false)"}));
    // Both participants stay in the list, keyed by their resource.
    EXPECT_EQ(CGlobalInstance::getUserList().size(), 2u);

    // A participant named by a number may be a dialled phone; the own user
    // moderates: no moderator news.
    recorder.clear();
    facade.moderator = true;
    bridge.onUpdateUserList(participant("ep-tel", "01012345678"));
    bridge.onUpdateUserList(participant("ep-bob", "bob"));
    ASSERT_TRUE(waitFor(5));
    EXPECT_EQ(recorder.texts(), QStringList({"sigAddUser(room1@conference.tavro.test/ep-tel,01012345678)",
                                             "sigUpdateRecentItemStatus(room1,true)", "sigSip(01012345678)",
                                             "sigAddUser(room1@conference.tavro.test/ep-bob,bob)",
                                             "sigUpdateRecentItemStatus(room1,true)"}));
}

// A participant that changes faster than the window follows costs the window
// one application of its latest state; many participants are applied a
// batch per turn of the event loop. (The worker's storm ends before the GUI
// thread looks, so what merges does not depend on speed.)
TEST_F(BridgeTest, StormsAreMergedPerParticipantAndAppliedABatchPerTurn)
{
    // The own user moderates, so no sigLostModerator or sigSip follows these reports.
    g_isInConference = true;
    facade.moderator = true;
    auto named = [](const std::string &resource, int i) {
        user_info user = participant(resource, resource + "-" + std::to_string(i));
        // The last report, i = 19999, is odd, so the merged state must show audio muted.
        user.audioMuted = i % 2 == 1;
        return user;
    };
    onWorker([&] {
        for (int i = 0; i < 20000; ++i) {
            bridge.onUpdateUserList(named("ep-bob", i));
            // Divisor 1, so the last stat carries 19999 % 50, i.e. 49, which is the only sigStat
            // the test accepts.
            bridge.onStat("room1@conference.tavro.test/ep-bob", 0, 0, 1, i % 50, 0);
        }
    });
    // 20000 reports for one participant wait as one merged entry.
    EXPECT_EQ(bridge.waitingReports(), 1u);
    ASSERT_TRUE(waitFor(3));
    // One extra pass proves nothing beyond the three deliveries arrives.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.texts(), QStringList({"sigAddUser(room1@conference.tavro.test/ep-bob,ep-bob-19999)",
                                             "sigUpdateRecentItemStatus(room1,true)",
                                             "sigStat(room1@conference.tavro.test/ep-bob,49,0)"}));
    EXPECT_TRUE(CGlobalInstance::getUserList().at("ep-bob").audioMuted);

    // A hundred participants, a hundred changes each, one leaving and coming
    // back among them.
    recorder.clear();
    onWorker([&] {
        for (int round = 0; round < 100; ++round) {
            for (int p = 0; p < 100; ++p) {
                bridge.onUpdateUserList(named("ep-" + std::to_string(p), round));
            }
            if (round == 50) {
                bridge.onRemoveUserList("room1@conference.tavro.test/ep-7");
            }
        }
    });
    // One waiting entry per participant; ep-7's removal and its later reports do not add a second
    // entry.
    EXPECT_EQ(bridge.waitingReports(), 100u);
    std::map<QString, int> applied; // address -> sigAddUser count
    int removals = 0;
    int passes = 0;
    // The pass limit ends the loop if reports stop arriving, instead of spinning forever.
    while (applied.size() < 100u && passes < 100) {
        const int before = recorder.deliveries().size();
        QCoreApplication::processEvents();
        ++passes;
        const QStringList texts = recorder.texts().mid(before);
        int reports = 0;
        for (const QString &text : texts) {
            if (text.startsWith("sigAddUser(")) {
                ++reports;
                ++applied[text.section(',', 0, 0)];
                const int p = text.section("/ep-", 1).section(',', 0, 0).toInt();
                EXPECT_EQ(text.section(',', 1), QString("ep-%1-99)").arg(p)) << "not the latest state";
            } else if (text.startsWith("sigRemoveUser(")) {
                ++removals;
                EXPECT_EQ(text, "sigRemoveUser(room1@conference.tavro.test/ep-7)");
                // ep-7's removal must arrive before its one add, so the window ends with ep-7
                // present.
                EXPECT_EQ(applied.count("sigAddUser(room1@conference.tavro.test/ep-7"), 0u) << "removed after";
            }
        }
        // No pass may apply more reports than the per-turn batch.
        EXPECT_LE(reports, CTavroCallback::kReportsPerTurn) << "in pass " << passes;
    }
    EXPECT_EQ(applied.size(), 100u);
    for (const auto &entry : applied) {
        EXPECT_EQ(entry.second, 1) << entry.first.toStdString();
    }
    EXPECT_EQ(removals, 1);
    // With at most kReportsPerTurn per pass, 100 participants need at least 100 / kReportsPerTurn
    // passes.
    EXPECT_GE(passes, 100 / CTavroCallback::kReportsPerTurn);
    EXPECT_EQ(bridge.waitingReports(), 0u);
    // The 100 new participants plus ep-bob from the first storm.
    EXPECT_EQ(CGlobalInstance::getUserList().size(), 101u); // ep-bob too
}

// Drawings whose sender resource is ep-alice, the own resource set in SetUp, are dropped whether
// they come from the room address or the own address; Bob's pass through.
TEST_F(BridgeTest, OwnDrawingsComingBackFromTheRoomAreDropped)
{
    g_isInConference = true;
    bridge.onWhiteBoard("draw", "{1}", "room1@conference.tavro.test/ep-alice");
    bridge.onWhiteBoard("draw", "{2}", "alice@tavro.test/ep-alice");
    bridge.onAnnotate("draw", "{3}", "room1@conference.tavro.test/ep-alice");
    bridge.onWhiteBoard("draw", "{4}", "room1@conference.tavro.test/ep-bob");
    bridge.onAnnotate("draw", "{5}", "room1@conference.tavro.test/ep-bob");
    EXPECT_EQ(recorder.texts(), QStringList({"sigWhiteBoard(draw,{4},room1@conference.tavro.test/ep-bob)",
                                             "sigAnnotate(draw,{5},room1@conference.tavro.test/ep-bob)"}));
}

TEST_F(BridgeTest, EventsWithoutATargetAreDropped)
{
    // With no target the bridge emits nothing, so the recorder, still connected to the window,
    // sees nothing.
    bridge.setTarget(nullptr);
    bridge.onKickout();
    bridge.onNetworkError();
    EXPECT_TRUE(recorder.texts().isEmpty());
}

// A window may go as soon as the bridge has let go of it: clearing the target
// waits for an emission that another thread is running into it, and a slot
// that clears it from inside an emission on its own thread does not wait for
// itself.
TEST_F(BridgeTest, ClearingTheTargetWaitsForEmissionsIntoIt)
{
    // Hand-off flags between the blocking slot, the test thread and the releaser.
    std::atomic<bool> inSlot{false};
    std::atomic<bool> release{false};
    std::atomic<bool> slotDone{false};
    // A direct connection runs the slot in the emitting worker thread and holds it there until
    // released, keeping the emission open.
    QObject::connect(
        &window, &TargetWindow::sigKickout, &window,
        [&] {
            inSlot = true;
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            slotDone = true;
        },
        Qt::DirectConnection);
    std::thread worker([this] { bridge.onKickout(); });
    // Only once the worker is inside the slot does clearing the target have an emission to wait
    // for.
    ASSERT_TRUE(tavro_test::waitUntil([&] { return inSlot.load(); }));
    // Releases the slot after 100 ms; if setTarget returned without waiting, slotDone would still
    // be false below.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release = true;
    });
    // Must block until the worker's emission into the window has finished.
    bridge.setTarget(nullptr);
    EXPECT_TRUE(slotDone); // the emission ended before the target was let go
    worker.join();
    releaser.join();

    // A second window whose own slot clears the target from inside an emission on the same thread.
    TargetWindow second;
    QObject::connect(
        &second, &TargetWindow::sigNetworkError, &second, [this] { bridge.setTarget(nullptr); }, Qt::DirectConnection);
    bridge.setTarget(&second);
    bridge.onNetworkError(); // returns: the slot's own emission is not waited for
    // The slot's setTarget(nullptr) took effect.
    EXPECT_EQ(bridge.target(), nullptr);
}

// Not a fixture test, so it sets and clears the globals itself. getInterface creates the facade
// and g_callback once and returns the same pair on later calls. setMainWindow sets both the global
// window and the callback's target.
TEST(BridgeHookUp, GetInterfaceMakesOneFacadeAndOneCallbackObject)
{
    // Cleared so the first call has to create the facade.
    g_interface = nullptr;
    TavroInterface *first = CGlobalInstance::getInterface();
    ASSERT_NE(first, nullptr);
    CTavroCallback *callback = g_callback;
    ASSERT_NE(callback, nullptr);
    // A second call makes neither a new facade nor a new callback object.
    EXPECT_EQ(CGlobalInstance::getInterface(), first);
    EXPECT_EQ(g_callback, callback);

    QWidget window;
    CGlobalInstance::setMainWindow(&window);
    EXPECT_EQ(g_mainWindow, &window);
    EXPECT_EQ(callback->target(), &window);
    // Clearing both the callback's target and the global before the local window is destroyed
    // leaves nothing pointing at it.
    CGlobalInstance::setMainWindow(nullptr);
    g_mainWindow = nullptr;
}

} // namespace

#include "bridge_test.moc"
