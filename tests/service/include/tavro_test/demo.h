// Demo mode of the local conference service: a small built-in data set that
// the demo program serves.
#pragma once

#include "tavro_test/conference_service.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavro_test {

struct DemoAccount {
    std::string userId;
    std::string userName; // login name
    std::string password; // demo-only credential
    std::string nickname;
    std::string email;
    std::string phone;
    std::string meetingNumber; // the account's personal meeting
    bool alwaysOnline = false; // listed online in contact lists without a session
    // The client type listed for the account while it has no session of its
    // own ("pc-win", "web", "ios", "android").
    std::string clientType = "pc-win";
    // What "/photos/<user id>.png" does for the account: a PNG, no picture
    // address at all, a 404 answer, or an answer that is no image.
    enum class Picture { Png, None, Missing, NotImage };
    Picture picture = Picture::Png;
};

struct DemoMeeting {
    std::string meetingId;
    std::string number; // conference number to join
    std::string title;
    std::string ownerId;   // DemoAccount::userId
    std::string password;  // meeting password, empty for none
    int64_t startTime = 0; // seconds since the epoch
    int lengthMinutes = 60;
    unsigned cycle = 0;      // 1 for a repeating meeting
    unsigned cycleDmy = 0;   // 0 daily, 1 weekly, 2 monthly
    int64_t cycleEndDay = 0; // last day of the repetition, milliseconds since the epoch
};

struct DemoContact {
    std::string ownerId;   // whose contact list
    std::string contactId; // DemoAccount::userId
};

struct DemoData {
    std::vector<DemoAccount> accounts;
    std::vector<DemoMeeting> meetings;
    std::vector<DemoContact> contacts;
};

// The built-in data set.
const DemoData &demoData();

// Sets `service` up to serve the demo data set.
void installDemo(ConferenceService &service);

} // namespace tavro_test
