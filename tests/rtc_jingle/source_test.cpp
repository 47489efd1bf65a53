// Remote source-add and source-remove from the focus: the source lists
// handed to the facade, the participants' streams, the screen label and the
// recorders.
#include <gtest/gtest.h>

#include "jingle_test_util.h"

using namespace jingle_test;

namespace {

// A room occupant used as the owner of the test sources; participant records are looked up by this
// full address.
const char kFrank[] = "9000001@conference.tavro.local/ep-frank";
// Owner address of recorder sources; the tests below show that its video sources produce neither a
// SourceAdd nor a participant update.
const char kRecorder[] = "9000001@conference.tavro.local/recorder-1";

// One source element with the parameters given as name=value pairs.
std::string Source(const std::string &ssrc, const std::vector<std::pair<std::string, std::string>> &parameters,
                   const std::string &extra = "")
{
    // extra is pasted inside the opening tag as it stands, so it must begin with a space, as in "
    // screen=\"true\"". No value is escaped, which lets tests pass character references such as
    // &#10; that the XML parser turns into real line breaks.
    std::string out = "<source xmlns=\"urn:xmpp:jingle:apps:rtp:ssma:0\" ssrc=\"" + ssrc + "\"" + extra + ">";
    // Each pair becomes one parameter element, in the order given; an empty vector yields a source
    // that carries only its ssrc.
    for (const auto &p : parameters) {
        out += "<parameter xmlns=\"urn:xmpp:jingle:apps:rtp:ssma:0\" name=\"" + p.first + "\" value=\"" + p.second +
               "\"/>";
    }
    return out + "</source>";
}

// The name is used both as the content name and as the description's media, so Content("data",
// ...) gives a data content, which the tests show contributes no sources.
std::string Content(const std::string &name, const std::string &sources)
{
    return "<content name=\"" + name + "\"><description xmlns=\"urn:xmpp:jingle:apps:rtp:1\" media=\"" + name + "\">" +
           sources + "</description></content>";
}

// The owner is a jid element wrapping a second jid element that holds the participant's address;
// the walk over the request stops at this element.
std::string Owner(const std::string &jid)
{
    return "<jid xmlns=\"urn:xmpp:jingle:1\"><jid>" + jid + "</jid></jid>";
}

// Every request carries the fixture's session id, and the sender defaults to the focus full
// address that SetUp makes the initiator; tests pass another from to check that other senders are
// dropped.
std::string Request(const std::string &action, const std::string &children, const std::string &from = kFocusFullJid)
{
    return "<iq xmlns=\"jabber:client\" type=\"set\" from=\"" + from + "\" to=\"" + std::string(kOwnJid) +
           "\" id=\"s1\"><jingle xmlns=\"urn:xmpp:jingle:1\" action=\"" + action + "\" sid=\"7q2kd0mla3f7b\">" +
           children + "</jingle></iq>";
}

// All four parameters come from who and kind: Camera("7001", "frank", "audio") gives cname
// frank-cname, msid "frank-stream frank-audio", mslabel frank-stream and label frank-audio, which
// Field renders after the media name as "audio|7001|frank-cname|frank-stream
// frank-audio|frank-stream|frank-audio".
std::string Camera(const std::string &ssrc, const std::string &who, const std::string &kind)
{
    return Source(ssrc, {{"cname", who + "-cname"},
                         {"msid", who + "-stream " + who + "-" + kind},
                         {"mslabel", who + "-stream"},
                         {"label", who + "-" + kind}});
}

// Keeps the order of the list, so a single comparison checks both the content and the order of the
// sources handed to the callback.
std::vector<std::string> Fields(const std::vector<source_info> &sources)
{
    std::vector<std::string> out;
    for (const auto &s : sources) {
        out.push_back(Field(s));
    }
    return out;
}

class SourceTest : public ::testing::Test {
protected:
    // setSession makes the focus full address the initiator of session 7q2kd0mla3f7b before any
    // request arrives, so source requests from it are taken without a session-initiate first.
    void SetUp() override
    {
        client.SetCallback(&callback);
        client.setSession(kFocusFullJid, "7q2kd0mla3f7b");
    }

    JingleSignal client;
    RecordingCallback callback;
};

TEST_F(SourceTest, SourceAddOfANewParticipant)
{
    // The participant update for frank is recorded before SourceAdd, and both contents are listed
    // in document order.
    client.on_message(Request("source-add", Content("audio", Camera("7001", "frank", "audio")) +
                                                Content("video", Camera("7002", "frank", "video")) + Owner(kFrank)));

    std::vector<std::string> events = {std::string("UpdateUser ") + kFrank, "SourceAdd"};
    EXPECT_EQ(callback.events, events);
    ASSERT_EQ(callback.added.size(), 1u);
    EXPECT_EQ(callback.added[0].from, kFocusFullJid);
    EXPECT_EQ(callback.added[0].to, kOwnJid);
    std::vector<std::string> expected = {"audio|7001|frank-cname|frank-stream frank-audio|frank-stream|frank-audio",
                                         "video|7002|frank-cname|frank-stream frank-video|frank-stream|frank-video"};
    EXPECT_EQ(Fields(callback.added[0].sources), expected);

    user_info frank;
    ASSERT_TRUE(client.FindUser(kFrank, frank));
    EXPECT_EQ(frank.video.ssrc, "7002");
    // The participant's stream label is the mslabel (frank-stream), not the label parameter
    // (frank-video).
    EXPECT_EQ(frank.video.label, "frank-stream");
    EXPECT_EQ(client.GetScreenLabel(), "");
}

TEST_F(SourceTest, ScreenSourceSetsTheScreenLabelAndTheOwnersScreen)
{
    client.on_message(Request("source-add", Content("video", Camera("7002", "frank", "video")) + Owner(kFrank)));
    // The screen="true" attribute marks the source as a screen; the screen label is then taken
    // from mslabel frank-screen, not from label "v".
    client.on_message(Request("source-add", Content("video", Source("7010",
                                                                    {{"cname", "frank-cname"},
                                                                     {"msid", "frank-screen v"},
                                                                     {"mslabel", "frank-screen"},
                                                                     {"label", "v"}},
                                                                    " screen=\"true\"")) +
                                                Owner(kFrank)));

    EXPECT_EQ(client.GetScreenLabel(), "frank-screen");
    ASSERT_EQ(callback.added.size(), 2u);
    EXPECT_EQ(Fields(callback.added[1].sources),
              std::vector<std::string>{"video|7010|frank-cname|frank-screen v|frank-screen|v"});
    user_info frank;
    ASSERT_TRUE(client.FindUser(kFrank, frank));
    // Adding the screen leaves the camera record from the first request in place.
    EXPECT_EQ(frank.video.label, "frank-stream");
    EXPECT_EQ(frank.screen.ssrc, "7010");
    EXPECT_EQ(frank.screen.label, "frank-screen");
    ASSERT_FALSE(callback.updates.empty());
    EXPECT_EQ(callback.updates.back().screen.label, "frank-screen");
}

// Each source starts from an empty record: a parameter that a source lacks
// stays empty instead of taking the previous source's value.
TEST_F(SourceTest, EachSourceStartsEmpty)
{
    // Both actions run on the same client; a fresh recorder is installed for each pass, so the
    // list sizes start from zero.
    for (const char *action : {"source-add", "source-remove"}) {
        SCOPED_TRACE(action);
        RecordingCallback events;
        client.SetCallback(&events);
        client.on_message(
            Request(action, Content("audio", Camera("7001", "frank", "audio") +
                                                 Source("7003", {{"cname", "frank-cname"}}) + Source("7004", {})) +
                                Owner(kFrank)));
        const auto &list = std::string(action) == "source-add" ? events.added : events.removed;
        ASSERT_EQ(list.size(), 1u);
        // 7003 carries only a cname and 7004 carries nothing, so their remaining fields are empty
        // between the bars.
        std::vector<std::string> expected = {
            "audio|7001|frank-cname|frank-stream frank-audio|frank-stream|frank-audio",
            "audio|7003|frank-cname|||",
            "audio|7004||||",
        };
        EXPECT_EQ(Fields(list[0].sources), expected);
    }
}

// Only source elements are sources: the FID and SIM groups after them give
// no entry (an empty ssrc would reach the media engine).
TEST_F(SourceTest, SourceGroupsAreNoSources)
{
    // Each group nests its own source elements with only an ssrc; none of these may become a list
    // entry.
    const std::string groups =
        "<ssrc-group semantics=\"FID\"><source ssrc=\"7002\"/><source ssrc=\"7005\"/></ssrc-group>"
        "<ssrc-group semantics=\"SIM\"><source ssrc=\"7002\"/><source ssrc=\"7006\"/></ssrc-group>";
    for (const char *action : {"source-add", "source-remove"}) {
        SCOPED_TRACE(action);
        RecordingCallback events;
        client.SetCallback(&events);
        client.on_message(Request(action, Content("video", Camera("7002", "frank", "video") + groups +
                                                               Source("7005", {{"cname", "frank-cname"}})) +
                                              Owner(kFrank)));
        const auto &list = std::string(action) == "source-add" ? events.added : events.removed;
        ASSERT_EQ(list.size(), 1u);
        std::vector<std::string> expected = {
            "video|7002|frank-cname|frank-stream frank-video|frank-stream|frank-video",
            "video|7005|frank-cname|||",
        };
        EXPECT_EQ(Fields(list[0].sources), expected);
    }
}

TEST_F(SourceTest, TheOwnerElementEndsTheWalk)
{
    // The video content after the owner is never read. Since participant records come from video
    // sources, frank gets no record from the audio content alone.
    client.on_message(Request("source-add", Content("audio", Camera("7001", "frank", "audio")) + Owner(kFrank) +
                                                Content("video", Camera("7002", "frank", "video"))));

    ASSERT_EQ(callback.added.size(), 1u);
    EXPECT_EQ(Fields(callback.added[0].sources),
              std::vector<std::string>{"audio|7001|frank-cname|frank-stream frank-audio|frank-stream|frank-audio"});
    user_info frank;
    EXPECT_FALSE(client.FindUser(kFrank, frank));
}

TEST_F(SourceTest, SourcesWithoutOwnerOrWithTheMixedLabelChangeNoParticipant)
{
    // Three requests: one with no owner, one whose mslabel is mixedmslabel, and one whose owner
    // jid is empty. All three are still reported as added, but none creates or updates a
    // participant.
    client.on_message(Request("source-add", Content("video", Camera("7002", "frank", "video"))));
    client.on_message(Request("source-add", Content("video", Source("7100", {{"mslabel", "mixedmslabel"}})) +
                                                Owner("9000001@conference.tavro.local/ep-dave")));
    client.on_message(Request("source-add", Content("video", Camera("7200", "gina", "video")) +
                                                "<jid xmlns=\"urn:xmpp:jingle:1\"><jid/></jid>"));

    EXPECT_EQ(callback.added.size(), 3u);
    EXPECT_TRUE(callback.updates.empty());
    EXPECT_TRUE(client.users().empty());
}

TEST_F(SourceTest, RecorderVideoSourcesAreNotReported)
{
    // A video source owned by a recorder triggers no callback at all and leaves the participant
    // list empty.
    client.on_message(Request("source-add", Content("video", Camera("4001", "rec", "video")) + Owner(kRecorder)));

    EXPECT_TRUE(callback.events.empty());
    EXPECT_TRUE(client.users().empty());
}

TEST_F(SourceTest, SourceRemoveReportsTheSourcesAndKeepsTheParticipants)
{
    client.on_message(Request("source-add", Content("audio", Camera("7001", "frank", "audio")) +
                                                Content("video", Camera("7002", "frank", "video")) + Owner(kFrank)));
    // Clearing the events makes the expectation below count only what the remove request produces.
    callback.events.clear();

    // The audio source carries no parameters and is reported as given, with empty fields; removal
    // leaves frank's participant record untouched.
    client.on_message(Request("source-remove", Content("audio", Source("7001", {})) +
                                                   Content("video", Camera("7002", "frank", "video")) + Owner(kFrank)));

    EXPECT_EQ(callback.events, std::vector<std::string>{"SourceRemove"});
    ASSERT_EQ(callback.removed.size(), 1u);
    std::vector<std::string> expected = {"audio|7001||||",
                                         "video|7002|frank-cname|frank-stream frank-video|frank-stream|frank-video"};
    EXPECT_EQ(Fields(callback.removed[0].sources), expected);
    user_info frank;
    ASSERT_TRUE(client.FindUser(kFrank, frank));
    EXPECT_EQ(frank.video.label, "frank-stream");
}

// A shared screen that goes ends its sharer's open annotation, reported as
// her own "destroy" would be, so that no viewer keeps her layer; her camera
// going ends nothing.
TEST_F(SourceTest, TheEndOfAShareEndsItsSharersAnnotation)
{
    // A screen source that has only an mslabel; the same element is reused for the removal.
    const std::string screen = Source("7010", {{"mslabel", "frank-screen"}}, " screen=\"true\"");
    client.on_message(Request("source-add", Content("video", Camera("7002", "frank", "video")) + Owner(kFrank)));
    client.on_message(Request("source-add", Content("video", screen) + Owner(kFrank)));
    // Opens an annotation for frank, so that the end of the share has something to close.
    ASSERT_TRUE(client.NoteAnnotation(kFrank, true));
    callback.events.clear();

    client.on_message(Request("source-remove", Content("video", Camera("7002", "frank", "video")) + Owner(kFrank)));
    EXPECT_EQ(callback.events, std::vector<std::string>{"SourceRemove"});
    // Removing the screen reports Annotate destroy for frank before its own SourceRemove; removing
    // the camera before it produced no destroy.
    client.on_message(Request("source-remove", Content("video", screen) + Owner(kFrank)));
    EXPECT_EQ(callback.events,
              (std::vector<std::string>{"SourceRemove", std::string("Annotate destroy ") + kFrank, "SourceRemove"}));
    // Closed: her next "create" opens it afresh.
    EXPECT_TRUE(client.NoteAnnotation(kFrank, true));
}

TEST_F(SourceTest, RecorderSourceRemoveEndsTheRecordingWithTheLastRecorder)
{
    const std::string second = "9000001@conference.tavro.local/recorder-2";
    // Two recorders are listed, so removing the first must not end the recording.
    client.addRecorder(kRecorder);
    client.addRecorder(second);
    const std::string removeFirst = Request("source-remove",
                                            Content("video", Camera("4001", "rec", "video")) + Owner(kRecorder));

    // Removing a recorder that is not the last only drops it from the list; no event is raised.
    client.on_message(removeFirst);
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(client.recorders(), std::vector<std::string>{second});

    client.on_message(removeFirst); // no longer listed: nothing changes
    EXPECT_TRUE(callback.events.empty());

    // Removing the last recorder reports NotifyRecord off for it and empties the list. Recorder
    // sources are never passed on as a removed list.
    client.on_message(Request("source-remove", Content("video", Camera("4002", "rec", "video")) + Owner(second)));
    EXPECT_EQ(callback.events, std::vector<std::string>{"NotifyRecord " + second + " off"});
    EXPECT_TRUE(client.recorders().empty());
    EXPECT_TRUE(callback.removed.empty());
}

TEST_F(SourceTest, RequestsWithoutContentOrOfAnotherActionGiveNoList)
{
    std::vector<source_info> sources;
    // Each of these gives -1 and leaves the out list empty: a request without content, a parser
    // handed the other action, an iq without jingle, and text that is not XML.
    EXPECT_EQ(client.ParseSourceAdd(Request("source-add", Owner(kFrank)), sources), -1);
    EXPECT_EQ(client.ParseSourceRemove(Request("source-add", Content("audio", Source("1", {}))), sources), -1);
    EXPECT_EQ(client.ParseSourceAdd(Request("source-remove", Content("audio", Source("1", {}))), sources), -1);
    EXPECT_EQ(client.ParseSourceAdd("<iq/>", sources), -1);
    EXPECT_EQ(client.ParseSourceAdd("not xml", sources), -1);
    EXPECT_TRUE(sources.empty());

    // A content of another name contributes nothing; the empty list is not
    // reported.
    client.on_message(Request("source-add", Content("data", Source("1", {{"cname", "x"}})) + Owner(kFrank)));
    EXPECT_TRUE(callback.events.empty());
}

TEST_F(SourceTest, ValuesWithLineBreaksRefuseTheRequest)
{
    // The parser turns &#10; into a line feed inside the mslabel, which would break the SDP line.
    const std::string screen = Content("video",
                                       Source("7010", {{"cname", "c"}, {"mslabel", "frank-screen&#10;a=ssrc:1 x"}},
                                              " screen=\"true\""));
    for (const char *action : {"source-add", "source-remove"}) {
        client.on_message(Request(action, screen + Owner(kFrank)));
        // A carriage return inside the ssrc itself.
        client.on_message(Request(action, Content("audio", Source("70&#13;01", {{"cname", "c"}})) + Owner(kFrank)));
    }
    // Under both actions, nothing is reported, no screen label is set and no participant appears.
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(client.GetScreenLabel(), "");
    EXPECT_TRUE(client.users().empty());
}

TEST_F(SourceTest, RequestsFromOthersThanTheFocusAreDropped)
{
    client.addRecorder(kRecorder);
    // An ordinary occupant, a focus resource in another room, and a focus address in another
    // domain; none of them is the initiator.
    for (const char *from : {"9000001@conference.tavro.local/ep-mallory", "9000002@conference.tavro.local/focus",
                             "focus@elsewhere.example/focus"}) {
        client.on_message(
            Request("source-add",
                    Content("video", Source("9", {{"mslabel", "fake"}}, " screen=\"true\"")) + Owner(kFrank), from));
        client.on_message(
            Request("source-remove", Content("video", Camera("4001", "rec", "video")) + Owner(kRecorder), from));
    }
    // Neither the fake screen add nor the recorder removal is taken: the recorder stays listed and
    // the initiator is unchanged.
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(client.GetScreenLabel(), "");
    EXPECT_EQ(client.recorders(), std::vector<std::string>{kRecorder});
    EXPECT_EQ(client.Initiator(), kFocusFullJid);
}

} // namespace
