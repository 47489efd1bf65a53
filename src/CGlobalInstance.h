#pragma once

// Process-wide client state of tavro_desktop and the helpers that every page
// uses.
//
// Threads: the pages use everything here on the GUI thread. The SDK callback
// bridge also writes the session flags, the mute flags of g_meetingInfo and
// the participants map on the thread that delivers an SDK event (the
// signalling I/O thread or a media-engine thread). Those flags are atomic;
// the participants map and the presence map are each guarded by their own
// mutex inside CGlobalInstance and are reached only through its functions.
// Everything else (records, lists, layout state) belongs to the GUI thread.

#include <QDateTime>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QString>

#include <TavroInterface.h> // TavroInterface, device_info, user_info

#include <atomic>
#include <map>
#include <string>
#include <vector>

class QWidget;

// A bool that one thread writes and another reads, usable as a member of a
// copyable record.
class SharedFlag {
public:
    SharedFlag(bool value = false) : m_value(value) {}
    SharedFlag(const SharedFlag &other) : m_value(other.m_value.load()) {}
    SharedFlag &operator=(const SharedFlag &other)
    {
        m_value.store(other.m_value.load());
        return *this;
    }
    SharedFlag &operator=(bool value)
    {
        m_value.store(value);
        return *this;
    }
    operator bool() const { return m_value.load(); }

private:
    std::atomic<bool> m_value;
};

// The signed-in user's session.
struct user_session {
    std::string server;
    std::string loginName;
    std::string password;
    std::string userName;
    std::string userJid;
    std::string phone;
    std::string email;
    std::string localLabel;
    std::string shareLabel;
    std::string photoUrl;
    int videoNum = 0;
};

// The personal meeting (after a login) or the current conference (after a join).
struct meeting_info {
    std::string conferenceId;
    int conferenceType = 0;
    int videoHeight = 0;
    int videoWidth = 0;
    int bandwidth = 0;
    std::string stageJid;
    std::string meetPassword;
    std::string ownerPassword;
    std::string joinPassword; // the password of the conference joined last
    SharedFlag withAudio;
    SharedFlag withVideo;
    bool hasRecord = false;
    int maxViewNum = 0;
};

// Layout of the conference view.
enum SplitScreenMode : int {
    SplitScreenSurround = 0,
    SplitScreenTiles = 5,
};

// Facade and windows.
extern TavroInterface *g_interface;
extern QWidget *g_mainWindow;

// Session and conference flags.
extern std::atomic<bool> g_isLogin;
extern std::atomic<bool> g_isAnonymous;
extern std::atomic<bool> g_isInConference;
extern std::atomic<bool> g_isAudioMuted;
extern std::atomic<bool> g_isVideoMuted;
extern std::atomic<int> g_language; // 0 Chinese, 1 English: as chosen, in force from the next start

extern user_session g_userSession;
extern meeting_info g_meetingInfo;

// Conference view and sharing windows.
extern std::vector<std::string> g_participantList;
extern std::vector<bool> g_layoutList;
extern std::map<std::string, std::string> g_handsUpMap; // requester's address -> nickname
extern std::string g_ringUserId;
extern int g_splitScreenMode; // a SplitScreenMode
extern std::atomic<bool> g_isScreenSharing;
extern std::atomic<bool> g_isWhiteboardOpen;
extern std::atomic<bool> g_isAnnotating;
extern int g_shareWindowId; // window id of a window share; 0 for a screen share or none
extern int g_shareScreenId; // the capture id of the shared screen while g_shareWindowId is 0

// General preferences, loaded from the settings file.
extern std::atomic<bool> g_autoStart;
extern std::atomic<bool> g_autoLogin;
extern std::atomic<bool> g_fullScreen;
extern std::atomic<bool> g_audioMute;
extern std::atomic<bool> g_videoMute;
extern std::atomic<bool> g_showOffline;
extern QPoint g_windowPos; // -1000 in a coordinate: no saved position

// Devices as the media engine lists them, and the capture size last asked
// for the own camera (0 x 0 until the first request of a run).
extern std::vector<device_info> g_cameraList;
extern std::vector<device_info> g_microphoneList;
extern std::vector<device_info> g_speakerList;
extern int g_cameraWidth;
extern int g_cameraHeight;

class CGlobalInstance {
public:
    CGlobalInstance() = delete;

    // Facade and windows. getInterface and setMainWindow are defined with the
    // SDK callback bridge.
    static TavroInterface *getInterface();
    // Deletes the facade (its destructor ends a running conference and the
    // session and joins the SDK's threads), so that nothing runs on those
    // threads while the program's windows and static state go.
    static void releaseInterface();
    static void setMainWindow(QWidget *window);
    static void showMainWindow(bool show);

    // Text fields of g_userSession and g_meetingInfo that threads share: the
    // SDK callback bridge reads the own address and the stage on the
    // signalling thread, and writes the session after a login or join, while
    // windows write the labels and passwords on the GUI thread. Read and
    // write text fields through these (one mutex guards the texts of both
    // records), e.g. setSessionText(&user_session::localLabel, label).
    static std::string sessionText(std::string user_session::*field);
    static void setSessionText(std::string user_session::*field, const std::string &value);
    static std::string meetingText(std::string meeting_info::*field);
    static void setMeetingText(std::string meeting_info::*field, const std::string &value);

    // Data folders (absolute paths).
    static QString getBasePath();
    static QString getLogPath();
    static QString getDumpPath();
    static QString getIniPath();
    static QString getPhotoPath(const QString &fileName);
    static QString getPhotoFileName(const QString &url);
    static bool isFileExist(const QString &path);

    // The language of this run's texts (0 Chinese, 1 English): the one whose
    // translation was chosen at start-up. A language chosen later is stored
    // for the next start (g_language) and changes neither the texts nor the
    // day and month names, which follow this one. Chinese until set.
    static int interfaceLanguage();
    static void setInterfaceLanguage(int language);
    // The locale of that language (no country).
    static QLocale interfaceLocale();

    // Other helpers.
    // In the interface locale, so that day and month names match the texts.
    static QString formatDateTime(const QDateTime &dateTime, const QString &format);
    static QRect getScreenRect();
    static QRect getAvailableRect();
    static int calcSubVideoX(int width, int index);
    static std::vector<std::string> splitString(const std::string &text, const std::string &separator);
    static std::string getUserId(const std::string &jid);
    static std::string getResource(const std::string &jid);

    // Settings file and auto-start.
    static void loadSettings();
    static void saveSettings();
    static void setLanguage(int language);
    // Writes or removes the XDG autostart entry; false when that failed.
    static bool setAutoStart(bool on);
    static QString getAutoStartPath();

    // Message codes.
    static QString getErrorByCode(int code);

    // Devices and the own camera's capture size.
    static void refreshDevices();
    // 0 all present; 1 no microphone; 2 no speaker; -1 no camera;
    // -2 neither camera nor microphone; -3 no camera and no speaker.
    static int checkDevices();
    // True when the camera at the position (-1: the one saved in the settings
    // file) cannot be opened.
    static bool testCamera(int index);
    static void updateVideoResolution(int participants);
    static void setMasterVideoResolution(const std::string &label, bool isMaster);

    // Participants of the current conference, keyed by the resource of their
    // address. Safe from any thread.
    static void updateUserList(const user_info &user);
    static void removeUserFromList(const std::string &jid);
    static void clearUserList();
    static std::map<std::string, user_info> getUserList(); // a copy
    static std::string getNicknameByJid(const std::string &jid);
    static bool isTelUser(const std::string &jid);
    static std::string getVideoLabel(const std::string &resource, const std::string &ssrc, std::string &jid,
                                     std::string &nickname, bool &videoMuted);
    // The participant under `resource` (used as the key as it is), whatever
    // streams it has: its address, nickname and video-muted flag; false, and
    // the out-parameters untouched, when there is none.
    static bool getParticipant(const std::string &resource, std::string &jid, std::string &nickname, bool &videoMuted);
    static int getLabelBySsrc(const std::string &ssrc, std::string &label, std::string &nickname, bool screen);
    static bool isVideoMuted(const std::string &label);
    static bool isLostModerator();

    // Contacts' online state by user id (lookups lower-case the id).
    static void setUserPresence(const std::string &userId, bool online);
    // Records the state only when none is recorded for the user.
    static void addUserPresence(const std::string &userId, bool online);
    static bool getUserPresence(const std::string &userId);
};
