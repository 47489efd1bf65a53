/*
 * Serves as the TavroInterface that tests install in g_interface. Its public vectors are both the
 * input a test arranges and the log it reads back afterwards. The three device getters copy their
 * list through fill. TestCamera logs its argument and then answers from busyCameraIds, and
 * ChangeCameraResolution logs its four arguments and reports 0. Nothing here resets the logs, so a
 * test that runs several cases clears them itself, as the saved-camera test does with
 * testedCameras.
 */
#pragma once

// A facade for the shell's tests: device lists and camera tests as the test
// sets them, and a record of the capture sizes asked for. Every other
// operation fails.

#include <TavroInterface.h>

#include <string>
#include <vector>

class FakeTavroInterface : public TavroInterface {
public:
    // One ChangeCameraResolution call as received, kept in arrival order in resolutions, so a test
    // can check the label, size and frame rate of the latest request or of any earlier one.
    struct ResolutionRequest {
        std::string label;
        int width;
        int height;
        int frameRate;
    };

    // What the three device getters hand out; a test fills these before asking the program to
    // refresh its lists, and an empty vector makes the matching getter report -1.
    std::vector<device_info> cameras;
    std::vector<device_info> microphones;
    std::vector<device_info> speakers;
    std::vector<std::string> busyCameraIds;     // TestCamera answers true for these
    std::vector<device_info> testedCameras;     // every TestCamera call
    std::vector<ResolutionRequest> resolutions; // every ChangeCameraResolution call

    // Each getter appends to the caller's vector rather than replacing it, so entries the caller
    // already held stay ahead of the fake's.
    int GetVideoDevices(std::vector<device_info> &devices) override { return fill(devices, cameras); }
    int GetMicrophoneDevices(std::vector<device_info> &devices) override { return fill(devices, microphones); }
    int GetSpeakerDevices(std::vector<device_info> &devices) override { return fill(devices, speakers); }
    // The device is copied into the log before the busy check, so every call is recorded whatever
    // the answer; the match uses the id alone, compared exactly, with name and index ignored.
    bool TestCamera(device_info *camera) override
    {
        testedCameras.push_back(*camera);
        for (const std::string &id : busyCameraIds) {
            if (id == camera->id) {
                return true;
            }
        }
        return false;
    }
    // Always reports 0 and records duplicates as separate entries, which lets tests count repeated
    // requests and check that an unchanged size sends none.
    int ChangeCameraResolution(const std::string &label, int width, int height, int frameRate) override
    {
        resolutions.push_back({label, width, height, frameRate});
        return 0;
    }

    // The stubs from here on do nothing: calls returning int give -1 and those returning bool give
    // false, while SetCallback keeps nothing and UnsentBytes reports 0.
    void SetCallback(TavroCallback *) override {}
    int Login(std::string, std::string, std::string, std::string) override { return -1; }
    int Logout() override { return -1; }
    int StartOwnConference() override { return -1; }
    int JoinConference(std::string, std::string) override { return -1; }
    int AnonymousJoinConference(std::string, std::string, std::string, std::string) override { return -1; }
    int LeaveConference() override { return -1; }
    int LockConference(bool) override { return -1; }
    int GetConferenceList(int, std::string, int, std::string, std::string, std::string) override { return -1; }
    int CreateConference(reservation_request) override { return -1; }
    int GetConferenceDetail(std::string, conference_item &) override { return -1; }
    int DeleteConference(std::string) override { return -1; }
    int GetFriendList() override { return -1; }
    int SearchUsers(std::string) override { return -1; }
    int AddFriend(std::string, std::string) override { return -1; }
    int SetMeetingPasswords(std::string, std::string) override { return -1; }
    int GetUserInfo(std::string &, std::string &) override { return -1; }
    int StartRecord(std::string) override { return -1; }
    int StopRecord() override { return -1; }
    int SetStage(std::string, bool) override { return -1; }
    int SetSplitScreen(int) override { return -1; }
    int SelectParticipants(std::string) override { return -1; }
    int HandsUp(std::string, std::string, std::string) override { return -1; }
    int ExtendConference(std::string, int) override { return -1; }
    int GetModerator(std::string, std::string) override { return -1; }
    int SipCallOut(std::string) override { return -1; }
    int PhoneCallOut(std::string, int *) override { return -1; }
    int SipHangUp(std::string) override { return -1; }
    int MuteRemoteAudio(std::string, bool) override { return -1; }
    int MuteRemoteVideo(std::string, bool) override { return -1; }
    int GrantAdmin(std::string) override { return -1; }
    int KickOut(std::string) override { return -1; }
    int RingCall(std::string, std::string, std::string, std::string, int, int, std::string, std::string) override
    {
        return -1;
    }
    int SendWhiteboard(std::string, std::string, std::string) override { return -1; }
    int SendAnnotate(std::string, std::string, std::string, std::string) override { return -1; }
    int SendChatMessage(std::string) override { return -1; }
    size_t UnsentBytes() override { return 0; }
    bool GetRenderResolution(uint32_t, int &, int &) override { return false; }
    int SendReOffer() override { return -1; }
    int RemoveLocalSource(std::string) override { return -1; }
    int AddSecondVideoStream(render_info *, device_info *, int, int, int, int) override { return -1; }
    int AddVideoToLocalStream(render_info *, device_info *, device_info *, device_info *, int, int, int, int) override
    {
        return -1;
    }
    int CloseLocalStream(render_info) override { return -1; }
    int AddAudioToLocalStream(render_info *, device_info *, device_info *) override { return -1; }
    int DeleteLocalStream(render_info) override { return -1; }
    int StartScreenShare(const std::string &, bool, int, int, int) override { return -1; }
    int StopScreenShare(const std::string &) override { return -1; }
    bool StartRenderStream(tavro_window, render_info *, const std::string &, bool) override { return false; }
    bool StopRenderStream(uint32_t, const std::string &) override { return false; }
    int PassThroughCall(int, int, int) override { return -1; }
    bool EnableLocalAudio(bool) override { return false; }
    bool EnableLocalVideo(bool) override { return false; }
    int SetAudioCaptureDataDbObserver(tavro_audio_capture_data_db_observer *) override { return -1; }
    int SetAudioCaptureDataDbMode(int) override { return -1; }
    int PassThroughTextCall(std::string, int, int) override { return -1; }
    int SetSpeakerDevice(int) override { return -1; }
    int SetMicrophoneDevice(int) override { return -1; }
    int StartMicrophoneCapture() override { return -1; }
    int StopSpeakerPlayout() override { return -1; }
    int InitMicrophoneCapture() override { return -1; }
    int StopMicrophoneCapture() override { return -1; }
    int IsSpeakerPlaying(bool *) override { return -1; }
    int IsMicrophoneCapturing(bool *) override { return -1; }
    int MicrophoneVolumeIsAvailable(bool *) override { return -1; }
    int GetMinMicrophoneVolume(uint32_t *) override { return -1; }
    int GetMaxMicrophoneVolume(uint32_t *) override { return -1; }
    int SetMicrophoneVolume(uint32_t) override { return -1; }
    int GetMicrophoneVolume(uint32_t *) override { return -1; }
    int SpeakerVolumeIsAvailable(bool *) override { return -1; }
    int GetMinSpeakerVolume(uint32_t *) override { return -1; }
    int GetMaxSpeakerVolume(uint32_t *) override { return -1; }
    int SetSpeakerVolume(uint32_t) override { return -1; }
    int GetSpeakerVolume(uint32_t *) override { return -1; }
    bool IsModerator() override { return false; }

private:
    // Returns the size of in, not of out. For example, two microphones give 2 even if out already
    // held one entry. An empty in gives -1 and leaves out as it was.
    static int fill(std::vector<device_info> &out, const std::vector<device_info> &in)
    {
        out.insert(out.end(), in.begin(), in.end());
        return in.empty() ? -1 : static_cast<int>(in.size());
    }
};
