// The capture stand-in on a real X server: its own Xvfb with openbox and
// xcompmgr, test windows made here through xcb (titles in UTF-8 and
// Latin-1, icons, solid colours), one of them gone between the list and its
// thumbnail; and a bare desktop (an Xvfb without RandR, openbox without a
// compositing manager): the root window as the one screen, a window that
// sticks out of the screen.
#include <desktop_capture.h>

#include "tavro_test_support/wait.h"
#include "tavro_test_support/xcb_view.h"
#include "tavro_test_support/xvfb.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The main server, made by the global environment before any test and deleted after the last one.
tavro_test::Xvfb *g_xvfb = nullptr;

class Environment : public ::testing::Environment {
public:
    // The desktop is started only when the server came up. CaptureX then skips itself when DISPLAY
    // is unset or its connection fails.
    void SetUp() override
    {
        g_xvfb = new tavro_test::Xvfb();
        if (g_xvfb->start("1920x1080x24")) {
            g_xvfb->startDesktop();
        }
    }
    void TearDown() override
    {
        delete g_xvfb;
        g_xvfb = nullptr;
    }
};
// Registers the environment during static initialisation; gtest takes ownership of it and runs its
// SetUp before the first test.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// A decoded binary PPM.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // Packs the three bytes of pixel (x, y) as 0xRRGGBB, so it compares directly with window
    // colours. For example, (1, 0) in a 2 pixel wide picture reads bytes 3 to 5.
    std::uint32_t at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return (static_cast<std::uint32_t>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    }
};

// Decodes the header with sscanf, whose spaces match the header's newlines, while %n records the
// bytes read through the maximum value. The +1 skips the single newline after 255: for "P6\n2
// 1\n255\n", consumed is 10 and the pixels start at byte 11. Any mismatch gives an empty Ppm of
// width 0, which the waits below treat as not ready.
Ppm decodePpm(const std::uint8_t *bytes, int size)
{
    Ppm out;
    if (bytes == nullptr || size <= 0) {
        return out;
    }
    const std::string text(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(size));
    int max = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &out.width, &out.height, &max, &consumed) != 3 || max != 255) {
        return Ppm();
    }
    out.rgb.assign(bytes + consumed + 1, bytes + size);
    if (out.rgb.size() != static_cast<std::size_t>(out.width) * out.height * 3) {
        return Ppm();
    }
    return out;
}

// Test windows of this process, made through a connection of their own.
class Windows {
public:
    // Opens a connection of its own, apart from the capture's, so the windows it makes belong to
    // another client.
    Windows() : m_view() {}
    bool ok() const { return m_view.ok(); }

    // Interns with only_if_exists 0, so a missing atom is created. A failed reply gives
    // XCB_ATOM_NONE.
    xcb_atom_t atom(const char *name)
    {
        xcb_connection_t *c = m_view.connection();
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>
            reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                        nullptr),
                  &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    // A mapped window of one colour at (x, y).
    xcb_window_t make(int x, int y, int width, int height, std::uint32_t colour)
    {
        // The window is created unmapped and without a flush. Its background pixel is the colour
        // the thumbnails are checked for, and the properties set afterwards go out with map's
        // flush.
        xcb_connection_t *c = m_view.connection();
        const xcb_window_t id = xcb_generate_id(c);
        const std::uint32_t values[] = {colour};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, m_view.screen()->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_view.screen()->root_visual, XCB_CW_BACK_PIXEL, values);
        return id;
    }
    void setText(xcb_window_t id, xcb_atom_t name, xcb_atom_t type, const std::string &text)
    {
        // Format 8, so the count is the byte length of the text.
        xcb_change_property(m_view.connection(), XCB_PROP_MODE_REPLACE, id, name, type, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    }
    void setCardinals(xcb_window_t id, xcb_atom_t name, xcb_atom_t type, const std::vector<std::uint32_t> &items)
    {
        // Format 32, so the count is the number of 32-bit items, not bytes.
        xcb_change_property(m_view.connection(), XCB_PROP_MODE_REPLACE, id, name, type, 32,
                            static_cast<std::uint32_t>(items.size()), items.data());
    }
    void map(xcb_window_t id)
    {
        xcb_map_window(m_view.connection(), id);
        xcb_flush(m_view.connection());
    }
    // Waits until the windows are viewable. A map request that reaches
    // openbox while it is still starting is lost: windows that are not up
    // are asked again now and then.
    bool waitViewable(const std::vector<xcb_window_t> &ids)
    {
        auto asked = std::chrono::steady_clock::now();
        return tavro_test::waitUntil(
            [&] {
                bool all = true;
                for (const xcb_window_t id : ids) {
                    all = all && viewable(id);
                }
                // Windows still not viewable are mapped again at most once a second, for up to 20
                // seconds in all.
                if (!all && std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(1000)) {
                    asked = std::chrono::steady_clock::now();
                    for (const xcb_window_t id : ids) {
                        if (!viewable(id)) {
                            map(id);
                        }
                    }
                }
                return all;
            },
            std::chrono::seconds(20));
    }
    // Asks the window manager to move the window (a managed window's own
    // request).
    void moveTo(xcb_window_t id, int x, int y)
    {
        // A configure request on a managed window may be redirected to the window manager and
        // changed or ignored, which is why the caller repeats it.
        const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
        xcb_configure_window(m_view.connection(), id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(m_view.connection());
    }
    void destroy(xcb_window_t id)
    {
        xcb_destroy_window(m_view.connection(), id);
        // The input-focus request is a round trip: once its reply arrives, the server has handled
        // the destroy, so the next capture call no longer sees the window.
        std::free(xcb_get_input_focus_reply(m_view.connection(), xcb_get_input_focus(m_view.connection()), nullptr));
    }
    bool viewable(xcb_window_t id) { return m_view.isViewable(id); }
    // The window manager has taken the screen and, when `compositor`, the
    // compositor runs.
    bool desktopReady(bool compositor = true)
    {
        // Openbox is taken as ready once the root window's _NET_SUPPORTING_WM_CHECK holds one
        // window, four bytes. The compositor counts as running when the _NET_WM_CM_S0 selection
        // has an owner.
        xcb_connection_t *c = m_view.connection();
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>
            check(xcb_get_property_reply(c,
                                         xcb_get_property(c, 0, m_view.screen()->root, atom("_NET_SUPPORTING_WM_CHECK"),
                                                          XCB_ATOM_WINDOW, 0, 1),
                                         nullptr),
                  &std::free);
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom("_NET_WM_CM_S0")), nullptr), &std::free);
        return check && xcb_get_property_value_length(check.get()) == 4 &&
               (!compositor || (owner && owner->owner != XCB_WINDOW_NONE));
    }
    bool hasRandr()
    {
        xcb_connection_t *c = m_view.connection();
        // Five is the length of "RANDR"; a missing reply counts as no RandR.
        std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)>
            randr(xcb_query_extension_reply(c, xcb_query_extension(c, 5, "RANDR"), nullptr), &std::free);
        return randr && randr->present;
    }

private:
    tavro_test::XcbView m_view;
};

const capture_source *find(const std::vector<capture_source> &list, xcb_window_t id)
{
    // The pointer points into `list`, so it is valid only until the list is next filled.
    auto it = std::find_if(list.begin(), list.end(), [&](const capture_source &s) { return s.id == id; });
    return it == list.end() ? nullptr : &*it;
}

class CaptureX : public ::testing::Test {
protected:
    void SetUp() override
    {
        // m_windows has already tried to connect during construction, so its ok() also tells
        // whether a server answered.
        if (std::getenv("DISPLAY") == nullptr || !m_windows.ok()) {
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(tavro_test::waitUntil([this] { return m_windows.desktopReady(); }, std::chrono::seconds(30)))
            << "openbox and xcompmgr did not start";
        // The capture is made only after the desktop is ready.
        m_capture.reset(DesktopCaptureInterface::createNew());
    }
    Windows m_windows;
    std::unique_ptr<DesktopCaptureInterface> m_capture;
};

} // namespace

TEST_F(CaptureX, ListsWindowsWithTitlesIconsAndThumbnails)
{
    const xcb_atom_t utf8 = m_windows.atom("UTF8_STRING");
    const xcb_atom_t netName = m_windows.atom("_NET_WM_NAME");
    const xcb_atom_t netIcon = m_windows.atom("_NET_WM_ICON");
    const xcb_atom_t netPid = m_windows.atom("_NET_WM_PID");

    // Red with a UTF-8 title and a 32 px blue icon; green with a Latin-1
    // WM_NAME only; one of this process (left out); one never mapped.
    const xcb_window_t red = m_windows.make(100, 100, 400, 300, 0xff0000);
    m_windows.setText(red, netName, utf8, "会议纪要 – Entwurf");
    std::vector<std::uint32_t> icon = {32, 32};
    icon.insert(icon.end(), 32 * 32, 0xff0000ffu);
    m_windows.setCardinals(red, netIcon, XCB_ATOM_CARDINAL, icon);
    const xcb_window_t green = m_windows.make(600, 100, 300, 200, 0x00ff00);
    m_windows.setText(green, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "caf\xe9");
    const xcb_window_t own = m_windows.make(100, 500, 200, 200, 0x0000ff);
    m_windows.setText(own, netName, utf8, "own window");
    // _NET_WM_PID names this test process, and the test expects such a window to be left out of
    // the list.
    m_windows.setCardinals(own, netPid, XCB_ATOM_CARDINAL, {static_cast<std::uint32_t>(getpid())});
    const xcb_window_t hidden = m_windows.make(400, 500, 200, 200, 0xffffff);
    m_windows.setText(hidden, netName, utf8, "hidden");
    for (const xcb_window_t id : {red, green, own}) {
        m_windows.map(id);
    }

    ASSERT_TRUE(m_windows.waitViewable({red, green, own}));
    std::vector<capture_source> list;
    // The window manager's client list lags behind the mapping, so the list is asked again until
    // both windows appear.
    ASSERT_TRUE(tavro_test::waitUntil(
        [&] {
            m_capture->getSourceList(&list, false);
            return find(list, red) != nullptr && find(list, green) != nullptr;
        },
        std::chrono::seconds(20)))
        << "the window manager did not list the test windows";
    EXPECT_EQ(find(list, own), nullptr);
    EXPECT_EQ(find(list, hidden), nullptr);
    EXPECT_EQ(find(list, red)->title, "会议纪要 – Entwurf");
    EXPECT_EQ(find(list, green)->title, "caf\xc3\xa9");

    // The red window's thumbnail is red all over (the compositor keeps its
    // content), at the window's aspect; its icon is the blue one at 24 px.
    int size = 0;
    capture_icon redIcon;
    Ppm thumb;
    // The wait ends only when the middle pixel is red, not merely when some picture arrives.
    ASSERT_TRUE(tavro_test::waitUntil(
        [&] {
            const std::uint8_t *bytes = m_capture->getWindowThumbnail(red, &size, &redIcon);
            thumb = decodePpm(bytes, size);
            return thumb.width > 0 && thumb.at(thumb.width / 2, thumb.height / 2) == 0xff0000u;
        },
        std::chrono::seconds(10)));
    // A 400 x 300 window is expected at its own size, not scaled.
    EXPECT_EQ(thumb.width, 400);
    EXPECT_EQ(thumb.height, 300);
    EXPECT_EQ(thumb.at(0, 0), 0xff0000u);
    EXPECT_EQ(thumb.at(399, 299), 0xff0000u);
    ASSERT_NE(redIcon.pixels, nullptr);
    EXPECT_EQ(redIcon.width, 24);
    EXPECT_EQ(redIcon.height, 24);
    // The icon keeps its alpha byte, unlike the thumbnail's PPM.
    EXPECT_EQ(redIcon.pixels[0], 0xff0000ffu);

    capture_icon greenIcon;
    // Green is read once without waiting, after red's wait has shown that thumbnails are served.
    const std::uint8_t *greenBytes = m_capture->getWindowThumbnail(green, &size, &greenIcon);
    thumb = decodePpm(greenBytes, size);
    EXPECT_EQ(thumb.at(thumb.width / 2, thumb.height / 2), 0x00ff00u);

    // Rectangles in root coordinates; selecting works on a listed window.
    int x = -1, y = -1, w = -1, h = -1;
    ASSERT_EQ(m_capture->getWindowRect(red, &x, &y, &w, &h), 0);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_EQ(m_capture->selectWindow(red), 0);

    // A window that closes between the list and its thumbnail: size 0, no
    // icon, no rectangle (the four values untouched).
    m_capture->getSourceList(&list, false);
    ASSERT_NE(find(list, green), nullptr);
    m_windows.destroy(green);
    capture_icon goneIcon;
    // 123 is a sentinel showing that the call writes 0 on failure.
    size = 123;
    EXPECT_EQ(m_capture->getWindowThumbnail(green, &size, &goneIcon), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(goneIcon.pixels, nullptr);
    // The sentinel 7 shows that a failing getWindowRect leaves all four outputs untouched.
    x = y = w = h = 7;
    EXPECT_EQ(m_capture->getWindowRect(green, &x, &y, &w, &h), -1);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(m_capture->selectWindow(green), -1);
    // Id 0 is the empty window id, never a listed window.
    EXPECT_EQ(m_capture->getWindowThumbnail(0, &size, &goneIcon), nullptr);

    for (const xcb_window_t id : {red, own, hidden}) {
        m_windows.destroy(id);
    }
}

TEST_F(CaptureX, ListsScreensWithThumbnails)
{
    // A yellow window in the middle of the screen shows in its thumbnail.
    const xcb_window_t yellow = m_windows.make(0, 0, 1920, 1080, 0xffff00);
    m_windows.map(yellow);
    ASSERT_TRUE(m_windows.waitViewable({yellow}));

    // The stale entry shows that the list is replaced, not appended to.
    std::vector<capture_source> list = {{99, "stale"}};
    ASSERT_EQ(m_capture->getSourceList(&list, true), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 0);
    int x = -1, y = -1, w = -1, h = -1;
    ASSERT_EQ(m_capture->getScreenRect(0, &x, &y, &w, &h), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    // With one screen listed, index 1 is out of range.
    EXPECT_EQ(m_capture->getScreenRect(1, &x, &y, &w, &h), -1);

    int size = 0;
    Ppm thumb;
    ASSERT_TRUE(tavro_test::waitUntil(
        [&] {
            const std::uint8_t *bytes = m_capture->getScreenThumbnail(&size, 0);
            thumb = decodePpm(bytes, size);
            return thumb.width > 0 && thumb.at(thumb.width / 2, thumb.height / 2) == 0xffff00u;
        },
        std::chrono::seconds(10)));
    // 1920 x 1080 comes out at a quarter, 480 x 270.
    EXPECT_EQ(thumb.width, 480);
    EXPECT_EQ(thumb.height, 270);
    // An unknown screen index gives no bytes and sets size to 0.
    EXPECT_EQ(m_capture->getScreenThumbnail(&size, 5), nullptr);
    EXPECT_EQ(size, 0);
    m_windows.destroy(yellow);
}

// A second X server for the suite: without RandR, with openbox and no
// compositing manager. DISPLAY names it only while a test of it runs.
class BareDesktopX : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // DISPLAY is read before starting, because it is put back afterwards, and a missing main
        // server leaves this suite skipped.
        const std::string main = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
        s_server = new tavro_test::Xvfb();
        // "-extension RANDR" disables RandR; the desktop is started without a compositing manager.
        if (!main.empty() && s_server->start("1920x1080x24", {"-extension", "RANDR"})) {
            s_server->startDesktop(false);
        }
        // Restores the main server's name, so the other suites keep talking to it.
        setenv("DISPLAY", main.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        // An empty display name means the server was not started.
        if (s_server->display().empty()) {
            GTEST_SKIP() << "no Xvfb";
        }
        m_mainDisplay = std::getenv("DISPLAY");
        // DISPLAY is switched before the Windows connection and the capture are made, so both
        // connect to the bare server. TearDown releases them before switching it back.
        setenv("DISPLAY", s_server->display().c_str(), 1);
        m_windows = std::make_unique<Windows>();
        ASSERT_TRUE(m_windows->ok());
        ASSERT_FALSE(m_windows->hasRandr());
        ASSERT_TRUE(tavro_test::waitUntil([this] { return m_windows->desktopReady(false); }, std::chrono::seconds(30)))
            << "openbox did not start";
        m_capture.reset(DesktopCaptureInterface::createNew());
    }
    void TearDown() override
    {
        m_capture.reset();
        m_windows.reset();
        if (!m_mainDisplay.empty()) {
            setenv("DISPLAY", m_mainDisplay.c_str(), 1);
        }
    }
    // Waits until the window is listed and has a thumbnail whose middle is
    // `colour`.
    Ppm listedThumbnail(xcb_window_t id, std::uint32_t colour)
    {
        Ppm thumb;
        std::vector<capture_source> list;
        // The wait's result is ignored. On a timeout, the last decoded thumbnail, possibly empty,
        // is returned, and the callers' size checks then fail.
        tavro_test::waitUntil(
            [&] {
                m_capture->getSourceList(&list, false);
                if (find(list, id) == nullptr) {
                    return false;
                }
                int size = 0;
                capture_icon icon;
                const std::uint8_t *bytes = m_capture->getWindowThumbnail(id, &size, &icon);
                thumb = decodePpm(bytes, size);
                return thumb.width > 0 && thumb.at(thumb.width / 2, thumb.height / 2) == colour;
            },
            std::chrono::seconds(20));
        return thumb;
    }

    static tavro_test::Xvfb *s_server;
    std::string m_mainDisplay;
    std::unique_ptr<Windows> m_windows;
    std::unique_ptr<DesktopCaptureInterface> m_capture;
};
tavro_test::Xvfb *BareDesktopX::s_server = nullptr;

TEST_F(BareDesktopX, WithoutRandrTheRootWindowIsTheOneScreenAndLaterCallsStillAnswer)
{
    std::vector<capture_source> list;
    ASSERT_EQ(m_capture->getSourceList(&list, true), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 0);
    int x = -1, y = -1, w = -1, h = -1;
    ASSERT_EQ(m_capture->getScreenRect(0, &x, &y, &w, &h), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    int size = 0;
    // With RandR gone, the screen thumbnail is the root window scaled to 480 x 270.
    const std::uint8_t *bytes = m_capture->getScreenThumbnail(&size, 0);
    const Ppm screen = decodePpm(bytes, size);
    EXPECT_EQ(screen.width, 480);
    EXPECT_EQ(screen.height, 270);

    // No window yet: the window manager's client list is empty, and so is
    // the window list.
    std::vector<capture_source> windows = {{1, "stale"}};
    EXPECT_EQ(m_capture->getSourceList(&windows, false), 0);
    EXPECT_TRUE(windows.empty());

    // The same instance still lists windows afterwards.
    const xcb_window_t blue = m_windows->make(300, 300, 320, 240, 0x0000ff);
    m_windows->map(blue);
    ASSERT_TRUE(m_windows->waitViewable({blue}));
    // The same capture instance that answered the empty list must now list the new window.
    const Ppm thumb = listedThumbnail(blue, 0x0000ffu);
    EXPECT_EQ(thumb.width, 320);
    EXPECT_EQ(thumb.height, 240);
    m_windows->destroy(blue);
}

TEST_F(BareDesktopX, AWindowStickingOutOfTheScreenIsListedWithItsVisiblePart)
{
    const xcb_window_t red = m_windows->make(200, 200, 400, 300, 0xff0000);
    m_windows->map(red);
    ASSERT_TRUE(m_windows->waitViewable({red}));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(tavro_test::waitUntil(
        [&] {
            // The move is asked again on every poll, since the window manager may ignore or undo
            // it. The condition needs the window to reach more than 100 pixels past the right
            // edge.
            m_windows->moveTo(red, 1720, 200);
            return m_capture->getWindowRect(red, &x, &y, &w, &h) == 0 && x + w > 1920 + 100;
        },
        std::chrono::seconds(20)))
        << "the window manager kept the window on the screen: at " << x << "," << y;

    const Ppm thumb = listedThumbnail(red, 0xff0000u);
    // Only the visible part is captured: at x = 1720 that is 1920 - 1720 = 200 columns, with all
    // 300 rows.
    EXPECT_EQ(thumb.width, 1920 - x);
    EXPECT_EQ(thumb.height, 300);
    if (thumb.width > 0) {
        EXPECT_EQ(thumb.at(0, 0), 0xff0000u);
        EXPECT_EQ(thumb.at(thumb.width - 1, thumb.height - 1), 0xff0000u);
    }
    m_windows->destroy(red);
}

TEST(CaptureWithoutDisplay, AnswersEmpty)
{
    const std::string saved = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    // DISPLAY is removed, so the capture has no server to connect to.
    unsetenv("DISPLAY");
    std::unique_ptr<DesktopCaptureInterface> capture(DesktopCaptureInterface::createNew());
    std::vector<capture_source> list = {{1, "x"}};
    // Without a server the capture answers -2 and still empties the given list.
    EXPECT_EQ(capture->getSourceList(&list, true), -2);
    EXPECT_TRUE(list.empty());
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(capture->getWindowRect(1, &x, &y, &w, &h), -2);
    int size = 5;
    EXPECT_EQ(capture->getScreenThumbnail(&size, 0), nullptr);
    // A failing thumbnail call sets size from 5 to 0.
    EXPECT_EQ(size, 0);
    // DISPLAY is restored only when it was set before.
    if (!saved.empty()) {
        setenv("DISPLAY", saved.c_str(), 1);
    }
}
