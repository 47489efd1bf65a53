// Pure helpers of the capture stand-in: scaling a captured picture down,
// encoding it, choosing and sizing a window icon, decoding window titles,
// finding the part of a window that lies on the screen.
// No state, no X connection: every function works on the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace desktop_capture {

// A picture of 0x00RRGGBB (or 0xAARRGGBB) pixels, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// `source` scaled to fit within maxWidth x maxHeight, keeping its aspect
// ratio (at least 1 x 1); each target pixel is the average of the source
// pixels it covers. A picture that fits already is returned unchanged; an
// empty or inconsistent one gives an empty picture.
Picture scaleToFit(const Picture &source, int maxWidth, int maxHeight);

// A binary PPM ("P6") of the picture's colours; empty for an empty picture.
std::vector<std::uint8_t> encodePpm(const Picture &picture);

// The icon to show at `want` x `want` from a _NET_WM_ICON value (32-bit
// items: width, height, width x height pixels, then the next size): the
// smallest icon at least `want` wide, else the largest, scaled to fit
// `want` x `want`. Items that do not fit the value's length end the walk;
// an empty picture when none is usable.
Picture pickIcon(const std::uint32_t *items, std::size_t count, int want);

// A window title as UTF-8: `utf8` text is kept when it is valid UTF-8,
// anything else is read as Latin-1; cut at `maxChars` characters.
std::string titleFromUtf8(const std::string &text, std::size_t maxChars);
std::string titleFromLatin1(const std::string &text, std::size_t maxChars);

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The part of a window of `width` x `height` at (rootX, rootY) on the root
// window that lies within the root's `rootWidth` x `rootHeight`, in the
// window's own coordinates; empty when none does. Without a compositing
// manager the server reads a window's pixels only there.
Area visiblePart(int rootX, int rootY, int width, int height, int rootWidth, int rootHeight);

} // namespace desktop_capture
