// Pure helpers of the capture stand-in (see capture_image.h).
#include "capture_image.h"

#include <algorithm>
#include <cmath>

namespace desktop_capture {

namespace {

// A picture is usable only when both sides are positive and it holds exactly width × height
// pixels; the product is taken in size_t so large sides do not overflow int.
bool consistent(const Picture &picture)
{
    return picture.width > 0 && picture.height > 0 &&
           picture.pixels.size() == static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

// Length of the UTF-8 sequence starting at text[i], 0 when it is not a valid
// one.
std::size_t sequenceLength(const std::string &text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Lead bytes 0x80–0xBF (continuations) and 0xF8 and above match no branch and give 0.
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this check also keeps byte() inside
    // the string in the loop below.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length: 0xC0 0x80 decodes to 0, below smallest[2] = 0x80, so this overlong form
    // is rejected.
    if (code < smallest[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
        return 0;
    }
    return length;
}

} // namespace

Picture scaleToFit(const Picture &source, int maxWidth, int maxHeight)
{
    if (!consistent(source) || maxWidth <= 0 || maxHeight <= 0) {
        return {};
    }
    // Pictures that already fit are returned as they are; nothing is ever enlarged.
    if (source.width <= maxWidth && source.height <= maxHeight) {
        return source;
    }
    // The scale that makes the picture fit, the same for both sides.
    const double scale = std::min(static_cast<double>(maxWidth) / source.width,
                                  static_cast<double>(maxHeight) / source.height);
    Picture target;
    // The clamp keeps at least one pixel: 10000 × 1 into 480 × 360 gives scale 0.048, height
    // lround(0.048) = 0, clamped to 1.
    target.width = std::clamp(static_cast<int>(std::lround(source.width * scale)), 1, maxWidth);
    target.height = std::clamp(static_cast<int>(std::lround(source.height * scale)), 1, maxHeight);
    target.pixels.resize(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height));
    for (int ty = 0; ty < target.height; ++ty) {
        // Each target pixel averages the source box [x0, x1) × [y0, y1); the max keeps each box at
        // least one pixel wide. Example: 1000 × 500 into 480 × 360 gives scale 0.48 and 480 × 240;
        // target (0, 0) averages source rows 0–1 and columns 0–1.
        const int y0 = static_cast<int>(static_cast<long long>(ty) * source.height / target.height);
        const int y1 = std::max(y0 + 1,
                                static_cast<int>(static_cast<long long>(ty + 1) * source.height / target.height));
        for (int tx = 0; tx < target.width; ++tx) {
            const int x0 = static_cast<int>(static_cast<long long>(tx) * source.width / target.width);
            const int x1 = std::max(x0 + 1,
                                    static_cast<int>(static_cast<long long>(tx + 1) * source.width / target.width));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const std::uint32_t *row = source.pixels.data() + static_cast<std::size_t>(y) * source.width;
                for (int x = x0; x < x1; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += (row[x] >> (8 * c)) & 0xff;
                    }
                }
            }
            const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                // Each of the four bytes, alpha included, is averaged on its own and rounded to
                // nearest by adding half the count.
                pixel |= static_cast<std::uint32_t>((sum[c] + count / 2) / count) << (8 * c);
            }
            target.pixels[static_cast<std::size_t>(ty) * target.width + tx] = pixel;
        }
    }
    return target;
}

std::vector<std::uint8_t> encodePpm(const Picture &picture)
{
    if (!consistent(picture)) {
        return {};
    }
    // Binary PPM header "P6", the two sides and maximum value 255; the body is three bytes a
    // pixel, so alpha is dropped.
    const std::string header = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) +
                               "\n255\n";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.reserve(header.size() + picture.pixels.size() * 3);
    for (const std::uint32_t pixel : picture.pixels) {
        // From 0xAARRGGBB the bytes are written red, green, blue.
        out.push_back(static_cast<std::uint8_t>(pixel >> 16));
        out.push_back(static_cast<std::uint8_t>(pixel >> 8));
        out.push_back(static_cast<std::uint8_t>(pixel));
    }
    return out;
}

Picture pickIcon(const std::uint32_t *items, std::size_t count, int want)
{
    if (items == nullptr || want <= 0) {
        return {};
    }
    // Icons larger than this are not read: a window could claim any size.
    constexpr std::uint32_t kLargest = 1024;
    const std::uint32_t *best = nullptr;
    std::uint32_t bestWidth = 0;
    std::uint32_t bestHeight = 0;
    std::size_t at = 0;
    // `items` is a run of entries, each a width, a height and then width × height pixels. Reading
    // stops at the first entry that is empty, larger than kLargest or longer than what is left;
    // the entries before it still count.
    while (count - at >= 2) {
        const std::uint32_t width = items[at];
        const std::uint32_t height = items[at + 1];
        if (width == 0 || height == 0 || width > kLargest || height > kLargest ||
            static_cast<std::size_t>(width) * height > count - at - 2) {
            break;
        }
        const std::uint32_t *pixels = items + at + 2;
        const bool bigEnough = width >= static_cast<std::uint32_t>(want);
        const bool bestBigEnough = bestWidth >= static_cast<std::uint32_t>(want);
        // The smallest of those at least `want` wide, else the largest.
        if (best == nullptr || (bigEnough && (!bestBigEnough || width < bestWidth)) ||
            (!bigEnough && !bestBigEnough && width > bestWidth)) {
            best = pixels;
            bestWidth = width;
            bestHeight = height;
        }
        at += 2 + static_cast<std::size_t>(width) * height;
    }
    if (best == nullptr) {
        return {};
    }
    Picture icon;
    icon.width = static_cast<int>(bestWidth);
    icon.height = static_cast<int>(bestHeight);
    icon.pixels.assign(best, best + static_cast<std::size_t>(bestWidth) * bestHeight);
    return scaleToFit(icon, want, want);
}

std::string titleFromUtf8(const std::string &text, std::size_t maxChars)
{
    std::string out;
    std::size_t chars = 0;
    // Counts characters, not bytes, so a multi-byte character uses one of maxChars.
    for (std::size_t i = 0; i < text.size() && chars < maxChars; ++chars) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            // One invalid sequence anywhere makes the whole text, from its start, be read as
            // Latin-1 instead.
            return titleFromLatin1(text, maxChars);
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

std::string titleFromLatin1(const std::string &text, std::size_t maxChars)
{
    std::string out;
    // In Latin-1 each byte is one character, encoded as one UTF-8 byte below 0x80 and as two bytes
    // otherwise (0xE9 becomes 0xC3 0xA9).
    for (std::size_t i = 0; i < text.size() && i < maxChars; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back(static_cast<char>(0xc0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3f)));
        }
    }
    return out;
}

Area visiblePart(int rootX, int rootY, int width, int height, int rootWidth, int rootHeight)
{
    // In 64 bits: the sums of X's 16-bit values never overflow.
    const long long left = std::max<long long>(rootX, 0);
    const long long top = std::max<long long>(rootY, 0);
    const long long right = std::min<long long>(static_cast<long long>(rootX) + width, rootWidth);
    const long long bottom = std::min<long long>(static_cast<long long>(rootY) + height, rootHeight);
    if (width <= 0 || height <= 0 || right <= left || bottom <= top) {
        return Area();
    }
    // The area is relative to the window's own origin. Example: a window at x = −10, 100 wide, on
    // a 1920-wide root gives left 0 and right 90, so x 10 and width 90; no overlap gives an empty
    // Area.
    return Area{static_cast<int>(left - rootX), static_cast<int>(top - rootY), static_cast<int>(right - left),
                static_cast<int>(bottom - top)};
}

} // namespace desktop_capture
