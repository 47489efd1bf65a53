// A conference window against a fake facade that keeps renders as real
// state: which label renders into which window, started and stopped in
// order. The process-wide state is set up as a join would leave it.
#pragma once

#include "FakeTavroInterface.h"

#include "CGlobalInstance.h"
#include "SubVideoWidget.h"
#include "VideoWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <map>
#include <string>
#include <vector>

class RenderingFacade : public FakeTavroInterface {
public:
    struct Render {
        tavro_window window;
        std::string label;
        bool screen;
    };
    std::map<uint32_t, Render> active; // running renders by id
    std::vector<std::string> started;  // labels, in order
    std::vector<std::string> stopped;  // labels, in order
    std::vector<std::string> chats;
    int leaves = 0;
    int logouts = 0;
    int closedLocal = 0;
    std::vector<std::string> shareStops;  // labels
    std::vector<std::string> annotations; // actions sent
    bool moderator = false;
    std::vector<device_info> localCamera; // camera of each AddVideoToLocalStream

    bool StartRenderStream(tavro_window window, render_info *target, const std::string &label, bool screen) override
    {
        if (window == 0 || label.empty()) {
            return false;
        }
        target->renderId = m_next++;
        active[target->renderId] = {window, label, screen};
        started.push_back(label);
        return true;
    }
    bool StopRenderStream(uint32_t renderId, const std::string &label) override
    {
        auto it = active.find(renderId);
        if (it == active.end() || it->second.label != label) {
            return false;
        }
        active.erase(it);
        stopped.push_back(label);
        return true;
    }
    int AddVideoToLocalStream(render_info *target, device_info *camera, device_info *, device_info *, int, int, int,
                              int) override
    {
        localCamera.push_back(*camera);
        target->label = "own-label";
        return StartRenderStream(target->window, target, target->label, false) ? 0 : -1;
    }
    int AddAudioToLocalStream(render_info *target, device_info *, device_info *) override
    {
        target->label = "own-label";
        return 0;
    }
    int CloseLocalStream(render_info target) override
    {
        ++closedLocal;
        return StopRenderStream(target.renderId, target.label) ? 0 : -1;
    }
    int DeleteLocalStream(render_info) override { return 0; }
    int LeaveConference() override
    {
        ++leaves;
        return -1;
    }
    int Logout() override
    {
        ++logouts;
        return 0;
    }
    int StopScreenShare(const std::string &label) override
    {
        shareStops.push_back(label);
        return 0;
    }
    int SendAnnotate(std::string action, std::string, std::string, std::string) override
    {
        annotations.push_back(action);
        return 0;
    }
    int SendChatMessage(std::string text) override
    {
        chats.push_back(text);
        return 0;
    }
    bool GetRenderResolution(uint32_t renderId, int &width, int &height) override
    {
        if (active.count(renderId) == 0) {
            return false;
        }
        width = 1280;
        height = 720;
        return true;
    }
    bool EnableLocalAudio(bool) override { return true; }
    bool EnableLocalVideo(bool) override { return true; }
    bool IsModerator() override { return moderator; }
    std::vector<std::string> stages;      // SetStage's addresses, in order
    std::vector<std::string> remoteMutes; // MuteRemoteAudio's and MuteRemoteVideo's addresses
    int SetStage(std::string jid, bool) override
    {
        stages.push_back(jid);
        return 0;
    }
    int MuteRemoteAudio(std::string jid, bool) override
    {
        remoteMutes.push_back(jid);
        return 0;
    }
    int MuteRemoteVideo(std::string jid, bool) override
    {
        remoteMutes.push_back(jid);
        return 0;
    }

    // The label rendered into a window, or "" when none is.
    std::string labelIn(tavro_window window) const
    {
        for (const auto &render : active) {
            if (render.second.window == window) {
                return render.second.label;
            }
        }
        return std::string();
    }

private:
    uint32_t m_next = 1;
};

constexpr const char *kRoom = "4321@conference.127.0.0.1";
inline std::string occupant(const std::string &resource)
{
    return std::string(kRoom) + "/" + resource;
}

// Participant with a camera: resource r, camera ssrc "s-r", label "label-r".
// The own address is "<room>/own-ep": a resource must not occur in it (the
// stage logic takes a piece whose resource the own address contains as the
// own one).
inline user_info participant(const std::string &resource, const std::string &nickname, bool videoMuted = false)
{
    user_info user;
    user.userJid = occupant(resource);
    user.nickname = nickname;
    user.video.ssrc = "s-" + resource;
    user.video.label = "label-" + resource;
    user.videoMuted = videoMuted;
    return user;
}

// "resource_ssrc" piece of a stage list.
inline std::string piece(const std::string &resource)
{
    return resource + "_s-" + resource;
}

class VideoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_interface = &facade;
        g_meetingInfo = meeting_info();
        g_meetingInfo.conferenceId = "4321";
        g_meetingInfo.maxViewNum = 4;
        g_meetingInfo.videoWidth = 1280;
        g_meetingInfo.videoHeight = 720;
        g_meetingInfo.withAudio = true;
        g_meetingInfo.withVideo = true;
        g_userSession = user_session();
        g_userSession.userName = "Me";
        g_userSession.userJid = occupant("own-ep");
        g_cameraList = {{0, "Camera", "camera-0"}};
        g_microphoneList = {{0, "Microphone", "microphone-0"}};
        g_speakerList = {{0, "Speaker", "speaker-0"}};
        g_isInConference = true;
        g_isAnonymous = false;
        g_fullScreen = false;
        g_audioMute = false;
        g_videoMute = false;
        CGlobalInstance::clearUserList();
        for (const user_info &user :
             {participant("alpha", "Ann"), participant("bravo", "Bob"), participant("charlie", "Cy")}) {
            CGlobalInstance::updateUserList(user);
        }
    }
    void TearDown() override
    {
        delete window.data();
        QCoreApplication::processEvents();
        CGlobalInstance::clearUserList();
        g_isInConference = false;
        g_interface = nullptr;
    }

    VideoWidget *open()
    {
        window = new VideoWidget(nullptr);
        window->showWidget();
        return window;
    }

    // The tiles that show a participant, by index in the layout.
    std::map<int, SubVideoWidget *> placedTiles() const
    {
        std::map<int, SubVideoWidget *> placed;
        for (SubVideoWidget *tile : window->tiles()) {
            if (tile->getIndex() != -1) {
                placed[tile->getIndex()] = tile;
            }
        }
        return placed;
    }

    RenderingFacade facade;
    QPointer<VideoWidget> window;
};
