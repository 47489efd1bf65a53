// One render drawn into a native X11 window: its own xcb connection and
// drawing thread, a child window of the given window that follows its size,
// and a test pattern a few times a second (see render_pattern.h).
#ifndef TAVRO_WEBRTC_MEDIA_WINDOW_RENDER_H
#define TAVRO_WEBRTC_MEDIA_WINDOW_RENDER_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tavro_webrtc_media {

// Threads: the engine (any caller thread, under the engine's mutex or not)
// owns the object and calls setStreamSize and stop; the drawing thread owns
// the xcb connection, the child window and everything drawn. They share only
// the state behind m_shared, guarded by its own mutex (the frame count and
// the first frame's time are atomic). The drawing thread holds a reference
// to that state, never to the object, so a thread that does not end in time
// can be left to finish alone.
class WindowRender {
public:
    struct Params {
        std::uint32_t renderId = 0;
        std::string label;
        bool screen = false;
        std::uint32_t parent = 0; // X11 window id
        std::string display;      // as in DISPLAY
        int width = 0;            // the stream's size; 0: none known
        int height = 0;
    };

    static constexpr std::chrono::milliseconds kFrameInterval{200};
    static constexpr std::chrono::milliseconds kStopWait{3000};

    // Starts the drawing thread; it connects, makes the child window and
    // draws. A display or a window that cannot be used ends the thread with
    // a log line; the object stays valid.
    explicit WindowRender(Params params);
    // stop().
    ~WindowRender();
    WindowRender(const WindowRender &) = delete;
    WindowRender &operator=(const WindowRender &) = delete;

    // The size that later frames tell.
    void setStreamSize(int width, int height);
    // Ends the drawing: the child window is destroyed and the connection
    // closed. Waits at most kStopWait for the thread, then leaves it to end
    // alone. Idempotent.
    void stop();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

// Frames drawn so far by the running render `renderId` (process-wide, as
// render ids are); 0 for an unknown or stopped render.
std::uint64_t renderFramesDrawn(std::uint32_t renderId);
// When the X server had drawn that render's first frame (steady clock,
// nanoseconds since its epoch); 0 before that or for an unknown render.
std::int64_t renderFirstFrameNs(std::uint32_t renderId);

} // namespace tavro_webrtc_media

#endif
