// End-to-end pieces of the conference window's suites: a stand-in for the
// main window that declares the signals the SDK callback bridge raises and
// builds the conference window with the main window's own wiring
// (VideoWidget::createForMainWindow); the local conference service in demo
// mode with its rooms, focus and demo participants; and the stage
// notification as its focus sends it, for tests that push their own.
#pragma once

#include "VideoWidget.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <TavroInterface.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace videotest {

class ConferenceHost : public QWidget {
    Q_OBJECT

public:
    QPointer<VideoWidget> view;        // the conference window of the running conference
    std::vector<int> messages;         // message codes asked for
    std::atomic<int> networkErrors{0}; // losses the facade has reported

signals:
    void sigStartConference();
    void sigSetConferenceInfo(std::string conferenceId);
    void sigDownloadImage(QString url);
    void sigMessageBox(int code);
    void sigLeaveConference();
    void sigNotifyRecord(bool isRecord);
    void sigAddUser(user_info user);
    void sigRemoveUser(std::string userJid);
    void sigRemoveStream(std::string label);
    void sigGrantAdmin();
    void sigTransferModerator(std::string userJid);
    void sigKickout();
    void sigMuteAudio(bool isMute);
    void sigMuteVideo(bool isMute);
    void sigMuteVideo(std::string label, bool isMute);
    void sigLockConference(bool isLock);
    void sigNotice(int notice);
    void sigChangeNickname(std::string nickname);
    void sigShowSubWidget(std::string stageJid, bool screen, std::string ssrc, int splitScreen, std::string partipants);
    void sigAnnotate(std::string action, std::string data, std::string userjid);
    void sigWhiteBoard(std::string action, std::string data, std::string from);
    void sigStat(std::string userJid, int download, int upload);
    void sigUpdateLayout();
    void sigHandsUp(std::string action, std::string userjid, std::string nickname);
    void sigChat(std::string nickname, std::string msg);
    void sigNetworkError();
    void sigSip(std::string sip);
    void sigLostModerator(bool isLost);
    void sigGetInit();
    void sigShowVideoWidget(bool isVisible);
    void sigMacVideoWidget();
    void sigPresence(std::string userId, bool onLine);
    void sigUpdateRecentItemStatus(std::string userId, bool onLine);

public slots:
    void slotStartConference();
    void slotMessageBox(int code);
    void slotMuteVideo(bool isMute);

public:
    ConferenceHost();
};

// The local service in demo mode: rooms, a focus without fixed participants
// and `participants` demo participants (none of them leaves during a run).
// With `screen` the first of them (Grace) also has a screen stream, which
// the focus announces; nobody puts it on the stage or draws on it.
// `wsReceiveBuffer`: see tavro_test::ServiceOptions.
struct DemoService {
    explicit DemoService(int participants, bool screen = false, int wsReceiveBuffer = 0);
    ~DemoService();

    tavro_test::ServiceOptions options;
    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
    std::unique_ptr<tavro_test::DemoParticipants> demo;
    std::string server() const; // "127.0.0.1:<https port>"
};

// The demo room every client joins.
constexpr const char *kDemoRoom = "9000001";
constexpr const char *kDemoRoomJid = "9000001@conference.127.0.0.1";

// Runs the event loop until pred holds or the limit passes.
bool pumpUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Signs in as `user` (alice, the demo room's moderator, by default) through
// the program's facade (CGlobalInstance) with the host as the main window,
// then joins the demo room; true once the conference window is open. The
// signalling connection's id goes to *connection.
bool signInAndJoin(ConferenceHost &host, DemoService &demo, int *connection, const std::string &user = "alice");
// The same against a service elsewhere (the demo program): "host:port".
bool signInAndJoin(ConferenceHost &host, const std::string &server);

// The stage notification of the focus: `pieces` is the stream list.
std::string stageMessage(const std::string &to, const std::string &stageJid, const std::string &ssrc, int splitScreen,
                         const std::string &pieces);

// "resource_ssrc" of every participant with a camera, the own one first.
std::string everyoneOnScreen();

} // namespace videotest
