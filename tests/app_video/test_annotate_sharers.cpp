// Several participants' annotations at once, end to end: the program (its
// facade, the signalling library, the callback bridge and the conference
// window as the main window wires it) in a room of the local conference
// service, whose other occupants are pushed to it by the service: two that
// share a screen (A and B; A's screen is on the stage) and one that shares
// nothing (C). Their annotation messages, their leaving and the user's own
// annotation come in the orders of the table; every stroke must land on its
// own sender's layer, and only while that sender's annotation is open.
#include "ConferenceHost.h"

#include "CGlobalInstance.h"
#include "QScreenshareWhiteboard.h"
#include "tavro_test/demo_share.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using videotest::pumpUntil;

// Presence of an occupant that leaves.
std::string unavailable(const std::string &occupant, const std::string &to)
{
    return "<presence xmlns=\"jabber:client\" from=\"" + occupant + "\" to=\"" + to + "\" type=\"unavailable\"/>";
}

std::string strokeBody(const char *color)
{
    return std::string(R"({"message":{"mouse":[[100,100],[400,300]],"penColor":")") + color +
           R"(","penSize":8,"penType":"source-over"},"type":"Annotate"})";
}

class SharersAnnotations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The room's participants that are no clients: the focus lists
        // them in its stage notification.
        demo.focus->setRoomParticipants([this](const std::string &) {
            std::lock_guard<std::mutex> lock(m_occupantsMutex);
            return m_occupants;
        });
        int connectionId = 0;
        ASSERT_TRUE(videotest::signInAndJoin(host, demo, &connectionId));
        connection = connectionId;
        const std::string own = CGlobalInstance::sessionText(&user_session::userJid);
        ASSERT_TRUE(pumpUntil([&] {
            for (const std::string &name : demo.router->rooms()) {
                if (name.rfind(videotest::kDemoRoom, 0) == 0) {
                    room = name;
                }
            }
            for (const tavro_test::RoomMember &member : demo.router->members(room)) {
                if (member.jid == own && member.connection == connection) {
                    to = member.jid;
                }
            }
            return !to.empty();
        }));
        view = host.view;
        ASSERT_NE(view, nullptr);
        // Every replay request of the marker occupant that reached the
        // window: what the room sent before it has been applied.
        QObject::connect(view, &VideoWidget::sigAnnotateGetInit, view, [this](const std::string &from) {
            if (from == address("ep-marker")) {
                ++markersSeen;
            }
        });
        ASSERT_NO_FATAL_FAILURE(enter("ep-marker", 0));
    }
    void TearDown() override
    {
        if (host.view) {
            QPointer<VideoWidget> watched = host.view;
            CGlobalInstance::getInterface()->LeaveConference();
            pumpUntil([&] { return watched.isNull(); });
        }
        CGlobalInstance::getInterface()->Logout();
        CGlobalInstance::setMainWindow(nullptr);
        CGlobalInstance::releaseInterface();
        g_isAnnotating = false;
    }

    std::string address(const std::string &resource) const { return room + "/" + resource; }
    void push(const std::string &frame) { demo.service->push(connection, frame); }
    // Runs the event loop until everything pushed so far has been applied.
    void settle()
    {
        const int expected = ++markersSent;
        push(tavro_test::annotationMessage(address("ep-marker"), to, "message", R"({"type":"getInit"})"));
        ASSERT_TRUE(pumpUntil([&] { return markersSeen >= expected; }));
    }
    // An occupant comes with a camera, and a shared screen when screenSsrc
    // is not 0; the program knows it (and its screen) afterwards.
    void enter(const std::string &resource, uint32_t screenSsrc)
    {
        const uint32_t base = 40000 + 10 * static_cast<uint32_t>(++m_entered);
        tavro_test::DemoParticipant occupant;
        occupant.media = {resource, base + 1, base + 2, 0, screenSsrc};
        occupant.userId = resource;
        occupant.nickname = resource;
        {
            std::lock_guard<std::mutex> lock(m_occupantsMutex);
            m_occupants.push_back(tavro_test::FocusRoomParticipant{occupant.media, occupant.userId});
        }
        push(tavro_test::demoPresence(occupant, room, to));
        ASSERT_TRUE(demo.focus->sendSourceAdd(connection, occupant.media));
        ASSERT_TRUE(pumpUntil([&] {
            const auto users = CGlobalInstance::getUserList();
            const auto found = users.find(resource);
            return found != users.end() && (screenSsrc == 0 || !found->second.screen.label.empty());
        })) << resource;
    }
    // The focus puts the occupant's shared screen on the stage.
    void onStage(const std::string &resource)
    {
        tavro_test::FocusStage stage = demo.focus->stage(room);
        stage.stageJid = address(resource);
        stage.screen = true;
        demo.focus->setStage(room, stage);
        ASSERT_TRUE(pumpUntil([&] {
            return view->masterTarget().label.find(resource) != std::string::npos &&
                   view->masterTarget().label.find("screen") != std::string::npos;
        }));
    }

    videotest::DemoService demo{0};
    videotest::ConferenceHost host;
    QPointer<VideoWidget> view;
    int connection = 0;
    std::string room, to;
    int markersSent = 0;
    int markersSeen = 0;

private:
    std::mutex m_occupantsMutex;
    std::vector<tavro_test::FocusRoomParticipant> m_occupants;
    int m_entered = 0;
};

TEST_F(SharersAnnotations, EveryStrokeLandsOnItsOwnSharersLayer)
{
    enum Step { CreateA, CreateB, DestroyA, DestroyB, StrokeA, StrokeB, StrokeC, OwnStart, OwnEnd, LeaveA, LeaveB };
    struct Row {
        const char *name;
        std::vector<Step> steps;
        int linesA, linesB; // on each sharer's layer at the end; -1: no layer
    };
    const Row rows[] = {
        {"B opens and ends hers, A draws on", {CreateA, CreateB, StrokeB, DestroyB, StrokeA}, 1, -1},
        {"B ends hers before A draws", {CreateA, CreateB, DestroyB, StrokeA, StrokeB}, 1, -1},
        {"A ends hers, B draws on", {CreateA, CreateB, StrokeA, DestroyA, StrokeB, StrokeA}, -1, 1},
        {"both draw in turn", {CreateA, StrokeA, CreateB, StrokeB, StrokeA, StrokeB, StrokeA}, 3, 2},
        {"C, with no annotation, draws", {CreateA, StrokeC, StrokeA, StrokeC}, 1, -1},
        {"B draws before her create", {CreateA, StrokeB, CreateB, StrokeB, StrokeA}, 1, 1},
        {"the own annotation in between", {CreateA, StrokeA, OwnStart, StrokeA, OwnEnd, StrokeA}, 3, -1},
        {"B opens and ends hers during the own annotation",
         {CreateA, StrokeA, OwnStart, CreateB, StrokeB, DestroyB, OwnEnd, StrokeA},
         2,
         -1},
        {"A opens during the own annotation", {OwnStart, CreateA, StrokeA, CreateB, OwnEnd, StrokeA, StrokeB}, 2, 1},
        {"A leaves", {CreateA, CreateB, StrokeA, LeaveA, StrokeA, StrokeB}, -1, 1},
        {"B leaves", {CreateA, CreateB, StrokeB, LeaveB, StrokeB, StrokeA}, 1, -1},
    };
    const char *const colors[] = {"#ff0000", "#0000ff", "#00aa00"}; // A, B, C
    int round = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ++round;
        const std::string suffix = "-" + std::to_string(round);
        const std::string a = "ep-a" + suffix, b = "ep-b" + suffix, c = "ep-c" + suffix;
        ASSERT_NO_FATAL_FAILURE(enter(a, 50000 + 10 * round));
        ASSERT_NO_FATAL_FAILURE(enter(b, 50001 + 10 * round));
        ASSERT_NO_FATAL_FAILURE(enter(c, 0));
        ASSERT_NO_FATAL_FAILURE(onStage(a));
        for (const Step step : row.steps) {
            switch (step) {
            case CreateA:
            case CreateB:
                push(tavro_test::annotationMessage(address(step == CreateA ? a : b), to, "create", "1920x1080"));
                break;
            case DestroyA:
            case DestroyB:
                push(tavro_test::annotationMessage(address(step == DestroyA ? a : b), to, "destroy", ""));
                break;
            case StrokeA:
            case StrokeB:
            case StrokeC: {
                const int who = step - StrokeA;
                push(tavro_test::annotationMessage(address(who == 0   ? a
                                                           : who == 1 ? b
                                                                      : c),
                                                   to, "message", strokeBody(colors[who])));
                break;
            }
            case OwnStart:
            case OwnEnd:
                view->slotAnnotate(step == OwnStart);
                break;
            case LeaveA:
            case LeaveB:
                push(unavailable(address(step == LeaveA ? a : b), to));
                break;
            }
            ASSERT_NO_FATAL_FAILURE(settle());
        }
        QCoreApplication::processEvents();

        const std::string sharers[] = {a, b};
        const int expected[] = {row.linesA, row.linesB};
        for (int who = 0; who < 2; ++who) {
            SCOPED_TRACE(who == 0 ? "A" : "B");
            QScreenshareWhiteboard *layer = view->remoteLayer(address(sharers[who]));
            if (expected[who] < 0) {
                EXPECT_EQ(layer, nullptr);
                continue;
            }
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->receivedCount(), expected[who]);
            for (const QScreenshareWhiteboard::Received &item : layer->received()) {
                EXPECT_EQ(item.color, QColor(colors[who]));
            }
            // A's screen is on the stage: her layer shows there, B's not.
            EXPECT_EQ(layer->isVisible(), who == 0);
        }
        EXPECT_EQ(view->remoteLayer(address(c)), nullptr);
        // Nothing is left open for the next row.
        for (const std::string &sharer : sharers) {
            push(tavro_test::annotationMessage(address(sharer), to, "destroy", ""));
        }
        ASSERT_NO_FATAL_FAILURE(settle());
    }
}

} // namespace
