// The date pop-up's close check on a real X server with a window manager
// (Xvfb and openbox, which give the opening window a frame): it stays open
// while the pointer travels to it from the button that opened it, and while
// the pointer is on its last row; 10 px below it, having been over it, it
// closes. The suite starts its own Xvfb (1920 x 1080) and runs on the xcb
// platform; the pointer is moved with xdotool.

#include "CalendarWidget.h"
#include "tavro_test_support/pointer.h"
#include "tavro_test_support/wait.h"
#include "tavro_test_support/xvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

tavro_test::Xvfb g_xvfb;

// Generous: on a loaded machine the window manager and the close check's
// timer may both be late.
bool waitFor(const std::function<bool()> &pred)
{
    return tavro_test::waitUntil(
        [&pred] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return pred();
        },
        std::chrono::seconds(60));
}

// Keeps the event loop running for ms (the close check's ticks).
void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace

TEST(CalendarOnScreen, StaysOpenOnThePointersWayAndClosesWhenItLeaves)
{
    // A framed window, as the meeting form is, holding the pop-up below its
    // top edge and the button that opens it above.
    QWidget window;
    window.resize(485, 536);
    window.move(300, 200);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible() && window.frameGeometry() != window.geometry(); }));

    const QPoint inside(60, 200);
    const QPoint button = window.mapToGlobal(QPoint(320, 40));
    ASSERT_TRUE(tavro_test::movePointer({button.x(), button.y()}));
    auto *calendar = new CalendarWidget(&window);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->move(inside);
    const QPoint onScreen = window.mapToGlobal(inside);
    calendar->setShowPosition(onScreen.x(), onScreen.y());
    calendar->show();
    QPointer<CalendarWidget> alive = calendar;
    ASSERT_TRUE(waitFor([&] { return calendar->isVisible(); }));
    const QRect shown = calendar->screenRect();
    ASSERT_EQ(shown.topLeft(), onScreen);

    // On the way from the button: two ticks of the close check at each step.
    const QPoint halfway = (button + shown.topRight()) / 2;
    for (const QPoint &at : {button, halfway, QPoint(shown.center().x(), shown.bottom() - 4)}) {
        ASSERT_TRUE(tavro_test::movePointer({at.x(), at.y()}));
        runFor(2500);
        ASSERT_FALSE(alive.isNull()) << at.x() << "," << at.y();
        EXPECT_TRUE(alive->isVisible());
    }
    EXPECT_TRUE(alive->pointerWasOver());

    // Out again, below it.
    ASSERT_TRUE(tavro_test::movePointer({shown.center().x(), shown.bottom() + 10}));
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (!g_xvfb.start("1920x1080x24")) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    g_xvfb.startDesktop(); // a framed window, as the program's are
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    g_xvfb.stop();
    return result;
}
