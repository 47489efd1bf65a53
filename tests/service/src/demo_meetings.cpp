/*
 * Decides whether a demo meeting falls on a given local calendar day, and builds the fixed list of
 * demo meetings relative to the current time. Days are compared as whole-day numbers counted from
 * the epoch. Local wall-clock conversions go through localtime_r and mktime, so every result
 * follows the process's time zone.
 */
#include "tavro_test/demo_meetings.h"

#include <cstdio>
#include <ctime>

namespace tavro_test {

namespace {

struct Day {
    int year = 0, month = 0, day = 0;
};

// Splits epoch seconds into the local calendar day and, when asked, the local time of day in
// seconds, e.g. 09:30:15 gives 34215.
Day localDayOf(int64_t seconds, int *secondOfDay = nullptr)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (secondOfDay)
        *secondOfDay = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Accepts only ten-character YYYY-MM-DD text with a month from 1 to 12 and a day from 1 to 31; the
// trailing %c would raise the count to 4 if anything followed the day.
bool parseDay(const std::string &text, Day &day)
{
    char tail = 0;
    return text.size() == 10 &&
           std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &day.year, &day.month, &day.day, &tail) == 3 && day.month >= 1 &&
           day.month <= 12 && day.day >= 1 && day.day <= 31;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t dayNumber(const Day &d)
{
    // Counting years from March puts any leap day at the end of the counted year; e.g. 1970-01-01
    // gives era 4, year of era 369, day of year 306, and finally 0.
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

// Seconds since the epoch of a local date and time of day.
int64_t localSeconds(const Day &d, int secondOfDay)
{
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = secondOfDay / 3600;
    tm.tm_min = secondOfDay / 60 % 60;
    tm.tm_sec = secondOfDay % 60;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

} // namespace

bool meetingOccursOn(int64_t startMillis, unsigned cycle, unsigned cycleDmy, int64_t cycleEndDayMillis,
                     const std::string &day, int64_t *occurrenceMillis)
{
    Day wanted;
    if (!parseDay(day, wanted))
        return false;
    int secondOfDay = 0;
    // The first occurrence's local day and its local time of day, which later occurrences reuse.
    const Day first = localDayOf(startMillis / 1000, &secondOfDay);
    const int64_t offset = dayNumber(wanted) - dayNumber(first);
    bool occurs = offset == 0;
    // Only a recurring meeting (cycle 1) can occur after its first day, and days before the first
    // never match. Period 0 matches every day, 1 every seventh day, 2 the same day of the month,
    // and any other period nothing; an end of zero or below means there is no last day.
    if (!occurs && cycle == 1 && offset > 0) {
        const bool beforeEnd = cycleEndDayMillis <= 0 ||
                               dayNumber(wanted) <= dayNumber(localDayOf(cycleEndDayMillis / 1000));
        if (cycleDmy == 0)
            occurs = beforeEnd;
        else if (cycleDmy == 1)
            occurs = beforeEnd && offset % 7 == 0;
        else if (cycleDmy == 2)
            occurs = beforeEnd && wanted.day == first.day;
    }
    // The first day keeps the exact start; a later day takes the same local time of day through
    // mktime, e.g. a start at 09:30 seven days earlier gives 09:30 on the wanted day.
    if (occurs && occurrenceMillis)
        *occurrenceMillis = offset == 0 ? startMillis : localSeconds(wanted, secondOfDay) * 1000;
    return occurs;
}

std::vector<DemoMeeting> demoMeetings(int64_t now)
{
    const int64_t hour = 3600, day = 24 * hour;
    // Upcoming meetings start on the next full hour and later, so the lists
    // show them whenever the demo starts.
    const int64_t nextHour = (now / hour + 1) * hour;
    const Day today = localDayOf(now);
    // Today's local midnight plus a time of day, shifted by whole 86400-second days.
    const auto at = [&today](int64_t daysFromToday, int hourOfDay, int minute) {
        return localSeconds(today, hourOfDay * 3600 + minute * 60) + daysFromToday * 24 * 3600;
    };

    // Starts are in seconds and last days in milliseconds; m-1 ends eight weeks after its first
    // start, and entries without the last three fields keep DemoMeeting's defaults.
    std::vector<DemoMeeting> meetings = {
        // id, number, title, owner, password, start, minutes, cycle, period, last day
        {"m-1", "9000001", "Weekly planning", "10001", "", nextHour, 60, 1, 1, (nextHour + 8 * 7 * day) * 1000},
        {"m-2", "9000002", "Design review", "10001", "2468", nextHour + day, 90},
        {"m-3", "9000003", "One to one", "10002", "", nextHour + 2 * hour, 30},
        // Within the start window: its Start button is enabled at once.
        {"m-4", "9000004", "Customer demo", "10001", "", now + 10 * 60, 45},
        {"m-5", "9000005", "Daily stand-up", "10001", "", at(-7, 9, 30), 15, 1, 0, at(30, 0, 0) * 1000},
        {"m-6", "9000006", "Quarterly retrospective", "10002", "", at(-1, 14, 0), 120},
        {"m-7", "9000007", "Monthly all-hands", "10002", "", at(-20, 16, 0), 60, 1, 2, at(365, 0, 0) * 1000},
        {"m-8", "9000008", "Release sign-off", "10001", "", at(-3, 11, 0), 30},
    };
    return meetings;
}

} // namespace tavro_test
