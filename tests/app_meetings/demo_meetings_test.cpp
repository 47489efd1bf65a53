// The demo service's meetings: which day a repeating meeting is listed on,
// and the lists the meeting pages ask for.

#include "tavro_test/demo_meetings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// 2026-03-02 09:30 in Asia/Shanghai (UTC+8), a Monday, in milliseconds.
const int64_t kMonday0930 = 1772415000000LL;
// One day in milliseconds: 24 × 3600 × 1000 = 86 400 000.
const int64_t kDayMs = 24LL * 3600 * 1000;

// TZ is pinned to UTC+8 for each test so that day strings are read against a fixed zone, and the
// caller's TZ, or its absence, is restored afterwards; tzset() makes the C library pick up each
// change.
class DemoMeetingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *old = std::getenv("TZ");
        // An unset TZ is restored by unsetting it again rather than by setting it to the saved
        // copy.
        m_hadTz = old != nullptr;
        m_oldTz = old ? old : "";
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz) {
            setenv("TZ", m_oldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_oldTz;
};

} // namespace

TEST_F(DemoMeetingsTest, RepeatingMeetingsAreListedOnTheirDays)
{
    // In these rows cycle 0 means one-time and 1 repeating, period 0 daily, 1 weekly and 2
    // monthly, and lastDay 0 means no end; a day string without zero padding is never listed.
    const struct {
        const char *name;
        unsigned cycle, period;
        int64_t lastDay;
        const char *day;
        bool listed;
    } rows[] = {
        {"one-time on its day", 0, 0, 0, "2026-03-02", true},
        {"one-time the next day", 0, 0, 0, "2026-03-03", false},
        {"daily the next day", 1, 0, 0, "2026-03-03", true},
        {"daily the day before", 1, 0, 0, "2026-03-01", false},
        {"daily on its last day", 1, 0, kMonday0930 + 3 * kDayMs, "2026-03-05", true},
        {"daily after its last day", 1, 0, kMonday0930 + 3 * kDayMs, "2026-03-06", false},
        {"weekly a week later", 1, 1, 0, "2026-03-09", true},
        {"weekly six days later", 1, 1, 0, "2026-03-08", false},
        {"weekly across a month", 1, 1, 0, "2026-04-06", true},
        {"monthly the same day", 1, 2, 0, "2026-04-02", true},
        {"monthly another day", 1, 2, 0, "2026-04-03", false},
        {"not a day", 1, 0, 0, "2026-3-2", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        int64_t start = 0;
        EXPECT_EQ(tavro_test::meetingOccursOn(kMonday0930, row.cycle, row.period, row.lastDay, row.day, &start),
                  row.listed);
    }
    // An occurrence keeps the time of day of the first one.
    int64_t start = 0;
    // A weekly meeting two weeks on starts at the first start plus 14 × 86 400 000 ms, which keeps
    // the same time of day.
    ASSERT_TRUE(tavro_test::meetingOccursOn(kMonday0930, 1, 1, 0, "2026-03-16", &start));
    EXPECT_EQ(start, kMonday0930 + 14 * kDayMs);
}

TEST_F(DemoMeetingsTest, DataSetHasTodayTomorrowPastAndRepeatingMeetings)
{
    // demoMeetings works in seconds while meetingOccursOn works in milliseconds, hence the divide
    // here and the × 1000 below; now is one hour after the first start.
    const int64_t now = kMonday0930 / 1000 + 3600; // 10:30
    const auto meetings = tavro_test::demoMeetings(now);
    int today = 0, tomorrow = 0, past = 0, startable = 0, weekly = 0, daily = 0;
    for (const auto &m : meetings) {
        const int64_t millis = m.startTime * 1000;
        today += tavro_test::meetingOccursOn(millis, m.cycle, m.cycleDmy, m.cycleEndDay, "2026-03-02") ? 1 : 0;
        tomorrow += tavro_test::meetingOccursOn(millis, m.cycle, m.cycleDmy, m.cycleEndDay, "2026-03-03") ? 1 : 0;
        // Only one-time meetings count as past, when their end (start plus length × 60 s) falls
        // before now.
        past += m.startTime + m.lengthMinutes * 60 < now && m.cycle == 0 ? 1 : 0;
        // A meeting counts as startable when it begins within the next 900 s.
        startable += m.startTime > now && m.startTime - now <= 900 ? 1 : 0;
        weekly += m.cycle == 1 && m.cycleDmy == 1 ? 1 : 0;
        daily += m.cycle == 1 && m.cycleDmy == 0 ? 1 : 0;
    }
    // These are minimum counts, so the demo data can grow without breaking the test.
    EXPECT_GE(today, 3);
    EXPECT_GE(tomorrow, 2);
    EXPECT_GE(past, 1);
    EXPECT_GE(startable, 1);
    EXPECT_GE(weekly, 1);
    EXPECT_GE(daily, 1);
}
