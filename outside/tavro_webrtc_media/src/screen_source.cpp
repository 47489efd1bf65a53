// Screen track sizes from the desktop-capture library (see screen_source.h).
#include "screen_source.h"

#include <desktop_capture.h>

#include <memory>
#include <mutex>

#include "x_connect.h"

namespace tavro_webrtc_media {

SourceSize screenSourceSize(bool isScreen, std::int64_t sourceId, int *width, int *height)
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int result = 0;
    {
        // The capture library opens an X connection of its own.
        std::lock_guard<std::mutex> lock(xConnectMutex());
        std::unique_ptr<DesktopCaptureInterface> capture(DesktopCaptureInterface::createNew());
        result = isScreen ? capture->getScreenRect(sourceId, &x, &y, &w, &h)
                          : capture->getWindowRect(sourceId, &x, &y, &w, &h);
        if (result == -1 && isScreen) {
            result = capture->getScreenRect(0, &x, &y, &w, &h);
        }
    }
    if (result == -2) {
        return SourceSize::NoDesktop;
    }
    if (result != 0 || w <= 0 || h <= 0) {
        return SourceSize::Gone;
    }
    *width = w;
    *height = h;
    return SourceSize::Known;
}

} // namespace tavro_webrtc_media
