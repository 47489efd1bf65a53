#pragma once

// Where the tests of the meeting lists' detail cards start and end: a fresh
// home, the test's facade as the program's with one camera, microphone and
// speaker (so that Start joins at once), no conference running or being
// joined, and the clock pinned.

#include "CGlobalInstance.h"
#include "CTavroCallback.h" // std::string as a meta-type
#include "Clock.h"
#include "FakeTavroInterface.h"
#include "ShellTestEnvironment.h"

#include <string>

namespace shelltest {

inline device_info namedDevice(const std::string &name)
{
    device_info device;
    device.name = name;
    device.id = name;
    return device;
}

inline void startCardTest(FakeTavroInterface &facade, qint64 now)
{
    clearHome();
    qRegisterMetaType<std::string>("std::string");
    g_interface = &facade;
    g_isInConference = false;
    CGlobalInstance::setMeetingText(&meeting_info::conferenceId, "");
    CGlobalInstance::setMeetingText(&meeting_info::joinPassword, "");
    Clock::setFixed(now);
    facade.cameras = {namedDevice("cam")};
    facade.microphones = {namedDevice("mic")};
    facade.speakers = {namedDevice("spk")};
    CGlobalInstance::refreshDevices();
}

// The clock runs again and the program has no facade.
inline void endCardTest()
{
    Clock::reset();
    g_interface = nullptr;
}

} // namespace shelltest
