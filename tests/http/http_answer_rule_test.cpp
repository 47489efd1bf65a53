// The answer rule and bad answers, over real transfers: what each operation
// returns, how often its callback runs and with which code, and that held
// records and out-parameters keep their values on every failure.
#include "http_test_support.h"

#include <functional>

namespace http_test {
namespace {

// Which operation a row drives; each has its own record to watch.
enum class Op { Login, Join, Meetings, Contacts, User, Detail, Phone, Resources, Records };

// One table row: the operation to drive, the HTTP status and body the service answers with, the
// value the operation must return, and the code expected in its single callback (or, for
// Op::Phone, in the code out-parameter); an expectCode of -1 means the row expects no callback at
// all.
struct Row {
    const char *name;
    Op op;
    int httpStatus;
    std::string body;
    int expectReturn;
    int expectCode; // callback code (or phone's code out-parameter)
};

// Maps each operation to the route its request reaches; the ids in these paths (U1, m-1, 100,
// rec-1) must match the arguments run() passes, or the row's handler would sit on a path the
// client never asks for.
const char *pathOf(Op op)
{
    switch (op) {
    case Op::Login:
        return "/clientApi/loginClient";
    case Op::Join:
        return "/clientApi/createOrJoinConference";
    case Op::Meetings:
        return "/clientApi/conferences/U1";
    case Op::Contacts:
        return "/clientApi/friends/U1";
    case Op::User:
        return "/clientApi/users/U1";
    case Op::Detail:
        return "/clientApi/conferences/m-1/U1";
    case Op::Phone:
        return "/clientApi/phone/100";
    case Op::Resources:
        return "/clientApi/conference/resources";
    case Op::Records:
        return "/clientApi/records/rec-1";
    }
    // Reached only for a value outside the enumerators, since every one of them returns above.
    return "";
}

// A first, good answer for each operation, so that failures can be seen to
// keep what it left.
const char *goodAnswer(Op op)
{
    // Each good answer carries the id "GOOD" and, where run() counts a list, exactly one entry, so
    // what it leaves reads as "GOOD/1" (or "GOOD/GOOD/GOOD" for Op::User), which differs from the
    // "before" defaults and from any "NEW" value a later row might write.
    switch (op) {
    case Op::Login:
        return R"({"mcode":200,"obj":{"mUserId":"GOOD","turn":{"iceServers":[{"url":"stun:a"}]}}})";
    case Op::Join:
        return R"({"mcode":200,"obj":{"r":"GOOD","rbwc":[{"width":1,"height":2,"bandwidth":3}]}})";
    case Op::Meetings:
        return R"({"mcode":200,"msg":"1","obj":[{"mConferenceId":"GOOD"}]})";
    case Op::Contacts:
        return R"({"mcode":200,"obj":[{"mUserId":"GOOD"}]})";
    case Op::User:
        return R"({"mcode":200,"obj":{"mUserId":"GOOD","meetPassword":"GOOD","ownerPassword":"GOOD"}})";
    case Op::Detail:
        return R"({"mcode":200,"obj":{"mConferenceId":"GOOD","mConferenceUsers":[{"owner":"CRUO"}]}})";
    case Op::Phone:
        return R"({"mcode":200,"obj":"GOOD"})";
    case Op::Resources:
        return R"({"mcode":200,"obj":{"gw":"GOOD","record":"GOOD"}})";
    case Op::Records:
        return R"({"mcode":200,"obj":{"id":"GOOD","startAt":5}})";
    }
    return "";
}

// Adds run() and the out-parameter fields it writes into; keeping those fields in the fixture lets
// their values last from the good call to the row's call within one loop pass.
class AnswerRuleTest : public ServiceFixture {
protected:
    // Runs the operation once; returns its result and fills `seen` with what
    // its record or out-parameters hold afterwards (an id that tells the good
    // answer from anything else).
    int run(Op op, std::string &seen, int &phoneCode)
    {
        std::string a, b;
        switch (op) {
        case Op::Login: {
            // For login, seen is the held record's user id and ice-server count, e.g. "GOOD/1"
            // after the good answer and "NEW/0" after a row whose obj has no turn.
            int r = client->loginClient(server(), "u", "p", "pc-win", "d", false);
            seen = client->heldLoginInfo().mUserId + "/" + std::to_string(client->heldLoginInfo().iceServers.size());
            return r;
        }
        case Op::Join: {
            int r = client->createOrJoinConference("1", "", "", "j");
            seen = client->heldConferenceInfo().r + "/" + std::to_string(client->heldConferenceInfo().rbwc.size());
            return r;
        }
        case Op::Meetings: {
            int r = client->getConferences(10, "U1", "", 1, "", "", "");
            // Meetings and Contacts hold no record of their own, so seen comes from the list last
            // handed to the callback; an empty list yields "".
            seen = callback.meetings.items.empty() ? "" : callback.meetings.items[0].mConferenceId;
            return r;
        }
        case Op::Contacts: {
            int r = client->getFriends("U1");
            seen = callback.contacts.empty() ? "" : callback.contacts[0].mUserId;
            return r;
        }
        case Op::User: {
            // userMeet and userOwner start each row as "before", so a good call leaves
            // "GOOD/GOOD/GOOD" and a failed one must leave exactly that.
            int r = client->getUser("U1", userMeet, userOwner);
            seen = client->heldAccountInfo().mUserId + "/" + userMeet + "/" + userOwner;
            return r;
        }
        case Op::Detail: {
            // detail is a fixture field reset to a default conference_item per row; the good
            // answer leaves "GOOD/1" in it.
            int r = client->getConference("U1", "m-1", detail);
            seen = detail.mConferenceId + "/" + std::to_string(detail.mConferenceUsers.size());
            return r;
        }
        case Op::Phone: {
            // phoneText keeps whatever the good call wrote unless a later call replaces it;
            // phoneCode is the caller's int, checked against the row's expectCode.
            int r = client->phone("9000001", "j", "100", phoneText, phoneCode);
            seen = phoneText;
            return r;
        }
        case Op::Resources: {
            // gw and record are both out-parameters, joined so that a change to either one shows
            // in seen.
            int r = client->getConferenceResources("9000001", "j", gw, record);
            seen = gw + "/" + record;
            return r;
        }
        case Op::Records: {
            int r = client->getRecords("rec-1");
            // startAt is printed as a number, so the good answer leaves "GOOD/5".
            seen = client->heldRecordingInfo().id + "/" + std::to_string(client->heldRecordingInfo().startAt);
            return r;
        }
        }
        // Reached only for a value outside the enumerators; 99 matches no expectReturn in the
        // table.
        return 99;
    }

    // Reset to "before" at the start of each row, so the good call visibly overwrites them.
    std::string userMeet, userOwner, phoneText, gw, record;
    conference_item detail;
};

// Operations that report through a callback on failure as well.
bool reportsFailures(Op op)
{
    // For these four operations a failing row still expects one callback carrying the row's code;
    // for every other operation a failing row expects none.
    return op == Op::Login || op == Op::Join || op == Op::Meetings || op == Op::Contacts;
}

TEST_F(AnswerRuleTest, StatusVariantsAndBadAnswers)
{
    // Served with status 502, for which the handler below switches the content type to text/html.
    const std::string html = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";
    // 5000 opening brackets followed by 5000 closing ones: valid JSON of depth 5000, 10000
    // characters long.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // The NUL row passes an explicit length of 38 because the literal has 38 characters in all,
    // with the NUL as the 14th; without the count the string would stop at the NUL and leave only
    // the first 13.
    const std::vector<Row> rows = {
        // the status rule
        {"mcode 200", Op::Login, 200, R"({"mcode":200,"obj":{"mUserId":"NEW"}})", 0, 200},
        {"mcode null, code 200", Op::Login, 200, R"({"mcode":null,"code":200,"obj":{"mUserId":"NEW"}})", 0, 200},
        {"code 200 alone", Op::Login, 200, R"({"code":200,"obj":{"mUserId":"NEW"}})", 0, 200},
        {"mcode 0 wins over code 200", Op::Login, 200, R"({"mcode":0,"code":200,"obj":{"mUserId":"NEW"}})", -1, 0},
        {"service error status", Op::Login, 200, R"({"mcode":300101,"msg":"wrong password"})", -1, 300101},
        {"neither mcode nor code", Op::Login, 200, R"({"msg":"ok","obj":{"mUserId":"NEW"}})", -1, 0},
        {"HTTP error with mcode 200 succeeds", Op::Login, 500, R"({"mcode":200,"obj":{"mUserId":"NEW"}})", 0, 200},
        {"mcode 200 as text", Op::Login, 200, R"({"mcode":"200","obj":{"mUserId":"NEW"}})", -1, 0},
        {"mcode as object", Op::Login, 200, R"({"mcode":{"v":200},"obj":{"mUserId":"NEW"}})", -1, 0},
        // bodies that are no usable JSON
        {"empty body", Op::Login, 200, "", -1, 0},
        {"HTML error page", Op::Login, 502, html, -1, 0},
        {"plain text", Op::Join, 200, "OK", -1, 0},
        {"cut short after the status", Op::Login, 200, R"({"mcode":200,"obj":{"mUserId":"NEW","phone":"1)", -1, 0},
        {"cut short join", Op::Join, 200, R"({"mcode":200,"obj":{"r":"NEW","rbwc":[{"width":1)", -1, 0},
        {"root is an array", Op::Login, 200, R"([{"mcode":200}])", -1, 0},
        {"root is a number", Op::Meetings, 200, "200", -1, 0},
        {"nested too deep", Op::Contacts, 200, deep, -1, 0},
        {"login nested too deep", Op::Login, 200, R"({"mcode":200,"obj":)" + deep + "}", -1, 0},
        {"status beyond int", Op::Login, 200, R"({"mcode":99999999999999999999,"obj":{"mUserId":"NEW"}})", -1, 0},
        {"status beyond every number", Op::Login, 200, R"({"mcode":1e999,"obj":{"mUserId":"NEW"}})", -1, 0},
        {"NUL byte in the answer", Op::Login, 200, std::string("{\"mcode\":200,\0\"obj\":{\"mUserId\":\"NEW\"}}", 38),
         -1, 0},
        {"invalid UTF-8 in a text", Op::Login, 200, "{\"mcode\":200,\"obj\":{\"mUserId\":\"NEW\xff\xc0\"}}", 0, 200},
        // payloads of the wrong shape
        {"login obj is text", Op::Login, 200, R"({"mcode":200,"obj":"NEW"})", -1, 0},
        {"login videoNum is text", Op::Login, 200, R"({"mcode":200,"obj":{"mUserId":"NEW","videoNum":"4"}})", -1, 0},
        {"login iceServers an object", Op::Login, 200,
         R"({"mcode":200,"obj":{"mUserId":"NEW","turn":{"iceServers":{"url":"x"}}}})", -1, 0},
        {"login ice server is text", Op::Login, 200,
         R"({"mcode":200,"obj":{"mUserId":"NEW","turn":{"iceServers":["turn:x"]}}})", -1, 0},
        {"login turn is text", Op::Login, 200, R"({"mcode":200,"obj":{"mUserId":"NEW","turn":"x"}})", -1, 0},
        {"join rbwc an object", Op::Join, 200,
         R"({"mcode":200,"obj":{"r":"NEW","rbwc":{"width":1280,"height":720,"bandwidth":2048}}})", -1, 0},
        {"join width no number", Op::Join, 200,
         R"({"mcode":200,"obj":{"r":"NEW","rbwc":[{"width":"wide","height":720,"bandwidth":1}]}})", -1, 0},
        {"join height beyond int", Op::Join, 200,
         R"({"mcode":200,"obj":{"r":"NEW","rbwc":[{"width":1,"height":"99999999999","bandwidth":1}]}})", -1, 0},
        {"join bandwidth absent", Op::Join, 200, R"({"mcode":200,"obj":{"r":"NEW","rbwc":[{"width":1,"height":2}]}})",
         -1, 0},
        {"join title an array", Op::Join, 200, R"({"mcode":200,"obj":{"r":"NEW","title":["a"]}})", -1, 0},
        {"meeting list obj an object", Op::Meetings, 200, R"({"mcode":200,"msg":"1","obj":{"mConferenceId":"NEW"}})",
         -1, 0},
        {"meeting members an object", Op::Meetings, 200,
         R"({"mcode":200,"msg":"1","obj":[{"mConferenceId":"NEW","mConferenceUsers":{"a":{}}}]})", -1, 0},
        {"meeting length negative", Op::Meetings, 200,
         R"({"mcode":200,"msg":"1","obj":[{"mConferenceId":"NEW","lengthTime":-5}]})", -1, 0},
        {"meeting msg an object", Op::Meetings, 200, R"({"mcode":200,"msg":{},"obj":[]})", -1, 0},
        {"contact onLine as text", Op::Contacts, 200, R"({"mcode":200,"obj":[{"mUserId":"NEW","onLine":"true"}]})", -1,
         0},
        {"contact is a number", Op::Contacts, 200, R"({"mcode":200,"obj":[7]})", -1, 0},
        {"user obj is text", Op::User, 200, R"({"mcode":200,"obj":"NEW"})", -1, -1},
        {"user password an object", Op::User, 200, R"({"mcode":200,"obj":{"mUserId":"NEW","meetPassword":{}}})", -1,
         -1},
        {"user error status", Op::User, 200, R"({"mcode":500})", -1, -1},
        {"detail number negative", Op::Detail, 200, R"({"mcode":200,"obj":{"mConferenceId":"NEW","number":-1}})", -1,
         -1},
        {"detail error status", Op::Detail, 200, R"({"code":404})", -1, -1},
        {"phone obj an array", Op::Phone, 200, R"({"mcode":200,"obj":["NEW"]})", -1, 0},
        {"phone error status", Op::Phone, 200, R"({"mcode":404})", -1, 404},
        {"phone obj a number", Op::Phone, 200, R"({"mcode":200,"obj":13800000001})", 0, 200},
        {"resources obj is text", Op::Resources, 200, R"({"mcode":200,"obj":"NEW"})", -1, -1},
        {"resources without gw", Op::Resources, 200, R"({"mcode":200,"obj":{"record":"NEW"}})", 0, -1},
        {"recording startAt negative", Op::Records, 200, R"({"mcode":200,"obj":{"id":"NEW","startAt":-1}})", -1, -1},
        {"recording error status", Op::Records, 200, R"({"mcode":401})", -1, -1},
    };

    // Each row is independent: a fresh client, a good answer first, then the row's answer on the
    // same path.
    for (const Row &row : rows) {
        // Names the row in any failure message, since every row runs inside this one test.
        SCOPED_TRACE(row.name);
        // A fresh client per row, first fed a good answer.
        client = std::make_unique<TavroHttpSignal>();
        // The new client must get the fixture's callback before any call, or nothing would be
        // recorded for the good or the row's call.
        client->setCallback(&callback);
        userMeet = userOwner = phoneText = gw = record = "before";
        detail = conference_item();
        // Every row logs in first, so the other operations run on a signed-in client that holds a
        // good login record.
        service->route("GET", "/clientApi/loginClient", goodAnswer(Op::Login));
        ASSERT_EQ(0, client->loginClient(server(), "u", "p", "pc-win", "d", false));
        std::string good, seen;
        // -7 is a sentinel no operation returns, so the check at the phone branch shows whether
        // the call wrote the code.
        int phoneCode = -7;
        // The good answer goes on the row's own path, so it is the same route the failing answer
        // replaces below.
        service->route("GET", pathOf(row.op), goodAnswer(row.op));
        // good captures what the successful call left, e.g. "GOOD/1"; this is the baseline that a
        // failure must keep.
        ASSERT_EQ(0, run(row.op, good, phoneCode));
        // Drops the callbacks from both good calls, so the counts below see only the row's call,
        // and the meeting total starts from its default.
        callback = RecordingCallback();

        // The handler captures the row by reference; it stays valid because the rows vector
        // outlives the loop and this route is replaced on the next row.
        service->route("GET", pathOf(row.op), [&row](const tavro_test::HttpRequest &) {
            tavro_test::HttpResponse r;
            r.status = row.httpStatus;
            r.contentType = row.httpStatus == 502 ? "text/html" : "application/json;charset=UTF-8";
            r.body = row.body;
            return r;
        });
        // Reset again because the good call may have written the code.
        phoneCode = -7;
        EXPECT_EQ(row.expectReturn, run(row.op, seen, phoneCode));

        // phone reports through its code out-parameter and never through the callback, e.g. "phone
        // error status" leaves 404 there and no callback.
        if (row.op == Op::Phone) {
            EXPECT_EQ(row.expectCode, phoneCode);
            EXPECT_TRUE(callback.calls.empty());
        } else if (row.expectCode == -1 || (row.expectReturn != 0 && !reportsFailures(row.op))) {
            EXPECT_TRUE(callback.calls.empty());
        } else {
            // Exactly one callback: a success, or a failure of Login, Join, Meetings or Contacts,
            // each carrying the status read from the answer or 0 when none could be read.
            ASSERT_EQ(1u, callback.calls.size());
            EXPECT_EQ(row.expectCode, callback.calls[0].code);
        }
        if (row.expectReturn != 0) {
            // For the list operations the failure callback carries an empty list and a total of 0
            // instead of the good answer's data.
            if (row.op == Op::Meetings || row.op == Op::Contacts) {
                EXPECT_EQ("", seen) << "failure callbacks get an empty list";
                EXPECT_EQ(0, callback.meetings.total);
            } else {
                // Held records and out-parameters must be untouched by a failure, e.g. "GOOD/1"
                // stays "GOOD/1" after the HTML page.
                EXPECT_EQ(good, seen) << "a failure must leave what the good answer left";
            }
        } else {
            // A success must have replaced the good values, e.g. "mcode 200" turns the login's
            // "GOOD/1" into "NEW/0".
            EXPECT_NE(good, seen);
        }
    }
}

// A failed login hands the callback the record of the previous login; the
// first failed login of an object hands over an empty one.
TEST_F(AnswerRuleTest, FailedLoginHandsOverTheHeldRecord)
{
    // On a fresh client no login has succeeded yet, so the record handed over is an empty one.
    service->route("GET", "/clientApi/loginClient", R"({"mcode":300101})");
    EXPECT_EQ(-1, client->loginClient(server(), "u", "p", "pc-win", "d", false));
    ASSERT_EQ(1u, callback.calls.size());
    EXPECT_EQ(300101, callback.calls[0].code);
    EXPECT_EQ("", callback.login.mUserId);
    // The callback receives the address of the client's own held record, not a record of its own.
    EXPECT_EQ(&client->heldLoginInfo(), callback.loginPtr);

    // A good login fills the held record with "GOOD" and one ice server.
    service->route("GET", "/clientApi/loginClient", goodAnswer(Op::Login));
    ASSERT_EQ(0, client->loginClient(server(), "u", "p", "pc-win", "d", false));
    service->route("GET", "/clientApi/loginClient", "{\"mcode\":300101}");
    EXPECT_EQ(-1, client->loginClient(server(), "u", "p", "pc-win", "d", false));
    EXPECT_EQ(300101, callback.calls.back().code);
    // The failed login after it hands over that same held record unchanged: still "GOOD" with one
    // ice server.
    EXPECT_EQ("GOOD", callback.login.mUserId);
    EXPECT_EQ(1u, callback.login.iceServers.size());
}

// The operations that only return a result follow the same rule.
TEST_F(AnswerRuleTest, ResultOnlyOperations)
{
    // These operations run on a signed-in client.
    logIn();
    struct Case {
        const char *body;
        int expect;
        int code; // what the recording callback receives
    };
    // Four answers: success, a service error, a body that is no JSON, and a status given as text;
    // the last two yield code 0 because no numeric status can be read.
    for (const Case &c : {Case{R"({"mcode":200})", 0, 200}, Case{R"({"mcode":403})", -1, 403}, Case{"<html/>", -1, 0},
                          Case{R"({"mcode":"200"})", -1, 0}}) {
        SCOPED_TRACE(c.body);
        // All four operations get the same body, so each case checks the rule for all of them at
        // once.
        service->route("GET", "/conference/lock", c.body);
        service->route("GET", "/clientApi/stage/9000001", c.body);
        service->route("DELETE", "/clientApi/conferences/m-1/U1", c.body);
        service->route("GET", "/clientApi/record/call/U1/9000001", c.body);
        // Cleared per case so the count below covers only this case's four calls.
        callback.calls.clear();
        EXPECT_EQ(c.expect, client->lockConference("U1", "9000001", true));
        EXPECT_EQ(c.expect, client->stage("9000001", "j", "s", false));
        EXPECT_EQ(c.expect, client->deleteConference("U1", "m-1"));
        EXPECT_EQ(c.expect, client->recordCall("U1", "9000001", "", "j", "", "r"));
        // Only one of the four operations reaches the callback, and it does so on success and
        // failure alike.
        ASSERT_EQ(1u, callback.calls.size());
        EXPECT_EQ(c.code, callback.calls[0].code);
    }
    // No route is set for the keepAlive path, yet the call returns 0.
    EXPECT_EQ(0, client->keepAlive("U1", "pc-1", "1")) << "keepAlive reports nothing, even on a 404";
}

} // namespace
} // namespace http_test
