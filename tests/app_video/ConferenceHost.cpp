// End-to-end pieces of the conference window's suites (see ConferenceHost.h).
#include "ConferenceHost.h"

#include "CGlobalInstance.h"
#include "tavro_test_support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <thread>

namespace videotest {

ConferenceHost::ConferenceHost()
{
    // The main window's own relay: the bridge reports the own camera's mute
    // by flag, the conference window wants it with the own label.
    connect(this, SIGNAL(sigMuteVideo(bool)), this, SLOT(slotMuteVideo(bool)));
    connect(this, SIGNAL(sigStartConference()), this, SLOT(slotStartConference()));
}

void ConferenceHost::slotStartConference()
{
    view = VideoWidget::createForMainWindow(this);
    view->showWidget();
}

void ConferenceHost::slotMessageBox(int code)
{
    messages.push_back(code);
}

void ConferenceHost::slotMuteVideo(bool isMute)
{
    emit sigMuteVideo(CGlobalInstance::sessionText(&user_session::localLabel), isMute);
}

DemoService::DemoService(int participants, bool screen)
{
    tavro_test::trustTestCa();
    options.demoParticipants = participants;
    options.demoRejoinInterval = std::chrono::hours(1);
    if (screen) {
        options.demoShareInterval = std::chrono::hours(1); // announced only: no DemoShare runs here
    }
    service = std::make_unique<tavro_test::ConferenceService>(options);
    tavro_test::installDemo(*service);
    router = std::make_unique<tavro_test::RoomRouter>(*service);
    tavro_test::FocusOptions focusOptions;
    focusOptions.participants.clear();
    focus = std::make_unique<tavro_test::Focus>(*service, *router, focusOptions);
    demo = std::make_unique<tavro_test::DemoParticipants>(*service, *router, *focus, options);
}

DemoService::~DemoService()
{
    demo.reset();
    focus.reset();
    router.reset();
    service.reset();
}

std::string DemoService::server() const
{
    return "127.0.0.1:" + std::to_string(service->httpsPort());
}

bool pumpUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > limit.count()) {
            return pred();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Windows closed with delete-on-close go here, outside an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

namespace {

// Joins the demo room through the facade; the signalling connection may
// still be opening right after the login (-2).
bool joinDemoRoom(ConferenceHost &host)
{
    TavroInterface *sdk = CGlobalInstance::getInterface();
    CGlobalInstance::refreshDevices();
    int joined = sdk->JoinConference(kDemoRoom, "");
    QElapsedTimer timer;
    timer.start();
    while (joined == -2 && timer.elapsed() < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        joined = sdk->JoinConference(kDemoRoom, "");
    }
    return joined == 0 && host.view != nullptr;
}

} // namespace

bool signInAndJoin(ConferenceHost &host, DemoService &demo, int *connection, const std::string &user)
{
    TavroInterface *sdk = CGlobalInstance::getInterface();
    CGlobalInstance::setMainWindow(&host);
    const std::string server = demo.server();
    // Connections already there (another participant's) are not the program's.
    const std::vector<int> before = demo.service->connections();
    const int last = before.empty() ? 0 : *std::max_element(before.begin(), before.end());
    if (sdk->Login(server, user, user + "-demo", server) != 0) {
        return false;
    }
    // The join goes once the program's own connection is open: a join tried
    // before that fails (-2) after the conference window has opened, and
    // trying it again would open a second one.
    std::optional<int> id;
    if (!tavro_test::waitUntil([&] { return (id = demo.service->openedClient(last)).has_value(); })) {
        return false;
    }
    *connection = *id;
    return joinDemoRoom(host);
}

bool signInAndJoin(ConferenceHost &host, const std::string &server)
{
    TavroInterface *sdk = CGlobalInstance::getInterface(); // the bridge is made with the facade
    CGlobalInstance::setMainWindow(&host);
    return sdk->Login(server, "alice", "alice-demo", server) == 0 && joinDemoRoom(host);
}

std::string stageMessage(const std::string &to, const std::string &stageJid, const std::string &ssrc, int splitScreen,
                         const std::string &pieces)
{
    return "<message xmlns=\"jabber:client\" type=\"groupchat\" from=\"focus@auth.127.0.0.1/focus\" to=\"" + to +
           "\"><body xmlns=\"http://igniterealtime.org/protocol/stage\" jid=\"" + stageJid +
           "\" screen=\"false\"/><ssrc xmlns=\"http://igniterealtime.org/protocol/streamssrc\">" + ssrc +
           "</ssrc><splitScreen xmlns=\"http://igniterealtime.org/protocol/splitScreen\">" +
           std::to_string(splitScreen) +
           "</splitScreen><display xmlns=\"http://igniterealtime.org/protocol/display\">" + pieces +
           "</display></message>";
}

std::string everyoneOnScreen()
{
    std::string list = CGlobalInstance::getResource(CGlobalInstance::sessionText(&user_session::userJid)) + "_0";
    for (const auto &entry : CGlobalInstance::getUserList()) {
        if (!entry.second.video.ssrc.empty()) {
            list += "," + entry.first + "_" + entry.second.video.ssrc;
        }
    }
    return list;
}

} // namespace videotest
