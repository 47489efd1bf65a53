// The real main window on an X server (Xvfb): its size, dragging by the top
// bar with the position saved, and docking at a screen edge.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "LoginWidget.h"
#include "MainWindow.h"
#include "Settings.h"
#include "ui_MainWindow.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <memory>

using maintest::settle;
using maintest::waitFor;

namespace {

// Each test builds a fresh MainWindow, shows it at (400, 200) with the login widget hidden, and
// then drives it with mouse, Enter and Leave events sent straight to the widget instead of through
// the X server.
class MainWindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
        }
        maintest::keepUpdateCheckLocal();
        g_isLogin = true;
        m_window = std::make_unique<MainWindow>();
        // The login widget is hidden so that the form's top bar and pages are what the synthetic
        // events land on.
        m_window->loginWidget()->hide();
        m_window->move(400, 200);
        m_window->show();
        // Every later expected position is built on this start point, so the test waits until the
        // window is both visible and at (400, 200).
        ASSERT_TRUE(waitFor([&] { return m_window->isVisible() && m_window->pos() == QPoint(400, 200); }));
        // This is read once, and the right-edge docking cases derive their positions from it.
        m_screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    }

    void TearDown() override
    {
        // The window is destroyed before settle() runs, so whatever its destruction queues is
        // handled before the next test builds another window.
        m_window.reset();
        maintest::settle();
    }

    void mouse(QEvent::Type type, const QPoint &local, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The global position comes from the window's own mapping, so the event carries the same
        // coordinate pair that a real press at that spot would.
        QMouseEvent event(type, local, m_window->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &event);
    }

    // A drag from `from` (window coordinates) by `by`, with the given button.
    void drag(const QPoint &from, const QPoint &by, Qt::MouseButton button)
    {
        // The drag is one press, a single move by the whole offset, and a release; the move names
        // no button as its cause but keeps `button` in the held mask, as Qt reports a move during
        // a press.
        mouse(QEvent::MouseButtonPress, from, button, button);
        const QPoint globalTo = m_window->mapToGlobal(from) + by;
        QMouseEvent move(QEvent::MouseMove, from + by, globalTo, Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &move);
        mouse(QEvent::MouseButtonRelease, from + by, button, Qt::NoButton);
    }

    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(m_window.get(), &event);
    }

    void enter()
    {
        QEvent event(QEvent::Enter);
        QApplication::sendEvent(m_window.get(), &event);
    }

    std::unique_ptr<MainWindow> m_window;
    int m_screenWidth = 0;
};

TEST_F(MainWindowOnScreen, TheWindowHasItsFormsSize)
{
    EXPECT_EQ(m_window->size(), QSize(376, 731));
    EXPECT_EQ(m_window->frameGeometry().size(), QSize(376, 731)); // no system frame
    // An empty bottom button does not widen anything, nor do the pages.
    EXPECT_LE(m_window->minimumSizeHint().width(), 376);
}

TEST_F(MainWindowOnScreen, DraggingTheTopBarMovesTheWindowAndSavesItsPlace)
{
    // This point lies inside the top bar, 60 px left of its centre; a drag by (120, 80) from (400,
    // 200) must end at (520, 280).
    const QPoint inTopBar = m_window->form()->topBar->geometry().center() - QPoint(60, 0);
    drag(inTopBar, QPoint(120, 80), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return m_window->pos() == QPoint(520, 280); }));
    // A new Settings object reads back what the drag stored, so the place must already be written
    // once the move has finished.
    Settings settings;
    EXPECT_EQ(settings.getInt("/Geometry/x"), 520);
    EXPECT_EQ(settings.getInt("/Geometry/y"), 280);

    // A press below the top bar, or with the right button, drags nothing.
    const QPoint below = m_window->form()->mainStackedWidget->mapTo(m_window.get(), QPoint(40, 40));
    drag(below, QPoint(50, 50), Qt::LeftButton);
    drag(inTopBar, QPoint(50, 50), Qt::RightButton);
    // Both drags above must be ignored; settle() lets any late move arrive before the position is
    // compared.
    maintest::settle();
    EXPECT_EQ(m_window->pos(), QPoint(520, 280));
}

TEST_F(MainWindowOnScreen, ADockedWindowSlidesOutOnLeaveAndBackOnEnter)
{
    // The cursor is parked away from the window so that a Leave counts as the cursor having gone;
    // the last case below shows the opposite.
    QCursor::setPos(m_screenWidth / 2, 900); // away from the window
    // In this data the edge codes are 1 left, 2 top, 3 right and 0 none; a hidden window keeps a 2
    // px strip on screen, for example y = 2 - 731 = -729 at the top and x = width - 2 on the
    // right; (2, 3) docks at the top rather than the left, and a window 4 px from an edge still
    // docks.
    const struct {
        const char *name;
        QPoint at;
        int edge;
        QPoint hidden;
        QPoint shown;
    } cases[] = {
        {"top corner docks at the top", QPoint(2, 3), 2, QPoint(2, 2 - 731), QPoint(2, 0)},
        {"left", QPoint(3, 150), 1, QPoint(2 - 376, 150), QPoint(0, 150)},
        {"right, 4 px away", QPoint(m_screenWidth - 376 - 4, 150), 3, QPoint(m_screenWidth - 2, 150),
         QPoint(m_screenWidth - 376, 150)},
    };
    const QPoint inTopBar = m_window->form()->topBar->geometry().center() - QPoint(60, 0);
    // Put there by the program (or the window manager): no docking.
    m_window->move(QPoint(0, 150));
    ASSERT_TRUE(waitFor([&] { return m_window->pos() == QPoint(0, 150); }));
    leave();
    EXPECT_FALSE(m_window->isDocked());
    settle();
    EXPECT_EQ(m_window->pos(), QPoint(0, 150));

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The offset is measured from the current position, so each case starts where the previous
        // case left the window, shown against its edge.
        drag(inTopBar, c.at - m_window->pos(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return m_window->pos() == c.at; }));
        leave();
        EXPECT_TRUE(m_window->isDocked());
        EXPECT_EQ(m_window->dockEdge(), c.edge);
        // The hidden place can arrive after the Leave has been handled, so the position is polled
        // instead of checked at once.
        ASSERT_TRUE(waitFor([&] { return m_window->pos() == c.hidden; }))
            << m_window->pos().x() << "," << m_window->pos().y();
        enter();
        ASSERT_TRUE(waitFor([&] { return m_window->pos() == c.shown; }))
            << m_window->pos().x() << "," << m_window->pos().y();
    }

    // Leaving while the cursor is still inside the window (onto a pop-up)
    // undocks it.
    QCursor::setPos(m_window->geometry().center());
    // The previous case left the window shown at the right edge; once the cursor is known to be
    // inside, a Leave must undock it and reset dockEdge to 0.
    ASSERT_TRUE(waitFor([&] { return m_window->geometry().contains(QCursor::pos()); }));
    leave();
    EXPECT_FALSE(m_window->isDocked());
    EXPECT_EQ(m_window->dockEdge(), 0);
}

// A conference hides the window; afterwards it comes back where it was, a
// docked one against its edge, and docks again only as the user left it.
TEST_F(MainWindowOnScreen, AfterAConferenceTheWindowIsBackWhereItWas)
{
    QCursor::setPos(m_screenWidth / 2, 900);
    const QPoint inTopBar = m_window->form()->topBar->geometry().center() - QPoint(60, 0);
    const struct {
        const char *name;
        QPoint at;
        QPoint back;
        bool docks;
    } cases[] = {
        {"in the middle", QPoint(600, 240), QPoint(600, 240), false},
        {"docked at the top, slid away", QPoint(700, 3), QPoint(700, 0), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        drag(inTopBar, c.at - m_window->pos(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return m_window->pos() == c.at; }));
        leave();
        settle();
        const QPoint before = m_window->pos();
        ASSERT_TRUE(waitFor([&] {
            const QPoint now = m_window->pos();
            // A window docked at the top slides away to y = 2 - 731, while an undocked one has to
            // stay exactly where it was dragged.
            return now == (c.docks ? QPoint(700, 2 - 731) : c.at);
        })) << m_window->pos().x()
            << "," << m_window->pos().y() << " from " << before.x() << "," << before.y();

        m_window->hideForConference();
        EXPECT_FALSE(m_window->isVisible());
        m_window->slotLeaveConference();
        // The docked case comes back at y = 0, its shown place against the top edge, not at the
        // slid-away place or at the dragged y = 3.
        ASSERT_TRUE(waitFor([&] { return m_window->isVisible() && m_window->pos() == c.back; }))
            << m_window->pos().x() << "," << m_window->pos().y();
        leave();
        EXPECT_EQ(m_window->isDocked(), c.docks);
    }
}

} // namespace
