// The size of what a screen track captures, asked of the desktop-capture
// library on a connection of its own: a screen's or a window's rectangle.
// Called without the engine's lock (it waits for the X server).
#pragma once

#include <cstdint>

namespace tavro_webrtc_media {

enum class SourceSize {
    Known,     // width and height are the source's
    Gone,      // a window that is not there
    NoDesktop, // no display to ask: width and height are left as they are
};

// Screens: the screen with id `sourceId` (the whole first screen for an
// unknown id); windows: the window `sourceId`.
SourceSize screenSourceSize(bool isScreen, std::int64_t sourceId, int *width, int *height);

} // namespace tavro_webrtc_media
