// One lock for every X connection the engine opens, on any of its threads.
#pragma once

#include <mutex>

namespace tavro_webrtc_media {

// libXau, which xcb_connect reads the X authority file with, builds the
// file's name in a static buffer: the engine's connections are opened one at
// a time (render threads starting together, a screen track sized meanwhile).
inline std::mutex &xConnectMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace tavro_webrtc_media
