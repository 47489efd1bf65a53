// TavroHttpSignal: the REST client behind TavroHttpSdkInterface.
//
// Threads: the facade calls every operation on its GUI thread, and keepAlive
// on its keep-alive thread. The server address and the transfer limits are
// shared by both and guarded by m_mutex (copied out at the start of each
// request, never held across a transfer or a callback); the callback pointer
// is atomic. The four held records are written and read by their own
// operations on the calling thread only (keepAlive touches none of them).
// libcurl easy handles are kept between transfers in m_idleHandles, guarded
// by m_poolMutex (held only to take or give back a handle): a transfer takes
// one for its whole length, so each handle, with the open connections and
// TLS sessions libcurl keeps in it, serves one thread at a time.
#pragma once

#include "TavroHttpSdkInterface.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tavro_http {
struct Answer;
}

class TavroHttpSignal : public TavroHttpSdkInterface {
public:
    // Limits of one transfer. A transfer whose rate stays below
    // lowSpeedLimitBytes per second for lowSpeedTimeSeconds ends as failed,
    // so a stalled service cannot hold the caller. Every transfer ends after
    // totalTimeoutMs whatever its pace (a service that trickles bytes), and an
    // answer longer than maxAnswerBytes stops the transfer; both end as failed
    // transfers with a log line. The program calls these operations on its
    // GUI thread, so a stalled service may cost its window at most 10 s per
    // request: 5 s to connect (TCP and TLS), 10 s in all.
    struct TransferLimits {
        long connectTimeoutSeconds = 5;
        long lowSpeedLimitBytes = 1;
        long lowSpeedTimeSeconds = 10;
        long totalTimeoutMs = 10000;
        size_t maxAnswerBytes = 16 * 1024 * 1024;
    };

    // Request kinds of perform_request.
    enum Kind { kGet = 0, kPost = 1, kDelete = 2, kPut = 3 };

    TavroHttpSignal();
    ~TavroHttpSignal() override;

    void setCallback(TavroHttpCallback *callback) override;

    int loginClient(std::string server, std::string userName, std::string password, std::string clientType,
                    std::string domain, bool anonymous) override;
    int keepAlive(std::string userId, std::string endpoint, std::string currentTimeMillis) override;
    int createOrJoinConference(std::string room, std::string password, std::string ownerPassword,
                               std::string userJid) override;
    int grantAdmin(std::string room, std::string jid, std::string userId) override;
    int getModerator(std::string room, std::string userJid, std::string password) override;

    int getConferences(int count, std::string userId, std::string date, int page, std::string type, std::string status,
                       std::string search) override;
    int createConference(std::string userId, std::string jsonBody) override;
    int deleteConference(std::string userId, std::string conferenceId) override;
    int selectFriends(std::string userId, std::string search) override;
    int getFriends(std::string userId) override;
    int addFriend(std::string userId, std::string friendId, std::string jsonBody) override;
    int deleteFriend(std::string userId, std::string friendId) override;
    int getUser(std::string userId, std::string &meetPassword, std::string &ownerPassword) override;
    int updateUser(std::string jsonBody) override;

    int lockConference(std::string userId, std::string room, bool lock) override;
    int recordCall(std::string userId, std::string room, std::string record, std::string userJid,
                   std::string roomPassword, std::string rule) override;
    int recordClose(std::string userId, std::string userJid, std::string room, std::string recordJid) override;
    int getRecords(std::string key1) override;
    int getRecordDetail(std::string key1, std::string key2) override;
    int getConference(std::string userId, std::string conferenceId, conference_item &record) override;
    int stage(std::string room, std::string userJid, std::string stageJid, bool screen) override;
    int splitScreen(std::string room, std::string userJid, std::string splitScreen) override;
    int selectParticipants(std::string room, std::string userJid, std::string participants) override;
    int getConferenceResources(std::string roomNumber, std::string userJid, std::string &gw,
                               std::string &record) override;
    int handsUp(std::string action, std::string room, std::string userJid, std::string nickname) override;
    int extendConference(std::string room, std::string userId, int lengthTime) override;
    int phone(std::string roomNumber, std::string userJid, std::string number, std::string &text, int &code) override;

    // One transfer: url, the answer body into response, kind (kPost, kDelete,
    // kPut, anything else GET), the request body. Returns libcurl's result.
    int perform_request(const char *url, std::string *response, int kind, std::string body);
    // libcurl write callback: appends the bytes to the std::string at response.
    static size_t append_response(void *data, size_t size, size_t nmemb, void *response);
    // The engine's write callback: append_response into a CappedAnswer, which
    // stops the transfer (returns 0) once the answer would pass its cap.
    struct CappedAnswer {
        std::string *text = nullptr;
        size_t cap = 0;
        bool overflow = false;
    };
    static size_t append_capped(void *data, size_t size, size_t nmemb, void *answer);

    // Internal settings and views (tests, benchmarks).
    void setTransferLimits(const TransferLimits &limits);
    TransferLimits transferLimits() const;
    std::string server() const;
    const login_info &heldLoginInfo() const { return m_loginInfo; }
    const conference_info &heldConferenceInfo() const { return m_conferenceInfo; }
    const account_info &heldAccountInfo() const { return m_accountInfo; }
    const recording_info &heldRecordingInfo() const { return m_recordingInfo; }

private:
    // How an operation writes its URL and body lines (besides the transfer
    // line that every request writes).
    enum class LogLines { Standard, WithParams, TransferOnly, None };

    // Runs the request and reads its answer; writes the log lines.
    tavro_http::Answer exchange(const std::string &url, int kind, const std::string &body, LogLines lines);
    static void logExchange(const std::string &url, const std::string &body, const std::string &response,
                            LogLines lines);
    std::string serverCopy() const;

    // An easy handle and the trust store identity its connections were
    // verified under (see tavro_http::trustIdentity).
    struct PooledHandle {
        CURL *handle = nullptr;
        std::string trust;
    };
    // An idle handle (no options set) whose connections were verified under
    // the current trust store, else a new one (handle null when libcurl
    // cannot make one).
    PooledHandle takeHandle();
    // Keeps the handle for the next transfer, unless enough are kept already
    // or the trust store has changed since its connections were made.
    void giveBack(PooledHandle pooled);
    static constexpr size_t kIdleHandles = 4;

    std::atomic<TavroHttpCallback *> m_callback{nullptr};
    mutable std::mutex m_mutex; // guards m_server and m_limits
    std::string m_server;
    TransferLimits m_limits;
    login_info m_loginInfo;
    conference_info m_conferenceInfo;
    account_info m_accountInfo;
    recording_info m_recordingInfo;
    std::mutex m_poolMutex; // guards m_idleHandles
    std::vector<PooledHandle> m_idleHandles;
};
