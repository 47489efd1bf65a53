// The media engine relay: labels, devices, own streams and renders, camera
// resolution and bandwidth, the own microphone and camera, and the screen
// share by re-offer as moderator and as participant.
#include <cstdlib>
#include <set>

#include "CTavroRtcCallback.h"
#include "routing_conference.h"

namespace {

using namespace routing_test;

bool IsLabel(const std::string &label)
{
    if (label.empty() || label.size() > 4 || (label.size() > 1 && label[0] == '0')) {
        return false;
    }
    for (char c : label) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool Collide(const std::string &a, const std::string &b)
{
    return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// True when the engine holds no local stream of that label (making one
// succeeds; it is deleted again).
bool NoStream(tavro_webrtc_interface *engine, const std::string &label)
{
    if (engine->createLocalStream(label) != 0) {
        return false;
    }
    engine->deleteLocalStream(label);
    return true;
}

// ---- labels ------------------------------------------------------------------------

TEST(Labels, DecimalNumbersFromOneWellSeededGenerator)
{
    TavroSdk sdk;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string label = sdk.MakeRandomLabel();
        EXPECT_TRUE(IsLabel(label)) << label;
        seen.insert(label);
    }
    // Made within the same second, and still not one value over and over.
    EXPECT_GT(seen.size(), 150u);
}

TEST(Labels, NeverCollideWithTheOwnStreams)
{
    TavroSdk sdk;
    render_info main, second;
    main.window = second.window = 0x4200001;
    device_info camera, microphone, speaker;
    ASSERT_EQ(sdk.AddVideoToLocalStream(&main, &camera, &microphone, &speaker, 640, 360, 30, 512), 0);
    ASSERT_EQ(sdk.AddSecondVideoStream(&second, &camera, 640, 360, 15, 256), 0);
    EXPECT_TRUE(IsLabel(main.label));
    EXPECT_TRUE(IsLabel(second.label));
    EXPECT_FALSE(Collide(main.label, second.label));
    for (int i = 0; i < 2000; ++i) {
        const std::string label = sdk.MakeRandomLabel();
        ASSERT_FALSE(Collide(label, main.label)) << label << " / " << main.label;
        ASSERT_FALSE(Collide(label, second.label)) << label << " / " << second.label;
    }
}

// ---- devices and the camera test -----------------------------------------------------

class DeviceTest : public ::testing::Test {
protected:
    // The microphone is named too: the engine would otherwise list the sound server's sources.
    void SetUp() override { setenv("TAVRO_MEDIA_DEVICES", "camera=!Busy Cam,Free Cam;microphone=Mic;speaker=", 1); }
    void TearDown() override { unsetenv("TAVRO_MEDIA_DEVICES"); }
};

TEST_F(DeviceTest, ListsMakeTheEngineAndCopyEveryDevice)
{
    TavroSdk sdk;
    ASSERT_EQ(sdk.Engine(), nullptr);
    std::vector<device_info> cameras, microphones, speakers(3);
    EXPECT_EQ(sdk.GetVideoDevices(cameras), 2);
    EXPECT_NE(sdk.Engine(), nullptr);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[1].index, 1);
    EXPECT_EQ(cameras[1].name, "Free Cam");
    EXPECT_EQ(cameras[1].id, "camera-1");
    EXPECT_EQ(sdk.GetMicrophoneDevices(microphones), 1);
    EXPECT_EQ(microphones.size(), 1u);
    EXPECT_EQ(sdk.GetSpeakerDevices(speakers), 0); // the list is replaced
    EXPECT_TRUE(speakers.empty());
}

TEST_F(DeviceTest, CameraTestTellsAnOccupiedCameraAndLeavesNoStream)
{
    TavroSdk sdk;
    std::vector<device_info> cameras;
    ASSERT_EQ(sdk.GetVideoDevices(cameras), 2);
    EXPECT_TRUE(sdk.TestCamera(&cameras[0]));
    EXPECT_FALSE(sdk.TestCamera(&cameras[1]));
    EXPECT_FALSE(sdk.TestCamera(nullptr));
    // An occupied camera does not fail the main stream: its video track's
    // result is only logged.
    render_info target;
    target.window = 0x4200001;
    device_info microphone, speaker;
    EXPECT_EQ(sdk.AddVideoToLocalStream(&target, &cameras[0], &microphone, &speaker, 640, 480, 30, 512), 0);
}

// ---- own streams and renders ------------------------------------------------------------

TEST(OwnStreams, MainStreamWithVideoAudioAndRender)
{
    TavroSdk sdk;
    render_info target;
    target.window = 0x4200001;
    device_info camera, microphone, speaker;
    EXPECT_EQ(sdk.AddVideoToLocalStream(nullptr, &camera, &microphone, &speaker, 640, 480, 30, 512), -1);
    ASSERT_EQ(sdk.AddVideoToLocalStream(&target, &camera, &microphone, &speaker, 1280, 720, 30, 2048), 0);
    EXPECT_TRUE(IsLabel(target.label));
    EXPECT_NE(target.renderId, 0u);
    EXPECT_EQ(target.window, 0x4200001u);
    int width = 0, height = 0;
    EXPECT_TRUE(sdk.GetRenderResolution(target.renderId, width, height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // The stream exists under its label.
    EXPECT_FALSE(NoStream(sdk.Engine(), target.label));

    // The own microphone and camera follow the main stream.
    EXPECT_TRUE(sdk.EnableLocalAudio(false));
    EXPECT_TRUE(sdk.HttpCallback()->Session().audioMuted.load());
    EXPECT_TRUE(sdk.EnableLocalVideo(false));
    EXPECT_TRUE(sdk.HttpCallback()->Session().videoMuted.load());
    EXPECT_TRUE(sdk.EnableLocalVideo(true));
    EXPECT_FALSE(sdk.HttpCallback()->Session().videoMuted.load());

    // Closing stops the render and deletes the stream; a second close finds
    // no render.
    EXPECT_EQ(sdk.CloseLocalStream(target), 0);
    EXPECT_FALSE(sdk.GetRenderResolution(target.renderId, width, height));
    EXPECT_TRUE(NoStream(sdk.Engine(), target.label));
    EXPECT_EQ(sdk.CloseLocalStream(target), -1);
    // Without its stream the switches fail and the flags stay.
    EXPECT_FALSE(sdk.EnableLocalAudio(true));
    EXPECT_TRUE(sdk.HttpCallback()->Session().audioMuted.load());
}

TEST(OwnStreams, AudioOnlyAndSecondVideoStreams)
{
    TavroSdk sdk;
    render_info audio, second;
    device_info camera, microphone, speaker, missing;
    missing.index = 9;
    EXPECT_EQ(sdk.AddAudioToLocalStream(&audio, &microphone, &speaker), 0);
    EXPECT_TRUE(IsLabel(audio.label));
    EXPECT_EQ(audio.renderId, 0u); // nothing is rendered
    render_info bad;
    EXPECT_EQ(sdk.AddAudioToLocalStream(&bad, &missing, &speaker), -1); // the sum is negative

    second.window = 0x4200002;
    EXPECT_EQ(sdk.AddSecondVideoStream(&second, &camera, 640, 360, 15, 256), 0);
    EXPECT_NE(second.renderId, 0u);
    EXPECT_NE(second.label, audio.label);
    EXPECT_EQ(sdk.DeleteLocalStream(second), 0);
    EXPECT_NE(sdk.DeleteLocalStream(second), 0);
    EXPECT_TRUE(sdk.StopRenderStream(second.renderId, second.label));
    EXPECT_FALSE(sdk.StopRenderStream(second.renderId, second.label));
}

TEST(OwnStreams, WithoutEngineNothingIsDone)
{
    TavroSdk sdk;
    render_info target;
    int width = 0, height = 0;
    EXPECT_EQ(sdk.CloseLocalStream(target), -1);
    EXPECT_EQ(sdk.DeleteLocalStream(target), -1);
    EXPECT_FALSE(sdk.StartRenderStream(1, &target, "x", false));
    EXPECT_FALSE(sdk.StopRenderStream(1, "x"));
    EXPECT_FALSE(sdk.GetRenderResolution(1, width, height));
    EXPECT_FALSE(sdk.EnableLocalAudio(true));
    EXPECT_FALSE(sdk.EnableLocalVideo(true));
    EXPECT_EQ(sdk.ChangeCameraResolution("1", 640, 360, 30), -1);
    EXPECT_EQ(sdk.StopScreenShare("1"), -1);
    EXPECT_EQ(sdk.SendReOffer(), -1);
    EXPECT_EQ(sdk.Engine(), nullptr);
}

// ---- camera resolution and bandwidth ----------------------------------------------------

struct BandwidthRow {
    std::vector<resolution_info> rbwc;
    int width, height, bandwidth;
};

TEST(CameraResolution, BandwidthFromTheConferenceList)
{
    const std::vector<resolution_info> list = {{1280, 720, 1024}, {640, 480, 512}};
    const std::vector<BandwidthRow> rows = {
        {list, 640, 480, 512},                                                  // width and height
        {list, 640, 360, 512},                                                  // width only
        {list, 800, 720, 1024},                                                 // height only
        {{{1280, 720, 1024}, {640, 360, 300}, {640, 480, 512}}, 640, 480, 512}, // both beat width
        {{{640, 720, 111}, {1280, 720, 222}}, 1280, 720, 222},                  // both beat height
        {{{640, 200, 111}, {320, 360, 222}}, 640, 360, 222},                    // height beats width
        {list, 320, 180, 256},
        {{}, 640, 480, 256},
    };
    for (const BandwidthRow &row : rows) {
        conference_info conference;
        conference.rbwc = row.rbwc;
        EXPECT_EQ(TavroSdk::BandwidthFor(conference, row.width, row.height), row.bandwidth)
            << row.width << "x" << row.height;
    }
}

TEST(CameraResolution, ChangesTheCameraAndTheBandwidth)
{
    TavroSdk sdk;
    render_info target;
    target.window = 0x4200001;
    device_info camera, microphone, speaker;
    ASSERT_EQ(sdk.AddVideoToLocalStream(&target, &camera, &microphone, &speaker, 1280, 720, 30, 2048), 0);
    EXPECT_EQ(sdk.ChangeCameraResolution(target.label, 640, 360, 30), 0);
    int width = 0, height = 0;
    EXPECT_TRUE(sdk.GetRenderResolution(target.renderId, width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    EXPECT_EQ(sdk.ChangeCameraResolution("", 640, 360, 30), -1);
    EXPECT_EQ(sdk.ChangeCameraResolution("no-such-stream", 640, 360, 30), -1);
}

// ---- the screen share by re-offer -------------------------------------------------------

const char kScreenLabel[] = "screen-7";

class ScreenShareTest : public FacadeFixture {
protected:
    // Re-applies the offer in force as if the focus had sent it again and
    // tells how the answer was announced: true for a session-accept (the
    // re-offer mode is off), false when none came.
    bool AnsweredWithSessionAccept()
    {
        const size_t before = framesWith(connection, {"action=\"session-accept\""}).size();
        const std::string offer = sdk->Engine()->getRemoteDescription();
        CTavroRtcCallback events(sdk.get());
        events.onSessionInitiate("", "", offer);
        return waitUntil([&] { return framesWith(connection, {"action=\"session-accept\""}).size() > before; }, 500ms);
    }

    // The focus's record of the client's own sources.
    tavro_test::FocusSession Session() { return focus->session(connection).value_or(tavro_test::FocusSession()); }
};

TEST_F(ScreenShareTest, AsModeratorAnnouncedBySourceAddAndWithdrawn)
{
    login();
    joinWithMedia();
    ASSERT_TRUE(sdk->IsModerator());
    const size_t from = service->frames(connection).size();

    ASSERT_EQ(sdk->StartScreenShare(kScreenLabel, true, 20, 0, 0), 0);
    // The answer to the re-applied offer is announced as a source-add of the
    // screen; no second session-accept goes out.
    auto session = focus->waitForSession(
        connection, [](const tavro_test::FocusSession &s) { return !s.clientSources.empty(); }, kWait);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->clientSources.size(), 1u);
    EXPECT_EQ(session->clientSources.begin()->second.mslabel, kScreenLabel);
    EXPECT_EQ(session->clientSources.begin()->second.label, std::string(kScreenLabel) + "_video");
    EXPECT_EQ(framesWith(connection, {"action=\"session-accept\""}, from).size(), 0u);
    EXPECT_TRUE(session->problems.empty()) << session->problems.front();

    ASSERT_EQ(sdk->StopScreenShare(kScreenLabel), 0);
    // Hard remove to the room, then the source-remove to the focus.
    EXPECT_TRUE(waitForFrame(connection, {"<message", "hardremove"}, from));
    session = focus->waitForSession(
        connection, [](const tavro_test::FocusSession &s) { return s.clientSources.empty(); }, kWait);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->sourceMessages.size(), 2u);
    EXPECT_EQ(session->sourceMessages[0].rfind("source-add ", 0), 0u);
    EXPECT_EQ(session->sourceMessages[1].rfind("source-remove ", 0), 0u);
    EXPECT_TRUE(NoStream(sdk->Engine(), kScreenLabel));
    // The last screen gone, the mode is off again.
    EXPECT_TRUE(AnsweredWithSessionAccept());
}

TEST_F(ScreenShareTest, AsParticipantRefusedWithoutCaptureOrMessage)
{
    // Alice opens her meeting first, so bob joins it as a participant.
    RecordingCallback aliceEvents; // outlives the facade, which reports until it goes
    TavroSdk aliceSdk;
    aliceSdk.SetCallback(&aliceEvents);
    const int aliceConnection = loginAndConnect(aliceSdk, aliceEvents, *service, alice(), 0);
    ASSERT_NE(aliceConnection, 0);
    ASSERT_EQ(joinRoom(aliceSdk, kRoom), 0);
    connection = aliceConnection;
    login(bob());
    joinWithMedia();
    ASSERT_FALSE(sdk->IsModerator());
    const size_t from = service->frames(connection).size();

    EXPECT_EQ(sdk->StartScreenShare(kScreenLabel, true, 20, 0, 0), -1);
    // No capture runs, nothing is announced, the mode stays off.
    EXPECT_TRUE(NoStream(sdk->Engine(), kScreenLabel));
    EXPECT_EQ(sdk->SendReOffer(), -1);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(framesWith(connection, {"source-add"}, from).empty());
    EXPECT_TRUE(Session().clientSources.empty());
    EXPECT_TRUE(AnsweredWithSessionAccept());
}

TEST_F(ScreenShareTest, FailedReOfferLeavesNoCaptureAndNoMode)
{
    // A moderator whose engine holds no remote offer yet: the re-offer fails.
    login();
    sdk->HttpCallback()->Session().isModerator.store(true);
    render_info target;
    target.window = 0x4200003;
    device_info camera;
    ASSERT_EQ(sdk->AddSecondVideoStream(&target, &camera, 640, 360, 15, 256), 0);

    EXPECT_EQ(sdk->StartScreenShare(kScreenLabel, true, 20, 0, 0), -1);
    EXPECT_TRUE(NoStream(sdk->Engine(), kScreenLabel));
    // A screen stream that the engine refuses (a frame rate of 0) leaves no
    // stream either.
    EXPECT_EQ(sdk->StartScreenShare("screen-8", true, 0, 0, 0), -1);
    EXPECT_TRUE(NoStream(sdk->Engine(), "screen-8"));
    // A stream that existed before the share is not the share's to delete.
    EXPECT_EQ(sdk->StartScreenShare(target.label, true, 20, 0, 0), -1);
    EXPECT_FALSE(NoStream(sdk->Engine(), target.label));

    // The failed attempts changed neither the mode nor the count: once the
    // conference runs, a share and its end leave the mode off.
    joinWithMedia();
    ASSERT_EQ(sdk->StartScreenShare(kScreenLabel, true, 20, 0, 0), 0);
    ASSERT_TRUE(focus->waitForSession(
        connection, [](const tavro_test::FocusSession &s) { return !s.clientSources.empty(); }, kWait));
    ASSERT_EQ(sdk->StopScreenShare(kScreenLabel), 0);
    EXPECT_TRUE(AnsweredWithSessionAccept());
}

TEST_F(ScreenShareTest, CountNeverGoesBelowZero)
{
    login();
    joinWithMedia();
    // Withdrawals without a share: nothing to withdraw, the count stays 0.
    EXPECT_NE(sdk->RemoveLocalSource("nothing"), 0);
    EXPECT_NE(sdk->RemoveLocalSource("nothing"), 0);
    // One share and its end bring the mode back off (with a count below zero
    // the share would have left it on).
    ASSERT_EQ(sdk->StartScreenShare(kScreenLabel, true, 20, 0, 0), 0);
    ASSERT_TRUE(focus->waitForSession(
        connection, [](const tavro_test::FocusSession &s) { return !s.clientSources.empty(); }, kWait));
    EXPECT_FALSE(AnsweredWithSessionAccept()); // still sharing: the mode is on
    ASSERT_EQ(sdk->StopScreenShare(kScreenLabel), 0);
    EXPECT_TRUE(AnsweredWithSessionAccept());
}

TEST_F(ScreenShareTest, LeavingEndsTheMode)
{
    login();
    joinWithMedia();
    ASSERT_EQ(sdk->StartScreenShare(kScreenLabel, true, 20, 0, 0), 0);
    ASSERT_TRUE(focus->waitForSession(
        connection, [](const tavro_test::FocusSession &s) { return !s.clientSources.empty(); }, kWait));
    ASSERT_EQ(sdk->LeaveConference(), 0);
    // The next conference is answered with a session-accept.
    joinWithMedia();
}

} // namespace
