// The main of a suite on an X server of its own: a temporary home (HOME, the
// XDG folders, no session bus), Xvfb with openbox and xcompmgr, and the tests
// on the xcb platform. Without an X server the tests run offscreen, where the
// fixtures skip what needs one (the platform is not "xcb").
#include "XServer.h"

#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    shelltest::pointHomeAt(home.path());
    ::testing::InitGoogleTest(&argc, argv);
    videotest::XServer x;
    // Listing the tests (CTest's discovery) needs no X server.
    if (!::testing::GTEST_FLAG(list_tests) && x.start()) {
        x.startDesktop();
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Nothing here draws with OpenGL; without the GLX integration no GL
        // driver is loaded and unloaded, whose one allocation LeakSanitizer
        // reports from an unknown module.
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        }
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    x.stop();
    return result;
}
