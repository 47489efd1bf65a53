/*
 * Builds the tables of cameras, microphones and speakers the engine lists. Each kind starts with
 * one default device, and a group of the text such as "camera=A,!B;speaker=C" replaces that kind's
 * list. Microphones and speakers are then replaced by the given sinks and sources unless the text
 * named them. Each list numbers its devices from 0 in order, so index and the "kind-N" id follow
 * position. Groups that cannot be read are skipped and reported through `problems`.
 */
#include "device_table.h"

namespace tavro_webrtc_media {

namespace {

std::string trimmed(const std::string &text)
{
    // Text that is all blanks gives an empty string. Otherwise `last` always exists, so the length
    // is at least 1.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string &text, char delimiter)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(delimiter, start);
        // An npos length takes the rest of the text. Empty text gives one empty piece, and "a,,b"
        // gives three pieces with an empty middle, which listOf drops.
        pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

std::vector<Device> listOf(const std::string &kind, const std::vector<std::string> &names, bool mayBeOccupied)
{
    std::vector<Device> devices;
    for (auto name : names) {
        name = trimmed(name);
        Device device;
        // Only cameras take the mark: "! Cam" becomes an occupied "Cam", and a bare "!" trims to
        // empty and is dropped.
        if (mayBeOccupied && !name.empty() && name[0] == '!') {
            device.occupied = true;
            name = trimmed(name.substr(1));
        }
        if (name.empty()) {
            continue;
        }
        // Index and id come from the list's size, so dropped names leave no gap: " ,X" gives X
        // index 0 and id "camera-0".
        device.info.index = static_cast<int>(devices.size());
        device.info.name = name;
        device.info.id = kind + "-" + std::to_string(devices.size());
        devices.push_back(device);
    }
    return devices;
}

} // namespace

DeviceTable defaultDevices()
{
    DeviceTable table;
    table.cameras = listOf("camera", {"Tavro Camera"}, false);
    table.microphones = listOf("microphone", {"Tavro Microphone"}, false);
    table.speakers = listOf("speaker", {"Tavro Speaker"}, false);
    return table;
}

DeviceTable devicesFrom(const char *text, std::vector<std::string> *problems)
{
    DeviceTable table = defaultDevices();
    if (text == nullptr) {
        return table;
    }
    for (const auto &group : split(text, ';')) {
        if (trimmed(group).empty()) {
            continue;
        }
        const auto equals = group.find('=');
        const std::string kind = trimmed(group.substr(0, equals));
        // The table is left unchanged by a group without '=' or with an unknown kind.
        if (equals == std::string::npos || (kind != "camera" && kind != "microphone" && kind != "speaker")) {
            if (problems != nullptr) {
                problems->push_back(std::string(kDevicesVariable) + ": group ignored: " + group);
            }
            continue;
        }
        const std::string value = group.substr(equals + 1);
        // A blank value such as "camera=" empties the list instead of keeping the default. A later
        // group of the same kind replaces an earlier one.
        const auto names = trimmed(value).empty() ? std::vector<std::string>() : split(value, ',');
        if (kind == "camera") {
            table.cameras = listOf(kind, names, true);
        } else if (kind == "microphone") {
            table.microphones = listOf(kind, names, false);
            // This flag keeps usePulseDevices from replacing the list, even when it is empty.
            table.microphonesGiven = true;
        } else {
            table.speakers = listOf(kind, names, false);
            table.speakersGiven = true;
        }
    }
    return table;
}

namespace {

std::vector<Device> listOfPulse(const std::string &kind, const std::vector<PulseDevice> &devices)
{
    std::vector<Device> list;
    for (const PulseDevice &pulse : devices) {
        Device device;
        device.info.index = static_cast<int>(list.size());
        device.info.name = listedName(pulse);
        device.info.id = kind + "-" + std::to_string(list.size());
        device.pulseName = pulse.name;
        list.push_back(device);
    }
    return list;
}

} // namespace

void usePulseDevices(DeviceTable *table, const std::vector<PulseDevice> &sinks, const std::vector<PulseDevice> &sources)
{
    // Empty `sources` leaves no microphones.
    if (!table->microphonesGiven) {
        table->microphones = listOfPulse("microphone", sources);
    }
    if (!table->speakersGiven) {
        table->speakers = listOfPulse("speaker", sinks);
    }
}

} // namespace tavro_webrtc_media
