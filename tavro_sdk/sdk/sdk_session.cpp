// Login, join, leave and logout, the media engine's creation, and the
// keep-alive, ping and statistics worker threads.
#include "TavroSdk.h"

#include <glog/logging.h>

#include "CTavroHttpCallback.h"
#include "TavroObserver.h"

namespace {
const char kClientType[] = "pc-win";
} // namespace

// ---- ManualResetEvent --------------------------------------------------------

void ManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_cond.notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, timeout, [this] { return m_set; });
}

// ---- session operations ------------------------------------------------------

int TavroSdk::Login(std::string server, std::string userName, std::string password, std::string domain)
{
    return RtcConnectToServer(server, userName, password, kClientType, domain, false);
}

int TavroSdk::AnonymousJoinConference(std::string server, std::string room, std::string password, std::string nickname)
{
    if (RtcConnectToServer(server, nickname, "", kClientType, "", true) != 0) {
        return -1;
    }
    // The connection has only been started; the room join waits for it.
    return SendIqConference(room, password, "", true);
}

int TavroSdk::JoinConference(std::string room, std::string password)
{
    return SendIqConference(room, password, "");
}

int TavroSdk::StartOwnConference()
{
    std::string meetPassword;
    std::string ownerPassword;
    if (GetUserInfo(meetPassword, ownerPassword) != 0) {
        return -1;
    }
    // An empty room number opens the user's own meeting.
    return SendIqConference("", meetPassword, ownerPassword);
}

int TavroSdk::GetUserInfo(std::string &meetPassword, std::string &ownerPassword)
{
    return m_httpSdk->getUser(m_httpCallback->UserId(), meetPassword, ownerPassword);
}

int TavroSdk::LeaveConference()
{
    tavro_webrtc_interface *engine = m_engine.load();
    if (!engine) {
        return -1;
    }
    // Nothing of the conference goes out or reaches the program after the
    // leave.
    CloseConferenceGate();
    if (m_rtcSdk) {
        m_rtcSdk->leave();
    }
    StopStatThread();
    LOG(INFO) << "====LeaveConference====";
    if (TavroCallback *callback = Callback()) {
        callback->onLeaveConference();
    }
    LOG(INFO) << "====onLeaveConference====";
    m_reOffer.store(false);
    m_shareCount.store(0);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        LOG(INFO) << "====DeInit====";
        engine->deInit();
        LOG(INFO) << "====DeInit==over====";
        m_engine.store(nullptr);
        delete m_observer;
        m_observer = nullptr;
        delete engine;
    }
    LOG(INFO) << "====LeaveConference==over====";
    return 0;
}

int TavroSdk::Logout()
{
    StopSessionThreads();
    LOG(INFO) << "====Logout====";
    return m_rtcSdk ? m_rtcSdk->Disconnect() : -1;
}

// ---- login and join cores -------------------------------------------------------

int TavroSdk::RtcConnectToServer(const std::string &server, const std::string &userName, const std::string &password,
                                 const std::string &clientType, const std::string &domain, bool anonymous)
{
    m_server.Set(server);
    // The answer reaches CTavroHttpCallback::onLoginClient, and the program's
    // onLogin, before this returns.
    int ret = m_httpSdk->loginClient(server, userName, password, clientType, domain, anonymous);
    if (ret != 0) {
        return ret;
    }
    const login_info login = m_httpCallback->LoginRecord();
    m_ownJid.Set(CTavroHttpCallback::OwnJid(login));
    // The threads of an earlier login end before the new ones start. The
    // new threads' events are in place before the connection is started, so
    // that its loss stops them whenever it comes: also while the handshakes
    // run, before the threads exist (they then end as soon as they start).
    StopSessionThreads();
    auto keepAliveEvent = std::make_shared<ManualResetEvent>();
    auto pingEvent = std::make_shared<ManualResetEvent>();
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_keepAliveEvent = keepAliveEvent;
        m_sendPingEvent = pingEvent;
    }
    if (!m_rtcSdk) {
        ret = -1;
    } else {
        // The message server is both the host and the domain; the answer's
        // time stamp goes as t.
        ret = m_rtcSdk->ConnectToServer(login.messageServer, login.messageServerPort, login.mUserId,
                                        login.messageServer, login.endpoint, login.currentTimeMillis);
    }
    LOG(INFO) << "TavroSdk RtcConnectToServer===" << ret;
    if (ret == 0) {
        StartWorker(keepAliveEvent, &TavroSdk::keepAlive);
        StartWorker(pingEvent, &TavroSdk::sendPing);
    } else {
        // No connection, no threads.
        ReleaseEvent(m_keepAliveEvent, keepAliveEvent);
        ReleaseEvent(m_sendPingEvent, pingEvent);
    }
    return ret;
}

int TavroSdk::SendIqConference(const std::string &room, const std::string &password, const std::string &ownerPassword,
                               bool freshConnection)
{
    if (m_httpCallback->UserId().empty()) {
        return -1; // nobody has logged in yet
    }
    SetIceServers();
    // The answer reaches CTavroHttpCallback::onCreateOrJoinConference, and the
    // program's onJoinConference, before this returns.
    if (m_httpSdk->createOrJoinConference(room, password, ownerPassword, m_ownJid.Get()) != 0) {
        return -1;
    }
    m_meetPassword.Set(password);
    OpenConferenceGate();
    int ret = SendJoinConference();
    if (freshConnection) {
        // -2: the connection is still opening. Nothing was sent, so the join
        // is tried again until it opens, fails (which ends the ping thread)
        // or the wait runs out.
        const auto end = std::chrono::steady_clock::now() + kConnectWait;
        while (ret == -2 && std::chrono::steady_clock::now() < end && SignallingPending()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ret = SendJoinConference();
        }
    }
    LOG(INFO) << "TavroSdk SendIqConference===" << ret;
    if (ret < 0) {
        return ret;
    }
    // A statistics thread of an earlier join ends before the new one starts.
    StopStatThread();
    auto statEvent = std::make_shared<ManualResetEvent>();
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_statPresenceEvent = statEvent;
    }
    StartWorker(statEvent, &TavroSdk::getStatPresence);
    return 0;
}

int TavroSdk::SendJoinConference()
{
    if (!m_rtcSdk) {
        return -1;
    }
    const login_info login = m_httpCallback->LoginRecord();
    const conference_info conference = m_httpCallback->ConferenceRecord();
    const std::string roomJid = conference.r + "@conference." + login.messageServer;
    return m_rtcSdk->JoinConference(CTavroHttpCallback::OwnJid(login), roomJid, login.mUserName, &conference);
}

// ---- the media engine object ---------------------------------------------------

void TavroSdk::EnsureMediaEngine()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_engine.load()) {
        return;
    }
    tavro_webrtc_interface *engine = tavro_webrtc_interface::createNew();
    if (!engine) {
        LOG(ERROR) << "TavroSdk EnsureMediaEngine: the media engine could not be made";
        return;
    }
    m_observer = new TavroObserver(this);
    engine->init(m_observer, std::vector<tavro_webrtc::ice_server>());
    m_engine.store(engine);
}

void TavroSdk::SetIceServers()
{
    EnsureMediaEngine();
    const login_info login = m_httpCallback->LoginRecord();
    std::vector<tavro_webrtc::ice_server> servers;
    servers.reserve(login.iceServers.size());
    for (const ice_server &server : login.iceServers) {
        tavro_webrtc::ice_server entry;
        entry.url = server.url;
        entry.username = server.username;
        entry.credential = server.credential;
        servers.push_back(entry);
    }
    if (tavro_webrtc_interface *engine = m_engine.load()) {
        engine->setIceServers(servers);
    }
}

// ---- effects of an ongoing conference --------------------------------------------

bool TavroSdk::EnterConferenceGate()
{
    std::lock_guard<std::mutex> lock(m_gateMutex);
    if (!m_gateOpen) {
        return false;
    }
    ++m_gateCalls;
    return true;
}

void TavroSdk::ExitConferenceGate()
{
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        --m_gateCalls;
    }
    m_gateIdle.notify_all();
}

void TavroSdk::OpenConferenceGate()
{
    std::lock_guard<std::mutex> lock(m_gateMutex);
    m_gateOpen = true;
}

void TavroSdk::CloseConferenceGate()
{
    std::unique_lock<std::mutex> lock(m_gateMutex);
    m_gateOpen = false;
    if (!m_gateIdle.wait_for(lock, m_intervals.gateWait, [this] { return m_gateCalls == 0; })) {
        // A call under way does not return (a stuck send or program
        // callback): the leave goes on rather than hang the GUI thread.
        LOG(WARNING) << "TavroSdk LeaveConference: " << m_gateCalls << " conference call(s) still under way after "
                     << m_intervals.gateWait.count() << " ms, leaving anyway";
    }
}

// ---- worker threads ----------------------------------------------------------

void TavroSdk::StopSessionThreads()
{
    std::lock_guard<std::mutex> lock(m_workerMutex);
    if (m_keepAliveEvent) {
        m_keepAliveEvent->Set();
    }
    if (m_sendPingEvent) {
        m_sendPingEvent->Set();
    }
}

void TavroSdk::StopStatThread()
{
    std::lock_guard<std::mutex> lock(m_workerMutex);
    if (m_statPresenceEvent) {
        m_statPresenceEvent->Set();
    }
}

int TavroSdk::RunningWorkers() const
{
    std::lock_guard<std::mutex> lock(m_workerMutex);
    int running = 0;
    for (const Worker &worker : m_workers) {
        if (!worker.done->load()) {
            ++running;
        }
    }
    return running;
}

void TavroSdk::StartWorker(const std::shared_ptr<ManualResetEvent> &stop,
                           void (TavroSdk::*body)(const std::shared_ptr<ManualResetEvent> &))
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(m_workerMutex);
    ReapWorkersLocked();
    Worker worker;
    worker.done = done;
    try {
        worker.thread = std::thread([this, stop, done, body] {
            (this->*body)(stop);
            done->store(true);
        });
    } catch (const std::exception &e) {
        // No thread left to start: the session goes on without this worker.
        LOG(ERROR) << "TavroSdk: a worker thread could not be started: " << e.what();
        return;
    }
    m_workers.push_back(std::move(worker));
}

void TavroSdk::ReapWorkersLocked()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done->load()) {
            it->thread.join(); // it has ended: returns at once
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void TavroSdk::ReleaseEvent(std::shared_ptr<ManualResetEvent> &field, const std::shared_ptr<ManualResetEvent> &event)
{
    std::lock_guard<std::mutex> lock(m_workerMutex);
    if (field == event) {
        field.reset();
    }
}

bool TavroSdk::SignallingPending() const
{
    std::lock_guard<std::mutex> lock(m_workerMutex);
    return m_sendPingEvent && !m_sendPingEvent->IsSet();
}

void TavroSdk::keepAlive(const std::shared_ptr<ManualResetEvent> &stop)
{
    LOG(INFO) << "==keepAlive thread==";
    while (!stop->WaitFor(m_intervals.keepAlive)) {
        // The login answer's own time stamp goes as t, not the current time.
        const login_info login = m_httpCallback->LoginRecord();
        m_httpSdk->keepAlive(login.mUserId, login.endpoint, login.currentTimeMillis);
    }
    LOG(INFO) << "keepAlive over";
    ReleaseEvent(m_keepAliveEvent, stop);
}

void TavroSdk::sendPing(const std::shared_ptr<ManualResetEvent> &stop)
{
    LOG(INFO) << "==sendPing thread==";
    // A ping that is not taken (the connection still opening, or refused)
    // ends nothing: the thread ends with its connection, whose loss or
    // log-out sets the event. The result is logged when it changes.
    int last = 0;
    while (!stop->WaitFor(m_intervals.ping)) {
        const int ret = m_rtcSdk->SendPing();
        if (ret != last) {
            LOG(INFO) << "sendPing == " << ret;
            last = ret;
        }
    }
    LOG(INFO) << "sendPing over";
    ReleaseEvent(m_sendPingEvent, stop);
}

void TavroSdk::getStatPresence(const std::shared_ptr<ManualResetEvent> &stop)
{
    LOG(INFO) << "==getStatPresence thread==";
    while (!stop->WaitFor(m_intervals.stats)) {
        // Made under m_mutex, so the engine is never deleted under the query;
        // the statistics come back as an observer event.
        if (!UseEngine([](tavro_webrtc_interface *engine) { engine->requestStats(); })) {
            break;
        }
    }
    ReleaseEvent(m_statPresenceEvent, stop);
}
