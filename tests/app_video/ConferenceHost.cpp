// End-to-end pieces of the conference window's suites (see ConferenceHost.h).
#include "ConferenceHost.h"

#include "CGlobalInstance.h"
#include "tavro_test_support/sign_in.h"
#include "tavro_test_support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

namespace videotest {

ConferenceHost::ConferenceHost()
{
    // The main window's own relay: the bridge reports the own camera's mute
    // by flag, the conference window wants it with the own label.
    connect(this, SIGNAL(sigMuteVideo(bool)), this, SLOT(slotMuteVideo(bool)));
    connect(this, SIGNAL(sigStartConference()), this, SLOT(slotStartConference()));
    // Counted on the facade's thread, without the event loop.
    connect(
        this, &ConferenceHost::sigNetworkError, this, [this] { ++networkErrors; }, Qt::DirectConnection);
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

DemoService::DemoService(int participants, bool screen, int wsReceiveBuffer)
{
    tavro_test::trustTestCa();
    options.demoParticipants = participants;
    options.wsReceiveBuffer = wsReceiveBuffer;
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

// Signs in until `open` holds. On a loaded machine the signalling handshake
// can outlast the facade's own limit for it: the facade then reports a
// network error, and the sign-in is made again.
bool signIn(ConferenceHost &host, const std::string &server, const std::string &user, const std::function<bool()> &open)
{
    TavroInterface *sdk = CGlobalInstance::getInterface();
    return tavro_test::signInUntilOpen([&] { return sdk->Login(server, user, user + "-demo", server) == 0; }, open,
                                       [&] { return host.networkErrors.load(); },
                                       [](const std::function<bool()> &pred) { tavro_test::waitUntil(pred); });
}

} // namespace

bool signInAndJoin(ConferenceHost &host, DemoService &demo, int *connection, const std::string &user)
{
    CGlobalInstance::getInterface(); // the bridge is made with the facade
    CGlobalInstance::setMainWindow(&host);
    // Connections already there (another participant's) are not the program's.
    const std::vector<int> before = demo.service->connections();
    const int last = before.empty() ? 0 : *std::max_element(before.begin(), before.end());
    // The join goes once the program's own connection is open: a join tried
    // before that fails (-2) after the conference window has opened, and
    // trying it again would open a second one.
    std::optional<int> id;
    if (!signIn(host, demo.server(), user, [&] { return (id = demo.service->openedClient(last)).has_value(); })) {
        return false;
    }
    *connection = *id;
    return joinDemoRoom(host);
}

bool signInAndJoin(ConferenceHost &host, const std::string &server)
{
    CGlobalInstance::getInterface(); // the bridge is made with the facade
    CGlobalInstance::setMainWindow(&host);
    CGlobalInstance::refreshDevices();
    // The demo program's connections are not seen from here: the join is
    // tried until the signalling is open.
    int joined = -2;
    return signIn(host, server, "alice",
                  [&] {
                      joined = CGlobalInstance::getInterface()->JoinConference(kDemoRoom, "");
                      if (joined == -2) {
                          std::this_thread::sleep_for(std::chrono::milliseconds(10));
                      }
                      return joined != -2;
                  }) &&
           joined == 0 && host.view != nullptr;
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
