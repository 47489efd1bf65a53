// Public interface of the REST client library TavroHttpSdk.
//
// One object, made by TavroHttpSdkInterface::CreateNew, talks to the
// conference service's REST API. Every operation performs one HTTPS request
// on the caller's thread and reports through its return value, the caller's
// out-parameters or the registered TavroHttpCallback, which is called before
// the operation returns.
#pragma once

#include <string>
#include <vector>

// Marks what the shared library exports; everything else stays hidden.
#define TAVRO_HTTP_API __attribute__((visibility("default")))

// ---- records ---------------------------------------------------------------
// Plain structures of UTF-8 texts, numbers, flags and lists; a receiver that
// keeps one copies it.

struct ice_server {
    std::string url;
    std::string username;
    std::string credential;
};

// The payload of a successful login answer.
struct login_info {
    std::string currentTimeMillis;
    std::string mUserId;
    std::string mUserName;
    std::string messageServer;
    std::string messageServerPort;
    std::string phone;
    std::string email;
    std::string endpoint;
    bool hasRecord = false;
    std::string cNumber;
    std::string photo;
    std::string logo;
    std::string mainLogo;
    std::string meetLogo;
    std::string copyright;
    int videoNum = 0;
    std::vector<ice_server> iceServers;
};

struct resolution_info {
    int width = 0;
    int height = 0;
    int bandwidth = 0;
};

// The payload of a successful create-or-join answer.
struct conference_info {
    std::string videoBandwidth;
    std::string op;
    std::string moderatorJid;
    std::string vb;
    std::string focusJid;
    std::string title;
    std::string resolution;
    std::string gw;
    bool withAudio = false;
    std::string r;
    bool withVideo = false;
    std::string videoEncoding;
    std::string audioEncoding;
    std::string md5MeetPass;
    std::string stageJid;
    std::string maxViewNum;
    std::string conferenceType;
    std::string record;
    std::string autoRecord;
    std::vector<resolution_info> rbwc;
};

// One member of a meeting.
struct conference_member {
    std::string mUserId;
    std::string mConferenceId;
    std::string owner;
    std::string userName;
};

// One meeting.
struct conference_item {
    std::string mConferenceId;
    std::string cNumber;
    std::string status;
    std::string title;
    std::string startTime;
    unsigned int lengthTime = 0;
    unsigned int number = 0;
    std::string meetPassword;
    std::string ownerPassword;
    unsigned int cycle = 0;
    unsigned int cycleDmy = 0;
    std::string cycleStartPre;
    std::string cycleEndDay;
    unsigned int layout = 0;
    std::string createTime;
    std::string updateTime;
    std::string type;
    unsigned int notice = 0;
    std::string ownerUserId;
    std::vector<conference_member> mConferenceUsers;
};

// The meeting-list answer: the total count and one page of meetings.
struct conferences {
    int total = 0;
    std::vector<conference_item> items;
};

// One contact or one user-search result.
struct contact_item {
    std::string mUserId;
    std::string userName;
    std::string nickName;
    std::string spare;
    bool onLine = false;
    std::string tel;
    std::string photo;
    std::string email;
    std::string clientType;
};

typedef std::vector<contact_item> conference_contacts;

// The user's account.
struct account_info {
    std::string mUserId;
    std::string userName;
    std::string loginName;
    std::string loginPassword;
    std::string status;
    std::string accessToken;
    std::string createTime;
    std::string lastTime;
    std::string email;
    std::string phone;
    std::string tel;
    std::string level;
    std::string attribution;
    std::string type;
    std::string ipSip;
    std::string protocol;
    std::string creator;
    std::string info;
    std::string meetPassword;
    std::string ownerPassword;
};

// One recording.
struct recording_info {
    std::string id;
    std::string resourceId;
    std::string userId;
    std::string conferenceId;
    std::string conferenceNum;
    std::string conferenceTitle;
    std::string rule;
    std::string fileDir;
    std::string fileUrl;
    std::string pngUrl;
    std::string liveUrl;
    std::string publicLiveUrl;
    std::string status;
    unsigned int startAt = 0;
    unsigned int endAt = 0;
};

// ---- callback interface ----------------------------------------------------
// Implemented by the receiver. Each operation runs on the thread that made the
// request, before that request returns. code is 200 on success, otherwise the
// service's status (0 when there was none or the answer could not be read).
// Records behind login_info*, conference_info* and account_info* belong to
// the REST client and stay valid until the next successful answer of the same
// operation; conferences* and conference_contacts* are valid only during the
// call.
class TAVRO_HTTP_API TavroHttpCallback {
public:
    virtual ~TavroHttpCallback() {}
    virtual void onLoginClient(int code, login_info *info) = 0;
    virtual void onCreateOrJoinConference(int code, conference_info *info) = 0;
    virtual void onGrantAdmin(int code, std::string jid) = 0;
    virtual void onGetModerator(int code) = 0;
    virtual void onGetConferences(int code, conferences *data) = 0;
    virtual void onCreateConference(int code) = 0;
    virtual void onReserved() = 0; // never raised
    virtual void onGetUser(int code, account_info *info) = 0;
    virtual void onRecordCall(int code) = 0;
    virtual void onRecordClose(int code) = 0;
    virtual void onGetFriends(int code, conference_contacts *data) = 0;
    virtual void onSelectFriends(int code, conference_contacts *data) = 0;
};

// ---- the REST client -------------------------------------------------------
// Every operation but setCallback returns 0 when the service answered with
// status 200 and -1 otherwise (keepAlive always returns 0).
class TAVRO_HTTP_API TavroHttpSdkInterface {
public:
    TavroHttpSdkInterface();
    TavroHttpSdkInterface(const TavroHttpSdkInterface &other);
    TavroHttpSdkInterface &operator=(const TavroHttpSdkInterface &other);
    virtual ~TavroHttpSdkInterface();

    static TavroHttpSdkInterface *CreateNew();

    virtual void setCallback(TavroHttpCallback *callback) = 0;

    // Session
    virtual int loginClient(std::string server, std::string userName, std::string password, std::string clientType,
                            std::string domain, bool anonymous) = 0;
    virtual int keepAlive(std::string userId, std::string endpoint, std::string currentTimeMillis) = 0;
    virtual int createOrJoinConference(std::string room, std::string password, std::string ownerPassword,
                                       std::string userJid) = 0;
    virtual int grantAdmin(std::string room, std::string jid, std::string userId) = 0;
    virtual int getModerator(std::string room, std::string userJid, std::string password) = 0;

    // Meetings, contacts and users
    virtual int getConferences(int count, std::string userId, std::string date, int page, std::string type,
                               std::string status, std::string search) = 0;
    virtual int createConference(std::string userId, std::string jsonBody) = 0;
    virtual int deleteConference(std::string userId, std::string conferenceId) = 0;
    virtual int selectFriends(std::string userId, std::string search) = 0;
    virtual int getFriends(std::string userId) = 0;
    virtual int addFriend(std::string userId, std::string friendId, std::string jsonBody) = 0;
    virtual int deleteFriend(std::string userId, std::string friendId) = 0;
    virtual int getUser(std::string userId, std::string &meetPassword, std::string &ownerPassword) = 0;
    virtual int updateUser(std::string jsonBody) = 0;

    // In-conference operations
    virtual int lockConference(std::string userId, std::string room, bool lock) = 0;
    virtual int recordCall(std::string userId, std::string room, std::string record, std::string userJid,
                           std::string roomPassword, std::string rule) = 0;
    virtual int recordClose(std::string userId, std::string userJid, std::string room, std::string recordJid) = 0;
    virtual int getRecords(std::string key1) = 0;
    virtual int getRecordDetail(std::string key1, std::string key2) = 0;
    virtual int getConference(std::string userId, std::string conferenceId, conference_item &record) = 0;
    virtual int stage(std::string room, std::string userJid, std::string stageJid, bool screen) = 0;
    virtual int splitScreen(std::string room, std::string userJid, std::string splitScreen) = 0;
    virtual int selectParticipants(std::string room, std::string userJid, std::string participants) = 0;
    virtual int getConferenceResources(std::string roomNumber, std::string userJid, std::string &gw,
                                       std::string &record) = 0;
    virtual int handsUp(std::string action, std::string room, std::string userJid, std::string nickname) = 0;
    virtual int extendConference(std::string room, std::string userId, int lengthTime) = 0;
    virtual int phone(std::string roomNumber, std::string userJid, std::string number, std::string &text,
                      int &code) = 0;
};
