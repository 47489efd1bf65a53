#include "tavro_test/demo.h"
#include "tavro_test/rest_routes.h"

#include <chrono>

namespace tavro_test {

namespace {

DemoData makeDemoData()
{
    using namespace std::chrono;
    const int64_t now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    const int64_t hour = 3600;
    // Meetings start on the next full hour and later, so the lists show
    // upcoming entries whenever the demo starts.
    const int64_t nextHour = (now / hour + 1) * hour;

    DemoData data;
    data.accounts = {
        {"10001", "alice", "alice-demo", "Alice", "alice@example.com", "13800000001", "8000001"},
        {"10002", "bob", "bob-demo", "Bob", "bob@example.com", "13800000002", "8000002"},
    };
    data.meetings = {
        {"m-1", "9000001", "Weekly planning", "10001", "", nextHour, 60},
        {"m-2", "9000002", "Design review", "10001", "2468", nextHour + 24 * hour, 90},
        {"m-3", "9000003", "One to one", "10002", "", nextHour + 2 * hour, 30},
    };
    data.contacts = {
        {"10001", "10002"},
        {"10002", "10001"},
    };
    return data;
}

} // namespace

const DemoData &demoData()
{
    static const DemoData data = makeDemoData();
    return data;
}

void installDemo(ConferenceService &service)
{
    // The REST routes and the room handling for the data set register
    // themselves here as they are added.
    service.setAnswerPing(true);
    installRestRoutes(service, demoData());
}

} // namespace tavro_test
