#pragma once

// The program's main window: title bar, user bar, side bar and one page per
// side-bar entry; the target of every SDK event, which the callback bridge
// raises as one of its signals. GUI thread only: signals raised on an SDK
// thread reach the slots queued.
//
// The class is split over several files: MainWindow.cpp (construction,
// dragging, docking, closing), MainWindowEvents.cpp (the event slots),
// MainWindowActions.cpp (side bar, menus, home page), MainWindowPages.cpp
// (page set-up, list loading, call records), MainWindowVideo.cpp (the
// conference window's wiring), MainWindowMeetings.cpp (the lists and the
// meeting pages' actions), MainWindowWhiteboard.cpp (the receiving
// whiteboard) and MainWindowCalls.cpp (calls between users).

#include <QDate>
#include <QDateTime>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <TavroInterface.h> // conferences, conference_contacts, conference_item, user_info

#include "CallBook.h"
#include "CallLimits.h"
#include "ChatReceipts.h"
#include "DetailReservationWidget.h"
#include "DetailWidget.h"
#include "Sqlite3.h" // RECENTITEM

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Ui {
class MainWindow;
}

class QAction;
class QCloseEvent;
class QEvent;
class QListWidget;
class QMenu;
class QMouseEvent;
class QNetworkReply;
class QPixmap;
class QProcess;
class QTimer;
class QVBoxLayout;
class QWidget;

class CalendarWidget;
class DetailReservationWidget;
class LoginWidget;
class PictureFetcher;
class QBaseContactsWidget;
class QBaseSearchLineEdit;
class RingCallWidget;
class SystemTray;
class WhiteboardWidget;

// One user-to-user call in progress.
struct call_record {
    std::string nickname;
    int64_t startTime = 0; // seconds since 1970-01-01 UTC
    int64_t endTime = 0;   // 0 until the call ends
    int direction = 0;     // 0 incoming, 1 outgoing
};

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void setStartEnabled(bool enabled);
    void startCheckNetwork();
    void closeWhiteboard();

    // Pages and lists.
    void initHomePage();
    void initMeetPage();
    void initReservationPage();
    void initRecentsPage();
    void initContactsPage();
    void updateConferenceList(int count, std::string date, QListWidget *list, int page, QString status);
    void clearListWidget(QListWidget *list);
    void searchContacts(QString text);
    // One contact row, at row `at` of the contacts list (-1: at the end).
    void addContactRow(const contact_item &contact, bool online, bool followsRingingStatus, int at = -1);
    void initContactsPresence();
    void addCallRecord(std::string userId, std::string nickname, int direction);
    void finishCallRecord(std::string userId, bool answered);
    void showReservationWidget(const conference_item *item);

    // Conference window wiring
    void initVideoWidget();

    // User menu.
    void initMenu();
    void setMenuText();

    // Side bar.
    void deselectSideBarItem(int page);

    // Docking at a screen edge: only once the user has put the window in
    // place (a drag, or the place saved from one), never where the program or
    // the window manager put it.
    void checkDockEdge();
    void hideDockedWindow();
    void showDockedWindow();
    // The place the user saved at an earlier run, restored at start-up.
    void restoreSavedPlace(const QPoint &topLeft);
    // Hidden for a conference, and shown again where it was (slid back
    // against its edge when docked).
    void hideForConference();
    void showAfterConference();

    // Meeting pages
    void loadRecents();
    void reloadMeetings();
    void reloadReservations();
    void onMeetSettings();
    void onCopyShareLink();
    void onMeetPreviousDay();
    void onMeetNextDay();
    void onReservationPreviousDay();
    void onReservationNextDay();
    // Shows that day on the Reservation page and asks for its meetings.
    void showReservationDay(const QDate &day);
    void onMeetCalendar();
    void onReservationCalendar();
    void onDatePicked(QDate date);
    // A meeting row was pressed: its card (`row`: the row, or none), for the
    // occurrence that the row shows (rowStart: the row's start, milliseconds
    // as text).
    void onMeetItemEntered(std::string meetId, QWidget *row = nullptr, const std::string &rowStart = std::string());
    void onReservationItemEntered(std::string meetId, QWidget *row = nullptr,
                                  const std::string &rowStart = std::string());
    // Beside the window, or left of it near the screen's right edge; a press
    // on `row`, which showed it, does not close it.
    void placeDetailCard(DetailCard *card, QWidget *row = nullptr);
    DetailWidget *detailWidget() const { return m_detailWidget; }
    DetailReservationWidget *detailReservationWidget() const { return m_detailReservationWidget; }
    CalendarWidget *calendarWidget() const { return m_calendarWidget; }
    void onReservationSaved();
    void deleteDetailCards(); // closes and deletes the two detail cards (destructor)

    // Read by tests and by the neighbouring windows.
    int currentPage() const { return m_currentPage; }
    bool isDocked() const { return m_isDocked; }
    int dockEdge() const { return m_dockEdge; }
    bool isStartEnabled() const { return m_startEnabled; }
    QTimer *networkTimer() const { return m_networkTimer; }
    LoginWidget *loginWidget() const { return m_loginWidget; }
    SystemTray *systemTray() const { return m_systemTray; }
    QMenu *userMenu() const { return m_userMenu; }
    QMenu *contactsMenu() const { return m_contactsMenu; }
    QBaseContactsWidget *contactsWidget() const { return m_contactsWidget; }
    QBaseSearchLineEdit *searchLineEdit() const { return m_searchLineEdit; }
    const std::map<std::string, call_record> &callRecords() const { return m_callRecords; }
    const CallBook &callBook() const { return m_callBook; }
    std::vector<contact_item> &contactList() { return m_contactList; }
    Ui::MainWindow *form() const { return ui; }

    // The navigation actions of the side bar (0 Home ... 4 Contacts).
    void selectPage(int page);
    // Asks for the rows of a page (its list, or the stored recent calls).
    void loadPage(int page);
    // The device check before a meeting is created (join false) or joined.
    void checkDevicesAndGo(bool join);
    void showProfile();
    void showPreferences();
    void showUpdate();
    void logout();
    void showAddContact();

    // The host the network check pings: the service's own host.
    static QString pingHost();
    // What the network check asks of the service before it signs in again:
    // the sign-in's own address, without an account, which a service that
    // works answers with a refusal and nothing else.
    static QUrl serviceProbeUrl(const QString &server);
    // The program the network check runs ("ping"; tests put a stand-in).
    static void setPingProgram(const QString &program);
    // Whether the start-up update check offers the version read.
    static bool offersUpdate(const QString &version);

signals:
    void sigStartConference();
    void sigSetConferenceInfo(std::string conferenceId);
    void sigAddStream(std::string label, bool screen);
    void sigRemoveStream(std::string label);
    void sigUpdateMyConferences(conferences data);
    void sigGetContacts(conference_contacts &data);
    void sigGetSearchContacts(conference_contacts &data);
    void sigRingCall(std::string userJid, std::string type, std::string roomId, std::string nickname, int callType,
                     int isCaller, std::string meetPassword);
    void sigUpdateMasterScreen(std::string label, std::string username, bool screen);
    void sigLeaveConference();
    void sigNotifyRecord(bool isRecord);
    void sigAddUser(user_info user);
    void sigRemoveUser(std::string userJid);
    void sigGrantAdmin();
    void sigTransferModerator(std::string userJid);
    void sigKickout();
    void sigMuteAudio(bool isMute);
    void sigMuteVideo(bool isMute);
    void sigMuteVideo(std::string label, bool isMute);
    void sigLockConference(bool isLock);
    void sigCloseRingCallWidget(std::string userJid);
    void sigRingClose(std::string type, std::string userJid);
    void sigRingingStatus(std::string userId);
    void sigPresence(std::string userId, bool onLine);
    void sigUpdateRecentItem(RECENTITEM item);
    void sigUpdateRecentItemStatus(std::string userId, bool onLine);
    void sigMessageBox(int code);
    void sigNotice(int notice);
    void sigChangeNickname(std::string nickname);
    void sigActiveVideoWidget();
    void sigDownloadImage(QString url);
    void sigSplitScreen(int splitScreen);
    void sigShowSubWidget(std::string stageJid, bool screen, std::string ssrc, int splitScreen, std::string partipants);
    void sigCloseSubWidget(int count);
    void sigWhiteBoard(std::string action, std::string data, std::string from);
    void sigAnnotate(std::string action, std::string data, std::string userjid);
    void sigDrawWhiteboard(QPoint start, QPoint end, QString penType, QString penColor, int penSize);
    void sigTextWhiteboard(QPoint point, QString text);
    void sigClearWhiteboard();
    void sigGetInit();
    void sigShowVideoWidget(bool isVisible);
    void sigStat(std::string userJid, int download, int upload);
    void sigUpdateLayout();
    void sigHandsUp(std::string action, std::string userjid, std::string nickname);
    void sigChat(std::string nickname, std::string msg);
    void sigDelayConference(std::string msg);
    void sigNetworkError();
    void sigSip(std::string sip);
    void sigActiveWidget();
    void sigMinOrHideVideoWidget(bool isHide);
    void sigLostModerator(bool isLost);
    void sigMacVideoWidget();

public slots:
    void slotTranslatorLanguage();
    void slotStartConference();
    void slotSetConferenceInfo(std::string conferenceId);
    void slotUpdateMyConferences(conferences data);
    void slotShowContacts(conference_contacts &data);
    void slotRingCall(std::string userJid, std::string type, std::string roomId, std::string nickName, int callType,
                      int isCaller, std::string meetPassword);
    void slotRinging(std::string userId, int callType, std::string nickName, int64_t time);
    void slotRingTimeout(std::string nickName);
    void slotPresence(std::string userId, bool onLine);
    void slotUpdateRecentItem(RECENTITEM item);
    void slotMessageBox(int code);
    void slotReceiveMessage(QString message);
    void slotDownloadImage(QString url);
    // A whiteboard message from the room; `from` is its sender, the
    // moderator who opened the board for a "create".
    void slotWhiteBoard(std::string action, std::string data, std::string from = std::string());
    void slotDelayConference(std::string msg);
    void slotMuteVideo(bool isMute);
    void slotKickout();
    void slotAddUser(user_info user);
    void slotRemoveUser(std::string userJid);
    void slotLeaveConference();
    void slotNetworkError();
    // A user's action that needs the service did not reach it.
    void slotServiceUnreachable();
    // The conference window's link took a chat line of the user's.
    void slotChatSent(QString text);
    void slotCreateConference();
    void slotJoinConference();
    void slotQuit();
    void slotActiveWidget();
    void slotCheckNetwork();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onPingFinished(QProcess *ping, int exitCode);
    // The host answered the ping: before the sign-in, which waits for its
    // answers on this thread, the service is asked for any answer at all
    // without waiting, so that a service that takes connections and answers
    // nothing (frozen, or behind a path that drops what comes back) never
    // holds the window.
    void probeService();
    // A request found no service: the start buttons come back, the user is
    // told unless `told` (the request's own answer has said so), and the
    // network check starts.
    void serviceUnreachable(bool told);
    // Whether a box that says the service or the network failed is open.
    bool networkFailureShown() const;
    // The network-error box's text: the code's, and what became of the
    // chat lines the room has not sent back (copied to the clipboard).
    QString networkLossText();
    void onServiceProbed(QNetworkReply *reply);
    // Ends the network check: its timer and a reachability test under way,
    // whose answer then reaches nobody.
    void stopCheckNetwork();
    void onContactsSearch(const QString &text);
    // Builds the contacts list anew from the kept contacts, with the search.
    void showContactRows(const QString &search);
    QString contactsSearchText() const;
    // Whether userId is among the contacts listed since this sign-in.
    bool isListedContact(const std::string &userId) const;
    // One contact's presence changed (userId lower-cased): its row follows
    // in place.
    void updateContactPresence(const std::string &userId, bool onLine);
    void showUserPicture(const QPixmap &picture);
    void showDefaultPicture();
    bool cameraOccupied(); // shows message 100024 when the saved camera cannot be opened
    void startOwnConference();
    void leaveQuietly(); // leaves a conference without showing the window again
    void openDatePicker(QWidget *page, QWidget *timeBar, const QDate &minimum, const QDate &day);
    // The receiving board closes, as on "destroy", when the moderator who
    // opened it leaves or no longer holds the role.
    void watchWhiteboardModerator();
    void closeWhiteboardOf(const std::string &moderatorGone);

    // Calls between users (MainWindowCalls.cpp).
    void onRingCallEnded(std::string userJid, bool accepted); // an incoming pop-up stopped ringing
    void onRingingEnded(std::string userId, bool accepted);   // an outgoing window closed
    void finishCall(const std::string &peer, bool answered);  // ends the call and its record, once
    void finishAnsweredCalls();                               // this client left the conference
    void finishUnjoinedCalls(); // the link is lost: every call not in a conference ends unanswered
    void sendProcessedNotice();
    std::string callerName(const std::string &userId) const; // the contact's name, else the id
    std::string ownDomain() const;
    // A call with userId that is going (ringing either way, or accepted):
    // raises its window and returns true; false when a call may start.
    bool raiseCallWith(const std::string &userId);
    // A call button pressed on userId: a call of theirs that rings here is
    // answered as its pop-up's Accept does; any other call that is going
    // brings its window forward (raiseCallWith). True when no invitation
    // may go out.
    bool answerOrRaiseCallWith(const std::string &userId);
    // Contact when peer (a bare address, the call book's key) is in the
    // user's contact list.
    CallLimits::Party partyOf(const std::string &peer) const;
    // The incoming pop-ups: as many ring as the screen has places; the
    // others wait, unshown, and ring in the order their calls came as
    // places come free. A waiting call ends as a ringing one does (the
    // caller withdraws it, another device takes it, its minute runs out).
    int pendingStrangerPopups(); // strangers' pop-ups ringing or waiting
    int popupsOnScreen() const;  // pop-ups ringing, each in its place
    static int popupPlaces();    // how many the screen holds
    void ringOrWait(RingCallWidget *popup);
    void showWaitingPopups();     // gives the free places to waiting pop-ups
    void scheduleWaitingPopups(); // showWaitingPopups once the current event is done
    // Ends an incoming call's record that was not answered: a missed-call
    // row within the flood limits, else the caller's latest missed-call row
    // takes this call's time.
    void finishMissedRecord(const std::string &peer, const std::string &userId);
    // The open record of userId's call takes the place of that caller's
    // latest missed-call row, which moves to the top with the new time; true
    // when there was such a row (the record is then closed).
    bool renewMissedRecord(const std::string &userId);
    // A contact's invite that the limits dropped: his latest missed-call row
    // is renewed for it (a first one written), unless a call of his is open.
    void recordDroppedContactCall(const std::string &userId);

    static constexpr int kJoinRetries = 20;  // a join refused with -2 is tried again this often,
    static constexpr int kJoinRetryMs = 250; // this far apart

    Ui::MainWindow *ui; // owned
    bool m_startEnabled = true;
    bool m_isDocked = false;
    bool m_isPressed = false;
    bool m_userPlaced = false;      // the user has put the window where it is
    QPoint m_placeBeforeConference; // valid while hidden for a conference
    bool m_hasPlaceBeforeConference = false;
    bool m_presenceLoaded = false;
    bool m_contactsSinceSignIn = false; // a contact list came after the latest sign-in
    QPoint m_dragPosition;
    SystemTray *m_systemTray = nullptr; // owned
    int m_currentPage = 0;
    int m_dockEdge = 0;
    QMenu *m_userMenu = nullptr; // owned
    QAction *m_actProfile = nullptr;
    QAction *m_actPreference = nullptr;
    QAction *m_actUpdate = nullptr;
    QAction *m_actLogout = nullptr;
    QAction *m_actExit = nullptr;
    LoginWidget *m_loginWidget = nullptr;                        // owned
    CalendarWidget *m_calendarWidget = nullptr;                  // child: the pages' date picker
    QPointer<DetailWidget> m_detailWidget;                       // owned, made on first use
    QPointer<DetailReservationWidget> m_detailReservationWidget; // owned, made on first use
    QPointer<QWidget> m_preferences;                             // the open preferences window, if any
    QPointer<QWidget> m_addContact;                              // the open add-contact window, if any
    QWidget *m_searchWidget = nullptr;                           // owned
    QVBoxLayout *m_searchLayout = nullptr;
    QBaseSearchLineEdit *m_searchLineEdit = nullptr;
    QVBoxLayout *m_contactsLayout = nullptr;
    QBaseContactsWidget *m_contactsWidget = nullptr;
    QMenu *m_contactsMenu = nullptr; // child of contactsPage
    QAction *m_actAddContact = nullptr;
    QPointer<WhiteboardWidget> m_whiteboardWidget; // the receiving whiteboard, owned while open
    std::string m_whiteboardModerator;             // the endpoint of the moderator who opened it
    QDate m_meetDate;                              // the day the Meet page shows
    QDate m_reservationDate;                       // the day the Reservation page shows
    conference_item m_detailConference;
    std::vector<contact_item> m_contactList;
    QString m_meetDateText;
    QString m_reservationDateText;
    std::map<std::string, call_record> m_callRecords;
    CallBook m_callBook;
    CallLimits m_callLimits;
    // By call-book key: the outgoing window of the current call, the caller's
    // pop-up (ringing or waiting).
    struct IncomingPopup {
        QPointer<RingCallWidget> widget;
        bool stranger = false;
        uint64_t arrival = 0; // the order of the calls, for those that wait
    };
    std::map<std::string, QPointer<QWidget>> m_outgoingWindows;
    std::map<std::string, IncomingPopup> m_ringingPopups;
    uint64_t m_popupArrivals = 0;
    bool m_waitingPopupsScheduled = false;
    PictureFetcher *m_pictureFetcher = nullptr; // child, made for the first picture to fetch
    QTimer *m_networkTimer = nullptr;           // child
    QProcess *m_ping = nullptr;                 // child; the running reachability test
    QNetworkReply *m_serviceProbe = nullptr;    // the running service probe; its manager is a child
    // The owned top-level windows as they still live: whoever closes every
    // top-level window of the program may have deleted them already.
    QPointer<QWidget> m_trayAlive;
    QPointer<QWidget> m_loginAlive;
    QPointer<QWidget> m_userMenuAlive;
    bool m_quietLeave = false;     // inside leaveQuietly
    int m_createRetries = 0;       // -2 answers of the current own-meeting start
    bool m_createRetrying = false; // a retry of the own-meeting start is scheduled
    bool m_autoRelogin = false;    // inside the network check's sign-in
    bool m_reloginRefused = false; // the service answered that sign-in with a refusal
    // Requests that the service did not answer at all (the bridge's code 0),
    // counted so that a click that asks for several stops at the first.
    int m_unansweredRequests = 0;
    int m_messagesShown = 0; // boxes that slotMessageBox has shown or raised
    // The user's chat lines of this conference that the room has not sent
    // back yet: told of, and given back, when the link is lost.
    ChatReceipts m_chatReceipts;
    // The boxes that slotMessageBox and serviceUnreachable show, by code,
    // while they are open.
    std::map<int, QPointer<QWidget>> m_openMessages;
    std::set<int> m_codesThisTurn; // codes that facade calls raised in this turn of the event loop
};
