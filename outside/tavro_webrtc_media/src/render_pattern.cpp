/*
 * Turns a stream label into the colour, the text lines and the window name of a test pattern, and
 * converts 8-bit colours to and from the pixel values of a true-colour visual. patternColour
 * hashes the label to a hue and converts it from HSV to RGB, and textColourOn then picks black or
 * white text for that colour. pixelOf and colourOfPixel scale each channel into or out of the bits
 * of its mask, so they work for any mask layout.
 */
#include "render_pattern.h"

#include <cmath>

namespace tavro_webrtc_media {

namespace {

// FNV-1a: a stable, well spread hash of the label's bytes.
std::uint32_t hashOf(const std::string &text)
{
    // The seed and the multiplier are the 32-bit FNV-1a constants; the same bytes always give the
    // same hash.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Places the 8-bit channel value into the mask's bits.
std::uint32_t scaleInto(std::uint8_t value, std::uint32_t mask)
{
    // A zero mask has no bits to place a channel in, and returning early also keeps the shift loop
    // below from running forever.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    // max is the channel's largest value: for a 16-bit red mask 0xf800 the shift is 11 and max is
    // 31.
    const std::uint32_t max = mask >> shift;
    // This rounds to the nearest step: with mask 0xf800, value 255 gives (255*31+127)/255 = 31,
    // shifted to 0xf800, and value 128 gives 16.
    return ((static_cast<std::uint32_t>(value) * max + 127u) / 255u) << shift;
}

std::uint8_t scaleFrom(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const std::uint32_t max = mask >> shift;
    // This is the inverse rounding: pixel 0xf800 with mask 0xf800 gives (31*255+15)/31 = 255.
    return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255u + max / 2) / max);
}

} // namespace

PatternColour patternColour(const std::string &label)
{
    // Hue in degrees; saturation 0.65 and value 0.85 keep the colour away
    // from black and white, so the text stays readable.
    const double hue = static_cast<double>(hashOf(label) % 360u);
    const double value = 0.85;
    const double chroma = value * 0.65;
    // The hue is below 360, so the sector runs from 0 to just under 6, and its integer part picks
    // one of the six cases below (5 falls to default).
    const double sector = hue / 60.0;
    const double x = chroma * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(sector)) {
    case 0:
        r = chroma, g = x;
        break;
    case 1:
        r = x, g = chroma;
        break;
    case 2:
        g = chroma, b = x;
        break;
    case 3:
        g = x, b = chroma;
        break;
    case 4:
        r = x, b = chroma;
        break;
    default:
        r = chroma, b = x;
        break;
    }
    // m lifts every channel to the same floor. Hue 0, for example, gives r = chroma + m = 0.85,
    // which is 217, and g = b = m, which is 76.
    const double m = value - chroma;
    auto channel = [m](double v) { return static_cast<std::uint8_t>(std::lround((v + m) * 255.0)); };
    return PatternColour{channel(r), channel(g), channel(b)};
}

PatternColour textColourOn(PatternColour background)
{
    // This is integer Rec. 601 luma. For (217, 76, 76) it is 118159/1000 = 118, which is not above
    // 140, so the text is white.
    const int luma = (299 * background.red + 587 * background.green + 114 * background.blue) / 1000;
    return luma > 140 ? PatternColour{0, 0, 0} : PatternColour{255, 255, 255};
}

std::string patternText(const std::string &label, std::uint32_t renderId, bool screen, int width, int height,
                        std::uint64_t frame)
{
    // A zero or negative width or height counts as an unknown size.
    const std::string size = width > 0 && height > 0 ? std::to_string(width) + " x " + std::to_string(height)
                                                     : std::string("no video");
    return label + " / render " + std::to_string(renderId) + " / " + (screen ? "screen" : "camera") + " / " + size +
           " / frame " + std::to_string(frame);
}

std::string screenPatternText(int width, int height)
{
    const std::string size = width > 0 && height > 0 ? std::to_string(width) + " x " + std::to_string(height)
                                                     : std::string("no video");
    return "shared screen / " + size;
}

std::string renderWindowName(std::uint32_t renderId, const std::string &label)
{
    return "tavro-render " + std::to_string(renderId) + " " + label;
}

std::uint32_t pixelOf(PatternColour colour, std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                      int depth)
{
    std::uint32_t pixel = scaleInto(colour.red, redMask) | scaleInto(colour.green, greenMask) |
                          scaleInto(colour.blue, blueMask);
    // used holds the bits that a depth-bit pixel has. The depth >= 32 case avoids shifting a
    // 32-bit value by 32. With depth 32 and 8-bit masks 0xff0000/0x00ff00/0x0000ff, the extra bits
    // are 0xff000000; with depth 24 there are none.
    const std::uint32_t used = depth >= 32 ? 0xffffffffu : ((1u << depth) - 1u);
    return pixel | (used & ~(redMask | greenMask | blueMask));
}

PatternColour colourOfPixel(std::uint32_t pixel, std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask)
{
    return PatternColour{scaleFrom(pixel, redMask), scaleFrom(pixel, greenMask), scaleFrom(pixel, blueMask)};
}

} // namespace tavro_webrtc_media
