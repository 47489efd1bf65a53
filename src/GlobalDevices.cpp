// Device lists of CGlobalInstance and the capture-size policy of the own
// camera. GUI thread only.

#include "CGlobalInstance.h"
#include "Settings.h"

#include <QDebug>

// Filled by refreshDevices, which always empties them first.
std::vector<device_info> g_cameraList;
std::vector<device_info> g_microphoneList;
std::vector<device_info> g_speakerList;
// The capture size last requested; it stays 0 until the first change.
int g_cameraWidth = 0;
int g_cameraHeight = 0;

namespace {

const int kFrameRate = 30;

// The size is recorded even when there is no interface, so later comparisons treat it as the
// current size.
void changeCameraResolution(const std::string &label, int width, int height)
{
    g_cameraWidth = width;
    g_cameraHeight = height;
    if (g_interface != nullptr) {
        g_interface->ChangeCameraResolution(label, width, height, kFrameRate);
    }
}

} // namespace

// Clearing before the null check leaves empty lists rather than stale ones when there is no
// interface.
void CGlobalInstance::refreshDevices()
{
    g_cameraList.clear();
    g_microphoneList.clear();
    g_speakerList.clear();
    if (g_interface == nullptr) {
        return;
    }
    g_interface->GetVideoDevices(g_cameraList);
    g_interface->GetMicrophoneDevices(g_microphoneList);
    g_interface->GetSpeakerDevices(g_speakerList);
}

// With a camera: 0 when everything is present, 1 without a microphone (whatever the speaker), 2
// with a microphone but no speaker. Without a camera: -1 when microphone and speaker are present,
// -2 without a microphone, -3 with a microphone but no speaker.
int CGlobalInstance::checkDevices()
{
    refreshDevices();
    const bool camera = !g_cameraList.empty();
    const bool microphone = !g_microphoneList.empty();
    const bool speaker = !g_speakerList.empty();
    if (camera) {
        if (!microphone) {
            return 1;
        }
        return speaker ? 0 : 2;
    }
    if (!microphone) {
        return -2;
    }
    return speaker ? -1 : -3;
}

bool CGlobalInstance::testCamera(int index)
{
    if (g_cameraList.empty()) {
        return false;
    }
    const int count = static_cast<int>(g_cameraList.size());
    int position = index;
    // -1 means the saved camera. A saved index of -1 becomes 0. Otherwise the camera with the
    // saved name and id supplies its current index, which is written back when it differs.
    if (index == -1) {
        Settings settings;
        int saved = settings.getInt(QStringLiteral("/Video/index"));
        const std::string id = settings.getString(QStringLiteral("/Video/id")).toStdString();
        const std::string name = settings.getString(QStringLiteral("/Video/name")).toStdString();
        if (saved == -1) {
            saved = 0;
        } else {
            for (const device_info &camera : g_cameraList) {
                if (camera.name == name && camera.id == id) {
                    if (camera.index != saved) {
                        saved = camera.index;
                        settings.setValue(QStringLiteral("/Video/index"), saved);
                    }
                    break;
                }
            }
        }
        // A saved index outside the list falls back to 0. For example, a saved 3 with two cameras
        // gives 0.
        position = (saved < 0 || saved >= count) ? 0 : saved;
    }
    if (position < 0 || position >= count) {
        qWarning() << "no camera at position" << position;
        return false;
    }
    if (g_interface == nullptr) {
        return false;
    }
    return g_interface->TestCamera(&g_cameraList[static_cast<std::size_t>(position)]);
}

void CGlobalInstance::updateVideoResolution(int participants)
{
    int width;
    int height;
    // More than 6 participants gives 320x180, 3 to 6 gives 640x480, and fewer gives the meeting's
    // size. Only the width is compared before changing.
    if (participants > 6) {
        width = 320;
        height = 180;
    } else if (participants > 2) {
        width = 640;
        height = 480;
    } else {
        width = g_meetingInfo.videoWidth;
        height = g_meetingInfo.videoHeight;
    }
    if (width == g_cameraWidth) {
        return;
    }
    changeCameraResolution(sessionText(&user_session::localLabel), width, height);
}

void CGlobalInstance::setMasterVideoResolution(const std::string &label, bool isMaster)
{
    qDebug() << "==ChangeCameraResolution==" << g_cameraWidth << g_cameraHeight;
    // The master gets the meeting's size when the heights differ; everyone else gets 320x180
    // unless the height is already 180.
    if (isMaster) {
        if (g_meetingInfo.videoHeight != g_cameraHeight) {
            changeCameraResolution(label, g_meetingInfo.videoWidth, g_meetingInfo.videoHeight);
        }
    } else if (g_cameraHeight != 180) {
        changeCameraResolution(label, 320, 180);
    }
    qDebug() << "==ChangeCameraResolution==over==" << g_cameraWidth << g_cameraHeight;
}
