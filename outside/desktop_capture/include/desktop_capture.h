// desktop_capture: the shareable windows and screens of the desktop.
//
// Lists the windows a user may share (titles, icons, thumbnails) and the
// screens, and tells the rectangle of a window on the desktop. Every user
// makes its own instance with createNew() and deletes it through the virtual
// destructor.
//
// Threads: one instance is used from one thread at a time (the program's GUI
// thread); separate instances are independent (each has its own display
// connection).
#ifndef DESKTOP_CAPTURE_H
#define DESKTOP_CAPTURE_H

#include <cstdint>
#include <string>
#include <vector>

#define DESKTOP_CAPTURE_API __attribute__((visibility("default")))

// One shareable window or screen. `id` is the X11 window id of a window, or
// the position (0, 1, ...) of a screen in the screen list; `title` is the
// window's title in UTF-8 (empty for a screen).
struct capture_source {
    std::int64_t id = 0;
    std::string title;
};

// A window's icon: `width` x `height` pixels, row by row, each 0xAARRGGBB
// (alpha not premultiplied). `pixels` is null when the window has no icon.
// The pixels stay owned by the instance that returned them.
struct capture_icon {
    int width = 0;
    int height = 0;
    const std::uint32_t *pixels = nullptr;
};

// Results of the int operations: 0 done, -1 the window or screen is not
// there (never was, or has gone), -2 no desktop to ask (no display).
class DESKTOP_CAPTURE_API DesktopCaptureInterface {
public:
    // A new instance with a display connection of its own (DISPLAY); without
    // a display every list is empty and every size 0.
    static DesktopCaptureInterface *createNew();

    virtual ~DesktopCaptureInterface() {}

    // The rectangle of screen `screenId` on the desktop.
    virtual int getScreenRect(std::int64_t screenId, int *x, int *y, int *width, int *height) = 0;

    // Replaces `*list` with the shareable windows (screens false) or the
    // screens (true), in the order in which they are to be shown. Windows:
    // viewable normal top-level windows of other processes, from the window
    // manager's client list. Screens: the monitors, else the whole desktop.
    virtual int getSourceList(std::vector<capture_source> *list, bool screens) = 0;

    // Activates the window (asks the window manager to raise and focus it).
    virtual int selectWindow(std::int64_t windowId) = 0;

    // The window's rectangle in desktop (root window) coordinates; the four
    // values are left as they are when it fails.
    virtual int getWindowRect(std::int64_t windowId, int *x, int *y, int *width, int *height) = 0;

    // A thumbnail of the window's current content as an encoded image of
    // `*size` bytes (a binary PPM), at most 480 x 360; `*size` is 0 when the
    // window has none (gone, unmapped, an unreadable depth). `*icon` is the
    // window's icon of about 24 x 24 pixels, or none. Bytes and pixels stay
    // valid until the next call on this instance.
    virtual const std::uint8_t *getWindowThumbnail(std::int64_t windowId, int *size, capture_icon *icon) = 0;

    // As getWindowThumbnail for a screen, without an icon.
    virtual const std::uint8_t *getScreenThumbnail(int *size, std::int64_t screenId) = 0;
};

#endif
