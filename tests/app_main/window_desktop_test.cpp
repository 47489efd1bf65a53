// The main window on a desktop with a window manager (openbox, with
// xcompmgr): after a conference it comes back exactly where the user left
// it, its frame's position as the window manager reports it.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "LoginWidget.h"
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "tavro_test_support/pointer.h"
#include "tavro_test_support/xcb_frames.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QPoint>

#include <memory>
#include <optional>
#include <string>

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

} // namespace
