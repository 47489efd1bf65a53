// What a render draws: the colour, the text and the window name of the test
// pattern that stands in for a decoded video frame. Pure functions, no X11.
#ifndef TAVRO_WEBRTC_MEDIA_RENDER_PATTERN_H
#define TAVRO_WEBRTC_MEDIA_RENDER_PATTERN_H

#include <cstdint>
#include <string>

namespace tavro_webrtc_media {

struct PatternColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const PatternColour &other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// The colour of a stream: a hue taken from a hash of the label, at a fixed
// saturation and brightness, so every label has its own mid-bright colour
// and the same label always the same one.
PatternColour patternColour(const std::string &label);

// Black or white, whichever reads better on `background`.
PatternColour textColourOn(PatternColour background);

// The text line of one frame:
// "label / render id / camera or screen / width x height / frame n"; a
// stream without a known size shows "no video" in place of the size.
std::string patternText(const std::string &label, std::uint32_t renderId, bool screen, int width, int height,
                        std::uint64_t frame);

// The line in the middle of a screen stream's frame:
// "shared screen / width x height" (or "no video").
std::string screenPatternText(int width, int height);

// The render window's name, by which a check from outside finds it:
// "tavro-render ID LABEL".
std::string renderWindowName(std::uint32_t renderId, const std::string &label);

// The pixel value of a colour in a true-colour visual with the given channel
// masks; bits outside the three masks (an alpha channel of a 32-bit visual)
// are set, so the pixel is opaque.
std::uint32_t pixelOf(PatternColour colour, std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                      int depth);

// The colour of a pixel value: the inverse of pixelOf.
PatternColour colourOfPixel(std::uint32_t pixel, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask);

} // namespace tavro_webrtc_media

#endif
