// Records read from realistic answers of the local service, and lists that a
// second answer replaces.
#include "http_test_support.h"

namespace http_test {
namespace {

// Adds nothing to ServiceFixture, so each test starts with a freshly started local service and a
// client whose transfer limits are as long as any wait.
class RecordsTest : public ServiceFixture {};

// Builds a login answer with `servers` ICE entries. Entry i has the url turn<i>… and the
// credential "c<i>", and every entry shares one username. The other members cover each JSON shape
// the reader must handle: numbers (currentTimeMillis, cNumber), booleans (hasRecord, videoNum), an
// empty string (logo) and null (mainLogo).
std::string loginAnswer(int servers)
{
    std::string ice;
    for (int i = 0; i < servers; ++i) {
        // Puts a comma before every entry but the first, so the array stays valid JSON for any
        // count, including zero.
        if (i)
            ice += ",";
        ice += R"({"url":"turn:turn)" + std::to_string(i) +
               R"(.meet.example.org:3478?transport=udp",)"
               R"("username":"1700000000:U1","credential":"c)" +
               std::to_string(i) + R"("})";
    }
    return R"({"mcode":200,"code":200,"msg":"success","obj":{)"
           R"("currentTimeMillis":1700000000123,"mUserId":"8A1F00C2","mUserName":"Zoë Chen",)"
           R"("messageServer":"meet.example.org","messageServerPort":"7443","phone":"13800000001",)"
           R"("email":"zoe@example.org","endpoint":"pc-4f2a","hasRecord":true,"cNumber":8000001,)"
           R"("photo":"https://meet.example.org/photo/8A1F00C2.png","logo":"","mainLogo":null,)"
           R"("meetLogo":"m.png","copyright":"© Example","videoNum":true,)"
           R"("turn":{"ttl":86400,"iceServers":[)" +
           ice + "]}}}";
}

TEST_F(RecordsTest, LoginRecordAndIceServersReplacedByTheNextLogin)
{
    service->route("GET", "/clientApi/loginClient", loginAnswer(2));
    ASSERT_EQ(0, client->loginClient(server(), "zoe", "pw", "pc-win", "meet.example.org", false));
    const login_info &a = callback.login;
    // The JSON number must come back as the text of its digits; cNumber is checked the same way
    // below.
    EXPECT_EQ("1700000000123", a.currentTimeMillis);
    EXPECT_EQ("8A1F00C2", a.mUserId);
    EXPECT_EQ("Zoë Chen", a.mUserName);
    EXPECT_EQ("meet.example.org", a.messageServer);
    EXPECT_EQ("7443", a.messageServerPort);
    EXPECT_EQ("13800000001", a.phone);
    EXPECT_EQ("zoe@example.org", a.email);
    EXPECT_EQ("pc-4f2a", a.endpoint);
    EXPECT_TRUE(a.hasRecord);
    EXPECT_EQ("8000001", a.cNumber);
    EXPECT_EQ("https://meet.example.org/photo/8A1F00C2.png", a.photo);
    EXPECT_EQ("", a.logo);
    // A null member must read as an empty string, the same as the empty logo.
    EXPECT_EQ("", a.mainLogo);
    EXPECT_EQ("m.png", a.meetLogo);
    EXPECT_EQ("© Example", a.copyright);
    // The boolean true must read as the integer 1.
    EXPECT_EQ(1, a.videoNum);
    ASSERT_EQ(2u, a.iceServers.size());
    EXPECT_EQ("turn:turn1.meet.example.org:3478?transport=udp", a.iceServers[1].url);
    EXPECT_EQ("1700000000:U1", a.iceServers[1].username);
    EXPECT_EQ("c1", a.iceServers[1].credential);
    // The callback must be handed the client's own held record, not a copy. That makes the held
    // record the thing a later login has to overwrite.
    EXPECT_EQ(&client->heldLoginInfo(), callback.loginPtr);

    // A three-server answer after a two-server one must leave three entries, not five: the list is
    // replaced, not appended to.
    service->route("GET", "/clientApi/loginClient", loginAnswer(3));
    ASSERT_EQ(0, client->loginClient(server(), "zoe", "pw", "pc-win", "meet.example.org", false));
    ASSERT_EQ(3u, client->heldLoginInfo().iceServers.size());
    EXPECT_EQ("c2", client->heldLoginInfo().iceServers[2].credential);

    // An answer without turn, hasRecord or videoNum must reset all three. A member that is absent
    // leaves nothing behind from the previous login.
    service->route("GET", "/clientApi/loginClient", R"({"mcode":200,"obj":{"mUserId":"X"}})");
    ASSERT_EQ(0, client->loginClient(server(), "zoe", "pw", "pc-win", "meet.example.org", false));
    EXPECT_TRUE(client->heldLoginInfo().iceServers.empty());
    EXPECT_FALSE(client->heldLoginInfo().hasRecord);
    EXPECT_EQ(0, client->heldLoginInfo().videoNum);
}

TEST_F(RecordsTest, ConferenceRecordAndResolutionsReplacedByTheNextJoin)
{
    logIn();
    // This answer mixes types on purpose. r and maxViewNum are numbers read as text, withAudio is
    // the string "true", and autoRecord sits inside a nested rules object. The rbwc sizes are
    // strings carrying a unit, a leading space or a plus sign.
    service->route(
        "GET", "/clientApi/createOrJoinConference",
        R"({"mcode":200,"obj":{"videoBandwidth":"2048","op":"x","moderatorJid":"8A1F00C2@meet.example.org/pc-4f2a",)"
        R"("vb":"jvb.meet.example.org","focusJid":"focus@auth.meet.example.org/focus","title":"Weekly & planning",)"
        R"("resolution":"720","gw":"sip-gw@meet.example.org","withAudio":"true","r":9000001,"withVideo":false,)"
        R"("videoEncoding":"VP8","audioEncoding":"opus","md5MeetPass":"x","stageJid":"",)"
        R"("maxViewNum":16,"conferenceType":"1","record":"","rules":{"autoRecord":"0"},)"
        R"("rbwc":[{"width":"1280","height":720,"bandwidth":"2048kbps"},)"
        R"({"width":640,"height":"360","bandwidth":512},{"width":" 320","height":"+180","bandwidth":"256"}]}})");
    ASSERT_EQ(0, client->createOrJoinConference("9000001", "", "", "8A1F00C2@meet.example.org/pc-4f2a"));
    const conference_info &c = callback.conference;
    EXPECT_EQ("2048", c.videoBandwidth);
    EXPECT_EQ("8A1F00C2@meet.example.org/pc-4f2a", c.moderatorJid);
    EXPECT_EQ("jvb.meet.example.org", c.vb);
    EXPECT_EQ("focus@auth.meet.example.org/focus", c.focusJid);
    EXPECT_EQ("Weekly & planning", c.title);
    EXPECT_EQ("720", c.resolution);
    EXPECT_EQ("sip-gw@meet.example.org", c.gw);
    EXPECT_TRUE(c.withAudio);
    // The number 9000001 must be kept as the text "9000001".
    EXPECT_EQ("9000001", c.r);
    EXPECT_FALSE(c.withVideo);
    EXPECT_EQ("VP8", c.videoEncoding);
    EXPECT_EQ("opus", c.audioEncoding);
    EXPECT_EQ("16", c.maxViewNum);
    EXPECT_EQ("1", c.conferenceType);
    EXPECT_EQ("0", c.autoRecord);
    ASSERT_EQ(3u, c.rbwc.size());
    // The string "1280" gives 1280 and "2048kbps" gives 2048: the leading digits are taken and the
    // trailing text is dropped.
    EXPECT_EQ(1280, c.rbwc[0].width);
    EXPECT_EQ(720, c.rbwc[0].height);
    EXPECT_EQ(2048, c.rbwc[0].bandwidth);
    // " 320" and "+180" must give 320 and 180, so leading white space and a plus sign are
    // accepted.
    EXPECT_EQ(320, c.rbwc[2].width);
    EXPECT_EQ(180, c.rbwc[2].height);
    EXPECT_EQ(&client->heldConferenceInfo(), callback.conferencePtr);

    // A second join that carries only r must empty rbwc and title. The held conference record is
    // replaced as a whole.
    service->route("GET", "/clientApi/createOrJoinConference", R"({"mcode":200,"obj":{"r":"9000002"}})");
    ASSERT_EQ(0, client->createOrJoinConference("9000002", "", "", "j"));
    EXPECT_EQ("9000002", client->heldConferenceInfo().r);
    EXPECT_TRUE(client->heldConferenceInfo().rbwc.empty());
    EXPECT_EQ("", client->heldConferenceInfo().title);

    // A title is kept to 256 characters, whole ones.
    std::string longTitle;
    // Each copy is three bytes in UTF-8, so the title is 300 characters and 900 bytes long.
    for (int i = 0; i < 300; ++i) {
        longTitle += "\u984c";
    }
    service->route("GET", "/clientApi/createOrJoinConference",
                   R"({"mcode":200,"obj":{"r":"9000003","title":")" + longTitle + R"("}})");
    ASSERT_EQ(0, client->createOrJoinConference("9000003", "", "", "j"));
    std::string expected;
    // The expected title is 256 whole characters, 768 bytes. Cutting at 256 bytes instead would
    // leave 85 characters plus one stray byte.
    for (int i = 0; i < 256; ++i) {
        expected += "\xE9\xA1\x8C";
    }
    EXPECT_EQ(expected, client->heldConferenceInfo().title);
}

// Both flags must be false only for the JSON false or the string "false". The number 0, null,
// "no", true and an absent member all give true.
TEST_F(RecordsTest, WithAudioAndWithVideoAreFalseOnlyForFalse)
{
    logIn();
    struct Case {
        const char *value; // JSON text of the member, or nullptr for none
        bool expect;
    };
    for (const Case &c : {Case{nullptr, true}, Case{"false", false}, Case{"\"false\"", false}, Case{"0", true},
                          Case{"true", true}, Case{"null", true}, Case{"\"no\"", true}}) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        // The absent case sends an empty object; every other case writes the same JSON text into
        // both members.
        std::string obj = c.value ? std::string(R"({"withAudio":)") + c.value + R"(,"withVideo":)" + c.value + "}"
                                  : std::string("{}");
        service->route("GET", "/clientApi/createOrJoinConference", R"({"mcode":200,"obj":)" + obj + "}");
        // Only the parsed flags matter here, so the number and passwords are left empty.
        ASSERT_EQ(0, client->createOrJoinConference("", "", "", "j"));
        EXPECT_EQ(c.expect, client->heldConferenceInfo().withAudio);
        EXPECT_EQ(c.expect, client->heldConferenceInfo().withVideo);
    }
}

// Builds one meeting record with `members` users. User 0 is the owner "CRUO" and the rest are
// "NONE". Each user repeats the meeting id, so a test can tell which meeting a member list came
// from.
std::string meeting(const std::string &id, int members)
{
    std::string users;
    for (int i = 0; i < members; ++i) {
        if (i)
            users += ",";
        users += R"({"mUserId":"U)" + std::to_string(i) + R"(","mConferenceId":")" + id + R"(","owner":")" +
                 (i == 0 ? "CRUO" : "NONE") + R"(","userName":"Member )" + std::to_string(i) + R"("})";
    }
    // lengthTime, number, cycle, cycleDmy and layout are JSON numbers, and notice is a boolean
    // that must read as 1.
    return R"({"mConferenceId":")" + id + R"(","cNumber":"9000001","status":"0","title":"Plan )" + id +
           R"(","startTime":"2024-05-01 09:00:00","lengthTime":60,"number":1,"meetPassword":"1234",)"
           R"("ownerPassword":"5678","cycle":1,"cycleDmy":2,"cycleStartPre":"09:00","cycleEndDay":"2024-06-01",)"
           R"("layout":0,"createTime":"2024-04-01 10:00:00","updateTime":"2024-04-02 10:00:00","type":"1",)"
           R"("notice":true,"ownerUserId":"U0","mConferenceUsers":[)" +
           users + "]}";
}

TEST_F(RecordsTest, MeetingListAndDetails)
{
    logIn();
    // The list total travels in msg as the text "37", not in obj.
    service->route("GET", "/clientApi/conferences/U1",
                   R"({"mcode":200,"msg":"37","obj":[)" + meeting("m-1", 3) + "," + meeting("m-2", 1) + "]}");
    ASSERT_EQ(0, client->getConferences(10, "U1", "", 1, "", "", ""));
    // Exactly one callback is expected, because logIn cleared the calls its own login made.
    ASSERT_EQ(1u, callback.calls.size());
    EXPECT_EQ(200, callback.calls[0].code);
    const conferences &list = callback.meetings;
    EXPECT_EQ(37, list.total);
    ASSERT_EQ(2u, list.items.size());
    const conference_item &m = list.items[0];
    EXPECT_EQ("m-1", m.mConferenceId);
    EXPECT_EQ("9000001", m.cNumber);
    EXPECT_EQ("Plan m-1", m.title);
    EXPECT_EQ("2024-05-01 09:00:00", m.startTime);
    EXPECT_EQ(60u, m.lengthTime);
    EXPECT_EQ(1u, m.number);
    EXPECT_EQ("1234", m.meetPassword);
    EXPECT_EQ("5678", m.ownerPassword);
    EXPECT_EQ(2u, m.cycleDmy);
    EXPECT_EQ("2024-06-01", m.cycleEndDay);
    EXPECT_EQ(1u, m.notice);
    ASSERT_EQ(3u, m.mConferenceUsers.size());
    EXPECT_EQ("CRUO", m.mConferenceUsers[0].owner);
    EXPECT_EQ("Member 2", m.mConferenceUsers[2].userName);
    EXPECT_EQ("m-1", m.mConferenceUsers[2].mConferenceId);
    EXPECT_EQ(1u, list.items[1].mConferenceUsers.size());

    // Each case maps the JSON text of msg to a total. "abc" and null give 0, "12 items" keeps its
    // leading digits (12), and the bare number 5 gives 5. "99999999999" exceeds int and must give
    // 2147483647, the largest int.
    struct Total {
        const char *msg;
        int total;
    };
    for (const Total &t : {Total{R"("abc")", 0}, Total{R"("12 items")", 12}, Total{"5", 5}, Total{"null", 0},
                           Total{R"("99999999999")", 2147483647}}) {
        SCOPED_TRACE(t.msg);
        service->route("GET", "/clientApi/conferences/U1",
                       std::string(R"({"mcode":200,"msg":)") + t.msg + R"(,"obj":[]})");
        ASSERT_EQ(0, client->getConferences(10, "U1", "", 1, "", "", ""));
        EXPECT_EQ(t.total, callback.meetings.total);
        // An empty obj array must leave an empty list, replacing the two meetings read before.
        EXPECT_TRUE(callback.meetings.items.empty());
    }

    // Two details into one record: the members of the second meeting only.
    conference_item detail;
    service->route("GET", "/clientApi/conferences/m-1/U1", R"({"mcode":200,"obj":)" + meeting("m-1", 3) + "}");
    service->route("GET", "/clientApi/conferences/m-2/U1", R"({"mcode":200,"obj":)" + meeting("m-2", 2) + "}");
    // getConference fills the record the caller passes in, not a held one.
    ASSERT_EQ(0, client->getConference("U1", "m-1", detail));
    EXPECT_EQ(3u, detail.mConferenceUsers.size());
    // Reusing the same record for a second detail must leave two members, not five: the member
    // list is replaced, not extended.
    ASSERT_EQ(0, client->getConference("U1", "m-2", detail));
    EXPECT_EQ("m-2", detail.mConferenceId);
    ASSERT_EQ(2u, detail.mConferenceUsers.size());
    EXPECT_EQ("m-2", detail.mConferenceUsers[1].mConferenceId);
}

TEST_F(RecordsTest, ContactsAndSearchResults)
{
    logIn();
    // The second contact carries only its id and name, so every other member of it is absent.
    service->route("GET", "/clientApi/friends/U1",
                   R"({"mcode":200,"obj":[{"mUserId":"U2","userName":"Bob","nickName":"Bobby","onLine":1,)"
                   R"("tel":"010-1","photo":"p.png","email":"bob@example.org","clientType":"android","spare":"x"},)"
                   R"({"mUserId":"U3","userName":"Carol"}]})");
    ASSERT_EQ(0, client->getFriends("U1"));
    ASSERT_EQ(2u, callback.contacts.size());
    const contact_item &b = callback.contacts[0];
    EXPECT_EQ("U2", b.mUserId);
    EXPECT_EQ("Bob", b.userName);
    EXPECT_EQ("Bobby", b.nickName);
    // The answer sends "x" as spare, yet spare must stay empty: it is not filled from this answer.
    EXPECT_EQ("", b.spare);
    // onLine 1 must read as true, and the absent onLine of the second contact as false.
    EXPECT_TRUE(b.onLine);
    EXPECT_EQ("010-1", b.tel);
    EXPECT_EQ("p.png", b.photo);
    EXPECT_EQ("bob@example.org", b.email);
    EXPECT_EQ("android", b.clientType);
    EXPECT_FALSE(callback.contacts[1].onLine);

    // A search answer with no list succeeds with an empty one.
    service->route("GET", "/clientApi/selectFriends/U1", R"({"mcode":200,"obj":null})");
    // A null obj must still return 0 and report 200, with the contacts from the earlier answer
    // replaced by an empty list.
    ASSERT_EQ(0, client->selectFriends("U1", "nobody"));
    EXPECT_EQ("onSelectFriends", callback.calls.back().name);
    EXPECT_EQ(200, callback.calls.back().code);
    EXPECT_TRUE(callback.contacts.empty());
}

TEST_F(RecordsTest, AccountRecordingResourcesAndPhone)
{
    logIn();
    service->route("GET", "/clientApi/users/U1",
                   R"({"mcode":200,"obj":{"mUserId":"U1","userName":"Zoë","loginName":"zoe","loginPassword":"x",)"
                   R"("status":1,"accessToken":"t","createTime":"2024-01-01","lastTime":"2024-05-01","email":"e",)"
                   R"("phone":"p","tel":"t","level":2,"attribution":"a","type":"0","ipSip":"sip","protocol":"h323",)"
                   R"("creator":"admin","info":"i","meetPassword":"1234","ownerPassword":"5678"}})");
    // Both outputs start as "old", so the test shows that getUser overwrites them.
    std::string meet = "old", owner = "old";
    ASSERT_EQ(0, client->getUser("U1", meet, owner));
    EXPECT_EQ("1234", meet);
    EXPECT_EQ("5678", owner);
    ASSERT_EQ(1u, callback.calls.size());
    EXPECT_EQ(200, callback.calls[0].code);
    EXPECT_EQ("zoe", callback.account.loginName);
    // The numbers status and level must read as the text "1" and "2".
    EXPECT_EQ("1", callback.account.status);
    EXPECT_EQ("2", callback.account.level);
    EXPECT_EQ("h323", callback.account.protocol);
    // The client's held account record keeps the passwords as well as the callback copy.
    EXPECT_EQ("5678", client->heldAccountInfo().ownerPassword);

    service->route(
        "GET", "/clientApi/records/rec-1/7",
        R"({"mcode":200,"obj":{"id":7,"resourceId":"r","userId":"U1","conferenceId":"m-1",)"
        R"("conferenceNum":"9000001","conferenceTitle":"Plan","rule":"1","fileDir":"/d","fileUrl":"f",)"
        R"("pngUrl":"p","liveUrl":"l","publicLiveUrl":"pl","status":"2","startAt":1700000000,"endAt":4294967295}})");
    ASSERT_EQ(0, client->getRecordDetail("rec-1", "7"));
    // The numeric id 7 must read as the text "7".
    EXPECT_EQ("7", client->heldRecordingInfo().id);
    EXPECT_EQ("pl", client->heldRecordingInfo().publicLiveUrl);
    EXPECT_EQ(1700000000u, client->heldRecordingInfo().startAt);
    // endAt is 4294967295, the largest 32-bit unsigned value, and it must come back exactly.
    EXPECT_EQ(4294967295u, client->heldRecordingInfo().endAt);

    // Both outputs start as "old", so the empty record in the answer must overwrite its output
    // with an empty string.
    std::string gw = "old", record = "old";
    service->route("GET", "/clientApi/conference/resources", R"({"mcode":200,"obj":{"gw":"sip-gw@x","record":""}})");
    ASSERT_EQ(0, client->getConferenceResources("9000001", "j", gw, record));
    EXPECT_EQ("sip-gw@x", gw);
    EXPECT_EQ("", record);

    // The text comes from the string obj and the code from mcode. Both start with values the
    // answer must replace.
    std::string text = "old";
    int code = -1;
    service->route("GET", "/clientApi/phone/13800000001", R"({"mcode":200,"obj":"8613800000001@sip"})");
    ASSERT_EQ(0, client->phone("9000001", "j", "13800000001", text, code));
    EXPECT_EQ(200, code);
    EXPECT_EQ("8613800000001@sip", text);

    // This answer has no obj at all. The callback must still receive the jid that was passed to
    // grantAdmin.
    service->route("GET", "/user/grantAdmin", R"({"mcode":200})");
    ASSERT_EQ(0, client->grantAdmin("9000001", "u2@meet/pc-2", "U1"));
    EXPECT_EQ("u2@meet/pc-2", callback.grantedJid);
}

} // namespace
} // namespace http_test
