// Renders drawn into real X11 windows, on an Xvfb server that the suite
// starts for itself (Xvfb picks a free display number and tells it).
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "render_pattern.h"
#include "tavro_test_support/xcb_view.h"
#include "tavro_test_support/xvfb.h"
#include "tavro_webrtc_render_stats.h"

using namespace media_test;
using tavro_webrtc_media::patternColour;
using tavro_webrtc_media::PatternColour;

namespace {

constexpr auto kLimit = std::chrono::seconds(20);

// Polls `check` until it holds or the limit has passed.
bool eventually(const std::function<bool()> &check)
{
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An Xvfb of this process, with DISPLAY pointing at it.
tavro_test::Xvfb g_server;

// The test's own view of the display, with windows of its own to render into.
class Display : public tavro_test::XcbView {
public:
    explicit Display(const std::string &name) : XcbView(name.c_str()) {}

    // A mapped top-level window of the given size; each new one starts
    // right of the last, so that none hides another (the server keeps no
    // contents of hidden parts).
    xcb_window_t window(int width, int height)
    {
        const int x = m_nextX;
        m_nextX += width + 8;
        const xcb_window_t id = xcb_generate_id(connection());
        const std::uint32_t values[] = {screen()->black_pixel};
        xcb_create_window(connection(), XCB_COPY_FROM_PARENT, id, screen()->root, static_cast<std::int16_t>(x), 0,
                          width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen()->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        xcb_map_window(connection(), id);
        sync();
        return id;
    }
    void resize(xcb_window_t id, int width, int height)
    {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        xcb_configure_window(connection(), id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        sync();
    }
    void destroy(xcb_window_t id)
    {
        xcb_destroy_window(connection(), id);
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr)); }

    std::optional<xcb_window_t> render(const std::string &windowName) { return renderNamed(windowName); }
    // The colour at the centre of a window.
    std::optional<PatternColour> centre(xcb_window_t id)
    {
        const auto wh = size(id);
        const auto value = pixel(id, wh.first / 2, wh.second / 2);
        if (!value) {
            return std::nullopt;
        }
        return tavro_webrtc_media::colourOfPixel(*value, 0xff0000, 0x00ff00, 0x0000ff);
    }
    // Whether the row `fromBottom` pixels above the bottom edge is `colour`
    // all across (sampled every 8 pixels).
    bool rowIs(xcb_window_t id, int fromBottom, PatternColour colour)
    {
        const auto wh = size(id);
        for (int x = 0; x < wh.first; x += 8) {
            const auto value = pixel(id, x, wh.second - fromBottom);
            if (!value || !(tavro_webrtc_media::colourOfPixel(*value, 0xff0000, 0x00ff00, 0x0000ff) == colour)) {
                return false;
            }
        }
        return true;
    }

private:
    int m_nextX = 0;
};

class WindowRenderTest : public EngineTest {
protected:
    static void SetUpTestSuite() { started = g_server.start("1280x720x24"); }
    static void TearDownTestSuite() { g_server.stop(); }

    void SetUp() override
    {
        if (!started) {
            GTEST_SKIP() << "no Xvfb to draw on";
        }
        EngineTest::SetUp();
        display = std::make_unique<Display>(g_server.display());
        ASSERT_TRUE(display->ok());
    }

    static bool started;
    std::unique_ptr<Display> display;
};

bool WindowRenderTest::started = false;

std::string windowName(const tavro_webrtc::render_info &render, const std::string &label)
{
    return tavro_webrtc_media::renderWindowName(render.renderId, label);
}

TEST_F(WindowRenderTest, DrawsTheLabelColourFollowsTheParentAndIsGoneAfterStop)
{
    addMainStream("4711");
    ASSERT_TRUE(engine->setRemoteDescription(conferenceOffer(), "offer"));
    const xcb_window_t tile = display->window(400, 300);
    const xcb_window_t own = display->window(320, 240);
    tavro_webrtc::render_info local, remote;
    const auto steadyNs = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const std::int64_t beforeStart = steadyNs();
    ASSERT_TRUE(engine->startRenderStream(own, &local, "4711", false, false));
    ASSERT_TRUE(engine->startRenderStream(tile, &remote, "streamA", true, false));

    // Both are listed by name, each a child of its own window.
    std::optional<xcb_window_t> child;
    ASSERT_TRUE(eventually([&] { return (child = display->render(windowName(local, "4711"))).has_value(); }));
    ASSERT_TRUE(eventually([&] { return display->render(windowName(remote, "streamA")).has_value(); }));
    EXPECT_EQ(std::vector<xcb_window_t>{*child}, display->children(own));

    // Frames are drawn in the stream's colour; the first one's time is kept.
    ASSERT_TRUE(eventually([&] { return tavro_webrtc_render_frames(local.renderId) >= 2; }));
    EXPECT_EQ(patternColour("4711"), display->centre(*child));
    const std::int64_t firstFrame = tavro_webrtc_render_first_frame_ns(local.renderId);
    EXPECT_GT(firstFrame, beforeStart);
    EXPECT_LE(firstFrame, steadyNs());
    EXPECT_EQ(std::make_pair(320, 240), display->size(*child));

    // The child follows its parent's size and keeps drawing.
    display->resize(own, 640, 360);
    ASSERT_TRUE(eventually([&] { return display->size(*child) == std::make_pair(640, 360); }));
    const auto drawn = tavro_webrtc_render_frames(local.renderId);
    ASSERT_TRUE(eventually([&] { return tavro_webrtc_render_frames(local.renderId) > drawn; }));
    EXPECT_EQ(patternColour("4711"), display->centre(*child));
    // The frame marker is a thin line on the bottom edge: just above it the
    // picture is the stream's colour all across, in a large window too, read
    // after read (one read could fall between a frame's fill and its marker).
    int clearReads = 0;
    EXPECT_TRUE(eventually([&] {
        clearReads = display->rowIs(*child, 8, patternColour("4711")) ? clearReads + 1 : 0;
        return clearReads == 5;
    }));

    // Stopping removes the window at once; the other render goes on.
    ASSERT_TRUE(engine->stopRenderStream(local.renderId, "4711"));
    EXPECT_TRUE(display->children(own).empty());
    EXPECT_EQ(0u, tavro_webrtc_render_frames(local.renderId));
    EXPECT_EQ(0, tavro_webrtc_render_first_frame_ns(local.renderId));
    EXPECT_TRUE(display->render(windowName(remote, "streamA")).has_value());

    // Ending the engine ends the drawing of the renders left.
    engine->deInit();
    EXPECT_TRUE(display->children(tile).empty());
    EXPECT_EQ(0u, tavro_webrtc_render_frames(remote.renderId));
}

TEST_F(WindowRenderTest, AParentThatGoesAwayEndsOnlyItsRender)
{
    addMainStream("21");
    const xcb_window_t doomed = display->window(200, 150);
    tavro_webrtc::render_info first;
    ASSERT_TRUE(engine->startRenderStream(doomed, &first, "21", false, false));
    ASSERT_TRUE(eventually([&] { return tavro_webrtc_render_frames(first.renderId) >= 1; }));
    display->destroy(doomed);

    // A render into a window that was never there draws nothing either.
    tavro_webrtc::render_info nowhere;
    ASSERT_TRUE(engine->startRenderStream(0x3fffff0, &nowhere, "21", false, false));

    // The engine and the display stay usable.
    const xcb_window_t next = display->window(200, 150);
    tavro_webrtc::render_info second;
    ASSERT_TRUE(engine->startRenderStream(next, &second, "21", false, false));
    // By then the first render has met its missing window (same frame pace).
    ASSERT_TRUE(eventually([&] { return tavro_webrtc_render_frames(second.renderId) >= 3; }));
    EXPECT_EQ(0u, tavro_webrtc_render_frames(nowhere.renderId));
    EXPECT_TRUE(engine->stopRenderStream(first.renderId, "21"));
    EXPECT_TRUE(engine->stopRenderStream(nowhere.renderId, "21"));
    EXPECT_TRUE(engine->stopRenderStream(second.renderId, "21"));
    EXPECT_TRUE(display->renders().empty());
}

TEST_F(WindowRenderTest, WithoutAUsableDisplayOnlyTheBookkeepingRemains)
{
    addMainStream("33");
    const xcb_window_t parent = display->window(200, 150);
    const std::string saved = g_server.display();
    for (const char *value : {"", ":not-a-display"}) {
        SCOPED_TRACE(value);
        setenv("DISPLAY", value, 1);
        tavro_webrtc::render_info render;
        ASSERT_TRUE(engine->startRenderStream(parent, &render, "33", false, false));
        int width = 0, height = 0;
        EXPECT_TRUE(engine->getRenderResolution(render.renderId, width, height));
        EXPECT_EQ(0u, tavro_webrtc_render_frames(render.renderId));
        EXPECT_TRUE(engine->stopRenderStream(render.renderId, "33"));
    }
    setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_TRUE(display->children(parent).empty());
}

} // namespace

TEST_F(WindowRenderTest, AScreenTrackHasItsSourcesSizeAndAWindowThatIsGoneIsRefused)
{
    struct Row {
        const char *name;
        bool isScreen;
        int source; // -1: a live window of 500 x 280
        int width, height;
    };
    const xcb_window_t shared = display->window(500, 280);
    const Row rows[] = {
        {"a window", false, -1, 500, 280},
        {"the screen", true, 0, 1280, 720},
        {"a screen that is not there: the first one", true, 7, 1280, 720},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string label = "s" + std::to_string(++n);
        ASSERT_EQ(0, engine->createLocalStream(label));
        const int source = row.source == -1 ? static_cast<int>(shared) : row.source;
        ASSERT_EQ(0, engine->addScreenTrack(label, label + "_video", row.isScreen, 15, source, 0));
        const xcb_window_t target = display->window(100, 80);
        tavro_webrtc::render_info render;
        ASSERT_TRUE(engine->startRenderStream(target, &render, label, false, false));
        int width = 0, height = 0;
        ASSERT_TRUE(engine->getRenderResolution(render.renderId, width, height));
        EXPECT_EQ(std::make_pair(row.width, row.height), std::make_pair(width, height));
        EXPECT_TRUE(engine->stopRenderStream(render.renderId, label));
    }
    // The window closes: a share of it is refused, and nothing is added.
    display->destroy(shared);
    ASSERT_EQ(0, engine->createLocalStream("gone"));
    EXPECT_EQ(-1, engine->addScreenTrack("gone", "gone_video", false, 15, static_cast<int>(shared), 0));
    EXPECT_EQ(-1, engine->removeScreenTrack("gone", "gone_video"));
}
