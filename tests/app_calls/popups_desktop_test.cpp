// The incoming-call pop-ups on a small desktop with a window manager
// (openbox, with xcompmgr): each pop-up that rings is whole on screen and
// none covers another, as the window manager reports their frames; a pop-up
// that opens after one closed takes the free place. Many callers at once,
// through the main window, ring in no more places than the screen holds,
// above the main window, while it is minimised and once it is restored.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "CTavroCallback.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "RingCallWidget.h"

#include "tavro_test_support/xcb_frames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

bool overlap(const tavro_test::RootRect &a, const tavro_test::RootRect &b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class PopupsOnADesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs the suite's X server";
        }
        ASSERT_TRUE(m_x.ok());
    }
    void TearDown() override
    {
        for (QPointer<RingCallWidget> &popup : m_popups) {
            if (!popup.isNull()) {
                popup->close();
            }
        }
        maintest::settle();
    }

    RingCallWidget *ring(const std::string &userId)
    {
        auto *popup = new RingCallWidget(userId + "@meet.example/pc", "", 0, userId, "");
        m_popups.emplace_back(popup);
        popup->showAndRing();
        return popup;
    }

    std::optional<tavro_test::RootRect> frame(QWidget *w)
    {
        return tavro_test::frameRect(m_x, static_cast<xcb_window_t>(w->winId()));
    }

    // The pop-up's frame once its slide has ended where its place is.
    std::optional<tavro_test::RootRect> settled(RingCallWidget *popup)
    {
        const QRect end = RingCallWidget::slideEnd(QGuiApplication::primaryScreen()->availableGeometry(), popup->size(),
                                                   popup->place());
        waitFor([&] {
            const auto f = frame(popup);
            return m_x.isViewable(static_cast<xcb_window_t>(popup->winId())) && f && f->x == end.x() && f->y == end.y();
        });
        return frame(popup);
    }

    // Every pair of frames apart, and each one inside the available area.
    void expectWholeAndApart(const std::vector<RingCallWidget *> &shown)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        std::vector<tavro_test::RootRect> frames;
        for (RingCallWidget *popup : shown) {
            const auto f = settled(popup);
            ASSERT_TRUE(f.has_value());
            EXPECT_TRUE(area.contains(QRect(f->x, f->y, f->width, f->height))) << text(f);
            EXPECT_EQ(f->width, popup->width()) << text(f);
            EXPECT_EQ(f->height, popup->height()) << text(f);
            frames.push_back(*f);
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            for (size_t j = i + 1; j < frames.size(); ++j) {
                EXPECT_FALSE(overlap(frames[i], frames[j])) << text(frames[i]) << " and " << text(frames[j]);
            }
        }
    }

    tavro_test::XcbView m_x;
    std::vector<QPointer<RingCallWidget>> m_popups;
};

std::vector<RingCallWidget *> ringing()
{
    std::vector<RingCallWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<RingCallWidget *>(w); p != nullptr && p->isVisible()) {
            found.push_back(p);
        }
    }
    return found;
}

// The main window, signed in, shown on the desktop; calls reach it through
// its call slot.
class CallsOnADesktop : public PopupsOnADesktop {
protected:
    void SetUp() override
    {
        PopupsOnADesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        g_interface = &m_facade;
        m_facade.bridge = &m_bridge;
        g_isLogin = true;
        g_isAnonymous = false;
        g_isInConference = false;
        CGlobalInstance::setSessionText(&user_session::userJid, "10001@meet.example/pc-a");
        CGlobalInstance::setSessionText(&user_session::userName, "Alice");
        MainWindow::setPingProgram("false");
        maintest::keepUpdateCheckLocal();
        m_window = std::make_unique<MainWindow>();
        m_bridge.setTarget(m_window.get());
        m_window->loginWidget()->hide();
        m_window->show();
        ASSERT_TRUE(waitFor([&] { return m_x.isViewable(mainWindow()); }));
    }
    void TearDown() override
    {
        for (RingCallWidget *popup : ringing()) {
            popup->close();
        }
        if (m_window != nullptr) {
            m_bridge.setTarget(nullptr);
            m_window.reset();
        }
        PopupsOnADesktop::TearDown();
        g_interface = nullptr;
    }

    xcb_window_t mainWindow() const { return static_cast<xcb_window_t>(m_window->winId()); }
    std::optional<uint32_t> mainState() { return tavro_test::wmState(m_x, mainWindow()); }

    // Each ringing pop-up is whole in the available area, none covers
    // another, and each stands above the main window.
    void expectRingingWholeApartAndOnTop()
    {
        const std::vector<RingCallWidget *> shown = ringing();
        ASSERT_FALSE(shown.empty());
        expectWholeAndApart(shown);
        const int below = tavro_test::stackingIndex(m_x, mainWindow());
        for (RingCallWidget *popup : shown) {
            EXPECT_TRUE(m_x.isViewable(static_cast<xcb_window_t>(popup->winId())));
            EXPECT_GT(tavro_test::stackingIndex(m_x, static_cast<xcb_window_t>(popup->winId())), below);
        }
    }

    maintest::RecordingFacade m_facade;
    CTavroCallback m_bridge;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(PopupsOnADesktop, EachRingingPopupIsWholeOnScreenAndNoneCoversAnother)
{
    RingCallWidget *bob = ring("bob");
    RingCallWidget *carol = ring("carol");
    RingCallWidget *dan = ring("dan");
    expectWholeAndApart({bob, carol, dan});

    // Carol's pop-up goes: the others stay where they are, and the next one
    // takes her place.
    const auto bobBefore = frame(bob);
    const auto danBefore = frame(dan);
    const int carolsPlace = carol->place();
    carol->close();
    maintest::settle();
    RingCallWidget *erin = ring("erin");
    EXPECT_EQ(erin->place(), carolsPlace);
    expectWholeAndApart({bob, dan, erin});
    EXPECT_EQ(frame(bob), bobBefore);
    EXPECT_EQ(frame(dan), danBefore);
}

// Twenty contacts call at once on a screen that holds far fewer pop-ups.
TEST_F(CallsOnADesktop, ManyCallersRingWholeAndApartAboveTheMainWindowMinimisedOrNot)
{
    for (int i = 0; i < 20; ++i) {
        contact_item contact;
        contact.mUserId = std::to_string(30000 + i);
        contact.userName = "Contact " + contact.mUserId;
        m_window->contactList().push_back(contact);
    }
    for (int i = 0; i < 20; ++i) {
        m_window->slotRingCall(std::to_string(30000 + i) + "@meet.example/pc", "invite", "", "Alice", 0, 0, "");
    }
    maintest::settle();
    const size_t shown = ringing().size();
    ASSERT_GE(shown, 3u);
    expectRingingWholeApartAndOnTop();

    // The main window is minimised as a user does it: the pop-ups ring on,
    // and one that ends leaves its place to the next caller.
    tavro_test::requestIconify(m_x, mainWindow());
    ASSERT_TRUE(waitFor([&] { return mainState() == tavro_test::kIconicState && m_window->isMinimized(); }));
    ASSERT_TRUE(tavro_test::syncWithWindowManager(m_x));
    EXPECT_EQ(ringing().size(), shown);
    for (RingCallWidget *popup : ringing()) {
        EXPECT_EQ(tavro_test::wmState(m_x, static_cast<xcb_window_t>(popup->winId())), tavro_test::kNormalState);
    }
    ringing()[0]->close();
    maintest::settle();
    EXPECT_EQ(ringing().size(), shown);
    {
        const std::vector<RingCallWidget *> now = ringing();
        expectWholeAndApart(now);
    }

    // Restored: the pop-ups still stand whole and apart, above it.
    tavro_test::requestActivate(m_x, mainWindow());
    ASSERT_TRUE(waitFor([&] { return mainState() == tavro_test::kNormalState && m_x.isViewable(mainWindow()); }));
    ASSERT_TRUE(tavro_test::syncWithWindowManager(m_x));
    maintest::settle();
    EXPECT_EQ(ringing().size(), shown);
    expectRingingWholeApartAndOnTop();
}

} // namespace
