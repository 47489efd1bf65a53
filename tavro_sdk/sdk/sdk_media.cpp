// The media engine relay: devices, local streams, renders, re-offer, own
// microphone and camera, camera resolution.
#include "TavroSdk.h"

#include <glog/logging.h>

// Temporary: these operations are completed with the event-routing work.
namespace {
void NotAvailableYet(const char *operation)
{
    LOG(WARNING) << "TavroSdk " << operation << " not available yet";
}
}  // namespace

int TavroSdk::GetVideoDevices(std::vector<device_info> & /*devices*/)
{
    NotAvailableYet("GetVideoDevices");
    return -1;
}

int TavroSdk::GetMicrophoneDevices(std::vector<device_info> & /*devices*/)
{
    NotAvailableYet("GetMicrophoneDevices");
    return -1;
}

int TavroSdk::GetSpeakerDevices(std::vector<device_info> & /*devices*/)
{
    NotAvailableYet("GetSpeakerDevices");
    return -1;
}

bool TavroSdk::GetRenderResolution(uint32_t /*renderId*/, int & /*width*/, int & /*height*/)
{
    NotAvailableYet("GetRenderResolution");
    return false;
}

int TavroSdk::SendReOffer()
{
    NotAvailableYet("SendReOffer");
    return -1;
}

int TavroSdk::RemoveLocalSource(std::string /*label*/)
{
    NotAvailableYet("RemoveLocalSource");
    return -1;
}

bool TavroSdk::TestCamera(device_info * /*camera*/)
{
    NotAvailableYet("TestCamera");
    return false;
}

int TavroSdk::AddSecondVideoStream(render_info * /*target*/, device_info * /*camera*/, int /*width*/, int /*height*/, int /*frameRate*/, int /*bandwidth*/)
{
    NotAvailableYet("AddSecondVideoStream");
    return -1;
}

int TavroSdk::AddVideoToLocalStream(render_info * /*target*/, device_info * /*camera*/, device_info * /*microphone*/, device_info * /*speaker*/, int /*width*/, int /*height*/, int /*frameRate*/, int /*bandwidth*/)
{
    NotAvailableYet("AddVideoToLocalStream");
    return -1;
}

int TavroSdk::CloseLocalStream(render_info /*target*/)
{
    NotAvailableYet("CloseLocalStream");
    return -1;
}

int TavroSdk::ChangeCameraResolution(const std::string & /*label*/, int /*width*/, int /*height*/, int /*frameRate*/)
{
    NotAvailableYet("ChangeCameraResolution");
    return -1;
}

int TavroSdk::AddAudioToLocalStream(render_info * /*target*/, device_info * /*microphone*/, device_info * /*speaker*/)
{
    NotAvailableYet("AddAudioToLocalStream");
    return -1;
}

int TavroSdk::DeleteLocalStream(render_info /*target*/)
{
    NotAvailableYet("DeleteLocalStream");
    return -1;
}

int TavroSdk::StartScreenShare(const std::string & /*label*/, bool /*isScreen*/, int /*frameRate*/, int /*sourceId*/, int /*windowId*/)
{
    NotAvailableYet("StartScreenShare");
    return -1;
}

int TavroSdk::StopScreenShare(const std::string & /*label*/)
{
    NotAvailableYet("StopScreenShare");
    return -1;
}

bool TavroSdk::StartRenderStream(tavro_window /*window*/, render_info * /*target*/, const std::string & /*label*/, bool /*screen*/)
{
    NotAvailableYet("StartRenderStream");
    return false;
}

bool TavroSdk::StopRenderStream(uint32_t /*renderId*/, const std::string & /*label*/)
{
    NotAvailableYet("StopRenderStream");
    return false;
}

bool TavroSdk::EnableLocalAudio(bool /*enable*/)
{
    NotAvailableYet("EnableLocalAudio");
    return false;
}

bool TavroSdk::EnableLocalVideo(bool /*enable*/)
{
    NotAvailableYet("EnableLocalVideo");
    return false;
}

std::string TavroSdk::MakeRandomLabel()
{
    NotAvailableYet("MakeRandomLabel");
    return std::string();
}

bool TavroSdk::SetVideoBandwidth(int /*kbps*/)
{
    NotAvailableYet("SetVideoBandwidth");
    return false;
}

int TavroSdk::BandwidthFor(const conference_info & /*conference*/, int /*width*/, int /*height*/)
{
    NotAvailableYet("BandwidthFor");
    return 256;
}
