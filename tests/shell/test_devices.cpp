/*
 * Tests CGlobalInstance's device handling against a FakeTavroInterface installed as g_interface.
 * It covers list refresh, the presence code from checkDevices, testCamera by position or by the
 * camera saved in Settings, and the capture size chosen from the participant count or the
 * main-screen state. SetUp clears the home, the three global lists and the current capture size
 * and sets a local label, so every test starts with no capture size yet; TearDown removes the
 * facade.
 */
#include "CGlobalInstance.h"
#include "FakeTavroInterface.h"
#include "Settings.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

device_info device(int index, const std::string &name, const std::string &id)
{
    device_info info;
    info.index = index;
    info.name = name;
    info.id = id;
    return info;
}

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::clearHome();
        g_cameraList.clear();
        g_microphoneList.clear();
        g_speakerList.clear();
        // A zero size counts as no request made yet, so the first resolution request of each test
        // goes out.
        g_cameraWidth = 0;
        g_cameraHeight = 0;
        g_meetingInfo.videoWidth = 1280;
        g_meetingInfo.videoHeight = 720;
        g_userSession.localLabel = "local-label";
        g_interface = &m_sdk;
    }
    void TearDown() override { g_interface = nullptr; }

    void twoCameras()
    {
        m_sdk.cameras = {device(0, "Front", "usb-front"), device(1, "Rear", "usb-rear")};
        CGlobalInstance::refreshDevices();
    }

    FakeTavroInterface m_sdk;
};

TEST_F(DevicesTest, PresenceCodes)
{
    struct Case {
        bool camera, microphone, speaker;
        int code;
    };
    // With a camera the code is 0, or 1 when the microphone is missing, else 2 when only the
    // speaker is; without a camera it is -1, -2 or -3 in the same order, so a missing microphone
    // outranks a missing speaker.
    const Case cases[] = {
        {true, true, true, 0},   {true, false, true, 1},   {true, false, false, 1},   {true, true, false, 2},
        {false, true, true, -1}, {false, false, true, -2}, {false, false, false, -2}, {false, true, false, -3},
    };
    for (const Case &c : cases) {
        m_sdk.cameras.clear();
        m_sdk.microphones.clear();
        m_sdk.speakers.clear();
        if (c.camera)
            m_sdk.cameras = {device(0, "Cam", "c0")};
        if (c.microphone)
            m_sdk.microphones = {device(0, "Mic", "m0"), device(1, "Mic 2", "m1")};
        if (c.speaker)
            m_sdk.speakers = {device(0, "Spk", "s0")};
        EXPECT_EQ(CGlobalInstance::checkDevices(), c.code) << c.camera << c.microphone << c.speaker;
        // Each refresh replaces the lists whole.
        EXPECT_EQ(g_cameraList.size(), m_sdk.cameras.size());
        EXPECT_EQ(g_microphoneList.size(), m_sdk.microphones.size());
        EXPECT_EQ(g_speakerList.size(), m_sdk.speakers.size());
    }
}

TEST_F(DevicesTest, WithoutFacadeTheListsStayEmpty)
{
    // The stale entry shows the lists are emptied even without a facade; the code is -2 as with no
    // devices, and seven participants still set a width of 320.
    g_cameraList = {device(0, "Old", "old")};
    g_interface = nullptr;
    EXPECT_EQ(CGlobalInstance::checkDevices(), -2);
    EXPECT_TRUE(g_cameraList.empty());
    CGlobalInstance::updateVideoResolution(7);
    EXPECT_EQ(g_cameraWidth, 320);
}

TEST_F(DevicesTest, CameraTestWithoutCamerasAsksNothing)
{
    // With an empty camera list neither the saved camera nor position 0 reaches the facade.
    EXPECT_FALSE(CGlobalInstance::testCamera(-1));
    EXPECT_FALSE(CGlobalInstance::testCamera(0));
    EXPECT_TRUE(m_sdk.testedCameras.empty());
}

TEST_F(DevicesTest, CameraTestOfAChosenPosition)
{
    twoCameras();
    // Only the rear camera is busy, so position 1 gives true and position 0 false; the log keeps
    // both calls in order.
    m_sdk.busyCameraIds = {"usb-rear"};
    EXPECT_TRUE(CGlobalInstance::testCamera(1));
    EXPECT_FALSE(CGlobalInstance::testCamera(0));
    ASSERT_EQ(m_sdk.testedCameras.size(), 2u);
    EXPECT_EQ(m_sdk.testedCameras[0].id, "usb-rear");
    EXPECT_EQ(m_sdk.testedCameras[1].id, "usb-front");
    // A position outside the list is refused without a test.
    EXPECT_FALSE(CGlobalInstance::testCamera(2));
    EXPECT_EQ(m_sdk.testedCameras.size(), 2u);
}

TEST_F(DevicesTest, CameraTestOfTheSavedCamera)
{
    struct Case {
        int savedIndex; // -2: no saved choice at all
        const char *name;
        const char *id;
        const char *testedId;
        int indexAfter;
    };
    const Case cases[] = {
        {-2, "", "", "usb-front", -1},
        {-1, "Rear", "usb-rear", "usb-front", -1},
        {1, "Rear", "usb-rear", "usb-rear", 1},
        // The saved camera moved to device index 0: follow it and store that.
        {1, "Front", "usb-front", "usb-front", 0},
        // Name and id must both match.
        {1, "Front", "usb-rear", "usb-rear", 1},
        // Unplugged, index out of range: position 0, the setting stays.
        {5, "Gone", "usb-gone", "usb-front", 5},
        {-7, "Gone", "usb-gone", "usb-front", -7},
    };
    // The table shows the rules. A negative saved index means position 0 whatever the name and id.
    // Otherwise a camera matching both name and id is tested and its index stored, even with
    // spaces padded around the saved name. Failing that, an in-range saved index is used as it
    // stands, and an out-of-range one falls back to position 0 with the setting kept.
    twoCameras();
    for (const Case &c : cases) {
        shelltest::clearHome();
        if (c.savedIndex != -2) {
            Settings settings;
            settings.setValue("/Video/index", c.savedIndex);
            settings.setValue("/Video/name", QString(" %1 ").arg(c.name));
            settings.setValue("/Video/id", c.id);
        }
        m_sdk.testedCameras.clear();
        // Minus one asks for the saved camera; the answer is false because no camera is busy, and
        // exactly one camera is tested.
        EXPECT_FALSE(CGlobalInstance::testCamera(-1));
        ASSERT_EQ(m_sdk.testedCameras.size(), 1u);
        EXPECT_EQ(m_sdk.testedCameras[0].id, c.testedId) << c.savedIndex << c.name;
        EXPECT_EQ(Settings().getInt("/Video/index"), c.indexAfter) << c.savedIndex << c.name;
    }
}

TEST_F(DevicesTest, CaptureSizeFollowsTheParticipantCount)
{
    struct Step {
        int participants;
        bool request;
        int width, height;
    };
    const Step steps[] = {
        {2, true, 1280, 720}, // the first request of a run always goes out
        {1, false, 1280, 720}, {3, true, 640, 480},  {6, false, 640, 480}, {7, true, 320, 180},
        {6, true, 640, 480},   {5, false, 640, 480}, {0, true, 1280, 720},
    };
    // By count, up to 2 gives 1280 by 720, 3 to 6 gives 640 by 480, and 7 or more gives 320 by
    // 180. A request goes out only when the width changes, as when 6 follows 7 but not when 5
    // follows 6.
    for (const Step &s : steps) {
        const std::size_t before = m_sdk.resolutions.size();
        CGlobalInstance::updateVideoResolution(s.participants);
        EXPECT_EQ(m_sdk.resolutions.size(), before + (s.request ? 1 : 0)) << s.participants;
        EXPECT_EQ(g_cameraWidth, s.width);
        EXPECT_EQ(g_cameraHeight, s.height);
        if (s.request) {
            const auto &r = m_sdk.resolutions.back();
            EXPECT_EQ(r.label, "local-label");
            EXPECT_EQ(r.width, s.width);
            EXPECT_EQ(r.height, s.height);
            // Every request asks for 30 frames per second under the label from g_userSession.
            EXPECT_EQ(r.frameRate, 30);
        }
    }
}

TEST_F(DevicesTest, CaptureSizeOnAndOffTheMainScreen)
{
    // Off the main screen the size is 320 by 180; the repeated call sends nothing.
    CGlobalInstance::setMasterVideoResolution("stage", false);
    CGlobalInstance::setMasterVideoResolution("stage", false);
    ASSERT_EQ(m_sdk.resolutions.size(), 1u);
    EXPECT_EQ(m_sdk.resolutions[0].label, "stage");
    EXPECT_EQ(m_sdk.resolutions[0].width, 320);
    EXPECT_EQ(m_sdk.resolutions[0].height, 180);

    CGlobalInstance::setMasterVideoResolution("stage", true);
    CGlobalInstance::setMasterVideoResolution("stage", true);
    ASSERT_EQ(m_sdk.resolutions.size(), 2u);
    EXPECT_EQ(m_sdk.resolutions[1].width, 1280);
    EXPECT_EQ(m_sdk.resolutions[1].height, 720);
    EXPECT_EQ(g_cameraWidth, 1280);
    EXPECT_EQ(g_cameraHeight, 720);

    // The main-screen rule compares heights, the count rule widths.
    g_cameraWidth = 640;
    g_cameraHeight = 720;
    // The height of 720 already matches the main-screen size, so no request goes out despite the
    // width of 640.
    CGlobalInstance::setMasterVideoResolution("stage", true);
    EXPECT_EQ(m_sdk.resolutions.size(), 2u);

    // The first request of a run always goes out.
    g_cameraWidth = 0;
    g_cameraHeight = 0;
    CGlobalInstance::setMasterVideoResolution("stage", true);
    EXPECT_EQ(m_sdk.resolutions.size(), 3u);
}

} // namespace
