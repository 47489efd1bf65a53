// Desktop-capture instances of the program (see DesktopCapture.h).
#include "DesktopCapture.h"

#include <QImage>

namespace DesktopCapture {

namespace {
// Built on first use and empty until setFactory() fills it; while it is empty, create() falls back
// to the library's own factory.
Factory &factory()
{
    static Factory instance;
    return instance;
}
} // namespace

std::unique_ptr<DesktopCaptureInterface> create()
{
    if (factory()) {
        return std::unique_ptr<DesktopCaptureInterface>(factory()());
    }
    return std::unique_ptr<DesktopCaptureInterface>(DesktopCaptureInterface::createNew());
}

void setFactory(Factory replacement)
{
    factory() = std::move(replacement);
}

QPixmap iconPixmap(const capture_icon &icon)
{
    if (icon.pixels == nullptr || icon.width <= 0 || icon.height <= 0) {
        return QPixmap();
    }
    // The image only wraps icon.pixels, rows of width * 4 bytes. copy() gives the pixmap its own
    // pixels, so it stays valid after the icon's buffer is gone.
    const QImage image(reinterpret_cast<const uchar *>(icon.pixels), icon.width, icon.height, icon.width * 4,
                       QImage::Format_ARGB32);
    return QPixmap::fromImage(image.copy());
}

} // namespace DesktopCapture
