// Every request operation against the local service: what reaches it
// (method, decoded path, decoded query in order, body, content type) and
// that no secret reaches the log.
#include "http_test_support.h"

#include <functional>

namespace http_test {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// The content type expected on requests that carry a body; requests without a body must not carry
// it.
const char kJson[] = "application/json;charset=UTF-8";

// Values that would break an unencoded URL: "&", "=", "#", "?", blanks,
// "/" and non-ASCII text. Secrets start with "s3cr", "0wn" or "m33t" so that
// the log check can look for them in any encoding.
const std::string kPassword = "s3cr&t p=w#?";
// Starts with "0wn", so the log check finds it in any encoding.
const std::string kOwnerPassword = "0wn&er pw";
// Non-ASCII and "&" in a nickname, checked through the decoded query.
const std::string kNick = "Zoë Müller & 会议";
// A jid with "@" and "/", sent as a query value in most cases below.
const std::string kJid = "u1@meet.example.org/pc-1";
// A search text with a blank, "&" and non-ASCII characters.
const std::string kSearch = "plan & review 会议";
// Holds the "m33t" and "0wnr" secrets, so logging this body as it stands would fail the secret
// check.
const std::string kMeetingBody =
    "{\n   \"meetPassword\" : \"m33t\",\n   \"ownerPassword\" : \"0wnr\",\n   \"title\" : \"Plan & go\"\n}\n";

// One operation case: how to call it and what the service must see.
struct OpCase {
    const char *name;
    // Receives the client and the service address; only the login cases use the address.
    std::function<int(TavroHttpSignal &, const std::string &server)> call;
    std::string method;
    std::string path;
    // Expected decoded query items, compared in the order they were sent.
    Items query;
    std::string body;
    std::string contentType;  // empty: no Content-Type header expected
    // The decoded path and query cannot show how a value was encoded, so this piece of the raw
    // request target checks it.
    std::string rawTargetHas; // optional piece of the raw target
};

// Builds a fresh list of every case on each call.
std::vector<OpCase> cases()
{
    // The lambdas below take copies of these strings by value and are mutable, so each case writes
    // into its own copies.
    std::string out1, out2;
    return {
        {"loginClient",
         [](TavroHttpSignal &c, const std::string &s) {
             // The query of this case is not compared, because its domain is the service address
             // known only at run time.
             return c.loginClient(s, "alice & co", kPassword, "pc-win", s, false);
         },
         "GET",
         "/clientApi/loginClient",
         {},
         "",
         "",
         ""},
        {"loginClient anonymous",
         [](TavroHttpSignal &c, const std::string &s) { return c.loginClient(s, kNick, "", "pc-win", "", true); },
         "GET",
         "/clientApi/loginClientAnonymous",
         {{"nickname", kNick}, {"password", ""}, {"clientType", "pc-win"}},
         "",
         "",
         "?nickname="},
        {"keepAlive",
         [](TavroHttpSignal &c, const std::string &) { return c.keepAlive("U1", "pc-1", "1700000000000"); },
         "GET",
         "/clientApi/keepAlive/U1/pc-1/1700000000000",
         {},
         "",
         "",
         ""},
        {"createOrJoinConference all keys",
         [](TavroHttpSignal &c, const std::string &) {
             // All four keys appear in the order j, r, p, op; the next two cases show that empty
             // values are left out.
             return c.createOrJoinConference("9000001", kPassword, kOwnerPassword, kJid);
         },
         "GET",
         "/clientApi/createOrJoinConference",
         {{"j", kJid}, {"r", "9000001"}, {"p", kPassword}, {"op", kOwnerPassword}},
         "",
         "",
         ""},
        {"createOrJoinConference owner password only",
         [](TavroHttpSignal &c, const std::string &) { return c.createOrJoinConference("", "", kOwnerPassword, kJid); },
         "GET",
         "/clientApi/createOrJoinConference",
         {{"j", kJid}, {"op", kOwnerPassword}},
         "",
         "",
         ""},
        {"createOrJoinConference address only",
         [](TavroHttpSignal &c, const std::string &) { return c.createOrJoinConference("", "", "", kJid); },
         "GET",
         "/clientApi/createOrJoinConference",
         {{"j", kJid}},
         "",
         "",
         ""},
        {"grantAdmin",
         [](TavroHttpSignal &c, const std::string &) { return c.grantAdmin("9000001", "u2@meet/pc 2", "U1"); },
         "GET",
         "/user/grantAdmin",
         {{"r", "9000001"}, {"j", "u2@meet/pc 2"}, {"i", "U1"}},
         "",
         "",
         ""},
        {"getModerator",
         [](TavroHttpSignal &c, const std::string &) { return c.getModerator("9000001", kJid, kOwnerPassword); },
         "GET",
         "/user/getModerator",
         {{"r", "9000001"}, {"j", kJid}, {"p", kOwnerPassword}},
         "",
         "",
         ""},
        {"getConferences all filters",
         [](TavroHttpSignal &c, const std::string &) {
             // The query order (count, page, type, date, status, search) differs from the argument
             // order (count, user, date, page, type, status, search).
             return c.getConferences(10, "U1", "2024-05-01", 2, "1", "0", kSearch);
         },
         "GET",
         "/clientApi/conferences/U1",
         {{"count", "10"}, {"page", "2"}, {"type", "1"}, {"date", "2024-05-01"}, {"status", "0"}, {"search", kSearch}},
         "",
         "",
         ""},
        {"getConferences no filters",
         [](TavroHttpSignal &c, const std::string &) { return c.getConferences(10, "U1", "", 2, "", "", ""); },
         "GET",
         "/clientApi/conferences/U1",
         {{"count", "10"}, {"page", "2"}},
         "",
         "",
         "?count=10&page=2"},
        {"getConferences search only",
         [](TavroHttpSignal &c, const std::string &) { return c.getConferences(-1, "U1", "", 0, "", "", kSearch); },
         "GET",
         "/clientApi/conferences/U1",
         {{"count", "-1"}, {"page", "0"}, {"search", kSearch}},
         "",
         "",
         ""},
        {"createConference",
         [](TavroHttpSignal &c, const std::string &) { return c.createConference("U1", kMeetingBody); },
         "POST",
         "/clientApi/conferences/U1",
         {},
         kMeetingBody,
         kJson,
         ""},
        {"createConference empty body",
         [](TavroHttpSignal &c, const std::string &) { return c.createConference("U1", ""); },
         "POST",
         "/clientApi/conferences/U1",
         {},
         "",
         kJson,
         ""},
        {"deleteConference",
         [](TavroHttpSignal &c, const std::string &) { return c.deleteConference("U1", "m-1"); },
         "DELETE",
         "/clientApi/conferences/m-1/U1",
         {},
         "",
         "",
         ""},
        {"selectFriends",
         [](TavroHttpSignal &c, const std::string &) { return c.selectFriends("U1", kSearch); },
         "GET",
         "/clientApi/selectFriends/U1",
         {{"search", kSearch}},
         "",
         "",
         ""},
        {"getFriends",
         [](TavroHttpSignal &c, const std::string &) { return c.getFriends("U1"); },
         "GET",
         "/clientApi/friends/U1",
         {},
         "",
         "",
         ""},
        {"addFriend",
         [](TavroHttpSignal &c, const std::string &) {
             // The body is sent as given, with kJson as its content type.
             return c.addFriend("U1", "U2", "{\n   \"nickname\" : \"Zoë & co\"\n}\n");
         },
         "POST",
         "/clientApi/friends/U1/U2",
         {},
         "{\n   \"nickname\" : \"Zoë & co\"\n}\n",
         kJson,
         ""},
        {"deleteFriend",
         [](TavroHttpSignal &c, const std::string &) { return c.deleteFriend("U1", "U2"); },
         "DELETE",
         "/clientApi/friends/U1/U2",
         {},
         "",
         "",
         ""},
        {"getUser",
         [out1, out2](TavroHttpSignal &c, const std::string &) mutable { return c.getUser("U1", out1, out2); },
         "GET",
         "/clientApi/users/U1",
         {},
         "",
         "",
         ""},
        {"updateUser",
         [](TavroHttpSignal &c, const std::string &) { return c.updateUser(kMeetingBody); },
         "PUT",
         "/clientApi/users",
         {},
         kMeetingBody,
         kJson,
         ""},
        {"lockConference unlock",
         [](TavroHttpSignal &c, const std::string &) { return c.lockConference("U1", "9000001", false); },
         "GET",
         "/conference/lock",
         {{"i", "U1"}, {"r", "9000001"}, {"l", "false"}},
         "",
         "",
         "&l=false"},
        {"lockConference lock",
         [](TavroHttpSignal &c, const std::string &) { return c.lockConference("U1", "9000001", true); },
         "GET",
         "/conference/lock",
         {{"i", "U1"}, {"r", "9000001"}, {"l", "true"}},
         "",
         "",
         ""},
        {"recordCall",
         [](TavroHttpSignal &c, const std::string &) {
             // Arguments (user, room, record, jid, password, rule) become the path user/room and
             // the query userId, rule, roomPassword, userJid, record.
             return c.recordCall("U1", "9000001", "rec value", kJid, kPassword, "rule&1");
         },
         "GET",
         "/clientApi/record/call/U1/9000001",
         {{"userId", "U1"},
          {"rule", "rule&1"},
          {"roomPassword", kPassword},
          {"userJid", kJid},
          {"record", "rec value"}},
         "",
         "",
         ""},
        {"recordClose",
         [](TavroHttpSignal &c, const std::string &) {
             // The user and room go into the path; the query sends recordJid before userJid.
             return c.recordClose("U1", kJid, "9000001", "recorder@meet/rec");
         },
         "GET",
         "/clientApi/record/close/U1/9000001",
         {{"recordJid", "recorder@meet/rec"}, {"userJid", kJid}},
         "",
         "",
         ""},
        {"getRecords",
         [](TavroHttpSignal &c, const std::string &) { return c.getRecords("rec-1"); },
         "GET",
         "/clientApi/records/rec-1",
         {},
         "",
         "",
         ""},
        {"getRecordDetail",
         [](TavroHttpSignal &c, const std::string &) { return c.getRecordDetail("rec-1", "part 2/3"); },
         "GET",
         "/clientApi/records/rec-1/part 2/3",
         {},
         "",
         "",
         "/rec-1/part%202%2F3"},
        {"getConference",
         [](TavroHttpSignal &c, const std::string &) {
             // The out-parameter is local to the call.
             conference_item item;
             return c.getConference("U1", "m-1", item);
         },
         "GET",
         "/clientApi/conferences/m-1/U1",
         {},
         "",
         "",
         ""},
        {"stage",
         [](TavroHttpSignal &c, const std::string &) { return c.stage("9000001", kJid, "u2@meet/pc-2", true); },
         "GET",
         "/clientApi/stage/9000001",
         {{"userJid", kJid}, {"stageJid", "u2@meet/pc-2"}, {"screen", "true"}},
         "",
         "",
         "&screen=true"},
        {"splitScreen",
         [](TavroHttpSignal &c, const std::string &) { return c.splitScreen("9000001", kJid, "5"); },
         "GET",
         "/clientApi/splitScreen/9000001",
         {{"userJid", kJid}, {"splitScreen", "5"}},
         "",
         "",
         ""},
        {"selectParticipants",
         [](TavroHttpSignal &c, const std::string &) {
             // The participant list is sent as one comma-separated value.
             return c.selectParticipants("9000001", kJid, "a@meet/1,b@meet/2");
         },
         "GET",
         "/clientApi/selectParticipants/9000001",
         {{"userJid", kJid}, {"participants", "a@meet/1,b@meet/2"}},
         "",
         "",
         ""},
        {"getConferenceResources",
         [out1, out2](TavroHttpSignal &c, const std::string &) mutable {
             // Both out-parameters are this lambda's copies of out1 and out2.
             return c.getConferenceResources("9000001", kJid, out1, out2);
         },
         "GET",
         "/clientApi/conference/resources",
         {{"roomNumber", "9000001"}, {"userJid", kJid}},
         "",
         "",
         ""},
        {"handsUp apply",
         [](TavroHttpSignal &c, const std::string &) { return c.handsUp("apply", "9000001", kJid, kNick); },
         "GET",
         "/clientApi/handsUp/apply/9000001",
         {{"userJid", kJid}, {"nickname", kNick}},
         "",
         "",
         ""},
        {"handsUp apply with empty nickname",
         [](TavroHttpSignal &c, const std::string &) { return c.handsUp("apply", "9000001", kJid, ""); },
         "GET",
         "/clientApi/handsUp/apply/9000001",
         {{"userJid", kJid}, {"nickname", ""}},
         "",
         "",
         ""},
        {"handsUp agree",
         [](TavroHttpSignal &c, const std::string &) { return c.handsUp("agree", "9000001", kJid, kNick); },
         "GET",
         "/clientApi/handsUp/agree/9000001",
         {{"userJid", kJid}},
         "",
         "",
         ""},
        {"handsUp refuse",
         [](TavroHttpSignal &c, const std::string &) { return c.handsUp("refuse", "9000001", kJid, kNick); },
         "GET",
         "/clientApi/handsUp/refuse/9000001",
         {{"userJid", kJid}},
         "",
         "",
         ""},
        {"handsUp apply and refuse",
         [](TavroHttpSignal &c, const std::string &) { return c.handsUp("refuse/apply", "9000001", kJid, "N"); },
         "GET",
         "/clientApi/handsUp/refuse/apply/9000001",
         {{"userJid", kJid}, {"nickname", "N"}},
         "",
         "",
         "/handsUp/refuse%2Fapply/"},
        {"extendConference",
         [](TavroHttpSignal &c, const std::string &) { return c.extendConference("9000001", "U1", 30); },
         "GET",
         "/clientApi/conferences/extend/9000001",
         {{"userId", "U1"}, {"lengthTime", "30"}},
         "",
         "",
         "&lengthTime=30"},
        {"phone",
         [out1](TavroHttpSignal &c, const std::string &) mutable {
             // The path decodes to "+86 10/8888", while the raw target shows "+", the blank and
             // "/" encoded, so the number stays one path segment.
             int code = -5;
             return c.phone("9000001", kJid, "+86 10/8888", out1, code);
         },
         "GET",
         "/clientApi/phone/+86 10/8888",
         {{"roomNumber", "9000001"}, {"userJid", kJid}},
         "",
         "",
         "/phone/%2B86%2010%2F8888?"},
    };
}

// Uses the fixture as it is; each test drives its own requests.
class OperationsTest : public ServiceFixture {};

// Each case is answered with success and a null obj, then checked for method, path, query, body,
// content type, raw target and log.
TEST_F(OperationsTest, EveryOperationSendsItsRequest)
{
    for (const OpCase &op : cases()) {
        SCOPED_TRACE(op.name);
        // The route follows the case's own method and path.
        service->route(op.method, op.path, R"({"mcode":200,"msg":"1","obj":null})");
        // Cleared so the single request below is the one this case sent.
        service->clearRequests();
        // Captures only what this case's call logs.
        LogCapture log;
        EXPECT_EQ(0, op.call(*client, server()));

        auto requests = service->requests();
        ASSERT_EQ(1u, requests.size());
        const tavro_test::HttpRequest &r = requests[0];
        EXPECT_EQ(op.method, r.method);
        EXPECT_EQ(op.path, r.path);
        // The login query holds the service address, so LoginQueryCarriesEveryKeyInOrder checks it
        // instead.
        if (op.path != "/clientApi/loginClient") {
            EXPECT_EQ(op.query, r.queryItems);
        }
        EXPECT_EQ(op.body, r.body);
        auto type = r.headers.find("content-type");
        if (op.contentType.empty()) {
            // The streamed message is read only when the expectation fails, which requires the
            // header to be present, so type is never end() there.
            EXPECT_TRUE(type == r.headers.end() || type->second != kJson) << type->second;
        } else {
            ASSERT_NE(type, r.headers.end());
            EXPECT_EQ(op.contentType, type->second);
        }
        if (!op.rawTargetHas.empty()) {
            // The raw target must contain the encoded piece, e.g. "/phone/%2B86%2010%2F8888?".
            EXPECT_NE(std::string::npos, r.rawTarget.find(op.rawTargetHas)) << r.rawTarget;
        }

        // Each call logs its perform result, and no secret prefix may appear anywhere in the log.
        const std::string text = log.all();
        EXPECT_NE(std::string::npos, text.find("cur_easy_perform==0")) << text;
        for (const char *secret : {"s3cr", "0wn", "m33t"})
            EXPECT_EQ(std::string::npos, text.find(secret)) << text;
    }
}

// The login checks its own query here, since the domain is the service's
// address, known only at run time.
TEST_F(OperationsTest, LoginQueryCarriesEveryKeyInOrder)
{
    // An empty obj is enough, since this test checks only the request.
    service->route("GET", "/clientApi/loginClient", R"({"mcode":200,"obj":{}})");
    ASSERT_EQ(0, client->loginClient(server(), "alice & co", kPassword, "pc-win", server(), false));
    auto r = service->requests().at(0);
    Items expected = {{"username", "alice & co"},
                      {"password", kPassword},
                      {"clientType", "pc-win"},
                      {"domain", server()}};
    EXPECT_EQ(expected, r.queryItems);
    // After the login the client reports the address it was given as its server.
    EXPECT_EQ(server(), client->server());
}

TEST_F(OperationsTest, HandsUpWithoutAKnownActionSendsNothing)
{
    // An action other than those in the cases list returns -1 without sending a request, and logs
    // perform result 3.
    logIn();
    LogCapture log;
    EXPECT_EQ(-1, client->handsUp("raise", "9000001", kJid, kNick));
    EXPECT_TRUE(service->requests().empty());
    EXPECT_NE(std::string::npos, log.all().find("cur_easy_perform==3")) << log.all();
}

// Answers that the operations read are logged with their secrets masked.
TEST_F(OperationsTest, AnswerBodiesAreLoggedWithoutSecrets)
{
    logIn();
    // Each answer holds secrets in fields the log must mask; the values still reach the caller
    // unmasked, as the next checks show.
    service->route("GET", "/clientApi/users/U1",
                   R"({"mcode":200,"obj":{"mUserId":"U1","loginPassword":"s3cr1","accessToken":"s3cr2",)"
                   R"("meetPassword":"m33t1","ownerPassword":"0wn1"}})");
    service->route("GET", "/clientApi/createOrJoinConference",
                   R"({"mcode":200,"obj":{"r":"9000001","op":"0wn2","md5MeetPass":"s3cr3"}})");
    service->route("GET", "/clientApi/loginClient",
                   R"({"mcode":200,"obj":{"turn":{"iceServers":[{"url":"turn:x","username":"u",)"
                   R"("credential":"s3cr4"}]}}})");
    LogCapture log;
    std::string meet, owner;
    ASSERT_EQ(0, client->getUser("U1", meet, owner));
    EXPECT_EQ("m33t1", meet);
    ASSERT_EQ(0, client->createOrJoinConference("9000001", "", "", kJid));
    ASSERT_EQ(0, client->loginClient(server(), "u", "pw", "pc-win", "d", false));
    const std::string text = log.all();
    // Answers are logged behind a "recv==" prefix, with fields that are no secret, such as the
    // user id, left readable.
    EXPECT_NE(std::string::npos, text.find("recv==")) << text;
    EXPECT_NE(std::string::npos, text.find("\"mUserId\":\"U1\"")) << text;
    for (const char *secret : {"s3cr", "0wn", "m33t"})
        EXPECT_EQ(std::string::npos, text.find(secret)) << text;
}

// The log lines of the operations that differ from the usual pair.
TEST_F(OperationsTest, LogLineForms)
{
    // Signs in first, then sets the routes for the three operations checked below.
    logIn();
    service->route("GET", "/clientApi/selectFriends/U1", R"({"mcode":200,"obj":[]})");
    service->route("POST", "/clientApi/conferences/U1", R"({"mcode":200})");
    service->route("GET", "/clientApi/friends/U1", R"({"mcode":200,"obj":[]})");
    {
        LogCapture log;
        // selectFriends logs a single line: its perform result.
        ASSERT_EQ(0, client->selectFriends("U1", "abc"));
        auto lines = log.lines();
        ASSERT_EQ(1u, lines.size()) << log.all();
        EXPECT_EQ("cur_easy_perform==0", lines[0]);
    }
    {
        LogCapture log;
        // createConference logs three lines: the perform result, the URL with its body, and the
        // answer.
        ASSERT_EQ(0, client->createConference("U1", "{\"title\":\"t\"}"));
        auto lines = log.lines();
        ASSERT_EQ(3u, lines.size()) << log.all();
        EXPECT_EQ(server().size() + 8, lines[1].find("/clientApi/conferences/U1=params={\"title\":\"t\"}"));
        EXPECT_EQ("recv=={\"mcode\":200}", lines[2]);
    }
    {
        LogCapture log;
        ASSERT_EQ(0, client->getFriends("U1"));
        auto lines = log.lines();
        ASSERT_EQ(3u, lines.size()) << log.all();
        // getFriends logs the full URL on its second line and the raw answer on its third.
        EXPECT_EQ("https://" + server() + "/clientApi/friends/U1", lines[1]);
        EXPECT_EQ("recv=={\"mcode\":200,\"obj\":[]}", lines[2]);
    }
}

} // namespace
} // namespace http_test
