// The main window on a desktop with a window manager (openbox, with
// xcompmgr): after a conference it comes back exactly where the user left
// it, its frame's position as the window manager reports it; after a
// conference and after a sign-in it comes back in its normal state, whatever
// was done to it before.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "CGlobalInstance.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "tavro_test_support/pointer.h"
#include "tavro_test_support/xcb_frames.h"
#include "tavro_test_support/xcb_view.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWidget>
#include <QPoint>

#include <functional>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using maintest::waitFor;

namespace {

std::string text(const std::optional<tavro_test::RootRect> &r)
{
    if (!r) {
        return "none";
    }
    return std::to_string(r->x) + "," + std::to_string(r->y) + " " + std::to_string(r->width) + "x" +
           std::to_string(r->height);
}

class MainWindowOnADesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs the suite's X server";
        }
        ASSERT_TRUE(m_x.ok());
        maintest::keepUpdateCheckLocal();
        g_isLogin = true;
        m_window = std::make_unique<MainWindow>();
        m_window->loginWidget()->hide();
    }
    void TearDown() override
    {
        m_window.reset();
        g_isLogin = false;
        maintest::settle();
    }

    std::optional<tavro_test::RootRect> frame()
    {
        return tavro_test::frameRect(m_x, static_cast<xcb_window_t>(m_window->winId()));
    }
    bool mapped() { return m_x.isViewable(static_cast<xcb_window_t>(m_window->winId())); }

    tavro_test::XcbView m_x;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowOnADesktop, AfterAConferenceItIsBackWhereTheUserLeftIt)
{
    // Shown where the window manager puts a new window.
    m_window->show();
    ASSERT_TRUE(waitFor([&] { return mapped() && frame().has_value(); }));
    const struct {
        const char *name;
        std::optional<QPoint> dragTo; // the frame's new place
    } cases[] = {
        {"where the window manager put it", std::nullopt},
        {"dragged by its top bar", QPoint(430, 170)},
        {"dragged to the screen's top right", QPoint(1920 - 376 - 30, 40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dragTo) {
            const auto from = frame();
            const QPoint grip = m_window->form()->topBar->mapToGlobal(m_window->form()->topBar->rect().center());
            const QPoint to = grip + *c.dragTo - QPoint(from->x, from->y);
            ASSERT_TRUE(tavro_test::drag(
                {{grip.x(), grip.y()}, {(grip.x() + to.x()) / 2, (grip.y() + to.y()) / 2}, {to.x(), to.y()}}));
            ASSERT_TRUE(waitFor([&] { return frame() && QPoint(frame()->x, frame()->y) == *c.dragTo; }))
                << "dragged to " << text(frame());
        }
        const auto before = frame();
        for (int conference = 1; conference <= 3; ++conference) {
            SCOPED_TRACE("conference " + std::to_string(conference));
            m_window->hideForConference();
            ASSERT_TRUE(waitFor([&] { return !mapped(); }));
            // The conference window over the place, still on screen when the
            // main window comes back (both hear of the leave).
            QWidget conferenceWindow;
            conferenceWindow.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 30, 0, 0));
            conferenceWindow.show();
            ASSERT_TRUE(waitFor([&] { return m_x.isViewable(static_cast<xcb_window_t>(conferenceWindow.winId())); }));
            m_window->slotLeaveConference();
            ASSERT_TRUE(waitFor([&] { return mapped(); }));
            EXPECT_TRUE(waitFor([&] { return frame() == before; }))
                << "back at " << text(frame()) << ", left at " << text(before);
        }
    }
}

// Hidden for a conference right after its first show, before the program
// has read where the window manager put it (on a loaded machine its events
// wait): it comes back where it was on screen.
TEST_F(MainWindowOnADesktop, HiddenRightAfterItsFirstShowItComesBackWhereItWas)
{
    m_window->show();
    // The X server is asked, and the program's events are left waiting.
    bool placed = false;
    for (int i = 0; i < 3000 && !placed; ++i) {
        placed = mapped() && frame().has_value();
        if (!placed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(placed);
    const auto before = frame();
    m_window->hideForConference();
    ASSERT_TRUE(waitFor([&] { return !mapped(); }));
    m_window->slotLeaveConference();
    ASSERT_TRUE(waitFor([&] { return mapped(); }));
    EXPECT_TRUE(waitFor([&] { return frame() == before; }))
        << "back at " << text(frame()) << ", left at " << text(before);
}

TEST_F(MainWindowOnADesktop, ItComesBackNormalAfterEveryConferenceAndSignIn)
{
    const auto id = [&] { return static_cast<xcb_window_t>(m_window->winId()); };
    const auto state = [&] { return tavro_test::wmState(m_x, id()); };
    const struct {
        const char *name;
        std::function<void()> before; // done to the shown window
    } histories[] = {
        {"never minimised", [] {}},
        {"minimised by its button, restored from a window list",
         [&] {
             m_window->showMinimized();
             ASSERT_TRUE(waitFor([&] { return state() == tavro_test::kIconicState; }));
             tavro_test::requestActivate(m_x, id());
             ASSERT_TRUE(waitFor([&] { return state() == tavro_test::kNormalState; }));
         }},
        {"minimised by the window manager, restored from a window list",
         [&] {
             tavro_test::requestIconify(m_x, id());
             ASSERT_TRUE(waitFor([&] { return state() == tavro_test::kIconicState; }));
             tavro_test::requestActivate(m_x, id());
             ASSERT_TRUE(waitFor([&] { return state() == tavro_test::kNormalState; }));
         }},
        {"minimised when it went",
         [&] {
             m_window->showMinimized();
             ASSERT_TRUE(waitFor([&] { return state() == tavro_test::kIconicState; }));
         }},
    };
    const struct {
        const char *name;
        std::function<void()> go, back;
    } roads[] = {
        {"a conference", [&] { m_window->hideForConference(); }, [&] { m_window->slotLeaveConference(); }},
        {"a network loss and a sign-in", [&] { m_window->hide(); }, [&] { CGlobalInstance::showMainWindow(true); }},
    };
    // The sign-in shows the window that the bridge reports to.
    CGlobalInstance::setMainWindow(m_window.get());
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        for (const auto &history : histories) {
            SCOPED_TRACE(history.name);
            for (int round = 1; round <= 2; ++round) {
                SCOPED_TRACE("round " + std::to_string(round));
                m_window->show();
                // On screen as Qt knows it too, so that a minimise goes to the window manager.
                ASSERT_TRUE(waitFor([&] {
                    return mapped() && state() == tavro_test::kNormalState && m_window->windowHandle()->isExposed();
                })) << "state "
                    << state().value_or(0);
                history.before();
                road.go();
                ASSERT_TRUE(waitFor([&] { return !mapped(); }));
                road.back();
                EXPECT_TRUE(waitFor([&] { return mapped() && state() == tavro_test::kNormalState; }))
                    << "state " << state().value_or(0);
                // Qt hears the state from the window manager, maybe after an
                // older minimise that it had not read yet.
                EXPECT_TRUE(waitFor([&] { return !m_window->isMinimized(); }));
            }
        }
    }
    CGlobalInstance::setMainWindow(nullptr);
}

} // namespace
