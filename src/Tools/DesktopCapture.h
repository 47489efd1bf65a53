// Where the program's windows get their desktop-capture instances: the
// outside library's factory, or one a test puts in its place. GUI thread
// only.
#pragma once

#include <desktop_capture.h>

#include <QPixmap>

#include <functional>
#include <memory>

namespace DesktopCapture {

using Factory = std::function<DesktopCaptureInterface *()>;

// A new instance, owned by the caller (deleted through the interface).
std::unique_ptr<DesktopCaptureInterface> create();

// Replaces the factory; an empty one restores the library's own.
void setFactory(Factory factory);

// The library's icon as a pixmap (null without pixels).
QPixmap iconPixmap(const capture_icon &icon);

} // namespace DesktopCapture
