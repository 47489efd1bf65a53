/*
 * Builds one demo data set of accounts, meetings and contacts, shared by every caller through a
 * lazily built static. Sets up a ConferenceService to answer pings and to serve REST, picture and
 * update routes over that same set.
 */
#include "tavro_test/demo.h"
#include "tavro_test/demo_calls.h"
#include "tavro_test/demo_meetings.h"
#include "tavro_test/demo_people.h"
#include "tavro_test/rest_routes.h"
#include "tavro_test/update_routes.h"

#include <chrono>

namespace tavro_test {

namespace {

DemoData makeDemoData()
{
    using namespace std::chrono;
    // Wall-clock seconds since the epoch, read once and passed to demoMeetings so meeting times
    // can be placed relative to when the set is built.
    const int64_t now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();

    DemoData data;
    data.accounts = {
        {"10001", "alice", "alice-demo", "Alice", "alice@example.com", "13800000001", "8000001"},
        {"10002", "bob", "bob-demo", "Bob", "bob@example.com", "13800000002", "8000002"},
    };
    data.meetings = demoMeetings(now);
    data.contacts = {
        {"10001", "10002"},
        {"10002", "10001"},
    };
    // addDemoCallPeers links its peers only to an account named "demo" already in the list, so it
    // runs after the other accounts are added.
    addDemoPeople(data);
    addDemoCallPeers(data);
    return data;
}

} // namespace

const DemoData &demoData()
{
    // Built on the first call only; C++ initialises function-local statics once, even when several
    // threads make the first call together.
    static const DemoData data = makeDemoData();
    return data;
}

void installDemo(ConferenceService &service)
{
    // The REST routes and the room handling for the data set register
    // themselves here as they are added.
    service.setAnswerPing(true);
    installRestRoutes(service, demoData());
    installDemoPictures(service, demoData());
    installUpdateRoutes(service);
}

} // namespace tavro_test
