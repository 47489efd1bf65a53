// The main of the main window's desktop suite: a temporary home, an Xvfb of
// its own with openbox and xcompmgr (its screen 1920x1080, or what a suite
// names in TAVRO_DESKTOP_SCREEN), and the tests on the xcb platform.
// Without an X server the tests run offscreen, where they skip.
#include "ShellTestEnvironment.h"
#include "TemporaryHome.h"

#include "tavro_test_support/xvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <string>

namespace {
QTemporaryDir *s_home = nullptr;
}

namespace shelltest {

QString homePath()
{
    return s_home->path();
}

void clearHome()
{
    QDir(s_home->path()).removeRecursively();
    QDir().mkpath(s_home->path());
}

} // namespace shelltest

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    s_home = &home;
    shelltest::pointHomeAt(home.path());
    qunsetenv("XDG_DOCUMENTS_DIR");
    ::testing::InitGoogleTest(&argc, argv);
    tavro_test::Xvfb x;
    // Listing the tests (CTest's discovery) needs no X server.
#ifdef TAVRO_DESKTOP_SCREEN
    const std::string screen = TAVRO_DESKTOP_SCREEN;
#else
    const std::string screen = "1920x1080x24";
#endif
    if (!::testing::GTEST_FLAG(list_tests) && x.start(screen)) {
        x.startDesktop();
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Nothing here draws with OpenGL.
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    s_home = nullptr;
    x.stop();
    return result;
}
