// The detail card on a real X server: beside the main window, and left of it
// when the window stands at the right screen edge. The suite starts its own
// Xvfb (1920 x 1080) and runs on the xcb platform.

#include "CGlobalInstance.h"
#include "DetailWidget.h"
#include "MeetingLists.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>

#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t g_xvfb = 0;

// Starts Xvfb on a free display and points DISPLAY at it.
bool startXvfb()
{
    int fds[2];
    if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) {
        return false;
    }
    g_xvfb = fork();
    if (g_xvfb == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    while (g_xvfb > 0 && number.find('\n') == std::string::npos && poll(&waiting, 1, 20000) > 0) {
        char buffer[16];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        return false;
    }
    setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
    return true;
}

void stopXvfb()
{
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
    }
}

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
        EXPECT_EQ(place.arrowLeft == 0, row.leftOfWindow);
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width();
        EXPECT_FALSE(shown.intersects(window.frameGeometry()));
        EXPECT_EQ(shown.top(), window.y() + pageAreaY);
        if (row.leftOfWindow) {
            EXPECT_EQ(shown.right() + 1, window.x());
        } else {
            EXPECT_EQ(shown.left(), window.x() + window.width());
        }
    }
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (!startXvfb()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Nothing here draws with OpenGL; the GL driver's set-up only leaks.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    stopXvfb();
    return result;
}
