// The devices that the engine lists: one camera, one microphone and one
// speaker unless the environment variable TAVRO_MEDIA_DEVICES says otherwise.
//
// Format: groups separated by ";", each "<kind>=<names>" with the kind
// "camera", "microphone" or "speaker" and the names separated by ",". A group
// replaces the default list of its kind (an empty value gives an empty list);
// a kind without a group keeps its default. A camera name that starts with
// "!" is an occupied camera: adding a video track from it fails with -3.
// Blanks around names are dropped, empty names are skipped. Device indexes
// are the positions in the list; ids are "<kind>-<index>".
//
//   TAVRO_MEDIA_DEVICES="camera=!Front,USB Camera;microphone=;speaker=Desk"
#ifndef TAVRO_WEBRTC_MEDIA_DEVICE_TABLE_H
#define TAVRO_WEBRTC_MEDIA_DEVICE_TABLE_H

#include <string>
#include <vector>

#include "pulse_audio.h"
#include "tavro_webrtc_interface.h"

namespace tavro_webrtc_media {

struct Device {
    tavro_webrtc::device_info info;
    bool occupied = false;
    std::string pulseName; // the PulseAudio sink or source behind it; empty for a made-up device
};

struct DeviceTable {
    std::vector<Device> cameras;
    std::vector<Device> microphones;
    std::vector<Device> speakers;
    // The variable gave these lists (so the sound server does not replace them).
    bool microphonesGiven = false;
    bool speakersGiven = false;
};

constexpr const char *kDevicesVariable = "TAVRO_MEDIA_DEVICES";

DeviceTable defaultDevices();

// The table for a value of TAVRO_MEDIA_DEVICES (null: the defaults). Groups
// that cannot be read are skipped, each with a line in `problems`.
DeviceTable devicesFrom(const char *text, std::vector<std::string> *problems);

// Replaces the microphone list by the sound server's sources and the speaker
// list by its sinks, each unless the variable gave it.
void usePulseDevices(DeviceTable *table, const std::vector<PulseDevice> &sinks,
                     const std::vector<PulseDevice> &sources);

} // namespace tavro_webrtc_media

#endif
