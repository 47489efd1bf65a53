/*
 * Draws a test pattern into a child window of a given X window on a thread of its own for each
 * render, and keeps a registry of running renders so their frame counts and first-frame times can
 * be read by render id. The WindowRender constructor registers its Shared state and starts
 * drawLoop. drawLoop opens a Painter, which connects to the display and creates the child window,
 * and then draws one frame per interval using the stream size read from Shared under its mutex.
 * stop takes the render out of the registry, sets stopping, wakes the thread, and waits up to
 * kStopWait for finished before joining or detaching it. Shared is held by shared_ptr, so a
 * detached thread keeps it alive.
 */
#include "window_render.h"

#include "x_connect.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "render_pattern.h"
#include "tavro_webrtc_render_stats.h"

namespace tavro_webrtc_media {

// These out-of-class definitions are needed before C++17 because wait_for takes the durations by
// reference, which odr-uses them.
constexpr std::chrono::milliseconds WindowRender::kFrameInterval;
constexpr std::chrono::milliseconds WindowRender::kStopWait;

// mutex guards stopping, finished, width and height, and changed signals changes to stopping and
// finished. The two counters are atomic so the registry queries can read them without the mutex.
struct WindowRender::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool finished = false;
    int width = 0;
    int height = 0;
    std::atomic<std::uint64_t> frames{0};
    // firstFrameNs stays 0 until the first frame has been handled by the server, and after that it
    // holds steady_clock nanoseconds.
    std::atomic<std::int64_t> firstFrameNs{0};
};

namespace {

// The height of the moving marker at the bottom edge, in pixels.
constexpr int kMarkerHeight = 3;

void logLine(const std::string &text)
{
    std::fprintf(stderr, "tavro_webrtc_media: %s\n", text.c_str());
}

// 16 bytes hold "0x" plus the 8 hex digits of any 32-bit id, plus the NUL.
std::string hexId(std::uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

// The running renders, for renderFramesDrawn.
std::mutex g_registryMutex;
// A function-local static, guarded by g_registryMutex. A second render with the same id replaces
// the first one's entry.
std::map<std::uint32_t, std::shared_ptr<WindowRender::Shared>> &registry()
{
    static std::map<std::uint32_t, std::shared_ptr<WindowRender::Shared>> renders;
    return renders;
}

// The drawing thread's X11 side. xcb reports protocol errors as values (in
// replies and in the event queue) and never aborts or exits the process, so
// a window that went away only ends this render.
class Painter {
public:
    Painter(const WindowRender::Params &params) : m_params(params) {}
    ~Painter() { close(); }

    bool open();
    // Follows the parent's size and draws one frame; false when the render
    // cannot go on (the parent or the connection went away).
    bool frame(std::uint64_t number, int streamWidth, int streamHeight);
    // Returns once the server has handled every request sent so far.
    void sync();
    void close();

private:
    // Only window and drawable errors end the render; other errors in the event queue are dropped.
    bool windowGone(const xcb_generic_error_t *error) const
    {
        return error->error_code == XCB_WINDOW || error->error_code == XCB_DRAWABLE;
    }
    void setForeground(PatternColour colour);

    WindowRender::Params m_params;
    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_child = 0;
    xcb_gcontext_t m_gc = 0;
    xcb_font_t m_font = 0;
    // These 8-bit masks and depth 24 remain in use when no visual matches the parent's visual.
    std::uint32_t m_redMask = 0xff0000, m_greenMask = 0x00ff00, m_blueMask = 0x0000ff;
    int m_depth = 24;
    int m_width = 0;
    int m_height = 0;
};

bool Painter::open()
{
    const std::string name = "render " + std::to_string(m_params.renderId) + " " + m_params.label;
    {
        std::lock_guard<std::mutex> lock(xConnectMutex());
        // Connecting takes xConnectMutex, the same lock the capture library's connection is opened
        // under.
        m_conn = xcb_connect(m_params.display.c_str(), nullptr);
    }
    // xcb_connect returns a connection object even on failure, and that object must still be
    // disconnected.
    if (xcb_connection_has_error(m_conn)) {
        logLine(name + ": cannot open display \"" + m_params.display + "\", nothing is drawn");
        xcb_disconnect(m_conn);
        m_conn = nullptr;
        return false;
    }
    const xcb_window_t parent = m_params.parent;
    xcb_generic_error_t *error = nullptr;
    // Both requests are sent before either reply is read. Only the geometry error is collected,
    // and both replies are freed on every path.
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, parent), &error);
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(m_conn,
                                                                                    xcb_get_window_attributes(m_conn,
                                                                                                              parent),
                                                                                    nullptr);
    if (geometry == nullptr || attributes == nullptr) {
        logLine(name + ": window " + hexId(parent) + " is not there, nothing is drawn");
        std::free(error);
        std::free(geometry);
        std::free(attributes);
        return false;
    }
    // Clamping to at least 1 keeps a zero size away from window creation.
    m_width = std::max<int>(1, geometry->width);
    m_height = std::max<int>(1, geometry->height);
    m_depth = geometry->depth;
    // The parent's visual gives the channel masks of the pixel values.
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_conn)); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                // The loop has no break, so the masks come from the last visual whose id matches.
                if (visuals.data->visual_id == attributes->visual) {
                    m_redMask = visuals.data->red_mask;
                    m_greenMask = visuals.data->green_mask;
                    m_blueMask = visuals.data->blue_mask;
                }
            }
        }
    }
    std::free(geometry);
    std::free(attributes);

    // The child takes the parent's depth and visual and selects no input,
    // so pointer and key events go on to the parent.
    m_child = xcb_generate_id(m_conn);
    // The child asks only for Expose events, which frame() drains and ignores.
    const std::uint32_t values[] = {XCB_EVENT_MASK_EXPOSURE};
    // The checked request waits for the server, so a parent that has gone is caught here rather
    // than during drawing.
    error = xcb_request_check(m_conn, xcb_create_window_checked(m_conn, XCB_COPY_FROM_PARENT, m_child, parent, 0, 0,
                                                                m_width, m_height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                                                XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values));
    if (error != nullptr) {
        logLine(name + ": no child window in " + hexId(parent) + " (X error " + std::to_string(error->error_code) +
                "), nothing is drawn");
        std::free(error);
        m_child = 0;
        return false;
    }
    const std::string title = renderWindowName(m_params.renderId, m_params.label);
    // The child's WM_NAME is "tavro-render ID LABEL", the name by which an outside check finds it.
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_child, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());

    m_gc = xcb_generate_id(m_conn);
    const std::uint32_t gcValues[] = {0};
    // Graphics exposures are turned off, so fills do not produce GraphicsExpose or NoExpose
    // events.
    xcb_create_gc(m_conn, m_gc, m_child, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    // The server's core font "fixed"; without it the frames have no text.
    m_font = xcb_generate_id(m_conn);
    // 5 is the length of "fixed". A failure here only turns off the text, not the render.
    error = xcb_request_check(m_conn, xcb_open_font_checked(m_conn, m_font, 5, "fixed"));
    if (error != nullptr) {
        logLine(name + ": no font \"fixed\", frames are drawn without text");
        std::free(error);
        m_font = 0;
    } else {
        const std::uint32_t font[] = {m_font};
        xcb_change_gc(m_conn, m_gc, XCB_GC_FONT, font);
    }
    // Mapping is the last step, and the flush sends it along with the unchecked requests above.
    xcb_map_window(m_conn, m_child);
    xcb_flush(m_conn);
    return true;
}

void Painter::setForeground(PatternColour colour)
{
    const std::uint32_t pixel[] = {pixelOf(colour, m_redMask, m_greenMask, m_blueMask, m_depth)};
    xcb_change_gc(m_conn, m_gc, XCB_GC_FOREGROUND, pixel);
}

// Each call drains the event queue, checks the connection, follows the parent's size, and then
// paints the background, the marker, the text and, for screens, the border, before flushing once.
bool Painter::frame(std::uint64_t number, int streamWidth, int streamHeight)
{
    const std::string name = "render " + std::to_string(m_params.renderId);
    // Errors of earlier drawing requests and expose events.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_conn)) {
        // A response_type of 0 marks an error rather than an event.
        const bool gone = event->response_type == 0 && windowGone(reinterpret_cast<xcb_generic_error_t *>(event));
        std::free(event);
        if (gone) {
            logLine(name + ": its window went away, drawing ends");
            // The child is cleared so close() does not try to destroy a window that no longer
            // exists.
            m_child = 0;
            return false;
        }
    }
    if (xcb_connection_has_error(m_conn)) {
        logLine(name + ": the display connection ended, drawing ends");
        return false;
    }
    xcb_generic_error_t *error = nullptr;
    // This round trip for each frame is how resizes and the parent's disappearance are noticed.
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, m_params.parent),
                                                                &error);
    if (geometry == nullptr) {
        logLine(name + ": window " + hexId(m_params.parent) + " went away, drawing ends");
        std::free(error);
        m_child = 0; // destroyed with its parent
        return false;
    }
    const int width = std::max<int>(1, geometry->width);
    const int height = std::max<int>(1, geometry->height);
    std::free(geometry);
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        // The child is kept at (0, 0) and at the parent's full size.
        const std::uint32_t values[] = {0, 0, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        xcb_configure_window(m_conn, m_child,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }

    const PatternColour colour = patternColour(m_params.label);
    const PatternColour text = textColourOn(colour);
    setForeground(colour);
    xcb_rectangle_t whole = {0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    xcb_poly_fill_rectangle(m_conn, m_child, m_gc, 1, &whole);
    // A thin marker that moves along the bottom edge shows the frames going
    // by; the rest of the window keeps the stream's colour. It stays a line
    // at any size, so that in a large window it does not read as a box
    // covering the picture.
    const int band = std::min(kMarkerHeight, height);
    // Example: width 640 gives a marker of 80 and a span of 560, so frame 100 puts the marker at
    // 800 % 560 = 240.
    const int marker = std::max(4, width / 8);
    const int span = std::max(1, width - marker);
    setForeground(text);
    xcb_rectangle_t moving = {static_cast<std::int16_t>((number * 8) % static_cast<std::uint64_t>(span)),
                              static_cast<std::int16_t>(height - band), static_cast<std::uint16_t>(marker),
                              static_cast<std::uint16_t>(band)};
    xcb_poly_fill_rectangle(m_conn, m_child, m_gc, 1, &moving);
    if (m_font != 0) {
        std::string line = patternText(m_params.label, m_params.renderId, m_params.screen, streamWidth, streamHeight,
                                       number);
        // xcb_image_text_8 takes its length in one byte, so the line is cut at 255 characters.
        line.resize(std::min<std::size_t>(line.size(), 255));
        // ImageText fills the glyph cells with the background, so setting it to the stream colour
        // keeps the text from drawing a box around itself.
        const std::uint32_t background[] = {pixelOf(colour, m_redMask, m_greenMask, m_blueMask, m_depth)};
        xcb_change_gc(m_conn, m_gc, XCB_GC_BACKGROUND, background);
        // The text starts at x = 6 with its baseline at y = 14, drawn in the text colour set for
        // the marker.
        xcb_image_text_8(m_conn, static_cast<std::uint8_t>(line.size()), m_child, m_gc, 6, 14, line.c_str());
        if (m_params.screen) {
            // A shared screen says so above the middle of the picture too (the
            // middle itself keeps the stream's colour).
            const std::string middle = screenPatternText(streamWidth, streamHeight);
            // x is half the width minus 3 per character, and at least 6. For width 640 and "shared
            // screen / 1280 x 720" (26 characters) it is 242; height 480 puts the baseline at 216,
            // and never above 30.
            xcb_image_text_8(m_conn, static_cast<std::uint8_t>(middle.size()), m_child, m_gc,
                             static_cast<std::int16_t>(std::max(6, width / 2 - 3 * static_cast<int>(middle.size()))),
                             static_cast<std::int16_t>(std::max(30, height / 2 - 24)), middle.c_str());
        }
    }
    if (m_params.screen) {
        // ... and a frame around it.
        const std::uint16_t w = static_cast<std::uint16_t>(width);
        const std::uint16_t h = static_cast<std::uint16_t>(height);
        // The border uses the text colour, and its bottom edge sits just above the marker band so
        // the marker stays visible.
        const std::uint16_t edge = 3;
        xcb_rectangle_t frame[] = {{0, 0, w, edge},
                                   {0, static_cast<std::int16_t>(std::max(0, height - band - edge)), w, edge},
                                   {0, 0, edge, h},
                                   {static_cast<std::int16_t>(std::max(0, width - edge)), 0, edge, h}};
        xcb_poly_fill_rectangle(m_conn, m_child, m_gc, 4, frame);
    }
    xcb_flush(m_conn);
    return true;
}

void Painter::sync()
{
    // A reply to any request can only arrive after the server has handled every earlier request,
    // so waiting for this one is a full sync.
    std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
}

// Resources are freed in reverse order of creation. Nothing is done when the connection never
// opened.
void Painter::close()
{
    if (m_conn == nullptr) {
        return;
    }
    if (m_child != 0) {
        xcb_destroy_window(m_conn, m_child);
    }
    if (m_gc != 0) {
        xcb_free_gc(m_conn, m_gc);
    }
    if (m_font != 0) {
        xcb_close_font(m_conn, m_font);
    }
    sync(); // the server has handled the destruction once this returns
    xcb_disconnect(m_conn);
    m_conn = nullptr;
}

// The Painter is scoped so that its destructor removes the window and disconnects before finished
// is set, so a stop() that sees finished knows the window is gone.
void drawLoop(std::shared_ptr<WindowRender::Shared> shared, WindowRender::Params params)
{
    {
        Painter painter(params);
        if (painter.open()) {
            // Frame numbers start at 1, so the marker position and the text are counted from 1.
            for (std::uint64_t number = 1;; ++number) {
                int width = 0;
                int height = 0;
                {
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    if (shared->stopping) {
                        break;
                    }
                    width = shared->width;
                    height = shared->height;
                }
                if (!painter.frame(number, width, height)) {
                    break;
                }
                // fetch_add returns the earlier count, so only the first frame reaches this
                // branch.
                if (shared->frames.fetch_add(1) == 0) {
                    // Once, for the figures: when the first frame is on screen.
                    painter.sync();
                    shared->firstFrameNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count();
                    logLine("render " + std::to_string(params.renderId) + " " + params.label + ": first frame drawn");
                }
                std::unique_lock<std::mutex> lock(shared->mutex);
                // The wait returns true as soon as stopping is set; a notify from stop() cuts the
                // interval short.
                if (shared->changed.wait_for(lock, WindowRender::kFrameInterval, [&] { return shared->stopping; })) {
                    break;
                }
            }
        }
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->finished = true;
    shared->changed.notify_all();
}

} // namespace

// The render is registered before the thread starts, so renderFramesDrawn sees it right away with
// 0 frames.
WindowRender::WindowRender(Params params) : m_shared(std::make_shared<Shared>())
{
    m_shared->width = params.width;
    m_shared->height = params.height;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        registry()[params.renderId] = m_shared;
    }
    // The thread gets its own copies of the shared_ptr and of the params.
    m_thread = std::thread(drawLoop, m_shared, std::move(params));
}

WindowRender::~WindowRender()
{
    stop();
}

// The new size takes effect at the next frame, when drawLoop reads it.
void WindowRender::setStreamSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->width = width;
    m_shared->height = height;
}

// stop can be called more than once: after a join or a detach the thread is no longer joinable, so
// a later call returns early.
void WindowRender::stop()
{
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        // The entry is matched by pointer rather than by id, so a newer render that took over the
        // same id is not removed.
        for (auto it = registry().begin(); it != registry().end(); ++it) {
            if (it->second == m_shared) {
                registry().erase(it);
                break;
            }
        }
    }
    if (!m_thread.joinable()) {
        return;
    }
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->changed.notify_all();
        // The wait is limited because the drawing thread can be blocked in a round trip to the X
        // server.
        finished = m_shared->changed.wait_for(lock, kStopWait, [&] { return m_shared->finished; });
    }
    if (finished) {
        m_thread.join();
    } else {
        logLine("a drawing thread did not end in time; it is left to end alone");
        // A detached thread still holds its own shared_ptr, so Shared outlives this object.
        m_thread.detach();
    }
}

namespace {

// The shared state of the running render `renderId`; null for none.
std::shared_ptr<WindowRender::Shared> runningRender(std::uint32_t renderId)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto found = registry().find(renderId);
    return found == registry().end() ? nullptr : found->second;
}

} // namespace

std::uint64_t renderFramesDrawn(std::uint32_t renderId)
{
    const auto shared = runningRender(renderId);
    // A render that has stopped or was never started reports 0 frames, and the same goes for its
    // first-frame time.
    return shared ? shared->frames.load() : 0;
}

std::int64_t renderFirstFrameNs(std::uint32_t renderId)
{
    const auto shared = runningRender(renderId);
    return shared ? shared->firstFrameNs.load() : 0;
}

} // namespace tavro_webrtc_media

// A C-style entry point outside the namespace that hands on to renderFramesDrawn.
std::uint64_t tavro_webrtc_render_frames(std::uint32_t renderId)
{
    return tavro_webrtc_media::renderFramesDrawn(renderId);
}

std::int64_t tavro_webrtc_render_first_frame_ns(std::uint32_t renderId)
{
    return tavro_webrtc_media::renderFirstFrameNs(renderId);
}
