// The drawing message bodies: what the boards send, what a receiver reads of
// the data it gets, and a round trip through the signalling library's own
// wrapping of a body into the received data.

#include "DrawMessage.h"

#include "TavroRtcSignal.h"

#include <gtest/gtest.h>

#include <string>

using namespace DrawMessage;

namespace {

// Bodies are compact JSON with sorted keys. Only a pen colour of exactly "#ffffff" makes the
// eraser, sent as "rgba(255,255,255,1.0)" with destination-out live and destination-over replayed.
// Any other colour is source-over either way.
TEST(DrawMessageBodies, WrittenCompactWithSortedKeysAndTheEraserForms)
{
    struct Case {
        const char *name;
        std::string body;
        std::string expected;
    };
    // Each case compares against the exact bytes, so key order, spacing and escaping all count;
    // CJK text stays raw UTF-8, not escaped.
    const Case cases[] = {
        {"stroke", strokeBody({10, 20}, {30, -4}, "#ff0000", 8, false),
         R"j({"mouse":[[10,20],[30,-4]],"penColor":"#ff0000","penSize":8,"penType":"source-over"})j"},
        {"stroke replayed", strokeBody({1, 2}, {3, 4}, "#00aaff", 24, true),
         R"j({"mouse":[[1,2],[3,4]],"penColor":"#00aaff","penSize":24,"penType":"source-over"})j"},
        {"eraser live", strokeBody({5, 6}, {7, 8}, "#ffffff", 16, false),
         R"j({"mouse":[[5,6],[7,8]],"penColor":"rgba(255,255,255,1.0)","penSize":16,"penType":"destination-out"})j"},
        {"eraser replayed", strokeBody({5, 6}, {7, 8}, "#ffffff", 4, true),
         R"j({"mouse":[[5,6],[7,8]],"penColor":"rgba(255,255,255,1.0)","penSize":4,"penType":"destination-over"})j"},
        // Only the exact name is the eraser.
        {"white in capitals", strokeBody({0, 0}, {1, 1}, "#FFFFFF", 8, false),
         R"j({"mouse":[[0,0],[1,1]],"penColor":"#FFFFFF","penSize":8,"penType":"source-over"})j"},
        {"text", textBody({40, 50}, "Hello world"), R"j({"mouse":[40,50],"text":"Hello world"})j"},
        {"text escaped", textBody({0, 0}, "a \"b\" {c} \\d"), R"j({"mouse":[0,0],"text":"a \"b\" {c} \\d"})j"},
        {"text CJK", textBody({1, 1}, QString::fromUtf8("白板 文字")), "{\"mouse\":[1,1],\"text\":\"白板 文字\"}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.body, c.expected);
    }
}

// A stored line replays as "init" with the same body a live stroke sends, a stored eraser gets the
// replayed destination-over form, and a stored text replays as "init Text".
TEST(DrawMessageBodies, ReplayOfItems)
{
    whiteboard_item line;
    line.type = kLineItem;
    line.start = {1, 2};
    line.end = {3, 4};
    line.penColor = "#00aa00";
    line.penSize = 16;
    // The eraser copies the line and differs only in its pen colour, so any change in its body
    // comes from that colour alone.
    whiteboard_item eraser = line;
    eraser.penColor = kEraserColor;
    whiteboard_item text;
    text.type = kTextItem;
    text.start = {7, 8};
    text.text = "hi";

    // The type is a C string, hence EXPECT_STREQ; the body is a std::string.
    const ReplayMessage replayedLine = replayMessage(line);
    EXPECT_STREQ(replayedLine.type, "init");
    EXPECT_EQ(replayedLine.body, strokeBody({1, 2}, {3, 4}, "#00aa00", 16, false));
    const ReplayMessage replayedEraser = replayMessage(eraser);
    EXPECT_STREQ(replayedEraser.type, "init");
    EXPECT_EQ(
        replayedEraser.body,
        R"j({"mouse":[[1,2],[3,4]],"penColor":"rgba(255,255,255,1.0)","penSize":16,"penType":"destination-over"})j");
    const ReplayMessage replayedText = replayMessage(text);
    EXPECT_STREQ(replayedText.type, "init Text");
    EXPECT_EQ(replayedText.body, R"j({"mouse":[7,8],"text":"hi"})j");
}

// The record a stroke or a text should read as.
DrawRecord stroke(QPoint start, QPoint end, const QString &penType, const QString &penColor, int penSize,
                  bool replay = false)
{
    // Fields left unset keep DrawRecord's defaults, and the reading test compares every field
    // against them.
    DrawRecord r;
    r.kind = DrawKind::Stroke;
    r.replay = replay;
    r.start = start;
    r.end = end;
    r.penType = penType;
    r.penColor = penColor;
    r.penSize = penSize;
    return r;
}

DrawRecord text(QPoint point, const QString &typed, bool replay = false)
{
    DrawRecord r;
    r.kind = DrawKind::Text;
    r.replay = replay;
    r.start = point;
    r.text = typed;
    return r;
}

// Clear and getInit records carry no geometry, so every other field must read back as the default.
DrawRecord only(DrawKind kind)
{
    DrawRecord r;
    r.kind = kind;
    return r;
}

// The rows show the reader's rules. A missing pen size is 8. A fractional or quoted number reads
// as 0, and pen size is then held within 1 to 64, so 2.5 becomes 1. Coordinates up to ±65535 are
// kept, a point's third number is ignored, "init" and "init Text" mark a replay, and texts of up
// to 1000 characters pass.
TEST(DrawMessageBodies, ReadAsTheReceiverReadsThem)
{
    struct Case {
        const char *name;
        std::string data;
        Board board;
        DrawRecord expected;
    };
    // The board decides which type names count; getInit is read on both.
    const Board W = Board::Whiteboard;
    const Board A = Board::Annotate;
    // An empty QString, what a missing pen type, colour or text reads as.
    const QString none;
    // Exactly 1000 characters, the longest text still read; the ignored table uses 1001.
    const std::string longText = std::string(1000, 'a');
    const Case cases[] = {
        {"stroke",
         R"j({"message":{"mouse":[[1,2],[3,4]],"penColor":"#ff0000","penSize":8,"penType":"source-over"},"type":"Whiteboard"})j",
         W, stroke({1, 2}, {3, 4}, "source-over", "#ff0000", 8)},
        {"replayed stroke",
         R"j({"message":{"mouse":[[5,6],[7,8]],"penColor":"rgba(255,255,255,1.0)","penSize":16,"penType":"destination-over"},"type":"init"})j",
         W, stroke({5, 6}, {7, 8}, "destination-over", "rgba(255,255,255,1.0)", 16, true)},
        {"stroke without mouse, no pen size", R"j({"message":{"penType":"source-over"},"type":"Whiteboard"})j", W,
         stroke({0, 0}, {0, 0}, "source-over", none, 8)},
        {"fractions read as 0", R"j({"message":{"mouse":[[1.5,2],[3,4.25]],"penSize":2.5},"type":"Whiteboard"})j", W,
         stroke({0, 2}, {3, 0}, none, none, 1)},
        {"a point's third number is not read", R"j({"message":{"mouse":[[1,2,99999999],[3,4,"x"]]},"type":"init"})j", W,
         stroke({1, 2}, {3, 4}, none, none, 8, true)},
        {"numbers as texts read as 0",
         R"j({"message":{"mouse":[["1",2],[3,null]],"penSize":"9"},"type":"Whiteboard"})j", W,
         stroke({0, 2}, {3, 0}, none, none, 1)},
        {"pen size kept within 1..64", R"j({"message":{"penSize":1000},"type":"Whiteboard"})j", W,
         stroke({0, 0}, {0, 0}, none, none, 64)},
        {"negative pen size", R"j({"message":{"penSize":-3},"type":"Whiteboard"})j", W,
         stroke({0, 0}, {0, 0}, none, none, 1)},
        {"coordinates at the bound", R"j({"message":{"mouse":[[-65535,65535],[0,0]]},"type":"Whiteboard"})j", W,
         stroke({-65535, 65535}, {0, 0}, none, none, 8)},
        {"text", R"j({"message":{"mouse":[40,50],"text":"Hello world"},"type":"Whiteboard Text"})j", W,
         text({40, 50}, "Hello world")},
        {"replayed text is drawn too", R"j({"message":{"mouse":[1,2],"text":"x"},"type":"init Text"})j", W,
         text({1, 2}, "x", true)},
        {"text without mouse and text", R"j({"message":{},"type":"Whiteboard Text"})j", W, text({0, 0}, none)},
        {"text of 1000 characters",
         R"j({"message":{"mouse":[0,0],"text":")j" + longText + R"j("},"type":"Whiteboard Text"})j", W,
         text({0, 0}, QString::fromStdString(longText))},
        {"clear as it arrives", R"j({"type":"ClearWhiteboard"})j", W, only(DrawKind::Clear)},
        {"getInit", R"j({"type":"getInit"})j", W, only(DrawKind::GetInit)},
        {"annotation stroke",
         R"j({"message":{"mouse":[[1,1],[2,2]],"penColor":"#000000","penSize":4,"penType":"source-over"},"type":"Annotate"})j",
         A, stroke({1, 1}, {2, 2}, "source-over", "#000000", 4)},
        {"annotation text", R"j({"message":{"mouse":[3,4],"text":"t"},"type":"Annotate Text"})j", A, text({3, 4}, "t")},
        {"annotation clear", R"j({"type":"ClearAnnotate"})j", A, only(DrawKind::Clear)},
        {"annotation getInit", R"j({"type":"getInit"})j", A, only(DrawKind::GetInit)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DrawRecord record = readDrawMessage(c.data, c.board);
        // A wrong kind stops the whole test here, so the field checks below never compare a record
        // of another kind.
        ASSERT_EQ(record.kind, c.expected.kind);
        EXPECT_EQ(record.replay, c.expected.replay);
        EXPECT_EQ(record.start, c.expected.start);
        EXPECT_EQ(record.end, c.expected.end);
        EXPECT_EQ(record.penType, c.expected.penType);
        EXPECT_EQ(record.penColor, c.expected.penColor);
        EXPECT_EQ(record.penSize, c.expected.penSize);
        EXPECT_EQ(record.text, c.expected.text);
    }
}
// Malformed data, another board's types and values past a bound all read as Ignored. That covers
// coordinates of 65536, -70000 or 1e300, a text point at 99999, and a text of 1001 characters. It
// also covers a type differing in case or spacing, and a body that is not a JSON object or is
// missing.
TEST(DrawMessageBodies, ReadsNothingFromWhatIsNoMessageOfTheBoard)
{
    struct Case {
        const char *name;
        std::string data;
        Board board;
    };
    const Board W = Board::Whiteboard;
    const Case cases[] = {
        {"not JSON", "{\"type\":", W},
        {"empty", "", W},
        {"an array", R"j([{"type":"getInit"}])j", W},
        {"no type", R"j({"message":{"mouse":[1,2],"text":"x"}})j", W},
        {"type no text", R"j({"type":1})j", W},
        {"lower case", R"j({"message":{},"type":"whiteboard"})j", W},
        {"clear with its blank", R"j({"type":"Clear Whiteboard"})j", W},
        {"another board's clear", R"j({"type":"ClearAnnotate"})j", W},
        {"another board's stroke", R"j({"message":{},"type":"Annotate"})j", W},
        {"whiteboard stroke on the overlay", R"j({"message":{},"type":"Whiteboard"})j", Board::Annotate},
        {"stroke body no object", R"j({"message":"{}","type":"Whiteboard"})j", W},
        {"stroke without body", R"j({"type":"init"})j", W},
        {"text body an array", R"j({"message":[1,2],"type":"Whiteboard Text"})j", W},
        {"coordinate beyond the bound", R"j({"message":{"mouse":[[0,65536],[0,0]]},"type":"Whiteboard"})j", W},
        {"end beyond the bound", R"j({"message":{"mouse":[[0,0],[-70000,0]]},"type":"init"})j", W},
        {"huge coordinate", R"j({"message":{"mouse":[[1e300,0],[0,0]]},"type":"Whiteboard"})j", W},
        {"text point beyond the bound", R"j({"message":{"mouse":[99999,0],"text":"x"},"type":"Whiteboard Text"})j", W},
        {"text of 1001 characters",
         R"j({"message":{"mouse":[0,0],"text":")j" + std::string(1001, 'a') + R"j("},"type":"Whiteboard Text"})j", W},
        {"other kind", R"j({"message":{},"type":"Unknown"})j", W},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readDrawMessage(c.data, c.board).kind, DrawKind::Ignored);
    }
}

// strokeDraws looks for "source" anywhere in the pen type with exact case, so "xsourcex" draws
// while "Source-over" and an empty type do not.
TEST(DrawMessageBodies, StrokeDrawsOnlyWithSourceInItsPenType)
{
    EXPECT_TRUE(strokeDraws("source-over"));
    EXPECT_TRUE(strokeDraws("xsourcex"));
    EXPECT_FALSE(strokeDraws("Source-over"));
    EXPECT_FALSE(strokeDraws("destination-out"));
    EXPECT_FALSE(strokeDraws(""));
}

// What a sender writes reaches the receiver's reader through the signalling
// library's wrapping unchanged, blanks, quotes, braces, backslashes and CJK
// included; a clear without a body comes back without its blank.
TEST(DrawMessageBodies, RoundTripThroughTheSignallingWrapping)
{
    // Texts chosen for what wrapping could alter: doubled and trailing blanks, quotes, unbalanced
    // braces, trailing backslashes, CJK and an empty text.
    const QString texts[] = {
        "two  blanks ", "\"quoted\"", "{brace}}", "back\\slash\\", QString::fromUtf8("中文 白板"), "",
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Wrapped as a whiteboard text under "appshare", then read back as the Whiteboard board
        // reads received data.
        const std::string data = TavroRtcSignal::WrapDrawMessage("appshare", kWhiteboardText,
                                                                 textBody({12, -34}, text));
        ASSERT_FALSE(data.empty());
        const DrawRecord record = readDrawMessage(data, Board::Whiteboard);
        ASSERT_EQ(record.kind, DrawKind::Text);
        EXPECT_EQ(record.start, QPoint(12, -34));
        EXPECT_EQ(record.text, text);
    }

    // A replayed eraser wrapped as kInit reads back as a replay with the eraser pen colour and a
    // pen type that strokeDraws rejects.
    const std::string eraser = TavroRtcSignal::WrapDrawMessage("appshare", kInit,
                                                               strokeBody({1, 2}, {3, 4}, kEraserColor, 16, true));
    const DrawRecord stroke = readDrawMessage(eraser, Board::Whiteboard);
    ASSERT_EQ(stroke.kind, DrawKind::Stroke);
    EXPECT_TRUE(stroke.replay);
    EXPECT_EQ(stroke.start, QPoint(1, 2));
    EXPECT_EQ(stroke.end, QPoint(3, 4));
    EXPECT_EQ(stroke.penColor, kEraserPenColor);
    EXPECT_EQ(stroke.penSize, 16);
    EXPECT_FALSE(strokeDraws(stroke.penType));

    // Clear and getInit travel with an empty body; each board reads its own clear, the overlay's
    // wrapped under "annotate".
    EXPECT_EQ(readDrawMessage(TavroRtcSignal::WrapDrawMessage("appshare", kClearWhiteboard, ""), Board::Whiteboard)
                  .kind,
              DrawKind::Clear);
    EXPECT_EQ(readDrawMessage(TavroRtcSignal::WrapDrawMessage("annotate", kClearAnnotate, ""), Board::Annotate).kind,
              DrawKind::Clear);
    EXPECT_EQ(readDrawMessage(TavroRtcSignal::WrapDrawMessage("appshare", kGetInit, ""), Board::Whiteboard).kind,
              DrawKind::GetInit);
}

} // namespace
