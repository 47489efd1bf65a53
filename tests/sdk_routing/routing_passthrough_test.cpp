// Pass-through operations inside a conference, and what each one makes reach
// the REST service, the signalling peer or the media engine, with the program
// callbacks that their answers raise.
#include <json/json.h>

#include "CTavroRtcCallback.h"
#include "routing_conference.h"

namespace {

using namespace routing_test;

// Full jid of the logged-in user; room-scoped rows expect it as the userJid or j query value, and
// its user part 10001 is the id that appears in the REST paths.
const std::string kAliceJid = "10001@127.0.0.1/pc-10001";

// Logs in, joins with media and then records how many requests and frames exist, so each test sees
// only what its own operation produced; the public accessors let a row's check function, which
// receives only the fixture, reach the facade and the new traffic.
class PassFixture : public FacadeFixture {
public:
    // Row checks get only the fixture, so this exposes the facade for state queries such as
    // IsModerator.
    TavroSdk &facade() { return *sdk; }
    RecordingCallback &program() { return callback; }
    // The server that the login gave the facade.
    std::string facadeServer() const { return server(); }

    // The requests made by the operation, and the frames it sent.
    std::vector<tavro_test::HttpRequest> newRequests() const
    {
        // Copies the whole request log, then keeps the part after requestsBefore; requestsBefore
        // must not exceed the log's size, which holds while the log only grows after mark().
        const std::vector<tavro_test::HttpRequest> all = service->requests();
        // The cast turns the unsigned count into a signed offset for the iterator arithmetic.
        return std::vector<tavro_test::HttpRequest>(all.begin() + static_cast<long>(requestsBefore), all.end());
    }
    std::vector<std::string> newFrames() const
    {
        // Same slicing as newRequests, over the frames of this connection, starting at
        // framesBefore.
        const std::vector<std::string> all = service->frames(connection);
        return std::vector<std::string>(all.begin() + static_cast<long>(framesBefore), all.end());
    }
    // The operation's frame that holds every part, once it has arrived.
    std::optional<std::string> sent(const std::vector<std::string> &parts)
    {
        // Waits for a frame that contains every part, searching only frames sent after the mark;
        // an empty optional means none arrived in time.
        return waitForFrame(connection, parts, framesBefore);
    }

protected:
    // The order matters: base setup, then login, then joining the conference, then the notice, and
    // mark() last, so the setup's own requests, frames and callbacks never count toward a row.
    void SetUp() override
    {
        // The base fixture's own setup runs before anything here.
        FacadeFixture::SetUp();
        // The login comes before the join, since joining needs a logged-in facade.
        login();
        // Joins the conference with media, so the engine exists for the engine rows and the
        // signalling connection is open for the frame rows.
        joinWithMedia();
        // Bob is in the room as far as the service's REST side knows: a
        // grant names only a member of the room.
        service->notice("joined", {{"room", kRoomJid}, {"jid", bob().jid()}, {"occupant", kBobOccupant}});
        // Everything produced by the setup is now behind the mark.
        mark();
    }
    // What happens from here on belongs to the operation under test.
    void mark()
    {
        // Clearing the recorded events lets ReachesItsPeer compare the raised callbacks against
        // the row with nothing left over from setup.
        callback.clear();
        // Index in the request log where the operation's requests begin.
        requestsBefore = service->requests().size();
        // Index in the connection's frame log where the operation's frames begin.
        framesBefore = service->frames(connection).size();
    }

    // Set by mark(); newRequests slices from here.
    size_t requestsBefore = 0;
    // Set by mark(); newFrames and sent search only from here.
    size_t framesBefore = 0;
};

// One expected request: method, path, and query values that it carries.
struct Rest {
    // Compared exactly with the recorded request's method.
    std::string method;
    // Compared exactly with the recorded path, query string excluded.
    std::string path;
    // Only these keys are checked; extra keys in the request are ignored, and a key expected with
    // an empty value may be absent.
    std::map<std::string, std::string> query;
};

// One table entry: an operation, its expected result and the traffic and callbacks it must
// produce; ReachesItsPeer runs every entry the same way.
struct PassRow {
    // Also the gtest parameter name, so it must be unique within its suite and consist of letters
    // and digits only.
    std::string name;
    // Runs the operation on the facade and returns its result; a lambda may add its own EXPECTs on
    // output arguments before returning.
    std::function<int(TavroSdk &)> call;
    // Expected return value of call.
    int result;
    // The REST requests, in order (none for signalling and engine rows).
    std::vector<Rest> rest;
    // Parts of one frame that the signalling peer receives (empty: none is
    // checked).
    std::vector<std::string> frame;
    // The program callbacks raised inside the call, in order.
    std::vector<std::pair<std::string, std::vector<std::string>>> raised;
    // Further checks (bodies, engine state).
    std::function<void(PassFixture &)> check;
};

// gtest prints a parameter with this in failure messages; the name is enough, and the
// std::function members have no useful printed form.
void PrintTo(const PassRow &row, std::ostream *os)
{
    *os << row.name;
}

// Parses a request body with jsoncpp.
Json::Value ParseJson(const std::string &text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    // A parse failure is a non-fatal EXPECT failure carrying the parser's error text, so the row's
    // later checks still run, against whatever value holds.
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

// Rows whose operations go to the REST service, several of them also raising a program callback
// with the HTTP code and count.
std::vector<PassRow> RestRows()
{
    const std::map<std::string, std::string> inRoom = {{"userJid", kAliceJid}};
    return {
        {"LockConference",
         [](TavroSdk &s) { return s.LockConference(true); },
         0,
         {{"GET", "/conference/lock", {{"i", "10001"}, {"r", kRoom}, {"l", "true"}}}},
         {},
         {},
         nullptr},
        {"GetConferenceList",
         [](TavroSdk &s) { return s.GetConferenceList(10, "2026-12-01", 1, "CTA0", "MSD0", "plan"); },
         0,
         {{"GET",
           "/clientApi/conferences/10001",
           {{"count", "10"},
            {"page", "1"},
            {"type", "CTA0"},
            {"date", "2026-12-01"},
            {"status", "MSD0"},
            {"search", "plan"}}}},
         {},
         {{"onUpdateMyConferences", {"200", "0"}}},
         nullptr},
        {"CreateConference",
         [](TavroSdk &s) {
             // Builds a full reservation so the request body can be checked field by field.
             reservation_request request;
             // The title carries non-ASCII bytes; the check below requires the same bytes back
             // from the JSON body.
             request.title = "Review \xe5\xa4\xa7";
             request.startTime = 1800000000000;
             request.lengthTime = 3600;
             request.autoRecord = "CRAC";
             request.ownerPassword = "5678";
             request.meetPassword = "1234";
             request.cycle = 1;
             request.cycleDmy = 1;
             request.cycleStart = 36000;
             request.cycleEndDay = 1810000000000;
             request.videoNum = 4;
             return s.CreateConference(request);
         },
         0,
         {{"POST", "/clientApi/conferences/10001", {}}},
         {},
         {{"onCreateConference", {"200"}}},
         [](PassFixture &f) {
             // First request of the operation; at() throws when no request was made, which gtest
             // reports as a failure of the test.
             const Json::Value body = ParseJson(f.newRequests().at(0).body);
             EXPECT_EQ(body["title"].asString(), "Review \xe5\xa4\xa7");
             EXPECT_EQ(body["startTime"].asInt64(), 1800000000000);
             EXPECT_EQ(body["number"].asInt(), 1);
             // The domain in the body must be the server that the login handed the facade.
             EXPECT_EQ(body["domain"].asString(), f.facadeServer());
             EXPECT_EQ(body["videoNum"].asInt(), 4);
             // The owner's id must appear as the first conference user even though the request set
             // no users.
             EXPECT_EQ(body["mConferenceUsers"][0]["mUserId"].asString(), "10001");
         }},
        {"GetConferenceDetail",
         [](TavroSdk &s) {
             // Filled by the call; its title is compared with what the test service answers for
             // m-1.
             conference_item item;
             const int ret = s.GetConferenceDetail("m-1", item);
             EXPECT_EQ(item.title, "Weekly planning");
             return ret;
         },
         0,
         {{"GET", "/clientApi/conferences/m-1/10001", {}}},
         {},
         {},
         nullptr},
        {"DeleteConference",
         [](TavroSdk &s) { return s.DeleteConference("m-2"); },
         0,
         {{"DELETE", "/clientApi/conferences/m-2/10001", {}}},
         {},
         {},
         nullptr},
        {"GetFriendList",
         [](TavroSdk &s) { return s.GetFriendList(); },
         0,
         {{"GET", "/clientApi/friends/10001", {}}},
         {},
         {{"onGetContacts", {"200", "1"}}},
         nullptr},
        {"SearchUsers",
         [](TavroSdk &s) { return s.SearchUsers("bob"); },
         0,
         {{"GET", "/clientApi/selectFriends/10001", {{"search", "bob"}}}},
         {},
         {{"onGetSearchContacts", {"200", "1"}}},
         nullptr},
        {"AddFriend",
         [](TavroSdk &s) { return s.AddFriend("10002", "Bobby"); },
         0,
         {{"POST", "/clientApi/friends/10001/10002", {}}},
         {},
         {},
         [](PassFixture &f) {
             // AddFriend must send a JSON body.
             const Json::Value body = ParseJson(f.newRequests().at(0).body);
             // Exactly one member: the nickname and nothing else.
             EXPECT_EQ(body.getMemberNames(), std::vector<std::string>{"nickname"});
             EXPECT_EQ(body["nickname"].asString(), "Bobby");
         }},
        {"SetMeetingPasswords",
         [](TavroSdk &s) { return s.SetMeetingPasswords("1234", "5678"); },
         0,
         {{"PUT", "/clientApi/users", {}}},
         {},
         {},
         [](PassFixture &f) {
             // The password update must carry the user id.
             const Json::Value body = ParseJson(f.newRequests().at(0).body);
             // The first argument goes out as meetPassword and the second as ownerPassword.
             EXPECT_EQ(body["mUserId"].asString(), "10001");
             EXPECT_EQ(body["meetPassword"].asString(), "1234");
             EXPECT_EQ(body["ownerPassword"].asString(), "5678");
         }},
        {"StartRecord",
         [](TavroSdk &s) { return s.StartRecord("recording"); },
         0,
         {{"GET", "/clientApi/conference/resources", {{"roomNumber", kRoom}, {"userJid", kAliceJid}}},
          {"GET",
           "/clientApi/record/call/10001/9000001",
           {{"userId", "10001"}, {"rule", "recording"}, {"roomPassword", ""}, {"userJid", kAliceJid}, {"record", ""}}}},
         {},
         {{"onRecordCall", {"200"}}},
         nullptr},
        // No recorder has been reported: the service refuses, and the program
        // hears its code.
        {"StopRecordWithoutRecorder",
         [](TavroSdk &s) { return s.StopRecord(); },
         -1,
         {{"GET", "/clientApi/record/close/10001/9000001", {{"recordJid", ""}, {"userJid", kAliceJid}}}},
         {},
         {{"onRecordClose", {"122"}}},
         nullptr},
        {"SetStage",
         [](TavroSdk &s) { return s.SetStage(kBobOccupant, true); },
         0,
         {{"GET",
           "/clientApi/stage/9000001",
           {{"userJid", kAliceJid}, {"stageJid", kBobOccupant}, {"screen", "true"}}}},
         {},
         {},
         nullptr},
        {"SetSplitScreen",
         [](TavroSdk &s) { return s.SetSplitScreen(5); },
         0,
         {{"GET", "/clientApi/splitScreen/9000001", {{"userJid", kAliceJid}, {"splitScreen", "5"}}}},
         {},
         {},
         nullptr},
        {"SelectParticipants",
         [](TavroSdk &s) { return s.SelectParticipants("10001,polling"); },
         0,
         {{"GET",
           "/clientApi/selectParticipants/9000001",
           {{"userJid", kAliceJid}, {"participants", "10001,polling"}}}},
         {},
         {},
         nullptr},
        {"HandsUp",
         [](TavroSdk &s) { return s.HandsUp("apply", kAliceJid, "Alice"); },
         0,
         {{"GET", "/clientApi/handsUp/apply/9000001", {{"userJid", kAliceJid}, {"nickname", "Alice"}}}},
         {},
         {},
         nullptr},
        {"ExtendConference",
         [](TavroSdk &s) { return s.ExtendConference(kRoom, 30); },
         0,
         {{"GET", "/clientApi/conferences/extend/9000001", {{"userId", "10001"}, {"lengthTime", "30"}}}},
         {},
         {},
         nullptr},
        {"GetModeratorWrongPassword",
         [](TavroSdk &s) { return s.GetModerator(kRoom, "wrong"); },
         -1,
         {{"GET", "/user/getModerator", {{"r", kRoom}, {"j", kAliceJid}, {"p", "wrong"}}}},
         {},
         {{"onGetModerator", {"703"}}},
         nullptr},
        // The grant goes over REST, then to the participant; the role is gone.
        {"GrantAdmin",
         [](TavroSdk &s) { return s.GrantAdmin(kBobOccupant); },
         0,
         {{"GET", "/user/grantAdmin", {{"r", kRoom}, {"j", kBobOccupant}, {"i", "10001"}}}},
         {"<message", "protocol/grantAdmin", "jid=\"" + kBobOccupant + "\""},
         {},
         [](PassFixture &f) { EXPECT_FALSE(f.facade().IsModerator()); }},
    };
}

// Rows whose operations send a stanza over the signalling connection; the SIP dial and the phone
// dial make REST requests before the stanza goes out.
std::vector<PassRow> SignallingRows()
{
    return {
        {"MuteRemoteAudio",
         [](TavroSdk &s) { return s.MuteRemoteAudio(kBobOccupant, true); },
         0,
         {},
         {"<iq", "to=\"" + kBobOccupant + "\"", "<mute xmlns=\"http://jitsi.org/jitmeet/audio\">true</mute>"},
         {},
         nullptr},
        {"MuteRemoteVideo",
         [](TavroSdk &s) { return s.MuteRemoteVideo(kBobOccupant, false); },
         0,
         {},
         {"<iq", "to=\"" + kBobOccupant + "\"", "<mute xmlns=\"http://jitsi.org/jitmeet/video\">false</mute>"},
         {},
         nullptr},
        {"KickOut",
         [](TavroSdk &s) { return s.KickOut(kBobOccupant); },
         0,
         {},
         {"<message", "to=\"" + kBobOccupant + "\"", "eject", ">true</body>"},
         {},
         nullptr},
        {"RingCall",
         [](TavroSdk &s) { return s.RingCall("10002", "invite", kRoom, "Alice", 1, 0, "1700000000000", "2468"); },
         0,
         {},
         {"to=\"10002@127.0.0.1\"", "type=\"invite\"", "roomID=\"9000001\"", "callType=\"1\"", "meetPassword=\"2468\""},
         {},
         nullptr},
        {"SendWhiteboard",
         [](TavroSdk &s) { return s.SendWhiteboard("message", "Clear Whiteboard", ""); },
         0,
         {},
         {"<appshare", "action=\"message\"", "ClearWhiteboard"},
         {},
         nullptr},
        {"SendAnnotate",
         [](TavroSdk &s) { return s.SendAnnotate("create", "annotate", "", ""); },
         0,
         {},
         {"<annotate", "action=\"create\"", "to=\"" + std::string(kRoomJid) + "\""},
         {},
         nullptr},
        {"SendChatMessage",
         [](TavroSdk &s) { return s.SendChatMessage("hello"); },
         0,
         {},
         {"groupchat", "<body>hello</body>", ">Alice</nick>"},
         {},
         nullptr},
        {"SipCallOut",
         [](TavroSdk &s) { return s.SipCallOut("sip:1001@pbx.example"); },
         0,
         {{"GET", "/clientApi/conference/resources", {{"roomNumber", kRoom}, {"userJid", kAliceJid}}}},
         {"<iq", "to=\"sip-gateway.127.0.0.1\"", "<dial", "to=\"sip:1001@pbx.example\""},
         {},
         nullptr},
        // The text that the service answers is dialled.
        {"PhoneCallOut",
         [](TavroSdk &s) {
             // PhoneCallOut reports the service's HTTP status through this pointer; 200 is
             // expected here.
             int code = 0;
             const int ret = s.PhoneCallOut("13800000002", &code);
             EXPECT_EQ(code, 200);
             return ret;
         },
         0,
         {{"GET", "/clientApi/phone/13800000002", {{"roomNumber", kRoom}, {"userJid", kAliceJid}}},
          {"GET", "/clientApi/conference/resources", {}}},
         {"<dial", "to=\"13800000002@sip-gateway.127.0.0.1\""},
         {},
         nullptr},
        // A number found in the last phone text hangs up that text.
        {"SipHangUpAfterPhone",
         [](TavroSdk &s) {
             // A phone call first, so that the hang-up can find the number in the last phone text;
             // this row lists no REST requests, so those of the phone call go unchecked.
             int code = 0;
             EXPECT_EQ(s.PhoneCallOut("13800000002", &code), 0);
             return s.SipHangUp("13800000002");
         },
         0,
         {},
         {"<hangup", "name=\"JvbHandUpName\" value=\"13800000002@sip-gateway.127.0.0.1\""},
         {},
         nullptr},
        // A number typed with the usual separators goes to the service as
        // typed; its hang-up finds the service's text by the digits.
        {"PhoneCallOutTypedWithSeparators",
         [](TavroSdk &s) {
             // The path keeps the separators as typed, while the dial target expected in the frame
             // carries only the digits, 01012345678.
             int code = 0;
             return s.PhoneCallOut("(010) 1234-5678", &code);
         },
         0,
         {{"GET", "/clientApi/phone/(010) 1234-5678", {{"roomNumber", kRoom}, {"userJid", kAliceJid}}},
          {"GET", "/clientApi/conference/resources", {}}},
         {"<dial", "to=\"01012345678@sip-gateway.127.0.0.1\""},
         {},
         nullptr},
        {"SipHangUpAfterPhoneTypedWithSeparators",
         [](TavroSdk &s) {
             // The hang-up gets the typed number and must match the dial target by its digits.
             int code = 0;
             EXPECT_EQ(s.PhoneCallOut("010 1234-5678", &code), 0);
             return s.SipHangUp("010 1234-5678");
         },
         0,
         {},
         {"<hangup", "name=\"JvbHandUpName\" value=\"01012345678@sip-gateway.127.0.0.1\""},
         {},
         nullptr},
        {"SipHangUpOtherNumber",
         [](TavroSdk &s) { return s.SipHangUp("sip:1001@pbx.example"); },
         0,
         {{"GET", "/clientApi/conference/resources", {}}},
         {"<hangup", "name=\"JvbHandUpName\" value=\"sip:1001@pbx.example\""},
         {},
         nullptr},
    };
}

// A level observer that counts its readings.
class Levels : public tavro_audio_capture_data_db_observer {
public:
    // Each reading only raises the count.
    void onCaptureDataDB(int) override { ++readings; }
    // Atomic because waitUntil reads the count while the engine delivers readings through the
    // observer.
    std::atomic<int> readings{0};
};

// Rows that only reach the media engine: no REST requests, no frames and no callbacks are
// expected.
std::vector<PassRow> EngineRows()
{
    return {
        {"SpeakerVolume",
         [](TavroSdk &s) {
             // Sets the speaker volume to 200 before reading it back.
             EXPECT_EQ(s.SetSpeakerVolume(200), 0);
             uint32_t volume = 0;
             // The value read back must be the 200 just set.
             const int ret = s.GetSpeakerVolume(&volume);
             EXPECT_EQ(volume, 200u);
             return ret;
         },
         0,
         {},
         {},
         {},
         nullptr},
        {"MicrophoneVolume",
         [](TavroSdk &s) {
             // Sets the microphone volume to 77 before the limits and the read-back are checked.
             EXPECT_EQ(s.SetMicrophoneVolume(77), 0);
             // The limits start out inverted, low 1 and high 0, so the expected 0 and 255 prove
             // the getters wrote them.
             uint32_t volume = 0, low = 1, high = 0;
             bool available = false;
             EXPECT_EQ(s.GetMinMicrophoneVolume(&low), 0);
             EXPECT_EQ(s.GetMaxMicrophoneVolume(&high), 0);
             EXPECT_EQ(s.MicrophoneVolumeIsAvailable(&available), 0);
             EXPECT_EQ(low, 0u);
             EXPECT_EQ(high, 255u);
             EXPECT_TRUE(available);
             const int ret = s.GetMicrophoneVolume(&volume);
             EXPECT_EQ(volume, 77u);
             return ret;
         },
         0,
         {},
         {},
         {},
         nullptr},
        {"SpeakerLimits",
         [](TavroSdk &s) {
             // Starts inverted as above, so the expected 0 and 255 show the getters wrote both.
             uint32_t low = 1, high = 0;
             bool available = false;
             EXPECT_EQ(s.GetMinSpeakerVolume(&low), 0);
             EXPECT_EQ(s.GetMaxSpeakerVolume(&high), 0);
             EXPECT_EQ(low, 0u);
             EXPECT_EQ(high, 255u);
             return s.SpeakerVolumeIsAvailable(&available);
         },
         0,
         {},
         {},
         {},
         nullptr},
        // The conference's audio plays until the playout is stopped.
        {"SpeakerPlayout",
         [](TavroSdk &s) {
             // Playout was started by joining with media, so it must already be running here.
             bool playing = false;
             EXPECT_EQ(s.IsSpeakerPlaying(&playing), 0);
             EXPECT_TRUE(playing);
             EXPECT_EQ(s.StopSpeakerPlayout(), 0);
             const int ret = s.IsSpeakerPlaying(&playing);
             EXPECT_FALSE(playing);
             return ret;
         },
         0,
         {},
         {},
         {},
         nullptr},
        {"MicrophoneCaptureAndLevels",
         [](TavroSdk &s) {
             // The observer lives on this lambda's stack, so it is detached before the lambda
             // returns and the engine no longer calls it.
             Levels levels;
             EXPECT_EQ(s.SetAudioCaptureDataDbObserver(&levels), 0);
             // Mode 1 turns the level readings on; at least three must arrive while the capture
             // runs.
             EXPECT_EQ(s.SetAudioCaptureDataDbMode(1), 0);
             EXPECT_EQ(s.InitMicrophoneCapture(), 0);
             EXPECT_EQ(s.StartMicrophoneCapture(), 0);
             bool capturing = false;
             EXPECT_EQ(s.IsMicrophoneCapturing(&capturing), 0);
             EXPECT_TRUE(capturing);
             EXPECT_TRUE(waitUntil([&] { return levels.readings.load() >= 3; }));
             // Readings off and the observer detached, in that order, before the capture stops.
             EXPECT_EQ(s.SetAudioCaptureDataDbMode(0), 0);
             EXPECT_EQ(s.SetAudioCaptureDataDbObserver(nullptr), 0);
             EXPECT_EQ(s.StopMicrophoneCapture(), 0);
             const int ret = s.IsMicrophoneCapturing(&capturing);
             EXPECT_FALSE(capturing);
             return ret;
         },
         0,
         {},
         {},
         {},
         nullptr},
        {"Devices",
         [](TavroSdk &s) {
             // Device 0 must be accepted.
             EXPECT_EQ(s.SetMicrophoneDevice(0), 0);
             // A negative result comes straight from the engine for an index it lacks.
             EXPECT_LT(s.SetMicrophoneDevice(7), 0); // the engine's own refusal
             return s.SetSpeakerDevice(0);
         },
         0,
         {},
         {},
         {},
         nullptr},
        // Commands that the engine knows nothing of: its own -1.
        {"PassThroughCall", [](TavroSdk &s) { return s.PassThroughCall(1, 2, 3); }, -1, {}, {}, {}, nullptr},
        {"PassThroughTextCall", [](TavroSdk &s) { return s.PassThroughTextCall("x", 2, 3); }, -1, {}, {}, {}, nullptr},
    };
}

// The parameterised test that runs every row of the three tables.
class PassThroughTest : public PassFixture, public ::testing::WithParamInterface<PassRow> {};

TEST_P(PassThroughTest, ReachesItsPeer)
{
    // Each row runs in a fresh, joined and marked fixture.
    const PassRow &row = GetParam();
    EXPECT_EQ(row.call(*sdk), row.result);

    // The REST requests, in order, with their query values.
    const std::vector<tavro_test::HttpRequest> requests = newRequests();
    // Rows that list no requests accept any requests, so an operation may make requests that are
    // not checked.
    ASSERT_GE(requests.size(), row.rest.size());
    if (!row.rest.empty()) {
        // When a row lists requests, their number must match exactly.
        EXPECT_EQ(requests.size(), row.rest.size());
    }
    // Requests are compared in order; for example StartRecord must ask for the conference
    // resources before the record call.
    for (size_t i = 0; i < row.rest.size(); ++i) {
        SCOPED_TRACE(row.rest[i].path);
        EXPECT_EQ(requests[i].method, row.rest[i].method);
        EXPECT_EQ(requests[i].path, row.rest[i].path);
        for (const auto &value : row.rest[i].query) {
            auto it = requests[i].query.find(value.first);
            // For example StartRecord's roomPassword "" passes whether it is absent or present and
            // empty.
            if (value.second.empty() && it == requests[i].query.end()) {
                continue; // an empty value may be left out
            }
            ASSERT_NE(it, requests[i].query.end()) << value.first;
            EXPECT_EQ(it->second, value.second) << value.first;
        }
    }
    // An empty part list means the row checks no frame.
    if (!row.frame.empty()) {
        EXPECT_TRUE(sent(row.frame)) << "no frame with every part";
    }
    // The callbacks raised inside the call (the room's echo of an own group
    // chat message arrives later, on the signalling thread).
    std::vector<std::pair<std::string, std::vector<std::string>>> raised;
    // Only events raised on the test thread count, that is those raised synchronously inside the
    // call.
    for (const Event &event : callback.events()) {
        if (event.thread == std::this_thread::get_id()) {
            raised.emplace_back(event.name, event.args);
        }
    }
    // Names and arguments must match in order, so an extra or missing callback fails the row.
    EXPECT_EQ(raised, row.raised);
    if (row.check) {
        row.check(*this);
    }
}

// Test names come from the row names.
INSTANTIATE_TEST_SUITE_P(Rest, PassThroughTest, ::testing::ValuesIn(RestRows()),
                         [](const ::testing::TestParamInfo<PassRow> &info) { return info.param.name; });
// The signalling rows, named after their rows.
INSTANTIATE_TEST_SUITE_P(Signalling, PassThroughTest, ::testing::ValuesIn(SignallingRows()),
                         [](const ::testing::TestParamInfo<PassRow> &info) { return info.param.name; });
// The engine rows, named after their rows.
INSTANTIATE_TEST_SUITE_P(Engine, PassThroughTest, ::testing::ValuesIn(EngineRows()),
                         [](const ::testing::TestParamInfo<PassRow> &info) { return info.param.name; });

// ---- the gates and the kept values ----------------------------------------------------

class GateTest : public PassFixture {};

// Whiteboard and annotation are the moderator's; a refusal sends nothing.
// The end of an annotation goes out also once the role has moved on, so
// that the room drops the layer of a sharer who lost it.
TEST_F(GateTest, DrawingNeedsTheModeratorRole)
{
    // Drops the role directly in the session state, without any traffic.
    sdk->HttpCallback()->Session().isModerator.store(false);
    EXPECT_EQ(sdk->SendWhiteboard("message", "Clear Whiteboard", ""), -1);
    EXPECT_EQ(sdk->SendAnnotate("create", "annotate", "", ""), -1);
    EXPECT_EQ(sdk->SendAnnotate("message", "Annotate", "{}", ""), -1);
    // Gives any stanza sent by mistake time to reach the service before the absence is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(framesWith(connection, {"<appshare"}, framesBefore).empty());
    EXPECT_TRUE(framesWith(connection, {"<annotate"}, framesBefore).empty());
    // The end of an annotation is sent without the role and must arrive.
    EXPECT_EQ(sdk->SendAnnotate("destroy", "", "", ""), 0);
    EXPECT_TRUE(tavro_test::waitUntil([&] {
        return !framesWith(connection, {"<annotate", "action=\"destroy\""}, framesBefore).empty();
    }));
    // Chat needs no role.
    EXPECT_EQ(sdk->SendChatMessage("still here"), 0);
}

// A refused REST grant sends nothing and keeps the role.
TEST_F(GateTest, RefusedGrantKeepsTheRole)
{
    // Gives the role directly, so the test needs no grant from the service.
    sdk->HttpCallback()->Session().isModerator.store(true);
    // The service refuses a grant that names nobody.
    EXPECT_EQ(sdk->GrantAdmin(""), -1);
    // The refused grant must leave the role where it was.
    EXPECT_TRUE(sdk->IsModerator());
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(framesWith(connection, {"protocol/grantAdmin"}, framesBefore).empty());
    // No callback is raised for the refusal.
    EXPECT_TRUE(callback.events().empty());
}

// The recorder that the room reported is the one StopRecord names.
TEST_F(GateTest, StopRecordNamesTheReportedRecorder)
{
    // Starts a recording, so there is something for the recorder notice to belong to.
    ASSERT_EQ(sdk->StartRecord("recording"), 0);
    const std::string recorder = "recorder.127.0.0.1/" + std::string(kRoom);
    // Feeds the room's recorder notice straight into the facade's event handler.
    CTavroRtcCallback events(sdk.get());
    events.onNotifyRecord(recorder, true);
    // Marks after the notice, so only StopRecord's request is counted.
    mark();
    EXPECT_EQ(sdk->StopRecord(), 0);
    auto close = requestsTo("/clientApi/record/close/");
    ASSERT_EQ(close.size(), 1u);
    // Where the row without a notice sent an empty recordJid, this one must carry the reported
    // recorder.
    EXPECT_EQ(close[0].query.at("recordJid"), recorder);
    ASSERT_EQ(callback.count("onRecordClose"), 1);
    // Success code 200, against the 122 the service answered when no recorder was known.
    EXPECT_EQ(callback.named("onRecordClose")[0].args[0], "200");
}

// A failed phone request dials nothing and keeps the last dial text.
TEST_F(GateTest, FailedPhoneCallOutDialsNothing)
{
    // A successful phone call first, to set the last dial text.
    int code = 0;
    ASSERT_EQ(sdk->PhoneCallOut("13800000002", &code), 0);
    ASSERT_TRUE(sent({"<dial"}));
    mark();
    // The service refuses this number; the status passed back is not 200.
    EXPECT_EQ(sdk->PhoneCallOut("not-a-number", &code), -1);
    EXPECT_NE(code, 200);
    // A null code pointer still gives -1.
    EXPECT_EQ(sdk->PhoneCallOut("not-a-number", nullptr), -1);
    std::this_thread::sleep_for(50ms);
    // No dial frame may follow the failed requests.
    EXPECT_TRUE(framesWith(connection, {"<dial"}, framesBefore).empty());
    // The hang-up still finds the number in the text of the earlier call.
    EXPECT_EQ(sdk->SipHangUp("13800000002"), 0);
    // The earlier call's text still names the number.
    EXPECT_TRUE(sent({"<hangup", "value=\"13800000002@sip-gateway.127.0.0.1\""}));
}

// Without a media engine the engine pass-throughs answer -1 and make none.
TEST(EnginePassThroughWithoutEngine, AnswerMinusOneAndMakeNone)
{
    // A facade that never logged in and never listed devices, so it has no engine.
    TavroSdk sdk;
    uint32_t volume = 0;
    bool answer = false;
    // Passed to SetAudioCaptureDataDbObserver, which must still refuse it and return -1.
    Levels levels;
    // Each entry pairs a name for failure messages with one engine pass-through.
    const std::vector<std::pair<std::string, std::function<int()>>> calls = {
        {"SetAudioCaptureDataDbObserver", [&] { return sdk.SetAudioCaptureDataDbObserver(&levels); }},
        {"SetAudioCaptureDataDbMode", [&] { return sdk.SetAudioCaptureDataDbMode(1); }},
        {"PassThroughCall", [&] { return sdk.PassThroughCall(1, 2, 3); }},
        {"PassThroughTextCall", [&] { return sdk.PassThroughTextCall("x", 1, 2); }},
        {"SetSpeakerDevice", [&] { return sdk.SetSpeakerDevice(0); }},
        {"SetMicrophoneDevice", [&] { return sdk.SetMicrophoneDevice(0); }},
        {"StartMicrophoneCapture", [&] { return sdk.StartMicrophoneCapture(); }},
        {"StopSpeakerPlayout", [&] { return sdk.StopSpeakerPlayout(); }},
        {"InitMicrophoneCapture", [&] { return sdk.InitMicrophoneCapture(); }},
        {"StopMicrophoneCapture", [&] { return sdk.StopMicrophoneCapture(); }},
        {"IsSpeakerPlaying", [&] { return sdk.IsSpeakerPlaying(&answer); }},
        {"IsMicrophoneCapturing", [&] { return sdk.IsMicrophoneCapturing(&answer); }},
        {"MicrophoneVolumeIsAvailable", [&] { return sdk.MicrophoneVolumeIsAvailable(&answer); }},
        {"GetMinMicrophoneVolume", [&] { return sdk.GetMinMicrophoneVolume(&volume); }},
        {"GetMaxMicrophoneVolume", [&] { return sdk.GetMaxMicrophoneVolume(&volume); }},
        {"SetMicrophoneVolume", [&] { return sdk.SetMicrophoneVolume(3); }},
        {"GetMicrophoneVolume", [&] { return sdk.GetMicrophoneVolume(&volume); }},
        {"SpeakerVolumeIsAvailable", [&] { return sdk.SpeakerVolumeIsAvailable(&answer); }},
        {"GetMinSpeakerVolume", [&] { return sdk.GetMinSpeakerVolume(&volume); }},
        {"GetMaxSpeakerVolume", [&] { return sdk.GetMaxSpeakerVolume(&volume); }},
        {"SetSpeakerVolume", [&] { return sdk.SetSpeakerVolume(3); }},
        {"GetSpeakerVolume", [&] { return sdk.GetSpeakerVolume(&volume); }},
    };
    // Each call must answer -1.
    for (const auto &call : calls) {
        EXPECT_EQ(call.second(), -1) << call.first;
    }
    // None of the calls may make an engine, unlike GetVideoDevices.
    EXPECT_EQ(sdk.Engine(), nullptr);
}

} // namespace
