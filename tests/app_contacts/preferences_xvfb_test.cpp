// The preferences' camera preview on an X server of the suite's own, with the
// real facade and media engine: the engine's render window is a child of
// previewWidget at its size, and it goes when the page is left or the window
// closes.

#include "CGlobalInstance.h"
#include "PreferencesWidget.h"
#include "ProcessEnd.h"
#include "TemporaryHome.h"

#include "tavro_test_support/wait.h"
#include "tavro_test_support/xcb_view.h"
#include "tavro_test_support/xvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

namespace {

tavro_test::Xvfb g_xvfb;

bool pumpUntil(const std::function<bool()> &pred)
{
    return tavro_test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pred();
        },
        std::chrono::seconds(20));
}

TEST(PreferencesPreview, RendersInsideThePreviewWhileTheVideoPageIsOpen)
{
    tavro_test::XcbView x;
    ASSERT_TRUE(x.ok());
    qunsetenv("TAVRO_MEDIA_DEVICES");
    CGlobalInstance::getInterface();

    auto *window = new PreferencesWidget();
    QPointer<PreferencesWidget> alive(window);
    window->show();
    QWidget *preview = window->findChild<QWidget *>("previewWidget");
    const auto previewWindow = static_cast<xcb_window_t>(preview->winId());
    auto rendersInPreview = [&] {
        std::vector<std::string> names;
        for (xcb_window_t child : x.children(previewWindow)) {
            const std::string name = x.name(child);
            if (name.rfind("tavro-render ", 0) == 0 && x.size(child) == std::make_pair(480, 270)) {
                names.push_back(name);
            }
        }
        return names;
    };

    auto *video = window->findChild<QToolButton *>("btnPreferencesVideo");
    video->click();
    ASSERT_TRUE(pumpUntil([&] { return rendersInPreview().size() == 1; }));
    const std::string first = rendersInPreview().front();

    window->findChild<QToolButton *>("btnPreferencesGerenal")->click();
    EXPECT_TRUE(pumpUntil([&] { return x.renders().empty(); })) << x.renders().size() << " renders left";

    video->click();
    ASSERT_TRUE(pumpUntil([&] { return rendersInPreview().size() == 1; }));
    EXPECT_NE(rendersInPreview().front(), first); // a new preview

    window->close();
    EXPECT_TRUE(pumpUntil([&] { return alive.isNull() && x.renders().empty(); }));
    CGlobalInstance::releaseInterface();
}

} // namespace

namespace {

// Its own frame: a temporary home (no real settings are touched) and an Xvfb.
int runTests(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    shelltest::pointHomeAt(home.path());
    if (!g_xvfb.start("1920x1080x24")) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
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

} // namespace

// Ends as the program does: the preferences leave Qt's sound plugin behind.
int main(int argc, char **argv)
{
    ProcessEnd::end(runTests(argc, argv));
}
