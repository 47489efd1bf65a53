// tavro_webrtc_media (stand-in): how far a render has come, for benchmarks
// and checks. Not part of the media engine interface.
#ifndef TAVRO_WEBRTC_RENDER_STATS_H
#define TAVRO_WEBRTC_RENDER_STATS_H

#include <cstdint>

#include "tavro_webrtc_interface.h"

// Frames drawn so far into the window of the running render `renderId` (the
// id that startRenderStream wrote); 0 for an unknown or stopped render, and
// for a render that has no display to draw on.
TAVRO_WEBRTC_API std::uint64_t tavro_webrtc_render_frames(std::uint32_t renderId);

// When the X server had drawn the first frame of the running render
// `renderId`: std::chrono::steady_clock's time since its epoch, in
// nanoseconds. 0 before that, and for an unknown or stopped render.
TAVRO_WEBRTC_API std::int64_t tavro_webrtc_render_first_frame_ns(std::uint32_t renderId);

#endif
