// The device lists and TAVRO_MEDIA_DEVICES.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine_fixture.h"

using namespace media_test;
using tavro_webrtc_media::devicesFrom;
using tavro_webrtc_media::DeviceTable;

namespace {

// Expected device names for each kind, in table order. The leading "!" works for any of the three
// lists, as the microphone case shows.
struct Expected {
    std::vector<std::string> cameras; // "!" marks an occupied one
    std::vector<std::string> microphones;
    std::vector<std::string> speakers;
};

// Turns devices into names, adding "!" to an occupied one when showOccupied is set. As a side
// check it requires each index to equal its position, so a gap or a reordered table fails here.
std::vector<std::string> names(const std::vector<tavro_webrtc_media::Device> &devices, bool showOccupied)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(static_cast<int>(i), devices[i].info.index);
        out.push_back((showOccupied && devices[i].occupied ? "!" : "") + devices[i].info.name);
    }
    return out;
}

} // namespace

// Traces how devicesFrom reads the variable. Unset and empty both give the defaults, one device
// per kind. A key replaces only its own list. Names are trimmed, so "Front, USB Camera " gives
// "Front" and "USB Camera". An empty or blank value gives an empty list. A bare "!" gives no
// device. Empty items and a trailing ";" are dropped. "webcam=X" and "speaker" without "=" count
// as two problems and leave the defaults. A repeated key keeps its last value.
TEST(MediaDevices, TableFromTheEnvironmentValue)
{
    struct Case {
        const char *value; // null: variable not set
        Expected expected;
        std::size_t problems;
    };
    const Expected defaults{{"Tavro Camera"}, {"Tavro Microphone"}, {"Tavro Speaker"}};
    const Case cases[] = {
        {nullptr, defaults, 0},
        {"", defaults, 0},
        {"camera=Front, USB Camera ;speaker=Desk", {{"Front", "USB Camera"}, {"Tavro Microphone"}, {"Desk"}}, 0},
        {"camera=;microphone=;speaker=", {{}, {}, {}}, 0},
        {"microphone=  ", {{"Tavro Camera"}, {}, {"Tavro Speaker"}}, 0},
        {"camera=!Busy,Free", {{"!Busy", "Free"}, {"Tavro Microphone"}, {"Tavro Speaker"}}, 0},
        {"camera=!", {{}, {"Tavro Microphone"}, {"Tavro Speaker"}}, 0},
        {"microphone=!Mic", {{"Tavro Camera"}, {"!Mic"}, {"Tavro Speaker"}}, 0},
        {"camera=A,,B;", {{"A", "B"}, {"Tavro Microphone"}, {"Tavro Speaker"}}, 0},
        {"webcam=X;speaker", defaults, 2},
        {"camera=A;camera=B", {{"B"}, {"Tavro Microphone"}, {"Tavro Speaker"}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        std::vector<std::string> problems;
        // The problems list is an optional out parameter: the next test passes nullptr.
        const DeviceTable table = devicesFrom(c.value, &problems);
        EXPECT_EQ(c.expected.cameras, names(table.cameras, true));
        EXPECT_EQ(c.expected.microphones, names(table.microphones, true));
        EXPECT_EQ(c.expected.speakers, names(table.speakers, true));
        EXPECT_EQ(c.problems, problems.size());
    }
}

// Ids are the kind's name, a dash and the position, so "camera=A,B" gives camera-0 and camera-1,
// and the default microphone and speaker each get "-0".
TEST(MediaDevices, IdsNameKindAndPosition)
{
    const DeviceTable table = devicesFrom("camera=A,B", nullptr);
    ASSERT_EQ(2u, table.cameras.size());
    EXPECT_EQ("camera-0", table.cameras[0].info.id);
    EXPECT_EQ("camera-1", table.cameras[1].info.id);
    EXPECT_EQ("microphone-0", table.microphones[0].info.id);
    EXPECT_EQ("speaker-0", table.speakers[0].info.id);
}

// Unsetting the variable in TearDown, which also runs after a failed assertion, keeps a value set
// here from reaching engines made by later tests.
class EnvironmentDevices : public ::testing::Test {
protected:
    void TearDown() override { unsetenv(tavro_webrtc_media::kDevicesVariable); }
};

TEST_F(EnvironmentDevices, TheEngineListsWhatTheVariableSays)
{
    // Asks for two cameras, the first of them occupied, an empty microphone list and one speaker.
    // The variable is set before the engine is created.
    setenv(tavro_webrtc_media::kDevicesVariable, "camera=!Busy Cam,Free Cam;microphone=;speaker=S", 1);
    std::unique_ptr<tavro_webrtc_interface> engine(tavro_webrtc_interface::createNew());
    // The list starts with a stale entry to show that each get call replaces the contents rather
    // than appending. The return value is the count.
    std::vector<tavro_webrtc::device_info> list = {{9, "stale", "stale"}};
    EXPECT_EQ(2, engine->getVideoDevices(list));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("Busy Cam", list[0].name);
    EXPECT_EQ(1, list[1].index);
    EXPECT_EQ(0, engine->getMicrophoneDevices(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(1, engine->getSpeakerDevices(list));

    // The occupied camera cannot give a track; the free one can.
    ASSERT_EQ(0, engine->createLocalStream("1"));
    const tavro_webrtc::device_info busy{0, "Busy Cam", "camera-0"};
    const tavro_webrtc::device_info free{1, "Free Cam", "camera-1"};
    const tavro_webrtc::device_info missing{2, "Gone", "camera-2"};
    // The occupied camera gives -3, while an index past the table and a null device both give -1.
    // Only the free camera gives 0.
    EXPECT_EQ(-3, engine->addVideoTrack("1", "1_video", &busy, 640, 480, 30, 2048));
    EXPECT_EQ(-1, engine->addVideoTrack("1", "1_video", &missing, 640, 480, 30, 2048));
    EXPECT_EQ(-1, engine->addVideoTrack("1", "1_video", nullptr, 640, 480, 30, 2048));
    EXPECT_EQ(0, engine->addVideoTrack("1", "1_video", &free, 640, 480, 30, 2048));

    // Without a microphone there is no audio track, capture or volume.
    EXPECT_EQ(-1, engine->addAudioTrack("1", "1_audio"));
    // With no microphone, selection and capture fail. The availability query still succeeds but
    // reports false, and the failed max-volume call leaves its out value at 7.
    EXPECT_EQ(-1, engine->setMicrophoneDevice(0));
    EXPECT_EQ(-1, engine->initMicrophoneCapture());
    bool available = true;
    EXPECT_EQ(0, engine->microphoneVolumeIsAvailable(&available));
    EXPECT_FALSE(available);
    std::uint32_t volume = 7;
    EXPECT_EQ(-1, engine->getMaxMicrophoneVolume(&volume));
    EXPECT_EQ(7u, volume);
    EXPECT_EQ(0, engine->deInit());
}

// The default table has one device per kind, so only index 0 is accepted for the microphone and
// the speaker, and -1 and 1 are rejected.
TEST_F(EngineTest, DeviceSelectionAndVolumes)
{
    EXPECT_EQ(0, engine->setMicrophoneDevice(0));
    EXPECT_EQ(-1, engine->setMicrophoneDevice(1));
    EXPECT_EQ(0, engine->setSpeakerDevice(0));
    EXPECT_EQ(-1, engine->setSpeakerDevice(-1));

    std::uint32_t low = 1, high = 0, volume = 0;
    ASSERT_EQ(0, engine->getMinSpeakerVolume(&low));
    ASSERT_EQ(0, engine->getMaxSpeakerVolume(&high));
    // Speaker volume runs from 0 to 255. 99 reads back unchanged and 256 is rejected. A null out
    // pointer makes isSpeakerPlaying fail.
    EXPECT_EQ(0u, low);
    EXPECT_EQ(255u, high);
    EXPECT_EQ(0, engine->setSpeakerVolume(99));
    ASSERT_EQ(0, engine->getSpeakerVolume(&volume));
    EXPECT_EQ(99u, volume);
    EXPECT_EQ(-1, engine->setSpeakerVolume(256));
    EXPECT_EQ(0, engine->setMicrophoneVolume(10));
    ASSERT_EQ(0, engine->getMicrophoneVolume(&volume));
    EXPECT_EQ(10u, volume);
    EXPECT_EQ(-1, engine->isSpeakerPlaying(nullptr));

    // The speaker plays once a remote offer with audio is in force.
    bool playing = true;
    ASSERT_EQ(0, engine->isSpeakerPlaying(&playing));
    EXPECT_FALSE(playing);
    ASSERT_TRUE(engine->setRemoteDescription(conferenceOffer(), "offer"));
    ASSERT_EQ(0, engine->isSpeakerPlaying(&playing));
    EXPECT_TRUE(playing);
    ASSERT_EQ(0, engine->stopSpeakerPlayout());
    ASSERT_EQ(0, engine->isSpeakerPlaying(&playing));
    EXPECT_FALSE(playing);

    // Both pass-through calls refuse these arguments with -1.
    EXPECT_EQ(-1, engine->passThroughCall(1, 2, 3));
    EXPECT_EQ(-1, engine->passThroughTextCall("x", 2, 3));
}
