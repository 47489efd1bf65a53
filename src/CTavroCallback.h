#pragma once

// The program's side of the SDK facade's callback interface: turns every SDK
// event into one of the main window's signals.
//
// Threads: this is the one class of the program that runs off the GUI thread.
// Each operation runs on the thread that raised the event (the GUI thread for
// REST answers and the leave report, the signalling I/O thread for room and
// service messages, a media-engine thread for stream events). An operation
// first updates the process-wide state (CGlobalInstance.h), then emits the
// target's signal by name on that same thread: the target's connections
// (automatic) run a GUI-thread event inside the facade call and queue any
// other event into the GUI thread's event loop, in emission order. The bridge
// never touches a widget and never waits for the GUI thread.
//
// Arguments: every text is passed on as a fresh std::string and every record
// by value, so a queued delivery owns its data. registerMetaTypes() makes every
// argument type known to the meta-type system (the constructor calls it).
//
// Participant reports (onUpdateUserList, onRemoveUserList, onStat) are merged
// instead: the participants map changes at once on the reporting thread, and
// the report waits, one per participant, until the GUI thread applies it, so
// a participant that changes faster than the window can follow costs the
// window one application of its latest state. A waiting report keeps its
// place; a removal followed by a return is applied as the removal and then
// the latest state. The GUI thread applies at most kReportsPerTurn of them
// per turn of its event loop (applyParticipantReports, posted to the target)
// and emits their signals there: sigRemoveUser and sigUpdateRecentItemStatus
// for a removal; sigAddUser, sigUpdateRecentItemStatus, sigSip and
// sigLostModerator for a state; sigStat for the latest statistics.
// m_reportMutex guards the waiting reports (and is held while the
// participants map changes for one), never while a signal is emitted.
//
// The target (the main window) must declare these signals with exactly these
// argument types; raisedSignals() lists them for tests:
//   sigStartConference()
//   sigSetConferenceInfo(std::string conferenceId)
//   sigRemoveStream(std::string label)
//   sigUpdateMyConferences(conferences data)              GUI thread only
//   sigGetContacts(conference_contacts& data)             GUI thread only
//   sigGetSearchContacts(conference_contacts& data)       GUI thread only
//   sigRingCall(std::string userJid, std::string type, std::string roomId,
//               std::string nickname, int callType, int isCaller,
//               std::string meetPassword)
//   sigLeaveConference()
//   sigNotifyRecord(bool isRecord)
//   sigAddUser(user_info user)
//   sigRemoveUser(std::string userJid)
//   sigGrantAdmin()
//   sigTransferModerator(std::string userJid)
//   sigKickout()
//   sigMuteAudio(bool isMute)
//   sigMuteVideo(bool isMute)
//   sigLockConference(bool isLock)
//   sigPresence(std::string userId, bool onLine)
//   sigUpdateRecentItemStatus(std::string userId, bool onLine)
//   sigMessageBox(int code)
//   sigNotice(int notice)
//   sigChangeNickname(std::string nickname)
//   sigDownloadImage(QString url)
//   sigShowSubWidget(std::string stageJid, bool screen, std::string ssrc,
//                    int splitScreen, std::string partipants)
//   sigWhiteBoard(std::string action, std::string data, std::string from)
//   sigAnnotate(std::string action, std::string data, std::string userjid)
//   sigStat(std::string userJid, int download, int upload)
//   sigUpdateLayout()
//   sigHandsUp(std::string action, std::string userjid, std::string nickname)
//   sigChat(std::string nickname, std::string msg)
//   sigDelayConference(std::string msg)
//   sigNetworkError()
//   sigSip(std::string sip)
//   sigLostModerator(bool isLost)
//
// Q_DECLARE_METATYPE for std::string, user_info, conferences and
// conference_contacts lives here, once for the whole program: include this
// header instead of declaring them again.

#include <QMetaType>
#include <QString>
#include <QWidget>

#include <TavroInterface.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(user_info)
Q_DECLARE_METATYPE(conferences)
Q_DECLARE_METATYPE(conference_contacts)

class CTavroCallback : public TavroCallback {
public:
    CTavroCallback();
    CTavroCallback(const CTavroCallback &) = delete;
    CTavroCallback &operator=(const CTavroCallback &) = delete;

    // The window whose signals the bridge emits. Set by
    // CGlobalInstance::setMainWindow before the event loop runs and cleared
    // before the window goes; events that find no target are dropped with a
    // log line. Returns once no other thread is still emitting into the old
    // target, so the caller may destroy it right after.
    void setTarget(QWidget *target);
    QWidget *target() const;

    // Registers every signal argument type by the name the signals use
    // ("std::string", "user_info", "conferences", "conference_contacts").
    // Safe to call more than once, from any thread.
    static void registerMetaTypes();

    // Normalised signatures of every signal the bridge emits.
    static const std::vector<const char *> &raisedSignals();

    // Whether this thread is inside an emission of the bridge: on the GUI
    // thread, a slot runs inside the facade call that reported (a REST
    // answer), not as a queued report of another thread.
    static bool isRaisingHere();

    // TavroCallback
    void onLogin(int code, login_result result) override;
    void onJoinConference(int code, join_result result) override;
    void onLeaveConference() override;
    void onNetworkError() override;
    void onGetModerator(int code) override;
    void onCreateConference(int code) override;
    void onUpdateMyConferences(int code, conferences *list) override;
    void onRecordCall(int code) override;
    void onRecordClose(int code) override;
    void onNotifyRecord(bool recording) override;
    void onStat(std::string jid, unsigned bitrateDownload, unsigned bitrateUpload, int packetLossTotal,
                int packetLossDownload, int packetLossUpload) override;
    void onAddStream(const std::string &label) override;
    void onRemoveStream(const std::string &label) override;
    void onWhiteBoard(std::string action, std::string data, std::string from) override;
    void onAnnotate(std::string action, std::string data, std::string from) override;
    void onChat(std::string nickname, std::string message) override;
    void onUpdateUserList(user_info user) override;
    void onRemoveUserList(std::string jid) override;
    void onControlMsg(std::string type, bool flag, std::string value) override;
    void onSipRef(int ref) override;
    void onGrantAdmin() override;
    void onKickout() override;
    void onMuteAudio(bool mute) override;
    void onMuteVideo(bool mute) override;
    void onChangeNickname(std::string nickname) override;
    void onGetContacts(int code, conference_contacts *contacts) override;
    void onGetSearchContacts(int code, conference_contacts *contacts) override;
    void onRingCall(std::string userJid, std::string type, std::string roomId, std::string nickname, int callType,
                    int isCaller, std::string meetPassword) override;
    void onPresence(std::string userId, bool onLine) override;
    void onConferencePartipants(std::string stageJid, bool screen, std::string ssrc, int splitScreen,
                                std::string partipants) override;
    void onHandsUp(std::string action, std::string userJid, std::string nickname) override;

    // The share of lost packets per direction, as whole-number quotients of
    // the totals (truncated toward zero; 0 when the total is 0). Computed
    // wide and clamped, so INT_MIN / -1 cannot trap.
    static int lossRatio(int part, int total);

    // True when a room message with this sender address is the own message
    // coming back from the room (its resource is the own endpoint).
    static bool isOwnEcho(const std::string &from);

    // Participant reports that the GUI thread applies in one turn of its
    // event loop; the rest wait for the next turn.
    static constexpr int kReportsPerTurn = 32;
    // Participants whose reports wait (for tests); a report being merged on
    // another thread is in when this returns.
    size_t waitingReports() const;

private:
    // Emits the target's signal `name` with the arguments on this thread.
    void raise(const char *name, QGenericArgument a0 = QGenericArgument(nullptr),
               QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
               QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
               QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument());

    // What waits to be applied for one participant (see the top).
    struct ParticipantReport {
        bool removed = false;         // it left; applied before `user`
        std::string removedJid;       // the address that left
        bool hasUser = false;         // its latest state, in `user`
        user_info user;               //
        bool hasStat = false;         // its latest statistics
        std::string statJid;          //
        int download = 0, upload = 0; // loss ratios
    };
    // Merges a change into the participant's waiting report and has the GUI
    // thread apply it, on any thread. `change` runs under m_reportMutex, so
    // a change of the participants map made there and its report are one
    // step for the GUI thread (and for a test that waits on the map).
    void queueReport(const std::string &key, const std::function<void(ParticipantReport &)> &change);
    // GUI thread: applies the oldest waiting reports, at most kReportsPerTurn.
    void applyParticipantReports();
    void applyReport(const ParticipantReport &report);
    // Has the target's thread run applyParticipantReports.
    void postApply();
    void dropReports();

    QWidget *m_target = nullptr;           // not owned: the main window
    mutable std::mutex m_targetMutex;      // guards m_target and m_inFlight
    int m_inFlight = 0;                    // emissions running into m_target, on any thread
    std::condition_variable m_idle;        // signalled when m_inFlight drops
    mutable std::mutex m_reportMutex;      // serialises participant reports; guards the three fields below
    std::deque<std::string> m_reportOrder; // participants' keys, oldest report first
    std::unordered_map<std::string, ParticipantReport> m_reports; // by key (the address's resource)
    bool m_applyPosted = false;                                   // an application is on its way to the target
};

// The one callback object of the run, made by CGlobalInstance::getInterface;
// null before. Never deleted.
extern CTavroCallback *g_callback;
