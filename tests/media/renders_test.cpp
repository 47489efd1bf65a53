// Local streams and the bookkeeping of renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

#include "engine_fixture.h"
#include "render_pattern.h"

using namespace media_test;

// Twenty renders of one stream go into the same target, and every other one is stopped at once.
// Ids must therefore stay unique against renders that were freed and renders that are still live,
// so an allocator that handed a freed id back out would fail the insert.
TEST_F(EngineTest, RenderIdsAreNonZeroAndNeverReused)
{
    // Every startRenderStream below names the label "10". The next test shows that a render of a
    // label no stream has is refused.
    addMainStream("10");
    std::set<std::uint32_t> seen;
    tavro_webrtc::render_info target;
    // startRenderStream overwrites renderId on each call but leaves this label as it is set here,
    // as the check after the loop shows. The stream is chosen only by the string argument.
    target.label = "ignored: the label argument counts";
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(engine->startRenderStream(0x2a00001, &target, "10", false, false));
        EXPECT_NE(0u, target.renderId);
        EXPECT_TRUE(seen.insert(target.renderId).second) << target.renderId;
        // Only even rounds stop their render (0, 2, … 18), so ten renders are still running when
        // the engine is started again.
        if (i % 2 == 0) {
            ASSERT_TRUE(engine->stopRenderStream(target.renderId, "10"));
        }
    }
    EXPECT_EQ("ignored: the label argument counts", target.label);

    // Nor by a later engine of the same process.
    start(tavro_webrtc_media::defaultDevices());
    // The stream is added again before rendering on the restarted engine. Its first id must still
    // differ from all twenty seen before.
    addMainStream("10");
    ASSERT_TRUE(engine->startRenderStream(0x2a00001, &target, "10", false, false));
    EXPECT_TRUE(seen.insert(target.renderId).second);
}

// Each refused call has exactly one bad argument: a label no stream has, a zero window, or a null
// render_info. None of the three writes an id into target, so renderId stays 0.
TEST_F(EngineTest, UnknownRendersAndStreamsAreRefused)
{
    addMainStream("10");
    tavro_webrtc::render_info target;
    EXPECT_FALSE(engine->startRenderStream(0x2a00001, &target, "nope", false, false));
    EXPECT_FALSE(engine->startRenderStream(0, &target, "10", false, false));
    EXPECT_FALSE(engine->startRenderStream(0x2a00001, nullptr, "10", false, false));
    EXPECT_EQ(0u, target.renderId);

    ASSERT_TRUE(engine->startRenderStream(0x2a00001, &target, "10", false, false));
    const auto id = target.renderId;
    // Width is preset to -1 so that a refused getRenderResolution is seen to leave its outputs
    // untouched.
    int width = -1, height = -1;
    // A stop needs both an id that was issued and the label the render was started on. An id 1000
    // past the real one and the label "11" are each refused.
    EXPECT_FALSE(engine->stopRenderStream(id + 1000, "10"));
    EXPECT_FALSE(engine->stopRenderStream(id, "11"));
    EXPECT_FALSE(engine->getRenderResolution(id + 1000, width, height));
    EXPECT_EQ(-1, width);
    EXPECT_TRUE(engine->stopRenderStream(id, "10"));
    // Once stopped, an id is gone. A second stop and a later resolution query both fail.
    EXPECT_FALSE(engine->stopRenderStream(id, "10"));
    EXPECT_FALSE(engine->getRenderResolution(id, width, height));
}

// A render reports its stream's current size. The main stream starts at 1280 x 720 and
// changeCameraResolution moves it to 320 x 180. A remote stream reports its camera or screen size,
// depending on the flag passed at start.
TEST_F(EngineTest, RenderResolutionFollowsItsStream)
{
    addMainStream("10");
    tavro_webrtc::render_info local, remote, screen, audioOnly;
    ASSERT_TRUE(engine->startRenderStream(1, &local, "10", false, false));
    int width = 0, height = 0;
    ASSERT_TRUE(engine->getRenderResolution(local.renderId, width, height));
    EXPECT_EQ(1280, width);
    EXPECT_EQ(720, height);
    ASSERT_TRUE(engine->changeCameraResolution("10", 320, 180));
    ASSERT_TRUE(engine->getRenderResolution(local.renderId, width, height));
    EXPECT_EQ(320, width);
    EXPECT_EQ(180, height);
    // A zero width and an unknown label both leave the resolution unchanged and return false.
    EXPECT_FALSE(engine->changeCameraResolution("10", 0, 180));
    EXPECT_FALSE(engine->changeCameraResolution("11", 320, 180));

    // Remote streams once an offer names them.
    EXPECT_FALSE(engine->startRenderStream(1, &remote, "streamA", false, false));
    ASSERT_TRUE(engine->setRemoteDescription(conferenceOffer(), "offer"));
    ASSERT_TRUE(engine->startRenderStream(2, &remote, "streamA", false, false));
    // With the screen flag true, the same remote label renders its screen share, which reports
    // 1920 x 1080 instead of the camera's 1280 x 720.
    ASSERT_TRUE(engine->startRenderStream(3, &screen, "streamA", true, false));
    ASSERT_TRUE(engine->getRenderResolution(remote.renderId, width, height));
    EXPECT_EQ(1280, width);
    ASSERT_TRUE(engine->getRenderResolution(screen.renderId, width, height));
    EXPECT_EQ(1920, width);
    EXPECT_EQ(1080, height);

    // A stream without video renders, but has no size to tell.
    ASSERT_TRUE(engine->startRenderStream(4, &audioOnly, "mixedmslabel", false, false));
    EXPECT_FALSE(engine->getRenderResolution(audioOnly.renderId, width, height));

    // A render outlives its stream until it is stopped, without a size.
    ASSERT_EQ(0, engine->deleteLocalStream("10"));
    EXPECT_FALSE(engine->getRenderResolution(local.renderId, width, height));
    EXPECT_TRUE(engine->stopRenderStream(local.renderId, "10"));
}

// Stream calls return 0 or -1, while the enable and bandwidth calls return bool. A track for a
// stream that does not exist yet is refused.
TEST_F(EngineTest, LocalStreamBookkeeping)
{
    const auto cam = camera();
    EXPECT_EQ(-1, engine->addVideoTrack("1", "1_video", &cam, 640, 480, 30, 256));
    ASSERT_EQ(0, engine->createLocalStream("1"));
    EXPECT_EQ(-1, engine->createLocalStream("1")); // labels are unique
    EXPECT_EQ(-1, engine->createLocalStream(""));
    // A label that holds a line break is refused, just like an empty one.
    EXPECT_EQ(-1, engine->createLocalStream("2\r\na=x"));
    EXPECT_EQ(-1, engine->addVideoTrack("1", "1_video", &cam, 0, 480, 30, 256));
    EXPECT_EQ(-1, engine->addAudioTrack("1", "1\n_audio"));
    ASSERT_EQ(0, engine->addVideoTrack("1", "1_video", &cam, 640, 480, 30, 256));
    // Adding the same track id to a stream a second time is refused.
    EXPECT_EQ(-1, engine->addVideoTrack("1", "1_video", &cam, 640, 480, 30, 256));
    ASSERT_EQ(0, engine->addAudioTrack("1", "1_audio"));
    // Unlike createLocalStream, createLocalChannel accepts a repeated label. Only an empty label
    // is refused.
    EXPECT_EQ(0, engine->createLocalChannel("local_channel_label"));
    EXPECT_EQ(0, engine->createLocalChannel("local_channel_label"));
    EXPECT_EQ(-1, engine->createLocalChannel(""));

    EXPECT_TRUE(engine->enableLocalAudio("1", false));
    EXPECT_TRUE(engine->enableLocalVideo("1", false));
    EXPECT_FALSE(engine->enableLocalAudio("2", false));
    // Only the "video" kind with a positive rate is accepted here. Zero and the "data" kind are
    // both refused.
    EXPECT_TRUE(engine->setBandwidth("video", 512));
    EXPECT_FALSE(engine->setBandwidth("video", 0));
    EXPECT_FALSE(engine->setBandwidth("data", 512));

    // A stream with only a screen has no camera to switch.
    ASSERT_EQ(0, engine->createLocalStream("3"));
    ASSERT_EQ(0, engine->addScreenTrack("3", "3_video", true, 20, 0, 0));
    EXPECT_FALSE(engine->enableLocalVideo("3", false));
    EXPECT_FALSE(engine->changeCameraResolution("3", 640, 480));

    EXPECT_EQ(0, engine->deleteLocalStream("1"));
    EXPECT_EQ(-1, engine->deleteLocalStream("1"));
    // Deleting frees the label, so creating "1" succeeds again.
    EXPECT_EQ(0, engine->createLocalStream("1")); // free again
}

// The checks match an HSV colour with value 0.85 and saturation 0.65. The brightest channel is
// 0.85 × 255 = 216.75, which rounds to 217. The darkest is 216.75 × (1 − 0.65) ≈ 75.9, which
// rounds to 76.
TEST(RenderPattern, ColourIsAStableMidBrightFunctionOfTheLabel)
{
    using tavro_webrtc_media::patternColour;
    const std::string labels[] = {"", "0", "1", "4711", "9999", "streamA", "ep-bob-stream", "mixedmslabel"};
    std::set<std::tuple<int, int, int>> seen;
    for (const auto &label : labels) {
        SCOPED_TRACE(label);
        const auto colour = patternColour(label);
        // The same label passed again as a fresh string copy must give the same colour.
        EXPECT_EQ(colour, patternColour(std::string(label))); // no hidden state
        const int high = std::max({colour.red, colour.green, colour.blue});
        const int low = std::min({colour.red, colour.green, colour.blue});
        EXPECT_EQ(217, high); // value 0.85
        EXPECT_EQ(76, low);   // saturation 0.65
        seen.insert({colour.red, colour.green, colour.blue});
    }
    // Neighbouring labels (the program's numbers) get different colours.
    EXPECT_EQ(std::size(labels), seen.size());
}

// The pattern text reads "label / render N / camera or screen / W x H / frame N", with "no video"
// in place of the size when it is 0 x 0. The window name is "tavro-render", the id and the label.
TEST(RenderPattern, TextAndWindowName)
{
    using tavro_webrtc_media::patternText;
    EXPECT_EQ("4711 / render 3 / camera / 1280 x 720 / frame 1", patternText("4711", 3, false, 1280, 720, 1));
    EXPECT_EQ("streamA / render 12 / screen / 1920 x 1080 / frame 250",
              patternText("streamA", 12, true, 1920, 1080, 250));
    EXPECT_EQ("mixedmslabel / render 4 / camera / no video / frame 7", patternText("mixedmslabel", 4, false, 0, 0, 7));
    EXPECT_EQ("tavro-render 12 streamA", tavro_webrtc_media::renderWindowName(12, "streamA"));
}

TEST(RenderPattern, PixelValuesFollowTheVisual)
{
    using tavro_webrtc_media::colourOfPixel;
    using tavro_webrtc_media::pixelOf;
    // pixelOf places each channel under its mask, scaled to that mask's width. For 5-6-5: red 18 ×
    // 31 / 255 ≈ 2 gives 2 << 11 = 0x1000, green 171 × 63 / 255 ≈ 42 gives 42 << 5 = 0x540, and
    // blue 240 × 31 / 255 ≈ 29.2 gives 0x1d, for a total of 0x155d. At depth 32, the bits outside
    // the masks are all set, as 0xff.
    const tavro_webrtc_media::PatternColour colour{0x12, 0xab, 0xf0};
    struct Visual {
        std::uint32_t red, green, blue;
        int depth;
        std::uint32_t pixel;
    };
    const Visual visuals[] = {
        {0xff0000, 0x00ff00, 0x0000ff, 24, 0x12abf0},   // the usual 24-bit visual
        {0xff0000, 0x00ff00, 0x0000ff, 32, 0xff12abf0}, // ARGB: opaque
        {0x0000ff, 0x00ff00, 0xff0000, 24, 0xf0ab12},   // BGR
        {0xf800, 0x07e0, 0x001f, 16, 0x155d},           // 5-6-5
    };
    for (const auto &v : visuals) {
        SCOPED_TRACE(v.depth);
        EXPECT_EQ(v.pixel, pixelOf(colour, v.red, v.green, v.blue, v.depth));
        // The round trip is checked only at 24 bits and up, because 5-6-5 drops low bits: red 0x12
        // becomes 2 and cannot come back as 0x12.
        if (v.depth >= 24) {
            EXPECT_EQ(colour, colourOfPixel(v.pixel, v.red, v.green, v.blue));
        }
    }
}
