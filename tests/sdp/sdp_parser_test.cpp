// Line by line behaviour of the SDP parser: every reader, the leniency rules
// and the diagnostics.
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sdp/sdp.h"
#include "sdp_test_support.h"

namespace {

using sdp_test::dump;
using sdp_test::LogCapture;

// One row of the table: a single input line and what parsing it must leave behind, in the tree and
// in the log.
struct LineCase {
    // Parsed as a whole one-line text. It must not be empty, since the test expects parse to
    // return 0 and an empty text gets -1.
    const char *text;
    const char *tree;                  // dump() of the root afterwards
    std::vector<std::string> messages; // log messages that must appear
    int keyValues;                     // "f:" messages expected, -1 when not checked
};

// A failing row shows its line.
void PrintTo(const LineCase &c, std::ostream *out)
{
    *out << '"' << c.text << '"';
}

// Parameterised fixture with no state of its own; INSTANTIATE_TEST_SUITE_P below feeds it every
// row of kLineCases.
class ParseLines : public ::testing::TestWithParam<LineCase> {};

// Each row must parse with result 0 even when its line is refused. A bad line is dropped and
// logged, not reported through the return value, so an empty expected tree together with an
// "Error: " message is how a refusal shows.
TEST_P(ParseLines, GivesRecordsAndDiagnostics)
{
    const LineCase &c = GetParam();
    // Collects the parser's log messages while this test runs, so the checks below can search and
    // count them.
    LogCapture log;
    sdp::Line root(sdp::LineType::Session);
    ASSERT_EQ(sdp::parse(c.text, root), 0);
    EXPECT_EQ(dump(root), c.tree);
    EXPECT_EQ(sdp_test::checkTree(root), "");
    // A row that names no "Error: " message must produce none, so a row whose line is unexpectedly
    // refused still fails.
    bool expectsError = false;
    for (const std::string &message : c.messages) {
        EXPECT_TRUE(log.contains(message)) << "missing log message: " << message;
        // rfind with position 0 can only match at the start, so this tests for the prefix and not
        // for the words anywhere in the message.
        expectsError = expectsError || message.rfind("Error: ", 0) == 0;
    }
    if (!expectsError) {
        EXPECT_EQ(log.count("Error: "), 0u);
    }
    // Rows with -1 skip this count; the candidate rows use it to pin how many keyed fields were
    // found, for example 3 when network-id is absent.
    if (c.keyValues >= 0) {
        EXPECT_EQ(log.count("f:"), static_cast<size_t>(c.keyValues));
    }
}

// An empty tree string means the line produced no record. The range rows pin limits per field: v
// takes 2147483647 but not 2147483648, t takes 18446744073709551615, and the m port takes 65535
// but not 65536. A k= line is logged with its value redacted, and ice-ufrag keeps only its first
// word.
const LineCase kLineCases[] = {
    // Session-level lines.
    {"v=0", "v 0\n", {"handled lines: 1 lines"}, -1},
    {"v=-1", "", {"Error: Token is not numeric."}, -1},
    {"v=", "", {"Error: Token is empty"}, -1},
    {"v", "", {"Error: Token is empty"}, -1},
    {"o=- 1923518516 2 IN IP4 0.0.0.0", "o [-] [1923518516] 2 1 1 [0.0.0.0]\n", {}, -1},
    {"o=alice 2890844526 2890842807 IN IP6 ::1", "o [alice] [2890844526] 2890842807 1 2 [::1]\n", {}, -1},
    {"o=- x2 2 IN IP4 0.0.0.0", "o [-] [x2] 2 1 1 [0.0.0.0]\n", {}, -1},
    {"o=- 1 two IN IP4 0.0.0.0", "", {"Error: Token is not numeric."}, -1},
    {"s=My session", "text4 [My]\n", {}, -1},
    {"s=-", "text4 [-]\n", {}, -1},
    {"i=About this call", "text5 [About]\n", {}, -1},
    {"u=http://example.com/c a", "text6 [http://example.com/c]\n", {}, -1},
    {"e=alice@example.com (Alice)", "text7 [alice@example.com]\n", {}, -1},
    {"p=+1 555", "text8 [+1]\n", {}, -1},
    {"c=IN IP4 0.0.0.0", "c 1 1 [0.0.0.0]\n", {}, -1},
    {"c=IN IP6 ::1", "c 1 2 [::1]\n", {}, -1},
    {"c=IN IP5 0.0.0.0", "", {"Error: Invalid address type"}, -1},
    {"c=OUT IP4 0.0.0.0", "", {"Error: Invalid nettype"}, -1},
    {"c=in IP4 0.0.0.0", "", {"Error: Invalid nettype"}, -1},
    {"t=0 0", "t 0 0\n", {}, -1},
    {"t=3034423619 3042462419", "t 3034423619 3042462419\n", {}, -1},
    {"t=0", "", {"Error: Token is empty"}, -1},
    {"x=1", "", {"unhandled line: x=1"}, -1},
    {"b=AS:64", "", {"unhandled line: b=AS:64"}, -1},
    {"k=clear:hunter2", "", {"unhandled line: k=<redacted>"}, -1},

    // Media lines.
    {"m=audio 1 RTP/SAVPF 0", "m 2 1 4 0\n", {}, -1},
    {"m=video 9 RTP/SAVPF 100 101", "m 1 9 4 100\n", {}, -1},
    {"m=application 1 DTLS/SCTP 5000", "m 4 1 5 5000\n", {}, -1},
    {"m=text 0 udp 98", "m 3 0 1 98\n", {}, -1},
    {"m=message 9 RTP/SAVP 8", "m 5 9 3 8\n", {}, -1},
    {"m=audio 49170 RTP/AVP 0", "m 2 49170 2 0\n", {}, -1},
    {"m=audio 9 UDP/TLS/RTP/SAVPF 111", "", {"Error: Invalid media proto"}, -1},
    {"m=application 9 UDP/DTLS/SCTP webrtc-datachannel", "", {"Error: Invalid media proto"}, -1},
    {"m=data 1 RTP/SAVPF 0", "", {"Error: Invalid media type"}, -1},
    {"m=Audio 1 RTP/SAVPF 0", "", {"Error: Invalid media type"}, -1},
    {"m=audio 1 rtp/savpf 0", "", {"Error: Invalid media proto"}, -1},
    {"m=application 1 DTLS/SCTP ", "", {"Error: Token is empty"}, -1},
    {"m=video 49170/2 RTP/AVP 31", "", {"Error: Token is not numeric."}, -1},

    // Numbers that do not fit their field drop the line.
    {"v=2147483647", "v 2147483647\n", {}, -1},
    {"v=2147483648", "", {"Error: Number out of range"}, -1},
    {"v=99999999999999999999999", "", {"Error: Number out of range"}, -1},
    {"t=18446744073709551615 0", "t 18446744073709551615 0\n", {}, -1},
    {"t=18446744073709551616 0", "", {"Error: Number out of range"}, -1},
    {"o=- 1 18446744073709551616 IN IP4 0.0.0.0", "", {"Error: Number out of range"}, -1},
    {"m=audio 65535 RTP/AVP 0", "m 2 65535 2 0\n", {}, -1},
    {"m=audio 65536 RTP/AVP 0", "", {"Error: Number out of range"}, -1},
    {"m=audio 1 RTP/AVP 2147483648", "", {"Error: Number out of range"}, -1},
    {"a=rtcp:70000 IN IP4 0.0.0.0", "", {"Error: Number out of range"}, -1},
    {"a=candidate:1 1 udp 2000 10.0.0.2 2147483648 typ host", "", {"Error: Number out of range"}, -1},
    {"a=candidate:1 4294967297 udp 2000 10.0.0.2 5000 typ host", "", {"Error: Number out of range"}, -1},

    // Attributes read field by field.
    {"a=rtpmap:111 opus/48000/2", "rtpmap [111] [opus] [48000/2]\n", {}, -1},
    {"a=rtpmap:100 VP8/90000", "rtpmap [100] [VP8] [90000]\n", {}, -1},
    {"a=ssrc:1234 msid:stream1 track1", "ssrc [1234] [msid] [stream1 track1]\n", {}, -1},
    {"a=ssrc:1234 cname", "ssrc [1234] [cname] []\n", {}, -1},
    {"a=ssrc:1234 label:a:b", "ssrc [1234] [label] [a:b]\n", {}, -1},
    {"a=candidate:1 1 udp 2000 10.0.0.2 5000 typ host generation 0 ufrag Ab12 network-id 1",
     "candidate [1] 1 [udp] 2000 [10.0.0.2] 5000 typ[host] generation[0] ufrag[Ab12] network-id[1]\n",
     {"f:host", "f:0", "f:Ab12", "f:1"},
     4},
    {"a=candidate:1 1 udp 2000 10.0.0.2 5000 typ host generation 0 ufrag Ab12",
     "candidate [1] 1 [udp] 2000 [10.0.0.2] 5000 typ[host] generation[0] ufrag[Ab12] network-id[]\n",
     {},
     3},
    {"a=candidate:1 1 udp 2000 10.0.0.2 5000",
     "candidate [1] 1 [udp] 2000 [10.0.0.2] 5000 typ[] generation[] ufrag[] network-id[]\n",
     {},
     0},
    {"a=candidate:1 1 udp 2000 10.0.0.2 5000 typ",
     "candidate [1] 1 [udp] 2000 [10.0.0.2] 5000 typ[] generation[] ufrag[] network-id[]\n",
     {},
     0},
    {"a=candidate:x y udp 1 1.2.3.4 5 typ host", "", {"readInt y", "Error: Token is not numeric."}, -1},
    {"a=candidate:1 1 udp -5 1.2.3.4 5 typ host", "", {"readU64 -5", "Error: Token is not numeric."}, -1},
    {"a=rtcp-fb:100 nack pli", "rtcp-fb [100] [nack] [pli]\n", {}, -1},
    {"a=rtcp-fb:100 goog-remb", "rtcp-fb [100] [goog-remb] []\n", {}, -1},
    {"a=extmap:2/sendrecv urn:ietf:params:rtp-hdrext:toffset",
     "extmap [2/sendrecv] [urn:ietf:params:rtp-hdrext:toffset]\n",
     {},
     -1},
    {"a=rtcp:9 IN IP4 0.0.0.0", "rtcp 9 1 1 [0.0.0.0]\n", {}, -1},
    {"a=rtcp:9", "", {"Error: Token is empty"}, -1},
    {"a=ice-ufrag:Ab12 extra", "a20 [ice-ufrag] [Ab12]\n", {}, -1},
    {"a=ice-pwd:P2uYro0UCOQ4zxjKXaWCBui1", "a21 [ice-pwd] [P2uYro0UCOQ4zxjKXaWCBui1]\n", {}, -1},

    // Attributes kept as name and value.
    {"a=fingerprint:sha-256 AB:CD", "a23 [fingerprint] [sha-256 AB:CD]\n", {}, -1},
    {"a=sendrecv", "a23 [sendrecv] []\n", {}, -1},
    {"a=msid-semantic: WMS s1", "a23 [msid-semantic] [WMS s1]\n", {}, -1},
    {"a=ssrc-group:FID 1 2", "a23 [ssrc-group] [FID 1 2]\n", {}, -1},
    {"a=RTPMAP:0 PCMU/8000", "a23 [RTPMAP] [0 PCMU/8000]\n", {}, -1},
    {"a=", "a23 [] []\n", {}, -1},
};

// Each row is named by its position and its line ("7_s_My_session"), so
// that the test list shows which row failed.
std::string RowName(const ::testing::TestParamInfo<LineCase> &info)
{
    // The index comes first so two rows with the same text still get distinct names, which gtest
    // requires.
    std::string name = std::to_string(info.index) + "_";
    // Adding stops once the name reaches 48 characters. The name is never empty here, so
    // name.back() below is always valid.
    for (const char *c = info.param.text; *c && name.size() < 48; ++c) {
        // Only ASCII letters and digits are kept; every other run of bytes becomes one underscore.
        // For "v=-1" at index 1: "1_", then "1_v", '=' gives "1_v_", '-' is skipped because the
        // name already ends in '_', and '1' gives "1_v_1".
        const bool word = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (word) {
            name += *c;
        } else if (name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

// The prefix Sdp and RowName together form each row's test name.
INSTANTIATE_TEST_SUITE_P(Sdp, ParseLines, ::testing::ValuesIn(kLineCases), RowName);

TEST(SdpParse, EmptyTextIsRefusedAndLeavesTheRootAlone)
{
    sdp::Line root(sdp::LineType::Session);
    // A record is placed in the root beforehand, so the dump can show that a refused empty text
    // neither clears nor adds children.
    root.children.push_back(std::make_unique<sdp::VersionLine>());
    EXPECT_EQ(sdp::parse("", root), -1);
    EXPECT_EQ(dump(root), "v 0\n");
}

TEST(SdpParse, LineEndsDoNotChangeTheRecords)
{
    const std::string lf = "v=0\nm=audio 1 RTP/SAVPF 0\na=mid:audio\n";
    const std::string crlf = "v=0\r\nm=audio 1 RTP/SAVPF 0\r\na=mid:audio\r\n";
    const std::string unterminated = "v=0\r\nm=audio 1 RTP/SAVPF 0\r\na=mid:audio";
    std::vector<std::string> dumps;
    // All three texts must give the same records: a CRLF end reads like an LF end, and a last line
    // without any end is still read.
    for (const std::string &text : {lf, crlf, unterminated}) {
        sdp::Line root(sdp::LineType::Session);
        EXPECT_EQ(sdp::parse(text, root), 0);
        dumps.push_back(dump(root));
    }
    // The a= line follows the m= line, so it is dumped indented, as a child of that section.
    EXPECT_EQ(dumps[0], "v 0\nm 2 1 4 0\n  a23 [mid] [audio]\n");
    EXPECT_EQ(dumps[1], dumps[0]);
    EXPECT_EQ(dumps[2], dumps[0]);
}

TEST(SdpParse, BlankLinesAreSkippedQuietly)
{
    LogCapture log;
    sdp::Line root(sdp::LineType::Session);
    // The text splits into four lines, two of them empty: "v=0", "", "" (the CR before LF is
    // dropped) and "t=0 0"; the trailing LF adds no fifth. The log's count of 4 therefore includes
    // the blank lines, which make neither a record nor an "unhandled line" message.
    EXPECT_EQ(sdp::parse("v=0\n\n\r\nt=0 0\n", root), 0);
    EXPECT_EQ(dump(root), "v 0\nt 0 0\n");
    EXPECT_EQ(log.count("unhandled line"), 0u);
    EXPECT_EQ(log.count("Error: "), 0u);
    EXPECT_TRUE(log.contains("handled lines: 4 lines"));
}

// Records after an m= line join that section until the next accepted m= line. A refused m= line
// opens nothing, so the video mid stays with audio. c= lines follow the same rule as a= lines.
TEST(SdpParse, RecordsJoinTheSectionOfTheLastReadMediaLine)
{
    const std::string text = "v=0\r\n"
                             "a=group:BUNDLE audio video\r\n"
                             "m=audio 1 RTP/SAVPF 111\r\n"
                             "a=mid:audio\r\n"
                             "m=video 9 UDP/TLS/RTP/SAVPF 100\r\n" // dropped: its lines stay with audio
                             "a=mid:video\r\n"
                             "m=application 1 DTLS/SCTP 5000\r\n"
                             "c=IN IP4 0.0.0.0\r\n"
                             "a=mid:data\r\n";
    sdp::Line root(sdp::LineType::Session);
    ASSERT_EQ(sdp::parse(text, root), 0);
    EXPECT_EQ(dump(root), "v 0\n"
                          "a23 [group] [BUNDLE audio video]\n"
                          "m 2 1 4 111\n"
                          "  a23 [mid] [audio]\n"
                          "  a23 [mid] [video]\n"
                          "m 4 1 5 5000\n"
                          "  c 1 1 [0.0.0.0]\n"
                          "  a23 [mid] [data]\n");
}

// With no earlier section to fall back on, the lines after a refused first m= line go to the root.
TEST(SdpParse, AttributesOfADroppedFirstMediaLineStayAtSessionLevel)
{
    sdp::Line root(sdp::LineType::Session);
    ASSERT_EQ(sdp::parse("v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 opus/48000/2\r\n", root), 0);
    EXPECT_EQ(dump(root), "v 0\nrtpmap [111] [opus] [48000/2]\n");
}

// Unknown lines are logged and skipped, not treated as failures, so parse still returns 0. A lone
// "\n" splits into one empty line; the text itself is not empty, so it also returns 0.
TEST(SdpParse, TextWithoutAnyReadableLineStillSucceeds)
{
    sdp::Line root(sdp::LineType::Session);
    EXPECT_EQ(sdp::parse("hello\nworld", root), 0);
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(sdp::parse("\n", root), 0);
    EXPECT_TRUE(root.children.empty());
}

// Four threads each parse the same offer twenty times into a root of their own. Each thread writes
// only its own slot of results, which is sized before any thread starts, so the vector is never
// reallocated or written by two threads. The comparison waits for every join.
TEST(SdpParse, ConcurrentParsesGiveTheSameTree)
{
    sdp::Line reference(sdp::LineType::Session);
    ASSERT_EQ(sdp::parse(sdp_test::kConferenceOffer, reference), 0);
    const std::string expected = dump(reference);

    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] {
            for (int round = 0; round < 20; ++round) {
                sdp::Line root(sdp::LineType::Session);
                // The return value is not checked here; a failed parse would show as a dump that
                // differs from the expected one.
                sdp::parse(sdp_test::kConferenceOffer, root);
                results[i] = dump(root);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &result : results)
        EXPECT_EQ(result, expected);
}

// One splitLines input, its expected return value and the lines it must append.
struct SplitCase {
    std::string text;
    int result;
    std::vector<std::string> lines;
};

TEST(SdpSplitLines, CutsAtLineFeedsAndDropsOneCarriageReturn)
{
    // An empty text returns -1 and adds nothing, and a final LF adds no empty line. Only the CR
    // directly before an LF is removed, so "a\r\r\n" keeps one CR and a lone CR stays inside the
    // line. A NUL byte is ordinary text, which is why that row builds its strings with an explicit
    // length.
    const SplitCase cases[] = {
        {"", -1, {}},
        {"a", 0, {"a"}},
        {"a\r\nb", 0, {"a", "b"}},
        {"a\nb\n", 0, {"a", "b"}},
        {"a\n\nb", 0, {"a", "", "b"}},
        {"\r\n", 0, {""}},
        {"\n\n", 0, {"", ""}},
        {"a\r\r\n", 0, {"a\r"}},
        {"a\rb\r", 0, {"a\rb"}},
        {std::string("a\0b\nc", 5), 0, {std::string("a\0b", 3), "c"}},
    };
    for (const SplitCase &c : cases) {
        std::vector<std::string> lines;
        EXPECT_EQ(sdp::splitLines(c.text, lines), c.result) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(SdpSplitLines, AppendsToTheGivenList)
{
    // splitLines appends rather than clears, so "kept" survives. The refused empty text afterwards
    // appends nothing, leaving three entries.
    std::vector<std::string> lines{"kept"};
    EXPECT_EQ(sdp::splitLines("x\ny", lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "x", "y"}));
    EXPECT_EQ(sdp::splitLines("", lines), -1);
    EXPECT_EQ(lines.size(), 3u);
}

TEST(SdpTokens, ReadTokenConsumesTheDelimiter)
{
    // Traces the cursor through "a  b:c": reading "a" stops past the first space at 2, and the
    // second space gives an empty token and moves to 3. ':' gives "b" at 5, and "c" runs to the
    // end at 6.
    sdp::LineReader reader("a  b:c");
    EXPECT_EQ(sdp::readToken(reader, ' '), "a");
    EXPECT_EQ(reader.cursor, 2u);
    EXPECT_EQ(sdp::readToken(reader, ' '), "");
    EXPECT_EQ(sdp::readToken(reader, ':'), "b");
    EXPECT_EQ(sdp::readToken(reader, ' '), "c");
    EXPECT_EQ(reader.cursor, reader.line.size());
    // At the end the token is empty and the cursor stays at line.size().
    EXPECT_EQ(sdp::readToken(reader, ' '), "");
    EXPECT_EQ(reader.cursor, reader.line.size());

    // A cursor set beyond the line makes readToken return an empty token, and readInt treats that
    // empty token as an error and throws.
    sdp::LineReader past("ab");
    past.cursor = 10;
    EXPECT_EQ(sdp::readToken(past, ' '), "");
    EXPECT_THROW(sdp::readInt(past), sdp::ParseException);
}

// readInt takes values up to 2147483647 and readU64 up to 18446744073709551615. Both accept
// leading zeros, and both refuse an empty token, a sign, a trailing letter or a hex prefix with
// the message shown.
TEST(SdpTokens, NumbersAreDigitsOnlyAndMustFit)
{
    struct NumberCase {
        const char *token;
        const char *intResult; // value, or the exception message
        const char *u64Result;
    };
    const NumberCase cases[] = {
        {"0", "0", "0"},
        {"007", "7", "7"},
        {"2147483647", "2147483647", "2147483647"},
        {"2147483648", "Number out of range", "2147483648"},
        {"18446744073709551615", "Number out of range", "18446744073709551615"},
        {"18446744073709551616", "Number out of range", "Number out of range"},
        {"", "Token is empty", "Token is empty"},
        {"-1", "Token is not numeric.", "Token is not numeric."},
        {"+1", "Token is not numeric.", "Token is not numeric."},
        {"1x", "Token is not numeric.", "Token is not numeric."},
        {"0x10", "Token is not numeric.", "Token is not numeric."},
    };
    // Generic lambda: read is any callable taking a reader. A value comes back as its decimal text
    // and a ParseException as its message, so one string column can hold either outcome.
    auto attempt = [](const char *token, auto read) -> std::string {
        sdp::LineReader reader(token);
        try {
            return std::to_string(read(reader));
        } catch (const sdp::ParseException &error) {
            return error.what();
        }
    };
    for (const NumberCase &c : cases) {
        EXPECT_EQ(attempt(c.token, [](sdp::LineReader &r) { return sdp::readInt(r); }), c.intResult) << c.token;
        EXPECT_EQ(attempt(c.token, [](sdp::LineReader &r) { return sdp::readU64(r); }), c.u64Result) << c.token;
    }
}

// Only a non-empty run of decimal digits counts. The last case is built with length 2, so the NUL
// byte is part of the string and makes it fail.
TEST(SdpTokens, IsNumeric)
{
    EXPECT_TRUE(sdp::isNumeric("0"));
    EXPECT_TRUE(sdp::isNumeric("1234567890"));
    EXPECT_FALSE(sdp::isNumeric(""));
    EXPECT_FALSE(sdp::isNumeric(" 1"));
    EXPECT_FALSE(sdp::isNumeric("1.5"));
    EXPECT_FALSE(sdp::isNumeric(std::string("1\0", 2)));
}

TEST(SdpTokens, KeyValueReadsTheWholeLineAndLeavesTheCursor)
{
    LogCapture log;
    sdp::LineReader reader("a=candidate:1 1 udp 5 1.2.3.4 5 typ host generation 0");
    // The cursor is put at the end first, to show that readKeyValue searches the whole line
    // regardless of it and does not move it.
    reader.cursor = reader.line.size();
    EXPECT_EQ(sdp::readKeyValue(reader, "typ"), "host");
    EXPECT_EQ(sdp::readKeyValue(reader, "candidate"), "1"); // found before the cursor
    EXPECT_EQ(sdp::readKeyValue(reader, "generation"), "0");
    EXPECT_EQ(sdp::readKeyValue(reader, "ufrag"), "");
    EXPECT_EQ(reader.cursor, reader.line.size());
    // Three keys were found (typ, candidate and generation), and each found value logs one "f:"
    // message; the missing ufrag logs nothing.
    EXPECT_EQ(log.count("f:"), 3u);

    // A key at the end of the line, a key followed by one space and nothing, and a key followed by
    // two spaces each yield an empty value and no log. A key joined by ':' yields the word after
    // it, and it is the only one of these four to log.
    EXPECT_EQ(sdp::readKeyValue(sdp::LineReader("x typ"), "typ"), "");
    EXPECT_EQ(sdp::readKeyValue(sdp::LineReader("x typ "), "typ"), "");
    EXPECT_EQ(sdp::readKeyValue(sdp::LineReader("x typ  host"), "typ"), "");
    EXPECT_EQ(sdp::readKeyValue(sdp::LineReader("x typ:host rest"), "typ"), "host");
    EXPECT_EQ(log.count("f:"), 4u);
}

// Word lookups are exact and case sensitive, refuse a leading space, and read only the first
// token, leaving the trailing "x" unread.
TEST(SdpTokens, WordTablesAreExact)
{
    auto media = [](const char *word) {
        sdp::LineReader r(word);
        return sdp::readMediaType(r);
    };
    auto proto = [](const char *word) {
        sdp::LineReader r(word);
        return sdp::readMediaProto(r);
    };
    auto addr = [](const char *word) {
        sdp::LineReader r(word);
        return sdp::readAddrType(r);
    };
    auto net = [](const char *word) {
        sdp::LineReader r(word);
        return sdp::readNetType(r);
    };
    EXPECT_EQ(media("video"), sdp::MediaType::Video);
    EXPECT_EQ(media("application x"), sdp::MediaType::Application);
    EXPECT_EQ(proto("udp"), sdp::MediaProto::Udp);
    EXPECT_EQ(proto("DTLS/SCTP"), sdp::MediaProto::DtlsSctp);
    EXPECT_EQ(addr("IP6"), sdp::AddrType::Ip6);
    EXPECT_EQ(net("IN"), sdp::NetType::In);
    EXPECT_THROW(media("VIDEO"), sdp::ParseException);
    EXPECT_THROW(media(" video"), sdp::ParseException);
    EXPECT_THROW(proto("UDP"), sdp::ParseException);
    EXPECT_THROW(addr("ip4"), sdp::ParseException);
    // A plain try block rather than EXPECT_THROW, so the message can be checked both through
    // what() and through the message field.
    try {
        net("");
        ADD_FAILURE() << "an empty word was taken";
    } catch (const sdp::ParseException &error) {
        EXPECT_STREQ(error.what(), "Token is empty");
        EXPECT_EQ(error.message, "Token is empty");
    }
}

// A reader returns nullptr when the line's first letter is not its own; otherwise it begins after
// the first '='.
TEST(SdpLineReaders, ReadOnlyTheirOwnLetterAndStartAfterTheFirstEquals)
{
    sdp::LineReader origin("o=- 1 2 IN IP4 0.0.0.0");
    EXPECT_EQ(sdp::readVersion(origin), nullptr);
    EXPECT_EQ(sdp::readAttribute(origin), nullptr);
    EXPECT_NE(sdp::readOrigin(origin), nullptr);

    // readVersion checks only the first character, so "vx=5 6=7" is read from "5", the number ends
    // at the space, and the later '=' is ignored.
    sdp::LineReader odd("vx=5 6=7");
    const auto version = sdp::readVersion(odd);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->version, 5);
    EXPECT_EQ(version->type, sdp::LineType::Version);

    // parseLine picks the reader for a line and returns nullptr for an empty one; the p= line
    // below must reach the Phone reader.
    sdp::LineReader empty("");
    EXPECT_EQ(sdp::parseLine(empty), nullptr);

    sdp::LineReader phone("p=+49 30 1234");
    const auto record = sdp::parseLine(phone);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, sdp::LineType::Phone);
}

} // namespace
