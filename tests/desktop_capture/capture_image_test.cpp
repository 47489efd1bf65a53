// The capture stand-in's pure helpers: scaling, PPM encoding, icon choice,
// titles, the visible part of a window.
#include "capture_image.h"

#include <gtest/gtest.h>

#include <string>

using desktop_capture::Picture;

namespace {

// Builds a picture of one colour; the pixel count is multiplied in size_t, so the 5000 x 1 row and
// larger sizes don't overflow int.
Picture solid(int width, int height, std::uint32_t colour)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, colour);
    return picture;
}

} // namespace

TEST(CaptureImage, ScalesToFitKeepingAspectAndAveraging)
{
    struct Row {
        int width, height, maxWidth, maxHeight, wantWidth, wantHeight;
    };
    // Each row is traced through the smaller of the two ratios. For 1920 x 1080 into 480 x 360,
    // the width ratio 0.25 is below 1/3 and gives 480 x 270. For 800 x 1200, the height ratio 0.3
    // gives 240 x 360. For 5000 x 1, the height 0.096 must come out as one row, never zero.
    const Row rows[] = {
        {1920, 1080, 480, 360, 480, 270}, // wide: the width limits
        {800, 1200, 480, 360, 240, 360},  // tall: the height limits
        {300, 200, 480, 360, 300, 200},   // fits already: unchanged
        {5000, 1, 480, 360, 480, 1},      // a line keeps one row
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const Picture out = desktop_capture::scaleToFit(solid(row.width, row.height, 0x336699), row.maxWidth,
                                                        row.maxHeight);
        EXPECT_EQ(out.width, row.wantWidth);
        EXPECT_EQ(out.height, row.wantHeight);
        // A solid picture must keep its colour through the averaging; only the first and last
        // pixels are checked, after the size is known to match.
        ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(out.width) * out.height);
        EXPECT_EQ(out.pixels.front(), 0x336699u);
        EXPECT_EQ(out.pixels.back(), 0x336699u);
    }
    // Two columns of black and white become grey; an inconsistent picture
    // gives nothing.
    Picture stripes = solid(4, 2, 0);
    // Columns 1 and 3 turn white and columns 0 and 2 stay black, so halving the width pairs one
    // black column with one white one. The expected 0x80 means the 127.5 average rounds up.
    for (int y = 0; y < 2; ++y) {
        stripes.pixels[y * 4 + 1] = stripes.pixels[y * 4 + 3] = 0xffffff;
    }
    const Picture grey = desktop_capture::scaleToFit(stripes, 2, 1);
    ASSERT_EQ(grey.pixels.size(), 2u);
    EXPECT_EQ(grey.pixels[0], 0x808080u);
    // Fifteen pixels for a 4 x 4 picture: both helpers must refuse a pixel count that differs from
    // width times height.
    Picture broken = solid(4, 4, 0);
    broken.pixels.pop_back();
    EXPECT_TRUE(desktop_capture::scaleToFit(broken, 2, 2).pixels.empty());
    EXPECT_TRUE(desktop_capture::encodePpm(broken).empty());
}

TEST(CaptureImage, EncodesBinaryPpm)
{
    // Red sits in bits 16 to 23, so 0x00112233 must come out as the bytes 11 22 33.
    Picture picture = solid(2, 1, 0x00112233);
    picture.pixels[1] = 0xff445566; // alpha is dropped
    const std::vector<std::uint8_t> ppm = desktop_capture::encodePpm(picture);
    const std::string header = "P6\n2 1\n255\n";
    // The header is P6, the size and the maximum 255, each ending in a newline, followed by three
    // bytes for each of the two pixels.
    ASSERT_EQ(ppm.size(), header.size() + 6);
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
    EXPECT_EQ(std::vector<std::uint8_t>(ppm.begin() + header.size(), ppm.end()),
              (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

TEST(CaptureImage, PicksTheIconToShow)
{
    // Icons of 16, 32 and 48 pixels: the 32 one is scaled to 24.
    std::vector<std::uint32_t> items;
    // Icons are laid out one after another as width, height, then width times height pixels. Each
    // pixel's low byte holds its icon's side, so 0x20 shows that the 32 icon was taken over the 48
    // one.
    for (const std::uint32_t side : {16u, 32u, 48u}) {
        items.push_back(side);
        items.push_back(side);
        items.insert(items.end(), side * side, 0xff000000u | side);
    }
    Picture icon = desktop_capture::pickIcon(items.data(), items.size(), 24);
    EXPECT_EQ(icon.width, 24);
    EXPECT_EQ(icon.height, 24);
    EXPECT_EQ(icon.pixels.front(), 0xff000020u);

    // Only small ones: the largest, unscaled.
    icon = desktop_capture::pickIcon(items.data(), 2 + 16 * 16, 24);
    EXPECT_EQ(icon.width, 16);
    EXPECT_EQ(icon.pixels.front(), 0xff000010u);

    // A size that claims more pixels than the value holds ends the walk; a
    // bogus first size gives no icon; so does no value.
    std::vector<std::uint32_t> cut = {16, 16};
    cut.insert(cut.end(), 16 * 16, 0xff000010u);
    // A 4000 x 4000 header followed by only three values must stop the walk, leaving the 16 pixel
    // icon found before it.
    cut.insert(cut.end(), {4000, 4000, 1, 2, 3});
    EXPECT_EQ(desktop_capture::pickIcon(cut.data(), cut.size(), 24).width, 16);
    const std::uint32_t bogus[] = {0xffffffffu, 0xffffffffu, 1};
    EXPECT_TRUE(desktop_capture::pickIcon(bogus, 3, 24).pixels.empty());
    EXPECT_TRUE(desktop_capture::pickIcon(nullptr, 0, 24).pixels.empty());
    // A 2 x 2 icon claims four pixels, but only three follow.
    const std::uint32_t truncated[] = {2, 2, 1, 2, 3};
    EXPECT_TRUE(desktop_capture::pickIcon(truncated, 5, 24).pixels.empty());
}

TEST(CaptureImage, DecodesTitles)
{
    struct Row {
        const char *name;
        std::string in;
        bool utf8;
        std::size_t max;
        std::string want;
    };
    // For UTF-8 the limit counts characters, not bytes: "会议记录" cut at 2 keeps six bytes. One
    // invalid byte makes the whole string read as Latin-1, so 0xE9 becomes C3 A9. The overlong C0
    // AF is refused as UTF-8 and each byte widens: C0 becomes C3 80 and AF becomes C2 AF.
    const Row rows[] = {
        {"utf-8 kept", "会议 – notes", true, 256, "会议 – notes"},
        {"cut by characters", "会议记录", true, 2, "会议"},
        {"invalid utf-8 read as latin-1", "caf\xe9", true, 256, "caf\xc3\xa9"},
        {"overlong form is not utf-8", "\xc0\xaf", true, 256, "\xc3\x80\xc2\xaf"},
        {"latin-1", "na\xefve", false, 256, "na\xc3\xafve"},
        {"latin-1 cut", "abcdef", false, 3, "abc"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.utf8 ? desktop_capture::titleFromUtf8(row.in, row.max)
                           : desktop_capture::titleFromLatin1(row.in, row.max),
                  row.want);
    }
}

TEST(CaptureImage, FindsTheVisiblePartOfAWindow)
{
    struct Row {
        const char *name;
        int x, y, width, height;        // the window on a 1920 x 1080 root
        int wantX, wantY, wantW, wantH; // its visible part, in its own coordinates
    };
    // Offsets count from the window's own corner. A window at (-150, -50) of 400 x 300 shows from
    // (150, 50), leaving 400 - 150 = 250 by 300 - 50 = 250. At (1800, 1000), only 1920 - 1800 =
    // 120 by 1080 - 1000 = 80 remain.
    const Row rows[] = {
        {"on the screen", 100, 100, 400, 300, 0, 0, 400, 300},
        {"out at the right", 1720, 200, 400, 300, 0, 0, 200, 300},
        {"out at the left and top", -150, -50, 400, 300, 150, 50, 250, 250},
        {"out at the bottom right corner", 1800, 1000, 400, 300, 0, 0, 120, 80},
        {"larger than the screen", -10, -10, 4000, 3000, 10, 10, 1920, 1080},
        {"wholly off the screen", 1920, 0, 400, 300, 0, 0, 0, 0},
        {"wholly above it", 0, -300, 400, 300, 0, 0, 0, 0},
        {"no size", 10, 10, 0, 300, 0, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const desktop_capture::Area area = desktop_capture::visiblePart(row.x, row.y, row.width, row.height, 1920,
                                                                        1080);
        // A zero wanted width marks an empty area; for those rows the coordinates are not checked.
        if (row.wantW == 0) {
            EXPECT_TRUE(area.empty());
            continue;
        }
        EXPECT_EQ(area.x, row.wantX);
        EXPECT_EQ(area.y, row.wantY);
        EXPECT_EQ(area.width, row.wantW);
        EXPECT_EQ(area.height, row.wantH);
    }
}
