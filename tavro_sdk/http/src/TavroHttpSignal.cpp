/*
 * Implements the REST client over libcurl. Each operation builds its URL with UrlBuilder on the
 * server that the last loginClient stored, then runs it through exchange: perform_request does the
 * transfer, logExchange writes the log lines and readAnswer reads the reply. The payload is then
 * read inside readPayload. Easy handles are pooled and reused while the TLS trust identity they
 * were made under still holds, so open connections and TLS sessions carry over between requests.
 * The limits and the server sit behind m_mutex, the pool behind m_poolMutex, and the callback is
 * an atomic pointer, because more than one thread makes requests.
 */
#include "TavroHttpSignal.h"

#include "http_answer.h"
#include "http_redact.h"
#include "http_tls.h"
#include "http_url.h"

#include <curl/curl.h>
#include <glog/logging.h>

using tavro_http::Answer;
using tavro_http::member;
using tavro_http::UrlBuilder;

namespace {

// Sent with POST and PUT bodies; DELETE carries no content type.
const char kJsonContentType[] = "Content-Type:application/json;charset=UTF-8";

// Reads a payload with f; a wrong shape is logged and reported as false.
template <typename F>
bool readPayload(const char *operation, F f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        LOG(WARNING) << operation << " answer has the wrong shape: " << e.what();
        return false;
    }
}

} // namespace

TavroHttpSignal::TavroHttpSignal()
{
    // libcurl counts global init calls, so each object's init pairs with the cleanup in its
    // destructor.
    curl_global_init(CURL_GLOBAL_ALL);
}

TavroHttpSignal::~TavroHttpSignal()
{
    // Idle handles are freed before the global cleanup, which has to come after the easy handles
    // are gone.
    for (const PooledHandle &pooled : m_idleHandles)
        curl_easy_cleanup(pooled.handle);
    curl_global_cleanup();
}

void TavroHttpSignal::setCallback(TavroHttpCallback *callback)
{
    // Requests read it with load, so a callback set from another thread takes effect at that
    // request's next read.
    m_callback.store(callback);
}

void TavroHttpSignal::setTransferLimits(const TransferLimits &limits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // perform_request copies the limits once at its start, so a change applies only to transfers
    // that start afterwards.
    m_limits = limits;
}

TavroHttpSignal::TransferLimits TavroHttpSignal::transferLimits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_limits;
}

std::string TavroHttpSignal::server() const
{
    return serverCopy();
}

std::string TavroHttpSignal::serverCopy() const
{
    // Copied under the lock because loginClient rewrites m_server while other threads may be
    // building URLs from it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_server;
}

// ---- request engine ----------------------------------------------------------

size_t TavroHttpSignal::append_response(void *data, size_t size, size_t nmemb, void *response)
{
    // Returning the full byte count tells libcurl that every byte was taken; any other count stops
    // the transfer.
    size_t bytes = size * nmemb;
    static_cast<std::string *>(response)->append(static_cast<const char *>(data), bytes);
    return bytes;
}

size_t TavroHttpSignal::append_capped(void *data, size_t size, size_t nmemb, void *answer)
{
    // Example: cap 1000 with 900 bytes held; a 200-byte chunk gives 1100 > 1000 and stops the
    // transfer, while a 100-byte chunk gives exactly 1000 and is kept, so an answer may reach the
    // cap but never pass it.
    auto *capped = static_cast<CappedAnswer *>(answer);
    const size_t bytes = size * nmemb;
    if (capped->text->size() + bytes > capped->cap) {
        capped->overflow = true;
        return 0; // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    return append_response(data, size, nmemb, capped->text);
}

TavroHttpSignal::PooledHandle TavroHttpSignal::takeHandle()
{
    PooledHandle taken;
    // The current trust identity is read once, before the lock, and every idle handle is compared
    // against it.
    taken.trust = tavro_http::trustIdentity();
    std::vector<PooledHandle> stale;
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        // Takes the most recently returned handle first and stops at the first match; any older
        // handles left in the pool are checked on later calls.
        while (!m_idleHandles.empty() && !taken.handle) {
            PooledHandle candidate = std::move(m_idleHandles.back());
            m_idleHandles.pop_back();
            if (candidate.trust == taken.trust)
                taken.handle = candidate.handle;
            else
                stale.push_back(std::move(candidate));
        }
    }
    // Their connections were verified against another trust store.
    for (const PooledHandle &old : stale)
        curl_easy_cleanup(old.handle);
    // Reached when the pool is empty or nothing in it matched; curl_easy_init can return null,
    // which perform_request reports as CURLE_FAILED_INIT.
    if (!taken.handle)
        taken.handle = curl_easy_init();
    return taken;
}

void TavroHttpSignal::giveBack(PooledHandle pooled)
{
    // The identity is checked again because it may have changed while the transfer ran; a handle
    // made under an older identity is freed rather than pooled.
    if (pooled.trust == tavro_http::trustIdentity()) {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        // The pool never grows past kIdleHandles; a handle returned to a full pool is freed.
        if (m_idleHandles.size() < kIdleHandles) {
            m_idleHandles.push_back(std::move(pooled));
            return;
        }
    }
    curl_easy_cleanup(pooled.handle);
}

// Returns libcurl's code, not the HTTP status; the reply text goes into response through
// append_capped. The handle always comes back reset, so a kGet request, with no method options
// set, goes out as libcurl's default GET.
int TavroHttpSignal::perform_request(const char *url, std::string *response, int kind, std::string body)
{
    const TransferLimits limits = transferLimits();
    PooledHandle pooled = takeHandle();
    CURL *curl = pooled.handle;
    if (!curl) {
        LOG(INFO) << "cur_easy_perform==" << static_cast<int>(CURLE_FAILED_INIT);
        return CURLE_FAILED_INIT;
    }
    curl_slist *headers = nullptr;
    CURLcode rc = CURLE_OK;
    // Keeps the first failing option code. The remaining options are still set, but once rc is not
    // CURLE_OK the transfer is skipped.
    auto set = [&rc](CURLcode result) {
        if (rc == CURLE_OK)
            rc = result;
    };

    set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds));
    set(curl_easy_setopt(curl, CURLOPT_URL, url));
    switch (kind) {
    case kPost:
        // The body pointer handed to POSTFIELDS points into the by-value body parameter, which
        // lives until the transfer below has finished.
        headers = curl_slist_append(headers, kJsonContentType);
        set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers));
        set(curl_easy_setopt(curl, CURLOPT_POST, 1L));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str()));
        break;
    case kDelete:
        set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"));
        // A DELETE sends a body only when one was given; deleteConference and deleteFriend pass
        // none.
        if (!body.empty())
            set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str()));
        break;
    case kPut:
        headers = curl_slist_append(headers, kJsonContentType);
        set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers));
        set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT"));
        if (!body.empty())
            set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str()));
        break;
    default:
        break;
    }
    // The answer state lives on this call's stack, which is why the handle is reset before it goes
    // back to the pool.
    CappedAnswer answer;
    answer.text = response;
    answer.cap = limits.maxAnswerBytes;
    set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TavroHttpSignal::append_capped));
    set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void *>(&answer)));
    // The caller (the program's GUI thread) is never held longer than this.
    set(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs));
    set(tavro_http::applyTlsOptions(curl));
    // A stalled exchange ends instead of blocking the caller; no signals, since
    // two threads make requests.
    set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedLimitBytes));
    set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTimeSeconds));
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));

    // The transfer runs only if every option was accepted.
    if (rc == CURLE_OK) {
        rc = curl_easy_perform(curl);
    } else {
        LOG(WARNING) << "transfer options refused: " << curl_easy_strerror(rc);
    }
    LOG(INFO) << "cur_easy_perform==" << static_cast<int>(rc);
    // Overflow is checked first because a capped answer ends in CURLE_WRITE_ERROR rather than a
    // timeout. Both branches empty the text, so readAnswer and the logs see no partial answer.
    if (answer.overflow) {
        LOG(WARNING) << "answer longer than " << limits.maxAnswerBytes << " bytes: transfer stopped";
        response->clear();
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        LOG(WARNING) << "transfer not finished within its time limit (" << limits.totalTimeoutMs
                     << " ms, or a stall): stopped";
        response->clear(); // a part of an answer is no answer
    }
    // The options point at this call's headers, body and answer, so none is
    // kept; the handle keeps its open connections and TLS sessions.
    curl_easy_reset(curl);
    // The handle was reset above, so it no longer refers to headers when the header list is freed
    // after it goes back to the pool.
    giveBack(std::move(pooled));
    curl_slist_free_all(headers);
    // Most callers ignore this code; exchange uses it only to decide whether a problem in the
    // answer is worth a warning.
    return rc;
}

void TavroHttpSignal::logExchange(const std::string &url, const std::string &body, const std::string &response,
                                  LogLines lines)
{
    // Every URL, body and reply goes through redactForLog before it is logged. TransferOnly and
    // None write nothing here, so only perform_request's code line is left for those requests.
    switch (lines) {
    case LogLines::Standard:
        LOG(INFO) << tavro_http::redactForLog(url);
        break;
    case LogLines::WithParams:
        LOG(INFO) << tavro_http::redactForLog(url) << "=params=" << tavro_http::redactForLog(body);
        break;
    case LogLines::TransferOnly:
    case LogLines::None:
        return;
    }
    LOG(INFO) << "recv==" << tavro_http::redactForLog(response);
}

Answer TavroHttpSignal::exchange(const std::string &url, int kind, const std::string &body, LogLines lines)
{
    std::string response;
    int rc = perform_request(url.c_str(), &response, kind, body);
    logExchange(url, body, response, lines);
    // The status that callers use comes from readAnswer's reading of the text, not from libcurl's
    // code.
    Answer answer = tavro_http::readAnswer(response);
    // The warning is given only after a completed transfer; after a failed one an empty answer is
    // expected.
    if (rc == CURLE_OK && !answer.problem.empty())
        LOG(WARNING) << "answer dropped: " << answer.problem;
    return answer;
}

// ---- session -------------------------------------------------------------------

int TavroHttpSignal::loginClient(std::string server, std::string userName, std::string password, std::string clientType,
                                 std::string domain, bool anonymous)
{
    {
        // The server is stored before the request and kept even if the login fails, so every later
        // operation goes to it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = server;
    }
    UrlBuilder url(server);
    // An anonymous login sends a nickname in place of a username and leaves out the domain.
    if (anonymous) {
        url.lit("/clientApi/loginClientAnonymous?nickname=").val(userName);
        url.lit("&password=").val(password).lit("&clientType=").val(clientType);
    } else {
        url.lit("/clientApi/loginClient?username=").val(userName).lit("&password=").val(password);
        url.lit("&clientType=").val(clientType).lit("&domain=").val(domain);
    }
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    int status = answer.status;
    login_info info;
    // A 200 whose payload cannot be read is passed on as code 0, the callback's value for an
    // answer that could not be read.
    if (status == 200 &&
        !readPayload("loginClient", [&] { info = tavro_http::readLoginInfo(member(answer.root, "obj")); }))
        status = 0;
    // The stored record is replaced only on success. On a failure the callback still receives a
    // pointer to the previous record, which stays valid as the callback contract requires.
    if (status == 200)
        m_loginInfo = std::move(info);
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onLoginClient(status, &m_loginInfo);
    return status == 200 ? 0 : -1;
}

int TavroHttpSignal::keepAlive(std::string userId, std::string endpoint, std::string currentTimeMillis)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/keepAlive/").seg(userId).lit("/").seg(endpoint).lit("/").seg(currentTimeMillis);
    // The answer is neither read nor checked, so the result is 0 whatever happened.
    exchange(url.str(), kGet, std::string(), LogLines::Standard);
    return 0;
}

int TavroHttpSignal::createOrJoinConference(std::string room, std::string password, std::string ownerPassword,
                                            std::string userJid)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/createOrJoinConference?j=").val(userJid);
    url.opt("&r=", room).opt("&p=", password).opt("&op=", ownerPassword);
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    int status = answer.status;
    conference_info info;
    // Same shape as the login: the payload is read into a temporary, and m_conferenceInfo changes
    // only when the reading succeeds.
    if (status == 200 && !readPayload("createOrJoinConference",
                                      [&] { info = tavro_http::readConferenceInfo(member(answer.root, "obj")); }))
        status = 0;
    if (status == 200)
        m_conferenceInfo = std::move(info);
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onCreateOrJoinConference(status, &m_conferenceInfo);
    return status == 200 ? 0 : -1;
}

int TavroHttpSignal::grantAdmin(std::string room, std::string jid, std::string userId)
{
    UrlBuilder url(serverCopy());
    url.lit("/user/grantAdmin?r=").val(room).lit("&j=").val(jid).lit("&i=").val(userId);
    int status = exchange(url.str(), kGet, std::string(), LogLines::Standard).status;
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onGrantAdmin(status, jid);
    return status == 200 ? 0 : -1;
}

int TavroHttpSignal::getModerator(std::string room, std::string userJid, std::string password)
{
    UrlBuilder url(serverCopy());
    url.lit("/user/getModerator?r=").val(room).lit("&j=").val(userJid).lit("&p=").val(password);
    int status = exchange(url.str(), kGet, std::string(), LogLines::Standard).status;
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onGetModerator(status);
    return status == 200 ? 0 : -1;
}

// ---- meetings, contacts and users ---------------------------------------------

int TavroHttpSignal::getConferences(int count, std::string userId, std::string date, int page, std::string type,
                                    std::string status, std::string search)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/conferences/").seg(userId).lit("?count=").num(count).lit("&page=").num(page);
    url.opt("&type=", type).opt("&date=", date).opt("&status=", status).opt("&search=", search);
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    int code = answer.status;
    conferences list;
    // The callback gets a pointer to this local list, valid only during the call, and an empty
    // list with code 0 when the payload is malformed.
    if (code == 200 && !readPayload("getConferences", [&] { list = tavro_http::readConferences(answer.root); })) {
        code = 0;
        list = conferences();
    }
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onGetConferences(code, &list);
    return code == 200 ? 0 : -1;
}

int TavroHttpSignal::createConference(std::string userId, std::string jsonBody)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/conferences/").seg(userId);
    // WithParams also logs the redacted JSON body.
    int status = exchange(url.str(), kPost, jsonBody, LogLines::WithParams).status;
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onCreateConference(status);
    return status == 200 ? 0 : -1;
}

// No callback: the result is reported only through the return value.
int TavroHttpSignal::deleteConference(std::string userId, std::string conferenceId)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/conferences/").seg(conferenceId).lit("/").seg(userId);
    int status = exchange(url.str(), kDelete, std::string(), LogLines::Standard).status;
    return status == 200 ? 0 : -1;
}

int TavroHttpSignal::selectFriends(std::string userId, std::string search)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/selectFriends/").seg(userId).lit("?search=").val(search);
    // TransferOnly keeps the URL, which carries the search text, and the reply out of the log.
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::TransferOnly);
    int status = answer.status;
    conference_contacts list;
    if (status == 200 &&
        !readPayload("selectFriends", [&] { list = tavro_http::readContacts(member(answer.root, "obj")); })) {
        status = 0;
        list.clear();
    }
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onSelectFriends(status, &list);
    return status == 200 ? 0 : -1;
}

int TavroHttpSignal::getFriends(std::string userId)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/friends/").seg(userId);
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    int status = answer.status;
    conference_contacts list;
    if (status == 200 &&
        !readPayload("getFriends", [&] { list = tavro_http::readContacts(member(answer.root, "obj")); })) {
        status = 0;
        list.clear();
    }
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onGetFriends(status, &list);
    return status == 200 ? 0 : -1;
}

int TavroHttpSignal::addFriend(std::string userId, std::string friendId, std::string jsonBody)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/friends/").seg(userId).lit("/").seg(friendId);
    int status = exchange(url.str(), kPost, jsonBody, LogLines::Standard).status;
    return status == 200 ? 0 : -1;
}

int TavroHttpSignal::deleteFriend(std::string userId, std::string friendId)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/friends/").seg(userId).lit("/").seg(friendId);
    int status = exchange(url.str(), kDelete, std::string(), LogLines::TransferOnly).status;
    return status == 200 ? 0 : -1;
}

// Calls perform_request and readAnswer directly instead of exchange, so no dropped-answer warning
// is logged, and the log lines are written after the payload has been read.
int TavroHttpSignal::getUser(std::string userId, std::string &meetPassword, std::string &ownerPassword)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/users/").seg(userId);
    std::string response;
    perform_request(url.str().c_str(), &response, kGet, std::string());
    Answer answer = tavro_http::readAnswer(response);
    int status = answer.status;
    account_info info;
    if (status == 200 &&
        !readPayload("getUser", [&] { info = tavro_http::readAccountInfo(member(answer.root, "obj")); }))
        status = 0;
    logExchange(url.str(), std::string(), response, LogLines::Standard);
    // On failure nothing changes: the out-parameters and m_accountInfo keep their old values and
    // no callback is made.
    if (status != 200)
        return -1;
    m_accountInfo = std::move(info);
    // The out-parameters are copied from the stored record, which the callback then receives with
    // code 200.
    meetPassword = m_accountInfo.meetPassword;
    ownerPassword = m_accountInfo.ownerPassword;
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onGetUser(200, &m_accountInfo);
    return 0;
}

int TavroHttpSignal::updateUser(std::string jsonBody)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/users");
    int status = exchange(url.str(), kPut, jsonBody, LogLines::Standard).status;
    return status == 200 ? 0 : -1;
}

// ---- in-conference operations ----------------------------------------------------

int TavroHttpSignal::lockConference(std::string userId, std::string room, bool lock)
{
    UrlBuilder url(serverCopy());
    // The lock flag is written as a literal true or false.
    url.lit("/conference/lock?i=").val(userId).lit("&r=").val(room).lit(lock ? "&l=true" : "&l=false");
    return exchange(url.str(), kGet, std::string(), LogLines::Standard).status == 200 ? 0 : -1;
}

int TavroHttpSignal::recordCall(std::string userId, std::string room, std::string record, std::string userJid,
                                std::string roomPassword, std::string rule)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/record/call/").seg(userId).lit("/").seg(room);
    url.lit("?userId=").val(userId).lit("&rule=").val(rule).lit("&roomPassword=").val(roomPassword);
    url.lit("&userJid=").val(userJid).lit("&record=").val(record);
    int status = exchange(url.str(), kGet, std::string(), LogLines::Standard).status;
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onRecordCall(status);
    return status == 200 ? 0 : -1;
}

int TavroHttpSignal::recordClose(std::string userId, std::string userJid, std::string room, std::string recordJid)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/record/close/").seg(userId).lit("/").seg(room);
    url.lit("?recordJid=").val(recordJid).lit("&userJid=").val(userJid);
    int status = exchange(url.str(), kGet, std::string(), LogLines::Standard).status;
    if (TavroHttpCallback *cb = m_callback.load())
        cb->onRecordClose(status);
    return status == 200 ? 0 : -1;
}

// The recording is kept only in m_recordingInfo; no callback is made and nothing is passed back to
// the caller.
int TavroHttpSignal::getRecords(std::string key1)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/records/").seg(key1);
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    recording_info info;
    if (answer.status != 200 ||
        !readPayload("getRecords", [&] { info = tavro_http::readRecordingInfo(member(answer.root, "obj")); }))
        return -1;
    m_recordingInfo = std::move(info);
    return 0;
}

// Same as getRecords, but for one recording under both keys; it overwrites the same
// m_recordingInfo.
int TavroHttpSignal::getRecordDetail(std::string key1, std::string key2)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/records/").seg(key1).lit("/").seg(key2);
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    recording_info info;
    if (answer.status != 200 ||
        !readPayload("getRecordDetail", [&] { info = tavro_http::readRecordingInfo(member(answer.root, "obj")); }))
        return -1;
    m_recordingInfo = std::move(info);
    return 0;
}

int TavroHttpSignal::getConference(std::string userId, std::string conferenceId, conference_item &record)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/conferences/").seg(conferenceId).lit("/").seg(userId);
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    conference_item item;
    // record is written only after a full read, so on -1 the caller's record is unchanged.
    if (answer.status != 200 ||
        !readPayload("getConference", [&] { item = tavro_http::readConferenceItem(member(answer.root, "obj")); }))
        return -1;
    record = std::move(item);
    return 0;
}

int TavroHttpSignal::stage(std::string room, std::string userJid, std::string stageJid, bool screen)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/stage/").seg(room).lit("?userJid=").val(userJid).lit("&stageJid=").val(stageJid);
    url.lit(screen ? "&screen=true" : "&screen=false");
    return exchange(url.str(), kGet, std::string(), LogLines::Standard).status == 200 ? 0 : -1;
}

int TavroHttpSignal::splitScreen(std::string room, std::string userJid, std::string splitScreen)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/splitScreen/").seg(room).lit("?userJid=").val(userJid).lit("&splitScreen=").val(splitScreen);
    return exchange(url.str(), kGet, std::string(), LogLines::Standard).status == 200 ? 0 : -1;
}

int TavroHttpSignal::selectParticipants(std::string room, std::string userJid, std::string participants)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/selectParticipants/").seg(room).lit("?userJid=").val(userJid);
    url.lit("&participants=").val(participants);
    return exchange(url.str(), kGet, std::string(), LogLines::Standard).status == 200 ? 0 : -1;
}

int TavroHttpSignal::getConferenceResources(std::string roomNumber, std::string userJid, std::string &gw,
                                            std::string &record)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/conference/resources?roomNumber=").val(roomNumber).lit("&userJid=").val(userJid);
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    std::string newGw, newRecord;
    // Both fields are read into temporaries, so a failure leaves gw and record untouched.
    if (answer.status != 200 || !readPayload("getConferenceResources", [&] {
            const Json::Value &obj = member(answer.root, "obj");
            newGw = member(obj, "gw").asString();
            newRecord = member(obj, "record").asString();
        }))
        return -1;
    gw = std::move(newGw);
    record = std::move(newRecord);
    return 0;
}

int TavroHttpSignal::handsUp(std::string action, std::string room, std::string userJid, std::string nickname)
{
    std::string url;
    // Actions are matched by substring, and "apply" is tested first. For example, "apply" gives
    // /clientApi/handsUp/apply/<room>?userJid=..&nickname=.., while "agree" and "refuse" give the
    // same path without a nickname.
    if (action.find("apply") != std::string::npos) {
        UrlBuilder b(serverCopy());
        b.lit("/clientApi/handsUp/").seg(action).lit("/").seg(room).lit("?userJid=").val(userJid);
        b.lit("&nickname=").val(nickname);
        url = b.str();
    } else if (action.find("agree") != std::string::npos || action.find("refuse") != std::string::npos) {
        UrlBuilder b(serverCopy());
        b.lit("/clientApi/handsUp/").seg(action).lit("/").seg(room).lit("?userJid=").val(userJid);
        url = b.str();
    }
    // An action of none of the three kinds leaves the URL empty: the transfer
    // fails at once and the operation reports the failure.
    return exchange(url, kGet, std::string(), LogLines::Standard).status == 200 ? 0 : -1;
}

int TavroHttpSignal::extendConference(std::string room, std::string userId, int lengthTime)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/conferences/extend/").seg(room).lit("?userId=").val(userId);
    // lengthTime goes into the query as a number through num.
    url.lit("&lengthTime=").num(lengthTime);
    return exchange(url.str(), kGet, std::string(), LogLines::Standard).status == 200 ? 0 : -1;
}

int TavroHttpSignal::phone(std::string roomNumber, std::string userJid, std::string number, std::string &text,
                           int &code)
{
    UrlBuilder url(serverCopy());
    url.lit("/clientApi/phone/").seg(number).lit("?roomNumber=").val(roomNumber).lit("&userJid=").val(userJid);
    Answer answer = exchange(url.str(), kGet, std::string(), LogLines::Standard);
    int status = answer.status;
    std::string newText;
    if (status == 200 && !readPayload("phone", [&] { newText = member(answer.root, "obj").asString(); }))
        status = 0;
    // code is set on every path. A 403 answer gives code 403 and a return of -1, and a malformed
    // 200 gives code 0; text changes only on success.
    code = status;
    if (status != 200)
        return -1;
    text = std::move(newText);
    return 0;
}
