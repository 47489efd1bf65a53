// A desktop-capture instance with canned windows and screens for the share
// picker's tests: thumbnails are small PPMs of one colour, a source without a
// colour has no thumbnail. Installed as the program's capture factory for
// the life of the object.
#pragma once

#include "DesktopCapture.h"

#include <cstdint>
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
};

class CannedCapture : public DesktopCaptureInterface {
public:
    explicit CannedCapture(std::shared_ptr<CannedDesktop> desktop) : m_desktop(std::move(desktop)) {}

    int getScreenRect(std::int64_t, int *, int *, int *, int *) override { return -1; }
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
    int getWindowRect(std::int64_t, int *, int *, int *, int *) override { return -1; }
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
