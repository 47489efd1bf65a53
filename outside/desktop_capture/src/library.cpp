// The shared library desktop_capture: the whole core, of which only
// DesktopCaptureInterface is visible.
#include "desktop_capture.h"
