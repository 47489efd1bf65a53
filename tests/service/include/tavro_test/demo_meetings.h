// Meetings of the demo data set, and the day rule of repeating meetings that
// the meeting list follows. Test infrastructure only.
#pragma once

#include "tavro_test/demo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavro_test {

// The demo meetings for a service started at nowSeconds: meetings today,
// tomorrow and in the past, one that can be started at once, and repeating
// ones (daily, weekly, monthly). Times are local.
std::vector<DemoMeeting> demoMeetings(int64_t nowSeconds);

// Whether a meeting takes place on day ("yyyy-MM-dd", local): its first day,
// and for a repeating one (cycle 1) every day, every seventh day or the same
// day of each month (cycleDmy 0, 1, 2) after it, up to its last day
// (cycleEndDayMillis, 0 for none). On success *occurrenceMillis (when given)
// is the start on that day.
bool meetingOccursOn(int64_t startMillis, unsigned cycle, unsigned cycleDmy, int64_t cycleEndDayMillis,
                     const std::string &day, int64_t *occurrenceMillis = nullptr);

} // namespace tavro_test
