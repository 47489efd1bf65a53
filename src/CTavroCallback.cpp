/*
 * Carries SDK events to the main window. The facade calls CTavroCallback's on-methods on its own
 * threads. Most update the shared state in CGlobalInstance and then raise a window signal by name
 * through raise. Participant additions, removals and statistics are instead merged into one
 * waiting report per resource, which applyParticipantReports raises later on the window's thread
 * in bounded batches. raise and setTarget share m_targetMutex and an in-flight count, so that
 * changing the target waits for emissions into the old window to end. The file also defines
 * CGlobalInstance's facade hook-up and the session-text accessors, whose single mutex guards the
 * text fields of both records.
 */
#include "CTavroCallback.h"
#include "LogHandler.h"

#include "CGlobalInstance.h"
#include "CallOut.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cstdlib>

// Created by the first successful getInterface and kept from then on.
CTavroCallback *g_callback = nullptr;

namespace {

// Guards the text fields of g_userSession and g_meetingInfo.
std::mutex g_sessionTextMutex;

// The decimal value of a text, 0 when it is not a number.
int toInt(const std::string &text)
{
    bool ok = false;
    // Surrounding blanks are trimmed, so " 720 " gives 720, while "720p" or "" give 0.
    const int value = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// ---- hook-up of the process-wide state ----------------------------------------

TavroInterface *CGlobalInstance::getInterface()
{
    if (g_interface != nullptr) {
        return g_interface;
    }
    g_interface = getTavroInterface();
    // A failed creation leaves g_interface null, so the next call tries again.
    if (g_interface == nullptr) {
        return nullptr;
    }
    // One bridge for the process; a facade made after an earlier one was
    // released reports through the same bridge.
    if (g_callback == nullptr) {
        g_callback = new CTavroCallback();
    }
    // Every new facade is pointed at the bridge, including one made after releaseInterface.
    g_interface->SetCallback(g_callback);
    return g_interface;
}

void CGlobalInstance::releaseInterface()
{
    TavroInterface *facade = g_interface;
    // Cleared before the delete, so code that checks g_interface while the destructor runs
    // (onLogin, applyReport, onControlMsg) finds no facade.
    g_interface = nullptr;
    delete facade;
}

void CGlobalInstance::setMainWindow(QWidget *window)
{
    g_mainWindow = window;
    // Before the first getInterface there is no bridge, so the window is only stored; the bridge
    // made later starts with a null target and drops events until setMainWindow runs again.
    if (g_callback != nullptr) {
        g_callback->setTarget(window);
    }
}

std::string CGlobalInstance::sessionText(std::string user_session::*field)
{
    std::lock_guard<std::mutex> lock(g_sessionTextMutex);
    // Returns a copy taken under the lock, so no caller keeps a reference into the shared record;
    // the three accessors below use the same mutex.
    return g_userSession.*field;
}

void CGlobalInstance::setSessionText(std::string user_session::*field, const std::string &value)
{
    std::lock_guard<std::mutex> lock(g_sessionTextMutex);
    g_userSession.*field = value;
}

std::string CGlobalInstance::meetingText(std::string meeting_info::*field)
{
    std::lock_guard<std::mutex> lock(g_sessionTextMutex);
    return g_meetingInfo.*field;
}

void CGlobalInstance::setMeetingText(std::string meeting_info::*field, const std::string &value)
{
    std::lock_guard<std::mutex> lock(g_sessionTextMutex);
    g_meetingInfo.*field = value;
}

// ---- the bridge ---------------------------------------------------------------

CTavroCallback::CTavroCallback()
{
    // Runs before getInterface hands the bridge to the facade, so the types are known before any
    // event is raised. Queued connections copy arguments through the meta-type system under these
    // names.
    registerMetaTypes();
}

namespace {
// Emissions of the bridge running on this thread (a slot that the bridge's
// signal runs directly may call the facade, which raises again).
thread_local int t_raiseDepth = 0;
} // namespace

bool CTavroCallback::isRaisingHere()
{
    // True while this thread is inside raise, including raises nested in slots that raise runs
    // directly.
    return t_raiseDepth > 0;
}

void CTavroCallback::setTarget(QWidget *target)
{
    // Reports on their way to the old target go with it.
    dropReports();
    // The wait compares against this thread's own depth. Called from a slot that raise started on
    // this thread, t_raiseDepth is 1 and m_inFlight counts that emission, so it waits only for the
    // others. Called outside any raise, it waits until m_inFlight reaches 0.
    std::unique_lock<std::mutex> lock(m_targetMutex);
    // Raises that start after this assignment go to the new window, but they also raise
    // m_inFlight, so while they run the wait goes on.
    m_target = target;
    // Emissions that other threads started into the old target end first;
    // this thread's own (when called from inside a slot) cannot be waited for.
    m_idle.wait(lock, [this] { return m_inFlight == t_raiseDepth; });
}

QWidget *CTavroCallback::target() const
{
    // The target is read under the lock because raise and postApply use it from SDK threads.
    std::lock_guard<std::mutex> lock(m_targetMutex);
    return m_target;
}

void CTavroCallback::registerMetaTypes()
{
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<user_info>("user_info");
    qRegisterMetaType<conferences>("conferences");
    qRegisterMetaType<conference_contacts>("conference_contacts");
}

const std::vector<const char *> &CTavroCallback::raisedSignals()
{
    // Built once. Every name passed to raise in this file appears here with its argument types.
    static const std::vector<const char *> kSignals = {
        "sigStartConference()",
        "sigSetConferenceInfo(std::string)",
        "sigRemoveStream(std::string)",
        "sigUpdateMyConferences(conferences)",
        "sigGetContacts(conference_contacts&)",
        "sigGetSearchContacts(conference_contacts&)",
        "sigRingCall(std::string,std::string,std::string,std::string,int,int,std::string)",
        "sigLeaveConference()",
        "sigNotifyRecord(bool)",
        "sigAddUser(user_info)",
        "sigRemoveUser(std::string)",
        "sigGrantAdmin()",
        "sigTransferModerator(std::string)",
        "sigKickout()",
        "sigMuteAudio(bool)",
        "sigMuteVideo(bool)",
        "sigLockConference(bool)",
        "sigPresence(std::string,bool)",
        "sigUpdateRecentItemStatus(std::string,bool)",
        "sigMessageBox(int)",
        "sigNotice(int)",
        "sigChangeNickname(std::string)",
        "sigDownloadImage(QString)",
        "sigShowSubWidget(std::string,bool,std::string,int,std::string)",
        "sigWhiteBoard(std::string,std::string,std::string)",
        "sigAnnotate(std::string,std::string,std::string)",
        "sigStat(std::string,int,int)",
        "sigUpdateLayout()",
        "sigHandsUp(std::string,std::string,std::string)",
        "sigChat(std::string,std::string)",
        "sigDelayConference(std::string)",
        "sigNetworkError()",
        "sigSip(std::string)",
        "sigLostModerator(bool)",
    };
    return kSignals;
}

void CTavroCallback::raise(const char *name, QGenericArgument a0, QGenericArgument a1, QGenericArgument a2,
                           QGenericArgument a3, QGenericArgument a4, QGenericArgument a5, QGenericArgument a6)
{
    QWidget *window = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_targetMutex);
        window = m_target;
        if (window != nullptr) {
            // Counted before the lock is released, so setTarget cannot return while this emission
            // still uses the window.
            ++m_inFlight;
        }
    }
    // With no target the event is logged and lost; nothing keeps it for a later window.
    if (window == nullptr) {
        qDebug() << "event without a main window dropped:" << name;
        return;
    }
    // A direct invocation of a signal emits it on this thread; the window's
    // automatic connections decide between a direct call and a queued one.
    ++t_raiseDepth;
    // Q_ARG keeps pointers to the caller's values. These stay valid because this call returns only
    // after direct slots have run and queued connections have copied the arguments.
    QMetaObject::invokeMethod(window, name, Qt::DirectConnection, a0, a1, a2, a3, a4, a5, a6);
    --t_raiseDepth;
    {
        std::lock_guard<std::mutex> lock(m_targetMutex);
        --m_inFlight;
    }
    // Notified after the count is lowered, so a waiting setTarget re-checks its condition.
    m_idle.notify_all();
}

int CTavroCallback::lossRatio(int part, int total)
{
    if (total == 0) {
        return 0;
    }
    // Divides in 64 bits so that INT_MIN / -1 cannot overflow: it gives 2147483648, which the
    // clamp turns into INT_MAX. Otherwise it is the integer quotient, e.g. 5 and 2 give 2.
    const long long ratio = static_cast<long long>(part) / static_cast<long long>(total);
    return static_cast<int>(std::clamp<long long>(ratio, INT_MIN, INT_MAX));
}

bool CTavroCallback::isOwnEcho(const std::string &from)
{
    // Read through sessionText because this runs on SDK threads.
    const std::string ownJid = CGlobalInstance::sessionText(&user_session::userJid);
    if (ownJid.empty() || from.empty()) {
        return false;
    }
    const std::string::size_type slash = ownJid.rfind('/');
    // An own address without a resource, or ending in '/', matches only itself.
    if (slash == std::string::npos || slash + 1 == ownJid.size()) {
        return from == ownJid;
    }
    // Any sender with the same resource counts. For example, own "u1@h/r1" and from "x@y/r1" is an
    // echo.
    return from == ownJid || CGlobalInstance::getResource(from) == ownJid.substr(slash + 1);
}

void CTavroCallback::onLogin(int code, login_result result)
{
    // Any code other than 200 is shown to the user as it came.
    if (code != 200) {
        raise("sigMessageBox", Q_ARG(int, code));
        return;
    }
    g_isLogin = true;
    CGlobalInstance::setSessionText(&user_session::userJid, result.jid);
    CGlobalInstance::setSessionText(&user_session::userName, result.mUserName);
    CGlobalInstance::setSessionText(&user_session::phone, result.phone);
    CGlobalInstance::setSessionText(&user_session::email, result.email);
    CGlobalInstance::setSessionText(&user_session::photoUrl, result.photo);
    CGlobalInstance::setMeetingText(&meeting_info::conferenceId, result.cNumber);
    g_userSession.videoNum = result.videoNum;

    // The passwords are copied out, passed to GetUserInfo, and the copies are stored back
    // afterwards, so the text mutex is never held while the facade runs. Without a facade the
    // stored values go back unchanged.
    std::string meetPassword = CGlobalInstance::meetingText(&meeting_info::meetPassword);
    std::string ownerPassword = CGlobalInstance::meetingText(&meeting_info::ownerPassword);
    if (g_interface != nullptr) {
        g_interface->GetUserInfo(meetPassword, ownerPassword);
    }
    CGlobalInstance::setMeetingText(&meeting_info::meetPassword, meetPassword);
    CGlobalInstance::setMeetingText(&meeting_info::ownerPassword, ownerPassword);

    // An anonymous login downloads no picture, sets no conference info and leaves the main window
    // as it is.
    if (!g_isAnonymous) {
        raise("sigDownloadImage", Q_ARG(QString, QString::fromStdString(result.photo)));
        raise("sigSetConferenceInfo", Q_ARG(std::string, std::string(result.cNumber)));
        CGlobalInstance::showMainWindow(true);
    }
}

void CTavroCallback::onJoinConference(int code, join_result result)
{
    if (code != 200) {
        raise("sigMessageBox", Q_ARG(int, code));
        return;
    }
    g_isInConference = true;
    CGlobalInstance::setMeetingText(&meeting_info::conferenceId, result.room);
    // Numeric fields arrive as text; anything that is not a number becomes 0.
    g_meetingInfo.conferenceType = toInt(result.conferenceType);
    g_meetingInfo.bandwidth = toInt(result.bandwidth);
    g_meetingInfo.videoHeight = toInt(result.resolution);
    g_meetingInfo.videoWidth = toInt(result.width);
    CGlobalInstance::setMeetingText(&meeting_info::stageJid, result.stageJid);
    g_meetingInfo.withAudio = result.withAudio;
    g_meetingInfo.withVideo = result.withVideo;
    g_meetingInfo.hasRecord = result.hasRecord;
    g_meetingInfo.maxViewNum = toInt(result.maxViewNum);

    if (g_isAnonymous) {
        // An anonymous participant's main window is hidden during the conference.
        CGlobalInstance::showMainWindow(false);
    }
    raise("sigStartConference");
}

void CTavroCallback::onLeaveConference()
{
    qDebug() << "=onLeaveConference=";
    // The flag drops first, so onStat and onUpdateUserList stop queuing. Then the participants map
    // and waiting reports are emptied before the window hears of the leave.
    g_isInConference = false;
    CGlobalInstance::clearUserList();
    dropReports();
    raise("sigLeaveConference");
}

void CTavroCallback::onNetworkError()
{
    qDebug() << "==onNetworkError==";
    raise("sigNetworkError");
}

void CTavroCallback::onGetModerator(int code)
{
    if (code != 200) {
        raise("sigMessageBox", Q_ARG(int, code));
    }
}

void CTavroCallback::onCreateConference(int code)
{
    if (code != 200) {
        raise("sigMessageBox", Q_ARG(int, code));
    }
}

void CTavroCallback::onUpdateMyConferences(int code, conferences *list)
{
    if (code != 200) {
        raise("sigMessageBox", Q_ARG(int, code));
        return;
    }
    // A null list is raised as an empty one.
    const conferences data = list != nullptr ? *list : conferences();
    raise("sigUpdateMyConferences", Q_ARG(conferences, data));
}

// A refusal shows the service's status; no answer at all (0) the network
// message.
void CTavroCallback::onRecordCall(int code)
{
    if (code != 200) {
        raise("sigMessageBox", Q_ARG(int, code > 0 ? code : 100015));
    }
}

void CTavroCallback::onRecordClose(int code)
{
    if (code != 200) {
        // Same rule as onRecordCall: 0 or a negative code shows 100015.
        raise("sigMessageBox", Q_ARG(int, code > 0 ? code : 100015));
    }
}

void CTavroCallback::onNotifyRecord(bool recording)
{
    // Logs only when LogHandler::repeated yields a line; the signal is raised every time.
    if (const auto line = LogHandler::repeated("", "onNotifyRecord")) {
        qDebug() << "onNotifyRecord==" << recording << line;
    }
    raise("sigNotifyRecord", Q_ARG(bool, recording));
}

void CTavroCallback::onStat(std::string jid, unsigned, unsigned, int packetLossTotal, int packetLossDownload,
                            int packetLossUpload)
{
    if (!g_isInConference) {
        return;
    }
    // Ratios are computed here on the SDK thread; a total of 0 gives 0 for both.
    const int download = lossRatio(packetLossDownload, packetLossTotal);
    const int upload = lossRatio(packetLossUpload, packetLossTotal);
    // Capturing by reference is fine because queueReport runs the change before it returns. A
    // later stat for the same resource overwrites a waiting one, so only the latest reaches the
    // window.
    queueReport(CGlobalInstance::getResource(jid), [&](ParticipantReport &report) {
        report.hasStat = true;
        report.statJid = jid;
        report.download = download;
        report.upload = upload;
    });
}

void CTavroCallback::onAddStream(const std::string &) {}

void CTavroCallback::onRemoveStream(const std::string &label)
{
    // Raised whatever the conference state, unlike the participant events.
    raise("sigRemoveStream", Q_ARG(std::string, std::string(label)));
}

void CTavroCallback::onWhiteBoard(std::string action, std::string data, std::string from)
{
    if (!g_isInConference) {
        return;
    }
    // The room hands every member its own drawing back; it is applied already.
    if (isOwnEcho(from)) {
        return;
    }
    raise("sigWhiteBoard", Q_ARG(std::string, action), Q_ARG(std::string, data), Q_ARG(std::string, from));
}

void CTavroCallback::onAnnotate(std::string action, std::string data, std::string from)
{
    if (!g_isInConference) {
        return;
    }
    // Same echo rule as onWhiteBoard: the sender's resource is compared with the own one.
    if (isOwnEcho(from)) {
        return;
    }
    raise("sigAnnotate", Q_ARG(std::string, action), Q_ARG(std::string, data), Q_ARG(std::string, from));
}

void CTavroCallback::onChat(std::string nickname, std::string message)
{
    if (!g_isInConference) {
        return;
    }
    raise("sigChat", Q_ARG(std::string, nickname), Q_ARG(std::string, message));
}

void CTavroCallback::onUpdateUserList(user_info user)
{
    if (!g_isInConference) {
        return;
    }
    // updateUserList runs inside the change, under m_reportMutex. Updates and removals for one
    // resource therefore reach the participants map in the same order as their reports, with
    // m_reportMutex taken before the map's own mutex.
    queueReport(CGlobalInstance::getResource(user.userJid), [&](ParticipantReport &report) {
        CGlobalInstance::updateUserList(user);
        report.hasUser = true;
        report.user = user;
    });
}

void CTavroCallback::onRemoveUserList(std::string jid)
{
    if (!g_isInConference) {
        return;
    }
    queueReport(CGlobalInstance::getResource(jid), [&](ParticipantReport &report) {
        CGlobalInstance::removeUserFromList(jid);
        // What it did before it left is of no use any more.
        report = ParticipantReport();
        // If an update for the same resource follows before the apply, the report carries both
        // removed and hasUser. applyReport then raises the removal first and the addition after
        // it.
        report.removed = true;
        report.removedJid = jid;
    });
}

// ---- merged participant reports -------------------------------------------------

void CTavroCallback::queueReport(const std::string &key, const std::function<void(ParticipantReport &)> &change)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        auto found = m_reports.find(key);
        if (found == m_reports.end()) {
            found = m_reports.emplace(key, ParticipantReport()).first;
            // New keys go to the back; an existing key keeps its place, so a busy participant does
            // not move ahead of others.
            m_reportOrder.push_back(key);
        }
        change(found->second);
        // Only the first report since the last apply took the queue posts a new apply; later ones
        // are picked up by it.
        post = !m_applyPosted;
        m_applyPosted = true;
    }
    if (post) {
        // Called outside m_reportMutex because postApply takes m_targetMutex and may call
        // dropReports, which locks m_reportMutex; the order is always target, then reports.
        postApply();
    }
}

void CTavroCallback::postApply()
{
    std::lock_guard<std::mutex> lock(m_targetMutex);
    // Without a window everything waiting is dropped, and dropReports also clears m_applyPosted so
    // a later report posts again.
    if (m_target == nullptr) {
        qDebug() << "participant reports without a main window dropped";
        dropReports();
        return;
    }
    // Queued to the target's thread; it runs on a later event-loop turn after events already
    // waiting.
    QMetaObject::invokeMethod(
        m_target, [this] { applyParticipantReports(); }, Qt::QueuedConnection);
}

void CTavroCallback::dropReports()
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    m_reportOrder.clear();
    m_reports.clear();
    // An apply already posted then finds an empty queue and does nothing.
    m_applyPosted = false;
}

size_t CTavroCallback::waitingReports() const
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    // Counts resources with a waiting report, not events; merged events count once.
    return m_reports.size();
}

void CTavroCallback::applyParticipantReports()
{
    std::vector<ParticipantReport> batch;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        // Takes at most kReportsPerTurn keys from the front. A key whose entry is gone is skipped
        // without counting toward the limit.
        while (!m_reportOrder.empty() && static_cast<int>(batch.size()) < kReportsPerTurn) {
            const auto found = m_reports.find(m_reportOrder.front());
            m_reportOrder.pop_front();
            if (found != m_reports.end()) {
                batch.push_back(std::move(found->second));
                m_reports.erase(found);
            }
        }
        more = !m_reportOrder.empty();
        // When nothing is left, a report arriving during the loop below posts a new apply; when
        // more is left, this function reposts itself.
        m_applyPosted = more;
    }
    // Applied outside the lock, so slots that call the facade can queue new reports without
    // deadlock.
    for (const ParticipantReport &report : batch) {
        applyReport(report);
    }
    // The rest on a later turn, after what else waits.
    if (more) {
        postApply();
    }
}

void CTavroCallback::applyReport(const ParticipantReport &report)
{
    // Reports taken after the conference ended are discarded.
    if (!g_isInConference) {
        return;
    }
    if (report.removed) {
        if (const auto line = LogHandler::repeated(report.removedJid, "participant left")) {
            qDebug() << "remove user list ==" << LogHandler::logged(report.removedJid) << line;
        }
        raise("sigRemoveUser", Q_ARG(std::string, report.removedJid));
        // The recent-contacts entry is keyed by the user id, the part of the address before '@'.
        raise("sigUpdateRecentItemStatus", Q_ARG(std::string, CGlobalInstance::getUserId(report.removedJid)),
              Q_ARG(bool, false));
    }
    if (report.hasUser) {
        const user_info &user = report.user;
        if (const auto line = LogHandler::repeated(user.userJid, "participant report")) {
            qDebug() << "updateUserList==" << LogHandler::logged(user.nickname) << ","
                     << LogHandler::logged(user.userJid) << user.audioMuted << user.videoMuted
                     << "mainstream_label ==" << LogHandler::logged(user.video.label) << line;
        }
        raise("sigAddUser", Q_ARG(user_info, user));
        raise("sigUpdateRecentItemStatus", Q_ARG(std::string, CGlobalInstance::getUserId(user.userJid)),
              Q_ARG(bool, true));
        // Raises sigSip only for a nickname that CallOut::namesCalledParty accepts.
        if (CallOut::namesCalledParty(user.nickname)) {
            raise("sigSip", Q_ARG(std::string, user.nickname));
        }
        // With no facade the user counts as no moderator.
        const bool moderator = g_interface != nullptr && g_interface->IsModerator();
        if (!moderator) {
            raise("sigLostModerator", Q_ARG(bool, CGlobalInstance::isLostModerator()));
        }
    }
    if (report.hasStat) {
        raise("sigStat", Q_ARG(std::string, report.statJid), Q_ARG(int, report.download), Q_ARG(int, report.upload));
    }
}

void CTavroCallback::onControlMsg(std::string type, bool flag, std::string value)
{
    if (!g_isInConference) {
        return;
    }
    // The log key keeps at most 40 characters of the type.
    if (const auto line = LogHandler::repeated("", "onControlMsg " + type.substr(0, 40))) {
        qDebug() << "onControlMsg == " << LogHandler::logged(type) << LogHandler::logged(value) << line;
    }
    // Tests are case-sensitive substring checks, so "allAudio" does not contain "audio" and each
    // needs its own word. The first matching branch wins: a type containing both "audio" and
    // "lock" only mutes audio.
    const auto has = [&type](const char *word) { return type.find(word) != std::string::npos; };
    if (has("allAudio") || has("audio")) {
        onMuteAudio(flag);
    } else if (has("allVideo") || has("video")) {
        onMuteVideo(flag);
    } else if (has("lostModerator")) {
        raise("sigLostModerator", Q_ARG(bool, true));
        raise("sigMessageBox", Q_ARG(int, 100016));
    } else if (has("moderator")) {
        if (flag) {
            raise("sigGrantAdmin");
        } else {
            raise("sigTransferModerator", Q_ARG(std::string, value));
        }
        raise("sigLostModerator", Q_ARG(bool, false));
    } else if (has("lock")) {
        raise("sigLockConference", Q_ARG(bool, flag));
        // Notice 5 follows a lock and 6 an unlock.
        raise("sigNotice", Q_ARG(int, flag ? 5 : 6));
    } else if (has("groupChat") || has("privateChat")) {
        // The sender shown is the translated word for admin, converted to UTF-8.
        const std::string admin = QCoreApplication::translate("QObject", "admin").toUtf8().toStdString();
        raise("sigChat", Q_ARG(std::string, admin), Q_ARG(std::string, value));
    } else if (has("toClose")) {
        // Only a moderator is shown the closing notice.
        if (g_interface != nullptr && g_interface->IsModerator()) {
            raise("sigDelayConference", Q_ARG(std::string, value));
        }
    }
}

void CTavroCallback::onSipRef(int) {}

void CTavroCallback::onGrantAdmin() {}

void CTavroCallback::onKickout()
{
    // The kick signal goes out before the message box.
    raise("sigKickout");
    raise("sigMessageBox", Q_ARG(int, 300417));
}

void CTavroCallback::onMuteAudio(bool mute)
{
    if (!g_isInConference) {
        return;
    }
    if (const auto line = LogHandler::repeated("", "onMuteAudio")) {
        qDebug() << "onMuteAudio == " << mute << line;
    }
    // Also reached from onControlMsg; the shared flags change before the window is told.
    g_meetingInfo.withAudio = !mute;
    g_isAudioMuted = mute;
    raise("sigMuteAudio", Q_ARG(bool, mute));
}

void CTavroCallback::onMuteVideo(bool mute)
{
    if (!g_isInConference) {
        return;
    }
    g_isVideoMuted = mute;
    g_meetingInfo.withVideo = !mute;
    raise("sigMuteVideo", Q_ARG(bool, mute));
}

void CTavroCallback::onChangeNickname(std::string nickname)
{
    if (!g_isInConference) {
        return;
    }
    raise("sigChangeNickname", Q_ARG(std::string, nickname));
}

void CTavroCallback::onGetContacts(int code, conference_contacts *contacts)
{
    if (code != 200) {
        // Any failure shows the fixed code 300110 rather than the code received.
        raise("sigMessageBox", Q_ARG(int, 300110));
        return;
    }
    // A non-const copy, because the signal takes its argument by reference; a null pointer gives
    // an empty list.
    conference_contacts data = contacts != nullptr ? *contacts : conference_contacts();
    raise("sigGetContacts", Q_ARG(conference_contacts &, data));
}

void CTavroCallback::onGetSearchContacts(int code, conference_contacts *contacts)
{
    if (code != 200) {
        // A failed search is not reported to the user.
        return;
    }
    conference_contacts data = contacts != nullptr ? *contacts : conference_contacts();
    raise("sigGetSearchContacts", Q_ARG(conference_contacts &, data));
}

void CTavroCallback::onRingCall(std::string userJid, std::string type, std::string roomId, std::string nickname,
                                int callType, int isCaller, std::string meetPassword)
{
    raise("sigRingCall", Q_ARG(std::string, userJid), Q_ARG(std::string, type), Q_ARG(std::string, roomId),
          Q_ARG(std::string, nickname), Q_ARG(int, callType), Q_ARG(int, isCaller), Q_ARG(std::string, meetPassword));
}

void CTavroCallback::onPresence(std::string userId, bool onLine)
{
    // Raised whatever the conference state.
    raise("sigPresence", Q_ARG(std::string, userId), Q_ARG(bool, onLine));
}

void CTavroCallback::onConferencePartipants(std::string stageJid, bool screen, std::string ssrc, int splitScreen,
                                            std::string partipants)
{
    if (!g_isInConference) {
        return;
    }
    qDebug() << "===onConferencePartipants==="
             << LogHandler::logged(CGlobalInstance::meetingText(&meeting_info::stageJid)) << ","
             << LogHandler::logged(stageJid);
    // The sub-widget signal goes out before the layout update.
    raise("sigShowSubWidget", Q_ARG(std::string, stageJid), Q_ARG(bool, screen), Q_ARG(std::string, ssrc),
          Q_ARG(int, splitScreen), Q_ARG(std::string, partipants));
    raise("sigUpdateLayout");
}

void CTavroCallback::onHandsUp(std::string action, std::string userJid, std::string nickname)
{
    if (!g_isInConference) {
        return;
    }
    // Raised only during a conference; action, address and nickname pass through unchanged.
    raise("sigHandsUp", Q_ARG(std::string, action), Q_ARG(std::string, userJid), Q_ARG(std::string, nickname));
}
