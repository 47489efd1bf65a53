// The detail card on a real X server: beside the main window, and left of it
// when the window stands at the right screen edge. The suite starts its own
// Xvfb (1920 x 1080) and runs on the xcb platform.

#include "CGlobalInstance.h"
#include "DetailWidget.h"
#include "MeetingLists.h"
#include "tavro_test_support/xvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

// This server is started in main before QApplication exists and stopped after QApplication is
// destroyed, so every test runs on it.
tavro_test::Xvfb g_xvfb;

// It polls for up to 5000 ms, handling events in 20 ms slices with 5 ms sleeps, then checks pred
// once more so that a pass right at the deadline still counts.
bool waitFor(const std::function<bool()> &pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return pred();
}

} // namespace

TEST(CardPlacementOnScreen, CardStandsBesideTheWindowOnScreen)
{
    const QRect screen = CGlobalInstance::getScreenRect();
    ASSERT_EQ(screen.width(), 1920);
    // The card's top has to line up 126 px below the window's top, which is the check made on
    // `shown.top()`.
    const int pageAreaY = 126;
    const struct {
        const char *name;
        int windowX;
        bool leftOfWindow;
    } rows[] = {
        {"room on the right", 200, false},
        {"docked at the right edge", screen.width() - 376, true},
        {"one pixel too far right", screen.width() - 376 - 381, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.resize(376, 731);
        window.move(row.windowX, 60);
        window.show();
        ASSERT_TRUE(
            waitFor([&] { return window.isVisible() && window.geometry().topLeft() == QPoint(row.windowX, 60); }));

        DetailWidget card;
        const MeetingLists::CardPlacement place = MeetingLists::placeDetailCard(window.geometry(), pageAreaY,
                                                                                card.width(), screen.width());
        card.setArrowLeft(place.arrowLeft);
        ASSERT_TRUE(place.show);
        card.move(place.x, place.y);
        card.show();
        ASSERT_TRUE(waitFor([&] { return card.isVisible() && card.geometry().topLeft() == QPoint(place.x, place.y); }));

        const QRect shown = card.frameGeometry();
        // An arrowLeft of 0 is what marks a card placed left of the window; any other value means
        // the card sits to its right.
        EXPECT_EQ(place.arrowLeft == 0, row.leftOfWindow);
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width();
        EXPECT_FALSE(shown.intersects(window.frameGeometry()));
        EXPECT_EQ(shown.top(), window.y() + pageAreaY);
        if (row.leftOfWindow) {
            // QRect::right() is left + width - 1, hence the + 1 when the card's right side must
            // touch the window's left edge.
            EXPECT_EQ(shown.right() + 1, window.x());
        } else {
            EXPECT_EQ(shown.left(), window.x() + window.width());
        }
    }
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no display, so it returns before Xvfb is started.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (!g_xvfb.start("1920x1080x24")) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    // These variables are set after Xvfb is running and before QApplication is built, because the
    // application reads the platform when it is constructed.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Nothing here draws with OpenGL; the GL driver's set-up only leaks.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    int result = 0;
    {
        // The application is scoped so that it is torn down before Xvfb is stopped.
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    g_xvfb.stop();
    return result;
}
