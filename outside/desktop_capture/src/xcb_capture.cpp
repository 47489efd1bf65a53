// The capture stand-in on X11 (see desktop_capture.h): one xcb connection per
// instance. Windows come from the window manager's client list, titles and
// icons from their properties, thumbnails from xcb_get_image of the window
// (its own content under a compositing manager) or of the root window's
// area of a screen, scaled down and encoded as PPM; without a compositing
// manager only the part of a window that lies on the screen can be read.
// Screens are the RandR monitors when the server has RandR 1.5, else the
// root window (a request of an extension the server lacks would shut the
// connection down). Every request is checked: a window that goes away
// between two requests makes the later one fail, never the process.
//
// Threads: an instance is used from one thread at a time.
#include "desktop_capture.h"

#include "capture_image.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using desktop_capture::Picture;

constexpr int kThumbWidth = 480;
constexpr int kThumbHeight = 360;
constexpr int kIconSize = 24;
constexpr std::size_t kTitleChars = 256;
// Property reads stop at this many 32-bit items (an icon set of 1 MB).
constexpr std::uint32_t kPropertyItems = 256 * 1024;
// Pictures larger than this on a side are not read.
constexpr int kLargestSide = 8192;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// The 32-bit items of a property value of format 32, in order (a trailing
// part of an item is left out). An empty value gives an empty list without
// copying: the data of an empty vector may be null, which memcpy does not
// take even for no bytes.
std::vector<std::uint32_t> items32(const std::string &value)
{
    std::vector<std::uint32_t> items(value.size() / 4);
    if (!items.empty()) {
        std::memcpy(items.data(), value.data(), items.size() * 4);
    }
    return items;
}

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class XcbCapture : public DesktopCaptureInterface {
public:
    XcbCapture();
    ~XcbCapture() override;

    int getScreenRect(std::int64_t screenId, int *x, int *y, int *width, int *height) override;
    int getSourceList(std::vector<capture_source> *list, bool screens) override;
    int selectWindow(std::int64_t windowId) override;
    int getWindowRect(std::int64_t windowId, int *x, int *y, int *width, int *height) override;
    const std::uint8_t *getWindowThumbnail(std::int64_t windowId, int *size, capture_icon *icon) override;
    const std::uint8_t *getScreenThumbnail(int *size, std::int64_t screenId) override;

private:
    bool ok() const { return m_screen != nullptr; }
    xcb_atom_t atom(const char *name);
    // The property's value as bytes (up to kPropertyItems 32-bit items);
    // false when the window is gone or has no such property.
    bool property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::string *value, xcb_atom_t *actualType,
                  std::uint8_t *format);
    std::vector<xcb_window_t> clientList();
    bool isShareable(xcb_window_t window);
    std::string title(xcb_window_t window);
    std::vector<Rect> screens();
    bool windowRect(xcb_window_t window, Rect *rect);
    // The pixels of an area of a drawable as 0x00RRGGBB; empty when they
    // cannot be read.
    Picture grab(xcb_drawable_t drawable, const Rect &area);
    const std::uint8_t *keepThumbnail(const Picture &picture, int *size);

    static xcb_window_t windowOf(std::int64_t id)
    {
        return id > 0 && id <= 0xffffffffLL ? static_cast<xcb_window_t>(id)
                                            : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    }

    xcb_connection_t *m_conn = nullptr;     // owned
    const xcb_screen_t *m_screen = nullptr; // in m_conn's setup; null: no display
    bool m_monitors = false;                // the server answers RandR's monitor request (1.5)
    std::vector<std::uint8_t> m_thumbnail;  // what the last thumbnail call returned
    std::vector<std::uint32_t> m_icon;      // the last icon's pixels
};

XcbCapture::XcbCapture()
{
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return;
    }
    int screenNumber = 0;
    m_conn = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(m_conn)) {
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
    for (int i = 0; it.rem != 0; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber) {
            m_screen = it.data;
        }
    }
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(m_conn, &xcb_randr_id);
    if (m_screen != nullptr && randr != nullptr && randr->present) {
        auto version = own(xcb_randr_query_version_reply(m_conn, xcb_randr_query_version(m_conn, 1, 5), nullptr));
        m_monitors = version && (version->major_version > 1 || version->minor_version >= 5);
    }
}

XcbCapture::~XcbCapture()
{
    if (m_conn != nullptr) {
        xcb_disconnect(m_conn);
    }
}

xcb_atom_t XcbCapture::atom(const char *name)
{
    auto reply = own(
        xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

bool XcbCapture::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::string *value,
                          xcb_atom_t *actualType, std::uint8_t *format)
{
    if (name == XCB_ATOM_NONE) {
        return false;
    }
    auto reply = own(
        xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, name, type, 0, kPropertyItems), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return false;
    }
    const int length = xcb_get_property_value_length(reply.get());
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply.get()));
    value->assign(bytes, bytes + std::max(length, 0));
    if (actualType != nullptr) {
        *actualType = reply->type;
    }
    if (format != nullptr) {
        *format = reply->format;
    }
    return true;
}

std::vector<xcb_window_t> XcbCapture::clientList()
{
    std::string value;
    std::uint8_t format = 0;
    if (!property(m_screen->root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, &value, nullptr, &format) ||
        format != 32) {
        return {};
    }
    // A window manager that manages no window yet keeps an empty list.
    return items32(value);
}

bool XcbCapture::isShareable(xcb_window_t window)
{
    auto attributes = own(xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect) {
        return false;
    }
    // Not the program's own windows.
    std::string value;
    std::uint8_t format = 0;
    if (property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, &value, nullptr, &format) && format == 32 &&
        value.size() >= 4) {
        std::uint32_t pid = 0;
        std::memcpy(&pid, value.data(), 4);
        if (pid == static_cast<std::uint32_t>(getpid())) {
            return false;
        }
    }
    // Normal windows only (a window without a type is one).
    if (property(window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, &value, nullptr, &format) && format == 32 &&
        value.size() >= 4) {
        const xcb_atom_t normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
        bool isNormal = false;
        for (std::size_t i = 0; i + 4 <= value.size(); i += 4) {
            xcb_atom_t type = XCB_ATOM_NONE;
            std::memcpy(&type, value.data() + i, 4);
            isNormal = isNormal || type == normal;
        }
        return isNormal;
    }
    return true;
}

std::string XcbCapture::title(xcb_window_t window)
{
    std::string value;
    xcb_atom_t type = XCB_ATOM_NONE;
    if (property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), &value, &type, nullptr) && !value.empty()) {
        return desktop_capture::titleFromUtf8(value, kTitleChars);
    }
    if (property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, &value, &type, nullptr)) {
        if (type == XCB_ATOM_STRING) {
            return desktop_capture::titleFromLatin1(value, kTitleChars);
        }
        return desktop_capture::titleFromUtf8(value, kTitleChars);
    }
    return std::string();
}

std::vector<Rect> XcbCapture::screens()
{
    std::vector<Rect> out;
    auto monitors = own<xcb_randr_get_monitors_reply_t>(nullptr);
    if (m_monitors) {
        monitors.reset(
            xcb_randr_get_monitors_reply(m_conn, xcb_randr_get_monitors(m_conn, m_screen->root, 1), nullptr));
    }
    if (monitors) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem != 0;
             xcb_randr_monitor_info_next(&it)) {
            if (it.data->width > 0 && it.data->height > 0) {
                out.push_back(Rect{it.data->x, it.data->y, it.data->width, it.data->height});
            }
        }
    }
    if (out.empty()) {
        out.push_back(Rect{0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels});
    }
    return out;
}

bool XcbCapture::windowRect(xcb_window_t window, Rect *rect)
{
    auto geometry = own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr));
    if (!geometry) {
        return false;
    }
    auto origin = own(xcb_translate_coordinates_reply(m_conn,
                                                      xcb_translate_coordinates(m_conn, window, m_screen->root, 0, 0),
                                                      nullptr));
    if (!origin) {
        return false;
    }
    *rect = Rect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    return true;
}

Picture XcbCapture::grab(xcb_drawable_t drawable, const Rect &area)
{
    if (area.width <= 0 || area.height <= 0 || area.width > kLargestSide || area.height > kLargestSide) {
        return {};
    }
    auto image = own(
        xcb_get_image_reply(m_conn,
                            xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                          static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                                          static_cast<std::uint16_t>(area.width),
                                          static_cast<std::uint16_t>(area.height), ~0u),
                            nullptr));
    if (!image || (image->depth != 24 && image->depth != 32)) {
        return {};
    }
    // Depth 24 and 32 are 32 bits a pixel on the servers this runs on; any
    // other layout is not read.
    const xcb_setup_t *setup = xcb_get_setup(m_conn);
    bool fourBytes = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem != 0; xcb_format_next(&it)) {
        fourBytes = fourBytes || (it.data->depth == image->depth && it.data->bits_per_pixel == 32);
    }
    const std::size_t count = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
    if (!fourBytes || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4) {
        return {};
    }
    Picture picture;
    picture.width = area.width;
    picture.height = area.height;
    picture.pixels.resize(count);
    std::memcpy(picture.pixels.data(), xcb_get_image_data(image.get()), count * 4);
    for (std::uint32_t &pixel : picture.pixels) {
        pixel &= 0x00ffffffu;
    }
    return picture;
}

const std::uint8_t *XcbCapture::keepThumbnail(const Picture &picture, int *size)
{
    m_thumbnail = desktop_capture::encodePpm(desktop_capture::scaleToFit(picture, kThumbWidth, kThumbHeight));
    *size = static_cast<int>(m_thumbnail.size());
    return m_thumbnail.empty() ? nullptr : m_thumbnail.data();
}

int XcbCapture::getScreenRect(std::int64_t screenId, int *x, int *y, int *width, int *height)
{
    if (!ok()) {
        return -2;
    }
    const std::vector<Rect> all = screens();
    if (screenId < 0 || screenId >= static_cast<std::int64_t>(all.size())) {
        return -1;
    }
    const Rect &rect = all[static_cast<std::size_t>(screenId)];
    *x = rect.x;
    *y = rect.y;
    *width = rect.width;
    *height = rect.height;
    return 0;
}

int XcbCapture::getSourceList(std::vector<capture_source> *list, bool wantScreens)
{
    if (list == nullptr) {
        return -1;
    }
    list->clear();
    if (!ok()) {
        return -2;
    }
    if (wantScreens) {
        const std::size_t count = screens().size();
        for (std::size_t i = 0; i < count; ++i) {
            list->push_back(capture_source{static_cast<std::int64_t>(i), std::string()});
        }
        return 0;
    }
    for (const xcb_window_t window : clientList()) {
        if (isShareable(window)) {
            list->push_back(capture_source{static_cast<std::int64_t>(window), title(window)});
        }
    }
    return 0;
}

int XcbCapture::selectWindow(std::int64_t windowId)
{
    if (!ok()) {
        return -2;
    }
    const xcb_window_t window = windowOf(windowId);
    Rect rect;
    if (window == XCB_WINDOW_NONE || !windowRect(window, &rect)) {
        return -1;
    }
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // a request from a pager-like tool
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_conn, 0, m_screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_conn);
    return 0;
}

int XcbCapture::getWindowRect(std::int64_t windowId, int *x, int *y, int *width, int *height)
{
    if (!ok()) {
        return -2;
    }
    const xcb_window_t window = windowOf(windowId);
    Rect rect;
    if (window == XCB_WINDOW_NONE || !windowRect(window, &rect)) {
        return -1;
    }
    *x = rect.x;
    *y = rect.y;
    *width = rect.width;
    *height = rect.height;
    return 0;
}

const std::uint8_t *XcbCapture::getWindowThumbnail(std::int64_t windowId, int *size, capture_icon *icon)
{
    *size = 0;
    if (icon != nullptr) {
        *icon = capture_icon();
    }
    m_thumbnail.clear();
    m_icon.clear();
    const xcb_window_t window = windowOf(windowId);
    if (!ok() || window == XCB_WINDOW_NONE) {
        return nullptr;
    }
    auto geometry = own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr));
    if (!geometry) {
        return nullptr;
    }
    Picture picture = grab(window, Rect{0, 0, geometry->width, geometry->height});
    Rect onRoot;
    if (picture.pixels.empty() && windowRect(window, &onRoot)) {
        // Without a compositing manager the whole window cannot be read
        // while part of it lies off the screen (BadMatch): its visible part.
        const desktop_capture::Area visible = desktop_capture::visiblePart(onRoot.x, onRoot.y, onRoot.width,
                                                                           onRoot.height, m_screen->width_in_pixels,
                                                                           m_screen->height_in_pixels);
        if (!visible.empty()) {
            picture = grab(window, Rect{visible.x, visible.y, visible.width, visible.height});
        }
    }
    const std::uint8_t *bytes = keepThumbnail(picture, size);
    if (bytes == nullptr || icon == nullptr) {
        return bytes;
    }
    std::string value;
    std::uint8_t format = 0;
    if (property(window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, &value, nullptr, &format) && format == 32) {
        const std::vector<std::uint32_t> items = items32(value);
        Picture chosen = desktop_capture::pickIcon(items.data(), items.size(), kIconSize);
        if (!chosen.pixels.empty()) {
            m_icon = std::move(chosen.pixels);
            *icon = capture_icon{chosen.width, chosen.height, m_icon.data()};
        }
    }
    return bytes;
}

const std::uint8_t *XcbCapture::getScreenThumbnail(int *size, std::int64_t screenId)
{
    *size = 0;
    m_thumbnail.clear();
    Rect rect;
    if (getScreenRect(screenId, &rect.x, &rect.y, &rect.width, &rect.height) != 0) {
        return nullptr;
    }
    return keepThumbnail(grab(m_screen->root, rect), size);
}

} // namespace

DesktopCaptureInterface *DesktopCaptureInterface::createNew()
{
    return new XcbCapture();
}
