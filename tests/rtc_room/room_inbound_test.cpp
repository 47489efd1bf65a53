// Inbound control, chat, ringing, stage, whiteboard and annotation frames:
// the callbacks each raises and the stanzas it answers with.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TavroHttpSdkInterface.h"
#include "room_test_util.h"
#include "tavro_test_support/log_capture.h"

namespace {

// Tests feed inbound XML frames to a CapturingSignal room client and check two things: the
// callbacks recorded in an EventLog, as pipe-joined strings such as "onMuteAudio|1", and the
// frames the client sent back. Every test starts from Prepare, which joins room kRoom, makes "mod"
// the moderator that the service named, adds participant "bob", sends the own presence and sets up
// two ring calls, then drains sent frames and events. A table test walks one InboundCase per
// frame. The later tests cover refusal of characters XML forbids, reply addressing, how the
// moderator role moves, pending calls, echoes of own sendings, and annotation state and length
// bounds.
const std::string kRoom = "9001@conference.example.org";
// kMod is the moderator's address inside the room. It gets its power because its presence in
// Prepare carries the real address kModOwn, which setModerator named.
const std::string kMod = kRoom + "/mod";
// kBobJid is bob's address inside the room. His presence in Prepare has role "NONE", so frames
// from it test what an ordinary participant cannot do.
const std::string kBobJid = kRoom + "/bob";
// The moderator's own address, as the service names it.
const std::string kModOwn = "u9@example.org/mod";

// Bob's own address, as the room names it.
const std::string kBobOwn = "u2@example.org/bob";

// A room occupant's presence, with the room's record of its real address
// when one is given.
std::string RoomPresence(const std::string &from, const std::string &nick, const std::string &role,
                         const std::string &real = "")
{
    // The muc#user item with the real address is added only when real is non-empty. With the
    // default empty string there is no item, as for bob's second presence in
    // OnlyTheServiceNamesTheModerator.
    const std::string item = real.empty()
                                 ? ""
                                 : "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='" + real + "'/></x>";
    return "<presence from='" + from +
           "'><x xmlns='http://igniterealtime.org/protocol/ofmeet'><nick xmlns='http://jabber.org/protocol/nick'>" +
           nick + "</nick><configRole>" + role + "</configRole></x>" + item + "</presence>";
}

// MuteIq builds a set iq with a mute element in namespace ns and text as its content. The
// recipient defaults to this client's endpoint kRoom + "/ep1"; a case passes "/ep10" to check that
// an endpoint which merely contains ours is ignored.
std::string MuteIq(const std::string &from, const std::string &ns, const std::string &text,
                   const std::string &to = kRoom + "/ep1")
{
    return "<iq type='set' to='" + to + "' from='" + from + "'><mute xmlns='" + ns + "'>" + text + "</mute></iq>";
}

std::string ChatBody(const std::string &from, const std::string &ns, const std::string &attrs, const std::string &text)
{
    return "<message type='chat' from='" + from + "' to='u1@example.org/ep1'><body xmlns='" + ns + "' " + attrs + ">" +
           text + "</body></message>";
}

// The control word becomes the last step of the conferenceCtrl namespace. For example, Ctrl(kMod,
// "lock", "", "true") yields namespace ".../ctrl/lock" with value "true", which the table expects
// as "onControlMsg|lock|true".
std::string Ctrl(const std::string &from, const std::string &type, const std::string &attrs, const std::string &value)
{
    return "<iq type='set' from='" + from + "'><conferenceCtrl xmlns='http://igniterealtime.org/protocol/ctrl/" + type +
           "' " + attrs + ">" + value + "</conferenceCtrl></iq>";
}

std::string Ring(const std::string &attrs, const std::string &from = "u2@example.org/ep9")
{
    return "<message type='chat' from='" + from +
           "' to='u1@example.org'><call "
           "xmlns='http://igniterealtime.org/protocol/ringing' " +
           attrs + "/></message>";
}

// These namespaces drive the mute, grant and eject cases. The audio and video ones also appear in
// the expected audiomuted and videomuted elements of the resent presence.
const char kAudioNs[] = "http://jitsi.org/jitmeet/audio";
const char kVideoNs[] = "http://jitsi.org/jitmeet/video";
const char kGrantNs[] = "http://igniterealtime.org/protocol/grantAdmin";
const char kEjectNs[] = "http://igniterealtime.org/protocol/eject";

// One row of the table test: a frame fed after Prepare, the exact list of events it must raise,
// and one substring per sent frame. The number of sent frames must equal the number of replies.
struct InboundCase {
    // The name is shown through SCOPED_TRACE on any failure in the row.
    const char *name;
    std::string frame;
    std::vector<std::string> events;
    // One entry per answer frame: a piece of text that the answer holds.
    std::vector<std::string> replies;
    // ownRole is the configRole given to the own presence in Prepare. Rows set "CRUO" to check
    // what happens when the role this client holds is lost.
    std::string ownRole = "NONE";
};

// RoomInbound holds no state; each test creates its own client and log and passes them to Prepare.
class RoomInbound : public ::testing::Test {
protected:
    // Joined, with the moderator "mod" that the service named and a
    // participant "bob" in the list, and the own presence sent once.
    void Prepare(CapturingSignal &client, EventLog &log, const std::string &ownRole)
    {
        // The log is attached before any frame, so events raised while preparing are recorded and
        // then discarded by the log.clear at the end.
        client.SetCallback(&log);
        // The focus is named "focus.example.org". Cases expect frames from it, from
        // conference.example.org and from example.org to act as the service, while the room
        // occupant "/focus" does not.
        client.setRoom(kRoom, "focus.example.org");
        // kModOwn is named moderator before the mod presence arrives; that presence's item then
        // ties kMod to it.
        client.setModerator(kModOwn);
        client.feed(RoomPresence(kMod, "Mod", "CRUO", kModOwn));
        client.feed(RoomPresence(kBobJid, "Bob", "NONE", kBobOwn));
        presence_info own;
        own.userId = "u1";
        own.nick = "Alice";
        own.configRole = ownRole;
        // The own presence goes out here with ownRole. The table checks its resends after mute,
        // grant, rename and moderator control through their configRole, nick or muted elements.
        client.presence(own, 0);
        // A call to u2 is pending, and one from u4 has been accepted.
        client.SendRingCall("u2", "invite", "8000001", "Alice", 1, 1, "17", "");
        client.SendRingCall("u4", "accept", "8000002", "Alice", 0, 0, "", "");
        // Frames sent while preparing are drained, so each case counts only its own answers.
        client.takeSent();
        log.clear();
    }
};

TEST_F(RoomInbound, FramesRaiseTheirEventsAndAnswers)
{
    // These are the expected requests for the drawing so far, with JSON escaped in the url
    // attribute, that a create from the moderator sends to the room.
    const std::string getInitBoard = "<appshare xmlns=\"http://igniterealtime.org/protocol/appshare\" "
                                     "action=\"message\" url=\"{&quot;type&quot;:&quot;getInit&quot;}\"/>";
    const std::string getInitAnnotate = "<annotate xmlns=\"http://igniterealtime.org/protocol/annotate\" "
                                        "action=\"message\" url=\"{&quot;type&quot;:&quot;getInit&quot;}\"/>";
    // Most groups pair a frame that acts with senders that must not. Letter case matters for the
    // mute text, since "TRUE" unmutes, but not for the message type "GroupChat". A chat's name
    // comes from the sender's room presence, not from its nick element. Stage parts in the wrong
    // namespace or with non-numeric content fall back to empty or zero, as in
    // "onConferencePartipants|j|0||0|". A moderator named by the service moves the mark off "mod",
    // which the onUpdateUserList event with "000" reflects.
    const std::vector<InboundCase> cases = {
        // Mute: only the exact lower-case "true" mutes; the presence follows.
        {"audio mute from a moderator",
         MuteIq(kMod, kAudioNs, "true"),
         {"onMuteAudio|1"},
         {"<audiomuted xmlns=\"http://jitsi.org/jitmeet/audio\">true</audiomuted>"}},
        {"audio mute TRUE in capitals unmutes",
         MuteIq(kMod, kAudioNs, "TRUE"),
         {"onMuteAudio|0"},
         {"<audiomuted xmlns=\"http://jitsi.org/jitmeet/audio\">false</audiomuted>"}},
        {"video mute from the focus",
         MuteIq("focus.example.org/focus", kVideoNs, "true"),
         {"onMuteVideo|1"},
         {"<videomuted xmlns=\"http://jitsi.org/jitmeet/video\">true</videomuted>"}},
        {"empty video mute from a component unmutes",
         MuteIq("conference.example.org", kVideoNs, ""),
         {"onMuteVideo|0"},
         {"<videomuted"}},
        {"mute naming audio and video is audio",
         MuteIq(kMod, "urn:audio:video", "true"),
         {"onMuteAudio|1"},
         {"<audiomuted"}},
        {"mute of neither kind still resends", MuteIq(kMod, "urn:other", "true"), {}, {"<presence"}},
        {"mute without a to",
         "<iq type='set' from='" + kMod + "'><mute xmlns='" + kAudioNs + "'>true</mute></iq>",
         {"onMuteAudio|1"},
         {"<presence"}},
        {"mute without a sender comes from the own server",
         "<iq type='set'><mute xmlns='" + std::string(kAudioNs) + "'>true</mute></iq>",
         {"onMuteAudio|1"},
         {"<presence"}},
        {"mute from a participant who is no moderator", MuteIq(kBobJid, kAudioNs, "true"), {}, {}},
        {"mute from someone not in the list", MuteIq(kRoom + "/eve", kAudioNs, "true"), {}, {}},
        {"mute from the moderator's resource in another room",
         MuteIq("9002@conference.example.org/mod", kAudioNs, "true"),
         {},
         {}},
        {"mute from the moderator's resource at another user's address",
         MuteIq("mod@example.org/mod", kAudioNs, "true"),
         {},
         {}},
        {"mute from the moderator's own address", MuteIq(kModOwn, kAudioNs, "true"), {"onMuteAudio|1"}, {"<presence"}},
        {"mute from an address outside the room", MuteIq("u2@example.org/bob", kAudioNs, "true"), {}, {}},
        {"mute for an endpoint that merely contains ours", MuteIq(kMod, kAudioNs, "true", kRoom + "/ep10"), {}, {}},
        // Kick-out.
        {"eject from a moderator", ChatBody(kMod, kEjectNs, "jid='x'", "true"), {"onKickout"}, {}},
        {"eject from a participant", ChatBody(kBobJid, kEjectNs, "jid='x'", "true"), {}, {}},
        {"conference kick-out from the focus names the endpoint",
         "<iq type='set' from='focus.example.org'><conference type='kickout' kickout='ep1'/></iq>",
         {"onKickout"},
         {}},
        {"conference kick-out naming the full address",
         "<iq type='set' from='focus.example.org'><conference type='kickout' kickout='" + kRoom + "/ep1'/></iq>",
         {"onKickout"},
         {}},
        {"conference kick-out of an endpoint that contains ours",
         "<iq type='set' from='focus.example.org'><conference type='kickout' kickout='ep10'/></iq>",
         {},
         {}},
        {"conference kick-out sent by a participant",
         "<iq type='set' from='" + kBobJid + "'><conference type='kickout' kickout='ep1'/></iq>",
         {},
         {}},
        // Grant.
        {"grant naming this endpoint",
         ChatBody(kMod, kGrantNs, "jid='" + kRoom + "/ep1'", "true"),
         {"onGrantAdmin"},
         {"<configRole>CRUO</configRole>"}},
        {"grant naming another endpoint", ChatBody(kMod, kGrantNs, "jid='" + kRoom + "/ep10'", "true"), {}, {}},
        {"grant sent by a participant", ChatBody(kBobJid, kGrantNs, "jid='" + kRoom + "/ep1'", "true"), {}, {}},
        // Conference control.
        // The service's naming moves the mark off the moderator it replaces.
        {"moderator control for this endpoint",
         Ctrl("focus.example.org", "moderator", "moderator='true'", kRoom + "/ep1"),
         {"onControlMsg|moderator|" + kRoom + "/ep1", "onUpdateUserList|" + kMod + "|Mod|||||000"},
         {"<configRole>CRUO</configRole>"}},
        {"moderator control with a numeric flag",
         Ctrl("example.org", "moderator", "moderator='1'", "ep1"),
         {"onControlMsg|moderator|ep1", "onUpdateUserList|" + kMod + "|Mod|||||000"},
         {"<configRole>CRUO</configRole>"}},
        {"moderator control without the flag",
         Ctrl("focus.example.org", "moderator", "", "ep1"),
         {"onControlMsg|moderator|ep1", "onUpdateUserList|" + kMod + "|Mod|||||000"},
         {}},
        {"moderator control for another endpoint takes the role",
         Ctrl(kMod, "moderator", "", kBobJid),
         {"onControlMsg|moderator|" + kBobJid},
         {"<configRole>NONE</configRole>"},
         "CRUO"},
        {"moderator control for another endpoint without a role to lose",
         Ctrl(kMod, "moderator", "", kBobJid),
         {"onControlMsg|moderator|" + kBobJid},
         {}},
        {"lostModerator is no moderator word",
         Ctrl("focus.example.org", "lostModerator", "", "ep2"),
         {"onControlMsg|lostModerator|ep2"},
         {},
         "CRUO"},
        {"other control word", Ctrl("focus.example.org", "lock", "", "true"), {"onControlMsg|lock|true"}, {}},
        {"control sent by a participant", Ctrl(kBobJid, "moderator", "moderator='true'", "ep1"), {}, {}},
        // Nickname change and hands up.
        {"nickname change",
         ChatBody("focus.example.org", "http://x/changeNickname", "", "Alicia"),
         {"onChangeNickname|Alicia"},
         {"<nick xmlns=\"http://jabber.org/protocol/nick\">Alicia</nick>"}},
        {"nickname change from a participant", ChatBody(kBobJid, "http://x/changeNickname", "", "Eve"), {}, {}},
        {"nickname change from the moderator",
         ChatBody(kMod, "http://x/changeNickname", "", "Al"),
         {"onChangeNickname|Al"},
         {"<presence"}},
        {"hands up relayed by the service",
         ChatBody("conference.example.org", "http://x/handsUp", "type='up' nickname='Bob'", kBobJid),
         {"onHandsUp|up|" + kBobJid + "|Bob"},
         {}},
        {"hands up without nickname",
         ChatBody("example.org", "http://x/handsUp", "type='down'", kBobJid),
         {"onHandsUp|down|" + kBobJid + "|"},
         {}},
        {"hands up straight from a participant", ChatBody(kBobJid, "http://x/handsUp", "type='up'", kBobJid), {}, {}},
        {"hands up from the moderator", ChatBody(kMod, "http://x/handsUp", "type='agree'", kBobJid), {}, {}},
        // Stage.
        {"stage from the focus",
         "<message type='groupchat' from='focus.example.org'><body xmlns='http://x/stage' jid='" + kBobJid +
             "' screen='true'/><ssrc xmlns='http://x/streamssrc'>1234</ssrc><splitScreen "
             "xmlns='http://x/splitScreen'>5</splitScreen><display xmlns='http://x/display'>a,b</display></message>",
         {"onConferencePartipants|" + kBobJid + "|1|1234|5|a,b"},
         {}},
        {"stage with unreadable parts",
         "<message type='groupchat' from='focus.example.org'><body xmlns='http://x/stage' jid='j' "
         "screen='1'/><ssrc xmlns='urn:other'>1</ssrc><splitScreen "
         "xmlns='http://x/splitScreen'>abc</splitScreen></message>",
         {"onConferencePartipants|j|0||0|"},
         {}},
        {"stage from a participant",
         "<message type='groupchat' from='" + kBobJid + "'><body xmlns='http://x/stage' jid='j'/></message>",
         {},
         {}},
        {"stage from a participant whose endpoint contains the word",
         "<message type='groupchat' from='" + kRoom + "/focus-fan'><body xmlns='http://x/stage' jid='j'/></message>",
         {},
         {}},
        {"stage from the room's occupant focus, which no presence named the focus",
         "<message type='groupchat' from='" + kRoom + "/focus'><body xmlns='http://x/stage' jid='j'/></message>",
         {},
         {}},
        // Chat.
        {"group chat",
         "<message type='groupchat' from='" + kBobJid +
             "'><body>hi &amp; bye</body><nick xmlns='http://jabber.org/protocol/nick'>Bob</nick></message>",
         {"onChat|Bob|hi & bye"},
         {}},
        {"group chat in other letter case",
         "<message type='GroupChat' from='" + kBobJid + "'><body>x</body><nick>Bob</nick></message>",
         {"onChat|Bob|x"},
         {}},
        {"group chat without nick",
         "<message type='groupchat' from='" + kBobJid + "'><body>x</body></message>",
         {},
         {}},
        {"private chat",
         "<message type='chat' from='" + kBobJid + "'><body>psst</body><nick>Bob</nick></message>",
         {"onChat|Bob|psst"},
         {}},
        // Chat goes under the nickname that the room presence gave the sender.
        {"group chat under another's nickname",
         "<message type='groupchat' from='" + kBobJid + "'><body>x</body><nick>Mod</nick></message>",
         {"onChat|Bob|x"},
         {}},
        {"group chat from the own address in the room that this client did not send",
         "<message type='groupchat' from='" + kRoom + "/ep1'><body>x</body><nick>Alice</nick></message>",
         {},
         {}},
        {"group chat from an occupant without presence",
         "<message type='groupchat' from='" + kRoom + "/eve'><body>x</body><nick>Eve</nick></message>",
         {},
         {}},
        {"group chat from outside the room",
         "<message type='groupchat' from='u3@example.org/ep3'><body>x</body><nick>Bob</nick></message>",
         {},
         {}},
        {"private chat from outside the room",
         "<message type='chat' from='u3@example.org/ep3'><body>x</body><nick>Bob</nick></message>",
         {},
         {}},
        {"private chat from a participant's own address",
         "<message type='chat' from='" + kBobOwn + "'><body>x</body><nick>Mod</nick></message>",
         {"onChat|Bob|x"},
         {}},
        {"private chat from the service",
         "<message type='chat' from='conference.example.org'><body>x</body><nick>Service</nick></message>",
         {"onChat|Service|x"},
         {}},
        // Recording state: the service only.
        {"recording presence from a participant",
         "<presence from='" + kBobJid +
             "'><refIqStatus xmlns=''><refIqStatus>301</refIqStatus></refIqStatus></presence>",
         {},
         {}},
        {"recorder reference from a participant",
         "<iq type='set' from='" + kBobJid + "'><ref xmlns='urn:xmpp:rayo:1' uri='301'/></iq>",
         {},
         {}},
        {"recorder reference from the focus",
         "<iq type='set' from='focus.example.org/focus'><ref xmlns='urn:xmpp:rayo:1' uri='301'/></iq>",
         {"onNotifyRecord|focus.example.org/focus|1"},
         {}},
        // Ringing: the sender goes to the program in every case.
        {"ring invite",
         Ring("type='invite' roomID='8000002' nickname='Bob' callType='2' meetPassword='77' createTime='1'"),
         {"onRingCall|u2@example.org/ep9|invite|8000002|Bob|2|0|77"},
         {}},
        {"ring invite without password",
         Ring("type='invite' roomID='8000002' nickname='Bob' callType='1'"),
         {"onRingCall|u2@example.org/ep9|invite|8000002|Bob|1|0|"},
         {}},
        {"ring accept",
         Ring("type='accept' roomID='8000002' nickname='Bob' meetPassword='77'"),
         {"onRingCall|u2@example.org/ep9|accept|8000002|Bob|0|0|"},
         {}},
        {"ring reject",
         Ring("type='reject' roomID='8000002' nickname='Bob' isCaller='1'"),
         {"onRingCall|u2@example.org/ep9|reject|8000002|Bob|0|1|"},
         {}},
        {"ring busy",
         Ring("type='busy' roomID='8000002' nickname='Bob'"),
         {"onRingCall|u2@example.org/ep9|busy|8000002|Bob|0|0|"},
         {}},
        {"ring join from the caller whose invite was accepted",
         Ring("type='join' roomID='8000002' nickname='Bob' meetPassword='77'", "u4@example.org/ep4"),
         {"onRingCall|u4@example.org/ep4|join|8000002|Bob|0|0|77"},
         {}},
        {"ring join from the peer that this client invited", Ring("type='join' roomID='8000002'"), {}, {}},
        {"ring accept from someone not called", Ring("type='accept' roomID='8000002'", "u3@example.org/ep3"), {}, {}},
        {"ring join from someone not called", Ring("type='join' roomID='8000002'", "u3@example.org/ep3"), {}, {}},
        {"ring processed from another device of this user drops room and nickname",
         Ring("type='processed' roomID='8000002' nickname='Bob'", "u1@example.org/ep7"),
         {"onRingCall|u1@example.org/ep7|processed|||0|0|"},
         {}},
        {"ring processed from another user", Ring("type='processed'"), {}, {}},
        {"ring of an unknown kind", Ring("type='hello'"), {}, {}},
        // Rayo reference.
        {"SIP call reference",
         "<iq type='set' from='gw.example.org'><ref xmlns='urn:xmpp:rayo:1' uri='5'/></iq>",
         {"onSipRef|5"},
         {}},
        // Whiteboard and annotation: the sender goes along; a "create" asks
        // the room for the drawing so far.
        {"whiteboard create",
         "<message type='groupchat' from='" + kMod +
             "'><appshare action='create' url='static/apps/drawing/index.html'/></message>",
         {"onWhiteBoard|create|static/apps/drawing/index.html|" + kMod},
         {getInitBoard}},
        {"whiteboard message passes the url unchanged",
         "<message type='groupchat' from='" + kMod +
             "'><appshare action='message' url='{&quot;message&quot;:{&quot;text&quot;:&quot;a "
             "b&quot;},&quot;type&quot;:&quot;Whiteboard Text&quot;}'/></message>",
         {"onWhiteBoard|message|{\"message\":{\"text\":\"a b\"},\"type\":\"Whiteboard Text\"}|" + kMod},
         {}},
        {"whiteboard destroy from a participant",
         "<message type='chat' from='" + kBobJid + "'><appshare action='destroy' url='x'/></message>",
         {},
         {}},
        {"whiteboard create from a participant asks for nothing",
         "<message type='groupchat' from='" + kBobJid + "'><appshare action='create' url='u'/></message>",
         {},
         {}},
        {"whiteboard drawing from a participant",
         "<message type='groupchat' from='" + kBobJid +
             "'><appshare action='message' url='{&quot;type&quot;:&quot;line&quot;}'/></message>",
         {},
         {}},
        {"latecomer's request for the drawing from any occupant",
         "<message type='groupchat' from='" + kBobJid + "'><appshare action='message' url='" +
             "{&quot;type&quot;:&quot;getInit&quot;}'/></message>",
         {"onWhiteBoard|message|{\"type\":\"getInit\"}|" + kBobJid},
         {}},
        {"request for the drawing from outside the room",
         "<message type='chat' from='u2@example.org/bob'><appshare action='message' "
         "url='{&quot;type&quot;:&quot;getInit&quot;}'/></message>",
         {},
         {}},
        {"annotation create from the moderator",
         "<message type='groupchat' from='" + kMod + "'><annotate action='create' url='640x480'/></message>",
         {"onAnnotate|create|640x480|" + kMod},
         {getInitAnnotate}},
        {"annotation from a participant who shares no screen",
         "<message type='groupchat' from='" + kBobJid + "'><annotate action='create' url='640x480'/></message>",
         {},
         {}},
        // Presence words without participant content.
        {"available presence", "<presence type='available' from='u2@example.org/ep9'/>", {"onPresence|u2|1"}, {}},
    };
    // Every case runs on a fresh client, so state left by one frame, such as an open annotation or
    // a moved role, cannot reach the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CapturingSignal client;
        EventLog log;
        Prepare(client, log, c.ownRole);
        client.feed(c.frame);
        // Events must match in full and in order; an empty list asserts that nothing was raised.
        EXPECT_EQ(log.events(), c.events);
        const auto replies = client.takeSent();
        // ASSERT ends the iteration on a count mismatch, because the loop below indexes both
        // vectors by the same i.
        ASSERT_EQ(replies.size(), c.replies.size());
        for (size_t i = 0; i < replies.size(); ++i) {
            // Only a substring is matched, so an entry like "<presence" checks the kind of answer
            // and not its whole text.
            EXPECT_NE(replies[i].find(c.replies[i]), std::string::npos) << replies[i];
        }
    }
}

// A stanza that holds what XML does not allow, as a character reference or as
// bytes that a lenient service passed on, is refused whole, in whatever field
// it sits: no event, no answer that could repeat it, and one log line per
// sender and kind however often it comes. The same stanza with a plain value
// acts, so it is not refused for its sender.
TEST_F(RoomInbound, AStanzaHoldingWhatXmlDoesNotAllowIsRefused)
{
    const std::string handsUpNs = "http://igniterealtime.org/protocol/handsUp";
    // A Field pairs a way of placing a value into one spot of a frame with the prefix of the event
    // that frame raises when the value is plain.
    struct Field {
        const char *name;
        std::function<std::string(const std::string &value)> frame;
        // Only a prefix is checked, because the rest of the event echoes the value and the frame's
        // other parts.
        std::string event; // what the frame with a plain value raises
    };
    // Each field puts the value in a different spot: ring attributes, the ring sender's resource,
    // chat text and nick, a presence nick, rename text, hands-up nickname, a control value and a
    // whiteboard url.
    const std::vector<Field> fields = {
        {"invite's room", [](const std::string &v) { return Ring("type='invite' roomID='" + v + "' nickname='Bob'"); },
         "onRingCall|u2@example.org/ep9|invite|"},
        {"invite's nickname",
         [](const std::string &v) { return Ring("type='invite' roomID='8000002' nickname='" + v + "'"); },
         "onRingCall|u2@example.org/ep9|invite|"},
        {"invite's password",
         [](const std::string &v) { return Ring("type='invite' roomID='8000002' meetPassword='" + v + "'"); },
         "onRingCall|u2@example.org/ep9|invite|"},
        {"invite's sender",
         [](const std::string &v) { return Ring("type='invite' roomID='1'", "u3@example.org/" + v); },
         "onRingCall|u3@example.org/"},
        {"busy answer's room", [](const std::string &v) { return Ring("type='busy' roomID='" + v + "'"); },
         "onRingCall|u2@example.org/ep9|busy|"},
        {"hang-up's nickname",
         [](const std::string &v) { return Ring("type='reject' roomID='8000002' nickname='" + v + "' isCaller='1'"); },
         "onRingCall|u2@example.org/ep9|reject|"},
        {"group chat's text",
         [](const std::string &v) {
             return "<message type='groupchat' from='" + kBobJid + "'><body>" + v + "</body><nick>Bob</nick></message>";
         },
         "onChat|Bob|"},
        {"group chat's nick",
         [](const std::string &v) {
             return "<message type='groupchat' from='" + kBobJid + "'><body>x</body><nick>" + v + "</nick></message>";
         },
         "onChat|Bob|"},
        {"private chat's text",
         [](const std::string &v) {
             return "<message type='chat' from='" + kBobJid + "'><body>" + v + "</body><nick>Bob</nick></message>";
         },
         "onChat|Bob|"},
        {"presence's nickname",
         [](const std::string &v) { return RoomPresence(kRoom + "/carol", v, "NONE", "u5@example.org/carol"); },
         "onUpdateUserList|" + kRoom + "/carol|"},
        {"rename's nickname", [](const std::string &v) { return ChatBody(kMod, "urn:x:changeNickname", "", v); },
         "onChangeNickname|"},
        {"hands-up's nickname",
         [handsUpNs](const std::string &v) {
             return ChatBody("conference.example.org", handsUpNs, "type='apply' nickname='" + v + "'", kBobJid);
         },
         "onHandsUp|apply|"},
        {"conference control's value", [](const std::string &v) { return Ctrl(kMod, "lock", "", v); },
         "onControlMsg|lock|"},
        {"whiteboard's url",
         [](const std::string &v) {
             return "<message type='groupchat' from='" + kMod + "'><appshare action='create' url='" + v +
                    "'/></message>";
         },
         "onWhiteBoard|create|"},
    };
    // Every value is the prefix "R" plus one forbidden piece, so it differs from the plain "R1"
    // only in that piece. The NUL entry is built with an explicit length because a literal would
    // end at the NUL.
    const std::vector<std::string> values = {// References: plain ASCII on the wire, which the reader turns into a
                                             // surrogate, a noncharacter, a control character or a NUL.
                                             "R&#xD800;", "R&#xDFFF;", "R&#xFFFE;", "R&#xFFFF;", "R&#x1;", "R&#x0;",
                                             "R&#55296;",
                                             // Bytes: U+FFFE, U+FFFF, U+0001, NUL, an encoded surrogate, an
                                             // overlong form, a bare continuation byte, a cut sequence.
                                             "R\xEF\xBF\xBE", "R\xEF\xBF\xBF", "R\x01", std::string("R\0", 2),
                                             "R\xED\xA0\x80", "R\xC0\x81", "R\x85", "R\xC2"};
    // For each field the plain value goes first, so a refusal below cannot be put down to the
    // sender or the frame's shape.
    for (const Field &field : fields) {
        SCOPED_TRACE(field.name);
        {
            CapturingSignal client;
            EventLog log;
            Prepare(client, log, "NONE");
            // "R1" must raise exactly one event, starting with the field's prefix.
            client.feed(field.frame("R1"));
            ASSERT_EQ(log.events().size(), 1u);
            // rfind with position 0 only looks at index 0, so this is a starts-with test.
            EXPECT_EQ(log.events()[0].rfind(field.event, 0), 0u) << log.events()[0];
        }
        for (const std::string &value : values) {
            SCOPED_TRACE(testing::PrintToString(value));
            CapturingSignal client;
            EventLog log;
            Prepare(client, log, "NONE");
            // The capture starts after Prepare, so lines logged while preparing are not counted.
            tavro_test::LogCapture lines;
            client.feed(field.frame(value));
            // The same frame is fed twice to check that a second refusal for the same sender and
            // kind adds no log line.
            client.feed(field.frame(value));
            EXPECT_EQ(log.events(), std::vector<std::string>{});
            // Nothing may be sent, so no answer can carry the forbidden value back out.
            EXPECT_EQ(client.takeSent(), std::vector<std::string>{});
            // tail() prints the recent log lines when the count is wrong.
            EXPECT_EQ(lines.countStartingWith("on_message: "), 1u) << lines.tail();
        }
    }
}

TEST_F(RoomInbound, AnswersGoToTheRoomFromTheOwnAddress)
{
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "NONE");
    // The moderator's whiteboard create sends a getInit request and the mute resends the presence,
    // which gives the two answers counted below.
    client.feed("<message type='groupchat' from='" + kMod + "'><appshare action='create' url='u'/></message>");
    client.feed(MuteIq(kMod, kAudioNs, "true"));
    const auto replies = client.takeSent();
    ASSERT_EQ(replies.size(), 2u);
    for (const auto &reply : replies) {
        // Both answers must be addressed to the bare room from the own real address, with
        // double-quoted attributes as written by the client.
        EXPECT_NE(reply.find("to=\"" + kRoom + "\" from=\"u1@example.org/ep1\""), std::string::npos) << reply;
    }
    // The presence record keeps the change for the next statistics report.
    EXPECT_TRUE(client.presenceRecord().audioMuted);
}

TEST_F(RoomInbound, AGrantRaisesTheRoleOnTheWireOnly)
{
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "NONE");
    // In the table the same grant resends a presence with configRole CRUO; here the stored record
    // is checked instead.
    client.feed(ChatBody(kMod, kGrantNs, "jid='" + kRoom + "/ep1'", "true"));
    // The record keeps "NONE", so the raised role exists only in the frame that went out.
    EXPECT_EQ(client.presenceRecord().configRole, "NONE");
}

TEST_F(RoomInbound, OnlyTheServiceNamesTheModerator)
{
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "NONE");
    // A role declared in the own presence gives no control.
    client.feed(RoomPresence(kBobJid, "Bob", "CRUO"));
    // Only the frames after bob's self-declared CRUO presence are checked, so the log is cleared
    // first.
    log.clear();
    client.feed(MuteIq(kBobJid, kAudioNs, "true"));
    client.feed(ChatBody(kBobJid, kEjectNs, "jid='x'", "true"));
    // Neither bob's mute nor his eject may raise an event.
    EXPECT_TRUE(log.events().empty());
    // Nor does a moderator control from a participant or from the moderator
    // name anyone.
    client.feed(Ctrl(kBobJid, "moderator", "", kBobJid));
    // Neither a moderator control from bob nor one from kMod naming bob may give bob control.
    client.feed(Ctrl(kMod, "moderator", "", kBobJid));
    // The controls themselves raise onControlMsg events; clearing the log leaves only bob's mute
    // to check.
    log.clear();
    client.feed(MuteIq(kBobJid, kAudioNs, "true"));
    EXPECT_TRUE(log.events().empty());
    // The service hands the role on: bob controls, the old moderator no longer.
    client.feed(Ctrl("conference.example.org", "moderator", "", "u2@example.org/bob"));
    log.clear();
    client.feed(MuteIq(kMod, kAudioNs, "true"));
    client.feed(ChatBody(kMod, kEjectNs, "jid='x'", "true"));
    EXPECT_TRUE(log.events().empty());
    client.feed(MuteIq(kBobJid, kAudioNs, "true"));
    // Exactly one event, from bob's mute.
    EXPECT_EQ(log.events(), std::vector<std::string>{"onMuteAudio|1"});
}

// The service may name this client before the old moderator's grant
// arrives; that grant still raises the role, a participant's does not.
TEST_F(RoomInbound, TheReplacedModeratorsGrantFollowsTheNaming)
{
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "NONE");
    // The service names this client by its real address before any grant arrives.
    client.feed(Ctrl("conference.example.org", "moderator", "moderator='true'", "u1@example.org/ep1"));
    log.clear();
    // bob never held the role, so his grant raises nothing.
    client.feed(ChatBody(kBobJid, kGrantNs, "jid='" + kRoom + "/ep1'", "true"));
    EXPECT_TRUE(log.events().empty());
    // kMod held the role just before the naming, and its grant still raises onGrantAdmin.
    client.feed(ChatBody(kMod, kGrantNs, "jid='" + kRoom + "/ep1'", "true"));
    EXPECT_EQ(log.events(), std::vector<std::string>{"onGrantAdmin"});
}

// An accept answers only this client's invite and a join only this
// client's accept, each once; a caller's own invite makes nothing pending.
TEST_F(RoomInbound, ACallIsAnsweredOnlyWhilePending)
{
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "NONE"); // alice invited u2
    // The busy answer to the pending invite to u2 in room 8000001 is reported, and the accept that
    // follows for the same room is not.
    client.feed(Ring("type='busy' roomID='8000001'"));
    client.feed(Ring("type='accept' roomID='8000001'"));
    // u3's invite is reported, but it makes nothing pending, so neither join from u3 raises an
    // event; the second join checks the duplicate.
    client.feed(Ring("type='invite' roomID='8000003' callType='1'", "u3@example.org/ep3"));
    client.feed(Ring("type='join' roomID='8000003'", "u3@example.org/ep3"));
    client.feed(Ring("type='join' roomID='8000003'", "u3@example.org/ep3"));
    // Both events have an empty nickname and password, because the frames carry neither.
    EXPECT_EQ(log.events(), (std::vector<std::string>{
                                "onRingCall|u2@example.org/ep9|busy|8000001||0|0|",
                                "onRingCall|u3@example.org/ep3|invite|8000003||1|0|",
                            }));
}

// The room hands this client's group chat, whiteboard and annotation
// messages back from the own address in the room; each sending is taken back
// once, and nothing else from that address is the user's, even when the
// user is the moderator that the service named.
TEST_F(RoomInbound, OnlyTheEchoOfTheOwnSendingIsTheUsers)
{
    // This is the own address inside the room, from which the room echoes this client's group
    // sendings.
    const std::string own = kRoom + "/ep1";
    const std::string chat = "<message type='groupchat' from='" + own + "'><body>hi</body><nick>Alice</nick></message>";
    const std::string board = "<message type='groupchat' from='" + own +
                              "'><appshare action='create' url='board'/></message>";
    struct Row {
        const char *name;
        // send is null in rows where this client sends nothing first.
        std::function<void(CapturingSignal &)> send; // what this client sent first
        std::vector<std::string> frames;
        std::vector<std::string> events;
    };
    const std::vector<Row> rows = {
        {"a chat sent, its echo",
         [](CapturingSignal &c) { c.SendChatMessage("Alice", "hi"); },
         {chat},
         {"onChat|Alice|hi"}},
        {"a chat sent once, two echoes",
         [](CapturingSignal &c) { c.SendChatMessage("Alice", "hi"); },
         {chat, chat},
         {"onChat|Alice|hi"}},
        {"another text from the own address",
         [](CapturingSignal &c) { c.SendChatMessage("Alice", "hello"); },
         {chat},
         {}},
        {"a failed sending awaits no echo",
         [](CapturingSignal &c) {
             // A result of -1 makes the sending fail, so no echo is awaited. It is reset to 0 at
             // once, so only this one sending fails.
             c.sendResult = -1;
             c.SendChatMessage("Alice", "hi");
             c.sendResult = 0;
         },
         {chat},
         {}},
        {"a whiteboard sent, its echo",
         [](CapturingSignal &c) { c.SendWhiteboard("create", "board", ""); },
         {board},
         {"onWhiteBoard|create|board|" + kRoom + "/ep1"}},
        {"a whiteboard not sent", nullptr, {board}, {}},
        {"control from the own address",
         nullptr,
         {MuteIq(own, kAudioNs, "true"), ChatBody(own, kEjectNs, "jid='" + own + "'", "true"),
          ChatBody(own, "http://x/changeNickname", "", "Eve"), Ctrl(own, "lock", "", "true")},
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CapturingSignal client;
        EventLog log;
        // Prepare with CRUO plus setModerator with the own real address makes this client the
        // named moderator. The control row then shows that even so, frames from its own room
        // address gain no control.
        Prepare(client, log, "CRUO");
        client.setModerator("u1@example.org/ep1");
        // A null send is skipped.
        if (row.send) {
            row.send(client);
        }
        for (const std::string &frame : row.frames) {
            client.feed(frame);
        }
        // An echo is matched by its content: "hello" sent and "hi" echoed raises nothing, and two
        // echoes of one sending raise one event.
        EXPECT_EQ(log.events(), row.events);
    }
}

// The end of the user's own annotation, sent after the role has moved on,
// still closes it when it comes back: her next start, with the role again,
// is taken as new.
TEST_F(RoomInbound, TheOwnAnnotationEndsAlsoWhenItsEndComesAfterTheRole)
{
    const std::string own = kRoom + "/ep1";
    // echo captures own by reference and builds the room's return of an annotation this client
    // sent.
    const auto echo = [&](const std::string &action, const std::string &url) {
        return "<message type='groupchat' from='" + own + "'><annotate action='" + action + "' url='" + url +
               "'/></message>";
    };
    // naming builds a moderator control from the focus that names the given real address.
    const auto naming = [](const std::string &moderator) {
        return Ctrl("focus.example.org", "moderator", "", moderator);
    };
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "CRUO");
    client.setModerator("u1@example.org/ep1");
    // A result of 0 is taken as sent; the annotation is opened while this client holds the role.
    ASSERT_EQ(client.SendAnnotate("create", "640x480", "", ""), 0);
    client.feed(echo("create", "640x480"));
    // The role moves to kModOwn before this client sends its destroy.
    client.feed(naming(kModOwn));
    ASSERT_EQ(client.SendAnnotate("destroy", "", "", ""), 0);
    // The echo of the destroy arrives after the role has gone and must still close the own
    // annotation.
    client.feed(echo("destroy", ""));
    // The role comes back, so the next create is taken as a new annotation.
    client.feed(naming("u1@example.org/ep1"));
    ASSERT_EQ(client.SendAnnotate("create", "640x480", "", ""), 0);
    client.feed(echo("create", "640x480"));
    std::vector<std::string> drawing;
    // Only onAnnotate events are kept, because the naming frames also raise control and user-list
    // events.
    for (const std::string &event : log.events()) {
        if (event.rfind("onAnnotate|", 0) == 0) {
            drawing.push_back(event);
        }
    }
    EXPECT_EQ(drawing, (std::vector<std::string>{"onAnnotate|create|640x480|" + own, "onAnnotate|destroy||" + own,
                                                 "onAnnotate|create|640x480|" + own}));
}

// A room that keeps an item the occupant wrote adds its own: an occupant
// whose items name the moderator and itself is not taken for the moderator.
TEST_F(RoomInbound, AWrittenItemVouchesForNoOne)
{
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "NONE");
    const std::string eve = kRoom + "/eve";
    // eve's presence carries two muc#user x elements, the first with an item naming kModOwn and
    // the second with her own address. She must not gain the moderator's power from them.
    client.feed("<presence from='" + eve +
                "'><x xmlns='http://igniterealtime.org/protocol/ofmeet'><nick "
                "xmlns='http://jabber.org/protocol/nick'>Eve</nick></x><x "
                "xmlns='http://jabber.org/protocol/muc#user'><item jid='" +
                kModOwn +
                "'/></x><x xmlns='http://jabber.org/protocol/muc#user'><item jid='u5@example.org/eve'/></x>"
                "</presence>");
    // Neither the mute nor the whiteboard create from eve may raise an event.
    client.feed(MuteIq(eve, kAudioNs, "true"));
    client.feed("<message type='groupchat' from='" + eve + "'><appshare action='create' url='u'/></message>");
    EXPECT_TRUE(log.events().empty());
    // Its leaving is still taken.
    client.feed("<presence type='unavailable' from='" + eve +
                "'><x xmlns='http://jabber.org/protocol/muc#user'><item jid='" + kModOwn +
                "'/><item jid='u5@example.org/eve'/></x></presence>");
    // The unavailable presence is still reported, as onPresence with "9001", the room's local
    // part, and 0.
    EXPECT_EQ(log.events(), std::vector<std::string>{"onPresence|9001|0"});
}

TEST_F(RoomInbound, TheScreenSharerAnnotates)
{
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "NONE");
    user_info bob;
    bob.userJid = kBobJid;
    // A screen entry added for bob through AddUserList is what the expected annotation event
    // depends on.
    bob.screen = {"5", "bob-screen"};
    client.AddUserList(bob);
    // Whatever AddUserList logged is cleared, so only the two drawing frames are checked.
    log.clear();
    client.feed("<message type='groupchat' from='" + kBobJid + "'><annotate action='create' url='640x480'/></message>");
    client.feed("<message type='groupchat' from='" + kBobJid + "'><appshare action='create' url='u'/></message>");
    // bob's annotation is reported, but his whiteboard create, which has no such allowance, is
    // not.
    EXPECT_EQ(log.events(), std::vector<std::string>{"onAnnotate|create|640x480|" + kBobJid});
}

// A sharer's annotation is opened once: a "create" while it is open reaches
// nothing and asks the room for nothing; its "destroy", its leaving the
// room, the role moving on from its sharer, a rejoin or a leave close it
// (each reported as its "destroy", so that no layer outlives it), and a
// later "create" opens it afresh. A whiteboard or annotation message longer than the bound
// is refused whoever sends it, with one log line per sender.
TEST_F(RoomInbound, AnAnnotationOpensOnceAndLongDrawingMessagesAreRefused)
{
    const auto annotate = [](const std::string &from, const std::string &action, const std::string &url) {
        return "<message type='groupchat' from='" + from + "'><annotate action='" + action + "' url='" + url +
               "'/></message>";
    };
    const auto board = [](const std::string &action, const std::string &url) {
        return "<message type='groupchat' from='" + kMod + "'><appshare action='" + action + "' url='" + url +
               "'/></message>";
    };
    // An annotation create and destroy from the moderator, shared by many rows.
    const std::string create = annotate(kMod, "create", "640x480");
    const std::string destroy = annotate(kMod, "destroy", "");
    // This gives 16 * 1024 - 7 = 16377 letters. The rows show that action plus url length is what
    // is bounded: "message" with this url totals 16384 and passes. One more letter makes 16385, as
    // does the long action with url "ab" (16383 + 2), and both are refused.
    const std::string bound(16 * 1024 - std::string("message").size(), 'a');
    const auto naming = [](const std::string &moderator) {
        return Ctrl("focus.example.org", "moderator", "", moderator);
    };
    struct Row {
        const char *name;
        std::vector<std::string> frames;
        std::vector<std::string> events; // the drawing events
        // getInits is the number of sent frames containing "getInit", one per create that asked
        // the room for the drawing.
        size_t getInits;
        // then runs after the frames, for a rejoin or a leave that must close an open annotation.
        std::function<void(CapturingSignal &)> then = nullptr; // after the frames
    };
    const std::vector<Row> rows = {
        {"a create", {create}, {"onAnnotate|create|640x480|" + kMod}, 1},
        {"a second create while open",
         {create, annotate(kMod, "create", "1920x1080")},
         {"onAnnotate|create|640x480|" + kMod},
         1},
        {"create, destroy, create",
         {create, destroy, create},
         {"onAnnotate|create|640x480|" + kMod, "onAnnotate|destroy||" + kMod, "onAnnotate|create|640x480|" + kMod},
         2},
        {"the sharer leaves and comes back",
         {create, "<presence type='unavailable' from='" + kMod + "'/>", RoomPresence(kMod, "Mod", "CRUO", kModOwn),
          create},
         {"onAnnotate|create|640x480|" + kMod, "onAnnotate|destroy||" + kMod, "onAnnotate|create|640x480|" + kMod},
         2},
        {"a sharer who leaves without an open annotation",
         {"<presence type='unavailable' from='" + kMod + "'/>", RoomPresence(kMod, "Mod", "CRUO", kModOwn), create},
         {"onAnnotate|create|640x480|" + kMod},
         1},
        {"the role moves on and comes back",
         {create, naming(kBobJid), annotate(kMod, "message", "{}"), naming(kMod), create},
         {"onAnnotate|create|640x480|" + kMod, "onAnnotate|destroy||" + kMod, "onAnnotate|create|640x480|" + kMod},
         2},
        {"the role named again for the sharer", {create, naming(kMod)}, {"onAnnotate|create|640x480|" + kMod}, 1},
        {"a rejoin",
         {create},
         {"onAnnotate|create|640x480|" + kMod, "onAnnotate|destroy||" + kMod},
         1,
         [](CapturingSignal &client) {
             // Rejoining with the moderator still kModOwn must close the open annotation and
             // report its destroy.
             conference_info conference;
             conference.moderatorJid = kModOwn;
             client.JoinConference("u1@example.org/ep1", kRoom, "Alice", &conference);
         }},
        {"a leave",
         {create},
         {"onAnnotate|create|640x480|" + kMod, "onAnnotate|destroy||" + kMod},
         1,
         [](CapturingSignal &client) { client.leave(); }},
        {"a message at the bound", {annotate(kMod, "message", bound)}, {"onAnnotate|message|" + bound + "|" + kMod}, 0},
        {"an annotation past the bound", {annotate(kMod, "message", bound + "a")}, {}, 0},
        {"a create with a long url", {annotate(kMod, "create", "640x480" + bound)}, {}, 0},
        {"a whiteboard message past the bound", {board("message", bound + "a")}, {}, 0},
        {"a long action", {board(bound + "create", "ab")}, {}, 0},
        {"whiteboard creates are each answered",
         {board("create", "u"), board("create", "u")},
         {"onWhiteBoard|create|u|" + kMod, "onWhiteBoard|create|u|" + kMod},
         2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CapturingSignal client;
        EventLog log;
        Prepare(client, log, "NONE");
        for (const std::string &frame : row.frames) {
            client.feed(frame);
        }
        // then is null by default, so it is run only when given.
        if (row.then) {
            row.then(client);
        }
        std::vector<std::string> drawing;
        for (const std::string &event : log.events()) {
            // Both drawing kinds are kept, so the whiteboard rows are checked by the same loop.
            if (event.rfind("onAnnotate|", 0) == 0 || event.rfind("onWhiteBoard|", 0) == 0) {
                drawing.push_back(event);
            }
        }
        EXPECT_EQ(drawing, row.events);
        size_t getInits = 0;
        for (const std::string &sent : client.takeSent()) {
            // Each sent frame adds 1 when it contains "getInit", so a second create while the
            // annotation is open, which sends nothing, is caught.
            getInits += sent.find("getInit") != std::string::npos;
        }
        EXPECT_EQ(getInits, row.getInits);
    }

    // 1500 creates, each with a long url: one line for the sender (within
    // one repeat interval, which a loaded machine could otherwise outlast).
    tavro_test::LogCapture lines;
    CapturingSignal client;
    EventLog log;
    Prepare(client, log, "NONE");
    // A one-hour repeat interval keeps all 1500 refusals within one interval, so only one log line
    // is expected.
    client.SetRepeatInterval(std::chrono::hours(1));
    // Each create exceeds the bound, since "create" plus a url of "640x480" and the bound totals
    // 16390.
    for (int i = 0; i < 1500; ++i) {
        client.feed(annotate(kMod, "create", "640x480" + bound));
    }
    // None of the refused creates may raise an event or send a frame.
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(client.takeSent().empty());
    size_t refusals = 0;
    for (const std::string &line : lines.lines()) {
        // Refusal lines are found by the words "longer than"; other log lines are ignored.
        refusals += line.find("longer than") != std::string::npos;
    }
    // Exactly one refusal line is expected for kMod across all 1500 frames.
    EXPECT_EQ(refusals, 1u);
}

} // namespace
