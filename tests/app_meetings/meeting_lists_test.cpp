// The rules behind the meeting and contacts pages, as tables.

#include "MeetingLists.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdlib>
#include <ctime>
#include <set>

namespace {

// Runs the test body in a fixed time zone and restores the one before.
class TimeZone {
public:
    // Saves both TZ's value and whether it was set at all, since restoring an empty value is not
    // the same as leaving the variable unset.
    explicit TimeZone(const char *zone) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library reread TZ; without it, local-time conversions may keep using
        // the zone read earlier.
        tzset();
    }
    ~TimeZone()
    {
        // Puts back the saved value, or removes TZ when the process had none. It then calls tzset
        // again so later tests see the old zone.
        if (m_hadOld) {
            qputenv("TZ", m_old);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

// Builds a meeting record with only type, status and start text set; every other field keeps its
// default.
conference_item meeting(const std::string &type, const std::string &status, const std::string &start)
{
    conference_item item;
    item.type = type;
    item.status = status;
    item.startTime = start;
    return item;
}

// Builds a contact record with only id, name and the record's own online flag set.
contact_item contact(const std::string &id, const std::string &name, bool online)
{
    contact_item c;
    c.mUserId = id;
    c.userName = name;
    c.onLine = online;
    return c;
}

} // namespace

TEST(MeetingRules, StartWindowIsNineHundredSeconds)
{
    // Rows are offsets from a fixed now, and the boundary sits at 900. A start 900 seconds ahead
    // may start, but 901 may not. A start at now or an hour past is allowed, while one a day ahead
    // is not.
    const qint64 now = 1'700'000'000;
    const struct {
        qint64 startsIn;
        bool allowed;
    } rows[] = {{900, true}, {901, false}, {0, true}, {-3600, true}, {86400, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.startsIn);
        EXPECT_EQ(MeetingLists::canStart(now + row.startsIn, now), row.allowed);
    }
}

TEST(MeetingRules, StartTimeTextInWholeSeconds)
{
    // The start text is milliseconds, and the expected seconds drop the last three digits:
    // "1700000000999" gives 1700000000 and "-5000" gives -5. Empty text, partly numeric text such
    // as "12ab", or a number too large for 64 bits gives 0.
    const struct {
        const char *text;
        qint64 seconds;
    } rows[] = {{"1700000000999", 1700000000}, {"0", 0}, {"", 0}, {"12ab", 0}, {"abc", 0}, {"-5000", -5},
                {"99999999999999999999999", 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(MeetingLists::startSeconds(row.text), row.seconds);
    }
}

TEST(MeetingRules, RowTimeTextFollowsTheLocalZone)
{
    // 2026-03-01 23:30:00 UTC.
    const std::string start = "1772407800000";
    {
        // Each zone lives in its own block, so its destructor restores TZ before the next zone is
        // set.
        TimeZone zone("UTC");
        EXPECT_EQ(MeetingLists::rowTimeText(meeting("CTA0", "MSA0", start), "Runing"), "03-01 23:30");
    }
    {
        TimeZone zone("Asia/Shanghai");
        // Asia/Shanghai is eight hours ahead of UTC, so 23:30 moves to 07:30 of the next day and
        // the month-day becomes 03-02; the row text follows the process's local zone.
        EXPECT_EQ(MeetingLists::rowTimeText(meeting("CTOT", "MSD0", start), "Runing"), "03-02 07:30");
    }
    // UTC stays in force for the rest of this test.
    TimeZone zone("UTC");
    // The fixed personal meeting shows only whether it runs.
    EXPECT_EQ(MeetingLists::rowTimeText(meeting("CTF1", "MSD0", start), "Runing"), "Runing");
    // The fixed type with status MSA0 gives empty text; only with MSD0 does it return the running
    // text passed in.
    EXPECT_EQ(MeetingLists::rowTimeText(meeting("CTF1", "MSA0", start), "Runing"), "");
    // Compared case-sensitively; a start that is no number reads as 1970.
    EXPECT_EQ(MeetingLists::rowTimeText(meeting("ctf1", "MSD0", "x"), "Runing"), "01-01 00:00");
}

TEST(MeetingRules, ModeratorText)
{
    // A CTF1 meeting shows its owner password as the moderator text, even though it also has a
    // user whose role is CRUO.
    conference_item fixed = meeting("CTF1", "MSA0", "0");
    fixed.ownerPassword = "80001";
    fixed.mConferenceUsers = {{"10001", "p-1", "CRUO", "Alice"}};
    EXPECT_EQ(MeetingLists::moderatorText(fixed), "80001");

    conference_item reserved = meeting("CTA0", "MSA0", "0");
    reserved.ownerPassword = "5001";
    reserved.mConferenceUsers = {{"10002", "m", "NONE", "Bob"},
                                 {"10001", "m", "CRUO", "Alice"},
                                 {"10003", "m", "CRUO", "Carol"}};
    // For other types the moderator is the name of the first user whose role field is exactly
    // "CRUO". Bob's "NONE" is skipped, and Carol is also CRUO but comes later.
    EXPECT_EQ(MeetingLists::moderatorText(reserved), "Alice");
    reserved.mConferenceUsers = {{"10002", "m", "cruo", "Bob"}};
    // The role match is case-sensitive: "cruo" counts as no moderator and gives an empty string,
    // not the owner password.
    EXPECT_EQ(MeetingLists::moderatorText(reserved), "");
}

TEST(ContactRules, OnlineFirstThenNamesInByteOrder)
{
    conference_contacts list = {contact("1", "bob", false),    contact("2", "Zed", true),
                                contact("3", "ann", true),     contact("4", "Ann", true),
                                contact("5", "annabel", true), contact("6", "\xe5\xbc\xa0", true),
                                contact("7", "Bob", false),    contact("8", "ann", true)};
    // Ids 3 and 8 share the name "ann" and stay in input order. Among the offline contacts, "Bob"
    // (7) precedes "bob" (1) by the same byte rule.
    MeetingLists::sortContacts(list);
    std::vector<std::string> ids;
    for (const contact_item &c : list) {
        ids.push_back(c.mUserId);
    }
    // Capitals before small letters, a prefix before the longer name, bytes
    // above 0x7f last, equal names kept in their order.
    EXPECT_EQ(ids, (std::vector<std::string>{"4", "2", "3", "8", "5", "6", "7", "1"}));
}

TEST(ContactRules, RowsFollowPresenceAndTheOfflineSetting)
{
    const conference_contacts list = {contact("A1", "a", true), contact("b2", "b", true), contact("c3", "c", false)};
    // The presence map says a1 went offline and c3 came online.
    const std::set<std::string> online = {"b2", "c3"};
    // The set holds lower-cased ids, so the lookup lowers first. "A1" checks "a1", which is
    // absent, so A1 counts as offline although its record says online.
    const auto presence = [&online](const std::string &id) { return online.count(MeetingLists::lowerId(id)) != 0; };

    // With offline rows hidden, rows follow presence rather than the record's onLine: c3's record
    // says offline, yet it is listed. onlineCount is the two present ids.
    MeetingLists::ContactRows shown = MeetingLists::contactRows(list, presence, false);
    EXPECT_EQ(shown.onlineCount, 2);
    ASSERT_EQ(shown.rows.size(), 2u);
    EXPECT_EQ(shown.rows[0].contact->mUserId, "b2");
    EXPECT_EQ(shown.rows[1].contact->mUserId, "c3");
    EXPECT_TRUE(shown.rows[1].online);
    EXPECT_TRUE(shown.rows[1].followsRingingStatus);

    // Offline rows come with the record's own flag and no ringing status.
    shown = MeetingLists::contactRows(list, presence, true);
    EXPECT_EQ(shown.onlineCount, 2);
    // All three records now appear in list order. onlineCount stays 2 because it counts presence,
    // not rows.
    ASSERT_EQ(shown.rows.size(), 3u);
    EXPECT_EQ(shown.rows[0].contact->mUserId, "A1");
    EXPECT_TRUE(shown.rows[0].online);
    EXPECT_FALSE(shown.rows[0].followsRingingStatus);

    // An empty list gives no rows, even with offline rows shown.
    EXPECT_TRUE(MeetingLists::contactRows({}, presence, true).rows.empty());
    // Only ASCII letters are lowered: the two bytes above 0x7f pass through unchanged, while the A
    // and Z around them become lower case.
    EXPECT_EQ(MeetingLists::lowerId("Alice01-\xc3\x84Z"), "alice01-\xc3\x84z");
}

TEST(ContactRules, APresenceChangeMovesNoOtherRowAndKeepsTheSearch)
{
    using Kind = MeetingLists::RowUpdate::Kind;
    // Ann, Joanna and Xavier online, Hannah offline, until the change.
    const std::set<std::string> before = {"an", "jo", "xa"};
    // Each case gives the rows on screen before one presence change and expects the single update
    // that moves them toward the rows wanted after it.
    const struct {
        const char *name;
        std::vector<std::string> shown; // the rows on screen, top to bottom
        const char *changed;            // the contact whose presence changed
        bool online;                    // its new presence
        bool showOffline;
        const char *search;
        Kind kind;
        int row;
        bool rowOnline;
    } cases[] = {
        {"goes offline, offline rows shown", {"an", "jo", "xa", "ha"}, "jo", false, true, "", Kind::Restate, 1, false},
        {"comes online, offline rows shown", {"an", "jo", "xa", "ha"}, "HA", true, true, "", Kind::Restate, 3, true},
        {"goes offline, offline rows hidden", {"an", "jo", "xa"}, "jo", false, false, "", Kind::Remove, 1, false},
        {"comes online at its place by name", {"an", "jo", "xa"}, "ha", true, false, "", Kind::Insert, 1, true},
        {"comes online, searched for", {"jo"}, "ha", true, false, "ann", Kind::Insert, 0, true},
        {"goes offline, not searched for", {"jo"}, "xa", false, false, "ann", Kind::None, -1, false},
        {"goes offline, searched for", {"jo"}, "jo", false, false, "ann", Kind::Remove, 0, false},
        {"comes online, searched for, shown", {"jo", "ha"}, "ha", true, true, "ann", Kind::Restate, 1, true},
        {"comes online above rows that moved", {"xa", "an"}, "jo", true, false, "", Kind::Insert, 0, true},
        {"no contact", {"an", "jo", "xa"}, "zz", true, false, "", Kind::None, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> online = before;
        // The sets hold lower-cased ids, so "HA" is lowered before presence is updated.
        // presenceUpdate still gets the id as written and is expected to find the row "ha".
        const std::string changed = MeetingLists::lowerId(c.changed);
        if (c.online) {
            online.insert(changed);
        } else {
            online.erase(changed);
        }
        // The kept list after the change: records follow the presence, sorted.
        conference_contacts list = {contact("an", "Ann", false), contact("jo", "Joanna", false),
                                    contact("xa", "Xavier", false), contact("ha", "Hannah", false)};
        // Record flags are rebuilt from presence and the list is sorted as the page keeps it, so
        // the wanted rows match what a fresh fill would show.
        for (contact_item &item : list) {
            item.onLine = online.count(item.mUserId) != 0;
        }
        MeetingLists::sortContacts(list);
        const auto presence = [&online](const std::string &id) { return online.count(id) != 0; };
        const MeetingLists::ContactRows wanted = MeetingLists::contactRows(list, presence, c.showOffline, c.search);
        // Each expected Insert row is the index of the first shown row that the wanted order puts
        // after the changed contact. "ha" goes before "jo" at 1. "jo" goes before "xa" at 0 when
        // "xa" is shown first.
        const MeetingLists::RowUpdate update = MeetingLists::presenceUpdate(c.shown, wanted, c.changed);
        EXPECT_EQ(update.kind, c.kind);
        EXPECT_EQ(update.row, c.row);
        // For a row that stays or arrives, both its online flag and whether it follows the ringing
        // status must equal the contact's new presence.
        if (c.kind == Kind::Restate || c.kind == Kind::Insert) {
            EXPECT_EQ(update.online, c.rowOnline);
            EXPECT_EQ(update.followsRingingStatus, c.rowOnline);
        }
        if (c.kind == Kind::Insert) {
            ASSERT_NE(update.contact, nullptr);
            // Insert also carries the contact's record, found under its lower-cased id.
            EXPECT_EQ(update.contact->mUserId, changed);
        }
    }

    // The search filters the rows, not the count of who is online.
    const conference_contacts list = {contact("an", "Ann", true), contact("jo", "Joanna", true)};
    const auto all = [](const std::string &) { return true; };
    // Both contacts are present, yet only "jo" is left as a row with the search "ann".
    const MeetingLists::ContactRows searched = MeetingLists::contactRows(list, all, false, "ann");
    ASSERT_EQ(searched.rows.size(), 1u);
    EXPECT_EQ(searched.rows[0].contact->mUserId, "jo");
    EXPECT_EQ(searched.onlineCount, 2);
}

TEST(CardRules, CardStandsBesideTheWindow)
{
    // The card is 382 wide; every window here is 376 wide on a 1920-wide screen.
    const int card = 382;
    const struct {
        const char *name;
        QRect window;
        int pageY;
        int screenWidth;
        int x, y, arrowLeft;
        bool show;
    } rows[] = {
        {"room on the right", {100, 50, 376, 731}, 126, 1920, 476, 176, 1, true},
        {"exactly fits", {1162, 0, 376, 731}, 126, 1920, 1538, 126, 1, true},
        {"one pixel short", {1163, 0, 376, 731}, 126, 1920, 781, 126, 0, true},
        {"docked at the right edge", {1544, 10, 376, 731}, 126, 1920, 1162, 136, 0, true},
        {"above the screen", {100, -200, 376, 731}, 126, 1920, 476, -74, 1, false},
        {"top edge", {100, -126, 376, 731}, 126, 1920, 476, 0, 1, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The card goes right of the window, at x = 100 + 376 = 476, while x plus 382 stays within
        // 1920 (1162 + 376 + 382 = 1920 fits). At 1163 it would end at 1921, so it goes left at
        // 1163 - 382 = 781 with arrowLeft 0. y is the window top plus pageY: 50 + 126 = 176. In
        // these rows show is false only when y is negative, as -200 + 126 = -74.
        const MeetingLists::CardPlacement p = MeetingLists::placeDetailCard(row.window, row.pageY, card,
                                                                            row.screenWidth);
        EXPECT_EQ(p.x, row.x);
        EXPECT_EQ(p.y, row.y);
        EXPECT_EQ(p.arrowLeft, row.arrowLeft);
        EXPECT_EQ(p.show, row.show);
    }
}

TEST(ShareLink, PasswordTravelsInBase64AndNeverInTheLog)
{
    // The link is https on the given host with a fixed path, then the meeting number, then the
    // password in Base64.
    EXPECT_EQ(MeetingLists::shareLink("meet.example.com", "8000001", "2468"),
              "https://meet.example.com/index.html#/meeting/8000001/MjQ2OA==");
    // No password: the Base64 of one blank.
    EXPECT_EQ(MeetingLists::shareLink("meet.example.com", "8000001", ""),
              "https://meet.example.com/index.html#/meeting/8000001/IA==");
    // The log form keeps the same prefix, but nothing of the password's Base64 may appear in it.
    const QString logged = MeetingLists::shareLinkForLog("meet.example.com", "8000001");
    EXPECT_TRUE(logged.startsWith("https://meet.example.com/index.html#/meeting/8000001/"));
    EXPECT_FALSE(logged.contains("MjQ2OA"));
}

TEST(ReservationDay, GoingBackStopsOnToday)
{
    const QDate today(2025, 9, 7);
    // Going back is blocked on today and on any earlier day, and open only from a later day.
    EXPECT_TRUE(MeetingLists::reservationBackBlocked(today, today));
    EXPECT_TRUE(MeetingLists::reservationBackBlocked(today.addDays(-1), today));
    EXPECT_FALSE(MeetingLists::reservationBackBlocked(today.addDays(1), today));
}
