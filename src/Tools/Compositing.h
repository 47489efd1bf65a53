#pragma once

// Whether a compositing manager runs on the program's X display: a window
// with a translucent background shows what lies below it only then; without
// one, its transparent parts are drawn black. GUI thread only.

namespace Compositing {

// True when the platform is X11 (xcb) and the selection "_NET_WM_CM_S<n>" of
// the default screen n has an owner; false on any other platform.
bool managerRunning();

} // namespace Compositing
