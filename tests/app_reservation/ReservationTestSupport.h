#pragma once

// Shared pieces of the reservation suites: the zone the program runs in (the
// suite runs once per zone), a facade that records the meeting calls, and
// fixed instants given as local wall-clock readings.

#include "FakeTavroInterface.h"

#include <QByteArray>
#include <QDateTime>

#include <deque>
#include <string>
#include <vector>

namespace resvtest {

enum class Zone { Utc, Berlin, Santiago };

inline Zone zone()
{
    const QByteArray tz = qgetenv("TZ");
    if (tz == "Europe/Berlin") {
        return Zone::Berlin;
    }
    if (tz == "America/Santiago") {
        return Zone::Santiago;
    }
    return Zone::Utc;
}

// Seconds since the epoch of a local reading that exists once.
inline qint64 localSeconds(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toSecsSinceEpoch();
}

class MeetingFacade : public FakeTavroInterface {
public:
    std::vector<reservation_request> created;
    std::deque<int> createResults; // in turn; then 0
    std::vector<std::string> deleted;
    int deleteResult = 0;
    std::vector<std::pair<std::string, std::string>> joins;

    int CreateConference(reservation_request request) override
    {
        created.push_back(request);
        if (createResults.empty()) {
            return 0;
        }
        const int result = createResults.front();
        createResults.pop_front();
        return result;
    }
    int DeleteConference(std::string id) override
    {
        deleted.push_back(id);
        return deleteResult;
    }
    int JoinConference(std::string room, std::string password) override
    {
        joins.emplace_back(room, password);
        return 0;
    }
};

} // namespace resvtest
