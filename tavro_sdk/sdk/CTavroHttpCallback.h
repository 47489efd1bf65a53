// The facade's receiver of the REST client's answers.
//
// Threads: every TavroHttpCallback operation runs on the thread that made the
// request (the program's GUI thread, or the keep-alive thread, whose request
// raises nothing), inside the facade call. The stored login and conference
// records are replaced there and read by the facade's other threads (the
// keep-alive thread, the signalling I/O thread, the media engine's threads):
// m_recordMutex guards both records, and they are read only as locked copies
// through the accessors. The session record's flags are atomic and its
// address is a SharedText.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include <TavroHttpSdkInterface.h>

#include "TavroInterface.h"
#include "sdk_sync.h"

class TavroSdk;

// The state of the user's own session that several threads read.
struct session_info {
    SharedText jid;                       // own address, rebuilt from each successful login answer
    std::atomic<bool> isModerator{false}; // read by IsModerator
    std::atomic<bool> audioMuted{false};  // sent in presence
    std::atomic<bool> videoMuted{false};  // sent in presence
};

class CTavroHttpCallback : public TavroHttpCallback {
public:
    explicit CTavroHttpCallback(TavroSdk *sdk);
    ~CTavroHttpCallback() override;
    CTavroHttpCallback(const CTavroHttpCallback &) = delete;
    CTavroHttpCallback &operator=(const CTavroHttpCallback &) = delete;

    // ---- TavroHttpCallback, in its order ----
    void onLoginClient(int code, login_info *info) override;
    void onCreateOrJoinConference(int code, conference_info *info) override;
    void onGrantAdmin(int code, std::string jid) override;
    void onGetModerator(int code) override;
    void onGetConferences(int code, conferences *data) override;
    void onCreateConference(int code) override;
    void onReserved() override;
    void onGetUser(int code, account_info *info) override;
    void onRecordCall(int code) override;
    void onRecordClose(int code) override;
    void onGetFriends(int code, conference_contacts *data) override;
    void onSelectFriends(int code, conference_contacts *data) override;

    // ---- stored records (locked copies) ----
    login_info LoginRecord() const;            // last successful login answer; empty before one
    conference_info ConferenceRecord() const;  // last successful create-or-join answer; empty before one
    std::string UserId() const;                // mUserId of the login record
    std::string UserName() const;              // mUserName of the login record
    void SetUserName(const std::string &name); // a nickname change replaces it
    std::string Room() const;                  // room number r of the conference record
    session_info &Session() { return m_session; }

    // ---- builders of the records handed to the program ----
    // user id "@" message server "/" endpoint
    static std::string OwnJid(const login_info &info);
    static login_result MakeLoginResult(const login_info &info);
    // Bandwidth and width: the first rbwc entry whose height, as decimal
    // text, equals the resolution; else 2048 and 1920.
    static join_result MakeJoinResult(const conference_info &info);

private:
    TavroSdk *m_sdk;
    mutable std::mutex m_recordMutex;
    login_info m_loginRecord;
    conference_info m_conferenceRecord;
    session_info m_session;
};
