// Annotation end to end on the suite's X server (openbox and xcompmgr)
// against the local conference service: the program and a second
// participant (a bare facade) in one room. As a viewer the program's layer
// draws the sharer's strokes at the mapped points on screen; as the sharer
// its layer covers the shared screen, what it draws there reaches the other
// participant, and stopping the share takes the layer away.
#include "ConferenceHost.h"
#include "XServer.h"

#include "CGlobalInstance.h"
#include "DrawMessage.h"
#include "QScreenshareWhiteboard.h"
#include "VideoControlWidget.h"
#include "WhiteboardMenuWidget.h"
#include "tavro_test_support/ignoring_callback.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

#include <memory>
#include <mutex>

namespace {

using videotest::pumpUntil;

// The other participant: records the annotation messages that reach it.
class Recorder : public tavro_test::IgnoringCallback {
public:
    void onAnnotate(std::string action, std::string data, std::string) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(action + " " + data);
    }
    bool saw(const std::string &part) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string &seen : m_seen) {
            if (seen.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

bool isRed(const videotest::Rgb &rgb)
{
    return rgb.red > 200 && rgb.green < 60 && rgb.blue < 60;
}

class AnnotationOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "no Xvfb to draw on";
        }
    }
    void TearDown() override
    {
        if (other) {
            other->LeaveConference();
            other->Logout();
            other.reset();
        }
        if (host.view) {
            QPointer<VideoWidget> watched = host.view;
            CGlobalInstance::getInterface()->LeaveConference();
            pumpUntil([&] { return watched.isNull(); });
        }
        if (joined) {
            CGlobalInstance::getInterface()->Logout();
            CGlobalInstance::setMainWindow(nullptr);
            CGlobalInstance::releaseInterface();
        }
    }

    // The program joins as `user` and the other participant as `otherUser`;
    // the room's first member is its moderator.
    void join(const std::string &user, const std::string &otherUser, bool otherFirst)
    {
        if (!otherFirst) {
            ASSERT_NO_FATAL_FAILURE(programJoins(user));
        }
        other.reset(getTavroInterface());
        other->SetCallback(&recorder);
        const std::string server = demo.server();
        ASSERT_EQ(other->Login(server, otherUser, otherUser + "-demo", server), 0);
        int result = -2;
        ASSERT_TRUE(pumpUntil([&] {
            result = other->JoinConference(videotest::kDemoRoom, "");
            if (result == -2) {
                other->LeaveConference();
            }
            return result != -2;
        }));
        ASSERT_EQ(result, 0);
        if (otherFirst) {
            ASSERT_NO_FATAL_FAILURE(programJoins(user));
        }
        // A message to the room reaches only those in it.
        ASSERT_TRUE(pumpUntil([&] {
            for (const std::string &room : demo.router->rooms()) {
                if (room.rfind(videotest::kDemoRoom, 0) == 0) {
                    return demo.router->members(room).size() == 2;
                }
            }
            return false;
        }));
    }
    void programJoins(const std::string &user)
    {
        int connection = 0;
        joined = true;
        ASSERT_TRUE(videotest::signInAndJoin(host, demo, &connection, user));
    }

    // Checking connection first: see test_conference_xvfb.cpp.
    videotest::XView x;
    videotest::DemoService demo{1};
    videotest::ConferenceHost host;
    Recorder recorder;
    std::unique_ptr<TavroInterface> other;
    bool joined = false; // the program's facade was used
};

TEST_F(AnnotationOnX, AViewersLayerDrawsTheSharersStrokesAtTheMappedPoints)
{
    ASSERT_TRUE(x.ok());
    join("bob", "alice", true); // alice, the first in the room, moderates it
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);

    ASSERT_EQ(other->SendAnnotate("create", "1920x1080", "", ""), 0);
    ASSERT_TRUE(pumpUntil([&] { return view->annotateOverlay() != nullptr; }));
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    EXPECT_EQ(layer->sharerSize(), QSize(1920, 1080));
    EXPECT_TRUE(layer->windowFlags().testFlag(Qt::WindowTransparentForInput));

    ASSERT_EQ(other->SendAnnotate("message", DrawMessage::kAnnotate,
                                  DrawMessage::strokeBody({200, 540}, {1720, 540}, "#ff0000", 16, false), ""),
              0);
    ASSERT_TRUE(pumpUntil([&] { return !layer->scene()->items().isEmpty(); }));
    const auto mapped = QScreenshareWhiteboard::mapRemotePoint({960, 540}, 16, layer->size(), {1920, 1080});
    ASSERT_TRUE(mapped.has_value());
    ASSERT_TRUE(pumpUntil([&] { return layer->isVisible() && layer->geometry() == layer->frameGeometry(); }));
    const QPoint onScreen = layer->geometry().topLeft() + mapped->point;
    videotest::Rgb seen;
    EXPECT_TRUE(pumpUntil([&] {
        seen = x.pixel(onScreen.x(), onScreen.y());
        return isRed(seen);
    })) << "at "
        << onScreen.x() << "," << onScreen.y() << ": " << seen.red << "," << seen.green << "," << seen.blue << " layer "
        << layer->geometry().x() << "," << layer->geometry().y() << " " << layer->width() << "x" << layer->height();
    // Away from the stroke the layer shows what lies below it.
    const videotest::Rgb below = x.pixel(onScreen.x(), onScreen.y() + 40);
    EXPECT_FALSE(isRed(below));

    // The sharer ends annotating: the layer goes.
    ASSERT_EQ(other->SendAnnotate("destroy", "", "", ""), 0);
    ASSERT_TRUE(pumpUntil([&] { return layer.isNull(); }));
    EXPECT_TRUE(pumpUntil([&] { return !isRed(x.pixel(onScreen.x(), onScreen.y())); }));
}

TEST_F(AnnotationOnX, TheSharersLayerCoversTheScreenAndStoppingTheShareRemovesIt)
{
    ASSERT_TRUE(x.ok());
    join("alice", "bob", false);
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);

    ASSERT_EQ(CGlobalInstance::getInterface()->StartScreenShare("5150", true, 15, 0, 0), 0);
    view->slotAddSecondStream("5150");
    auto *annotate = view->controlBar()->findChild<QToolButton *>("m_btnAnnotate");
    ASSERT_TRUE(annotate->isVisibleTo(view->controlBar())) << "no compositing manager on the test display";
    annotate->click();
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(layer->palette()->isVisible());
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("create 1920x1080"); }));

    // Drawn over the screen in red: seen there, and by the other participant.
    layer->palette()->button("btnRed")->click();
    layer->palette()->button("btnXXXL")->click();
    const QPoint from(600, 700);
    const QPoint to(900, 700);
    QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layer.data(), &press);
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layer.data(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(layer.data(), &release);
    videotest::Rgb seen;
    EXPECT_TRUE(pumpUntil([&] {
        seen = x.pixel(750, 700);
        return isRed(seen);
    })) << seen.red
        << "," << seen.green << "," << seen.blue;
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("[[600,700],[900,700]]"); }));

    // Stopping the share ends annotation first.
    view->slotShareStream(false);
    EXPECT_TRUE(layer.isNull());
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("destroy"); }));
    EXPECT_TRUE(pumpUntil([&] { return !isRed(x.pixel(750, 700)); }));
}

} // namespace
