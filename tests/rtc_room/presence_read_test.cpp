// Room presence read into its record: XML in, record out, no client.
#include <string>

#include <gtest/gtest.h>

#include "rtc_inbound.h"

namespace {

using rtc_inbound::PresenceRecord;

// Turns each record kind into the word used at the start of the expected records below; the final
// "?" is returned only for a value that none of the cases name.
std::string KindName(PresenceRecord::Kind kind)
{
    switch (kind) {
    case PresenceRecord::Kind::None:
        return "none";
    case PresenceRecord::Kind::Recording:
        return "recording";
    case PresenceRecord::Kind::Unavailable:
        return "unavailable";
    case PresenceRecord::Kind::Available:
        return "available";
    case PresenceRecord::Kind::Participant:
        return "participant";
    case PresenceRecord::Kind::Other:
        return "other";
    }
    return "?";
}

// kind|from, and for a participant |nick|moderator audio video flags|stats.
std::string Render(const PresenceRecord &r)
{
    // A participant's record adds its user address, its nickname and three flag digits in the
    // order moderator, audio muted, video muted, so "Bob|110" reads as a moderator with audio
    // muted and video on.
    std::string out = KindName(r.kind) + "|" + r.from;
    if (r.kind == PresenceRecord::Kind::Participant) {
        out += "|" + r.user.userJid + "|" + r.user.nickname + "|" + (r.user.isModerator ? "1" : "0") +
               (r.user.audioMuted ? "1" : "0") + (r.user.videoMuted ? "1" : "0");
        // Statistics appear only when the reader set hasStats, and every slot of stats is written
        // with a comma after it, so "0,12,0,0,-3," includes slots that no stat filled and ends in
        // a comma.
        if (r.hasStats) {
            out += "|";
            for (int v : r.stats) {
                out += std::to_string(v) + ",";
            }
        }
    }
    return out;
}

std::string Times(const std::string &piece, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += piece;
    }
    return out;
}

// These open the ofmeet x and nick elements; each row writes its own closing tags, so a row can
// swap either namespace to test a mismatch.
const std::string kX = "<x xmlns='http://igniterealtime.org/protocol/ofmeet'>";
const std::string kNick = "<nick xmlns='http://jabber.org/protocol/nick'>";

TEST(PresenceRead, StanzaInRecordOut)
{
    struct Row {
        const char *name;
        std::string xml;
        std::string record;
    };
    // Each row is one stanza and the record expected from it. The expected records show that a
    // recording child wins over type='unavailable' when its code is 301, that a configRole of "x"
    // still moderates, and that the mute flags are read without regard to case ("TRUE").
    const Row rows[] = {
        {"no presence", "<message from='a'/>", "none|"},
        {"recording child wins over the type",
         "<presence from='r@c/rec' type='unavailable'><refIqStatus><refIqStatus>301</refIqStatus></refIqStatus>"
         "</presence>",
         "recording|r@c/rec"},
        {"recording child with another code",
         "<presence from='r@c/rec'><refIqStatus><refIqStatus>302"
         "</refIqStatus></refIqStatus></presence>",
         "other|r@c/rec"},
        {"unavailable", "<presence from='r@c/bob' type='unavailable'/>", "unavailable|r@c/bob"},
        {"available", "<presence from='u2@x' type='available'/>", "available|u2@x"},
        {"participant with flags",
         "<presence from='r@c/bob'>" + kX + kNick +
             "Bob</nick><configRole>CRUO</configRole><audiomuted>true</audiomuted><videomuted>TRUE</videomuted>"
             "</x></presence>",
         "participant|r@c/bob|r@c/bob|Bob|110"},
        {"any role but NONE moderates; no role does not",
         "<presence from='r@c/a'>" + kX + kNick + "A</nick><configRole>x</configRole></x></presence>",
         "participant|r@c/a|r@c/a|A|100"},
        {"statistics by the word in their name, unreadable as 0",
         "<presence from='r@c/bob'>" + kX + kNick +
             "Bob</nick><stats><stat name='x_bitrate_upload' value='12'/><stat name='packetLoss_total' "
             "value='n'/><stat name='packetLoss_upload' value='-3'/><stat value='9'/></stats></x></presence>",
         "participant|r@c/bob|r@c/bob|Bob|000|0,12,0,0,-3,"},
        {"x in another namespace", "<presence from='r@c/bob'><x xmlns='urn:other'>" + kNick + "B</nick></x></presence>",
         "other|r@c/bob"},
        {"nick in another namespace", "<presence from='r@c/bob'>" + kX + "<nick>B</nick></x></presence>",
         "other|r@c/bob"},
        {"a long nickname is cut to 256 characters",
         "<presence from='r@c/bob'>" + kX + kNick + Times("\xC3\xA9", 1000) + "</nick></x></presence>",
         "participant|r@c/bob|r@c/bob|" + Times("\xC3\xA9", 256) + "|000"},
    };
    for (const Row &row : rows) {
        tinyxml2::XMLDocument doc;
        // ASSERT_EQ inside the loop returns from the test on the first row that fails to parse, so
        // the rows after it are not checked at all.
        ASSERT_EQ(doc.Parse(row.xml.c_str()), tinyxml2::XML_SUCCESS) << row.name;
        EXPECT_EQ(Render(rtc_inbound::ReadPresence(doc)), row.record) << row.name;
    }
}

// The occupant's real address: the room's item. A presence whose items name
// different addresses (a room that kept the one the occupant wrote and added
// its own) vouches for no one and is marked so.
TEST(PresenceRead, TheRealAddressIsOnlyWhatEveryItemSays)
{
    // muc opens a muc#user x element; room is a complete one holding the room's item for u2@c/ep2,
    // and rows place other items before or after it.
    const std::string muc = "<x xmlns='http://jabber.org/protocol/muc#user'>";
    const std::string room = muc + "<item jid='u2@c/ep2' role='participant'/></x>";
    struct Row {
        const char *name;
        std::string children;
        std::string real; // "!" when the items conflict
    };
    const Row rows[] = {
        {"no item", "", ""},
        {"the room's item", room, "u2@c/ep2"},
        {"an item without an address", muc + "<item role='participant'/></x>", ""},
        {"a written item naming the focus before the room's", muc + "<item jid='focus@auth.c/focus'/></x>" + room, "!"},
        {"a written item naming the focus after the room's", room + muc + "<item jid='focus@auth.c/focus'/></x>", "!"},
        {"two items in one x", muc + "<item jid='mod@c/ep1'/><item jid='u2@c/ep2'/></x>", "!"},
        {"a written item beside a room item without an address",
         muc + "<item jid='mod@c/ep1'/></x>" + muc + "<item role='participant'/></x>", "!"},
        {"the same address twice", room + room, "u2@c/ep2"},
        {"an item in another namespace does not count", "<x xmlns='urn:other'><item jid='mod@c/ep1'/></x>" + room,
         "u2@c/ep2"},
    };
    for (const Row &row : rows) {
        // The trace attaches the row name to every failure inside this iteration, including an
        // ASSERT failure, which ends the test.
        SCOPED_TRACE(row.name);
        tinyxml2::XMLDocument doc;
        // Every row shares a participant presence with a nickname, so only the appended children
        // differ between rows and only the real address is compared.
        const std::string xml = "<presence from='r@c/ep2'>" + kX + kNick + "Bob</nick></x>" + row.children +
                                "</presence>";
        ASSERT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        const PresenceRecord record = rtc_inbound::ReadPresence(doc);
        // A conflict is rendered as "!" in place of realJid, so a conflicting row never compares
        // the address itself, and a row expecting an address fails if conflictingItems is set.
        EXPECT_EQ(record.conflictingItems ? "!" : record.realJid, row.real);
    }
}

} // namespace
