// A desktop-capture instance with canned windows and screens for the share
// picker's tests: thumbnails are small PPMs of one colour, a source without a
// colour has no thumbnail. Installed as the program's capture factory for
// the life of the object.
#pragma once

#include "DesktopCapture.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CannedSource {
    std::int64_t id = 0;
    std::string title;
    std::uint32_t colour = 0; // 0: no thumbnail
};

struct CannedDesktop {
    std::vector<CannedSource> screens;
    std::vector<CannedSource> windows;
    std::vector<std::int64_t> selected; // every selectWindow
    // Rectangles (x, y, width, height) by id; a source without one has none.
    std::map<std::int64_t, std::array<int, 4>> screenRects;
    std::map<std::int64_t, std::array<int, 4>> windowRects;
    int windowRectsAsked = 0; // every getWindowRect
};

class CannedCapture : public DesktopCaptureInterface {
public:
    explicit CannedCapture(std::shared_ptr<CannedDesktop> desktop) : m_desktop(std::move(desktop)) {}

    int getScreenRect(std::int64_t id, int *x, int *y, int *width, int *height) override
    {
        return rect(m_desktop->screenRects, id, x, y, width, height);
    }
    int getSourceList(std::vector<capture_source> *list, bool screens) override
    {
        list->clear();
        for (const CannedSource &source : screens ? m_desktop->screens : m_desktop->windows) {
            list->push_back(capture_source{source.id, source.title});
        }
        return 0;
    }
    int selectWindow(std::int64_t id) override
    {
        m_desktop->selected.push_back(id);
        return 0;
    }
    int getWindowRect(std::int64_t id, int *x, int *y, int *width, int *height) override
    {
        ++m_desktop->windowRectsAsked;
        return rect(m_desktop->windowRects, id, x, y, width, height);
    }
    const std::uint8_t *getWindowThumbnail(std::int64_t id, int *size, capture_icon *icon) override
    {
        *icon = capture_icon{2, 2, m_icon};
        return thumbnail(m_desktop->windows, id, size);
    }
    const std::uint8_t *getScreenThumbnail(int *size, std::int64_t id) override
    {
        return thumbnail(m_desktop->screens, id, size);
    }

private:
    static int rect(const std::map<std::int64_t, std::array<int, 4>> &rects, std::int64_t id, int *x, int *y,
                    int *width, int *height)
    {
        const auto found = rects.find(id);
        if (found == rects.end()) {
            return -1;
        }
        *x = found->second[0];
        *y = found->second[1];
        *width = found->second[2];
        *height = found->second[3];
        return 0;
    }
    const std::uint8_t *thumbnail(const std::vector<CannedSource> &sources, std::int64_t id, int *size)
    {
        *size = 0;
        for (const CannedSource &source : sources) {
            if (source.id == id && source.colour != 0) {
                const std::string header = "P6\n32 18\n255\n";
                m_bytes.assign(header.begin(), header.end());
                for (int i = 0; i < 32 * 18; ++i) {
                    m_bytes.push_back(static_cast<std::uint8_t>(source.colour >> 16));
                    m_bytes.push_back(static_cast<std::uint8_t>(source.colour >> 8));
                    m_bytes.push_back(static_cast<std::uint8_t>(source.colour));
                }
                *size = static_cast<int>(m_bytes.size());
                return m_bytes.data();
            }
        }
        return nullptr;
    }

    std::shared_ptr<CannedDesktop> m_desktop;
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_icon[4] = {0xffff0000u, 0xffff0000u, 0xffff0000u, 0xffff0000u};
};

// Puts a canned desktop in place of the capture library while it lives.
class CannedCaptureScope {
public:
    explicit CannedCaptureScope(std::shared_ptr<CannedDesktop> desktop)
    {
        DesktopCapture::setFactory([desktop] { return new CannedCapture(desktop); });
    }
    ~CannedCaptureScope() { DesktopCapture::setFactory(nullptr); }
};
