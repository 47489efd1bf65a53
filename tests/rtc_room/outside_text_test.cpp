// Outside text kept and logged within bounds, never splitting a character.
#include <string>

#include <gtest/gtest.h>

#include "tavro_text/outside_text.h"
#include "tavro_text/repeated_lines.h"
#include "tavro_text/xml_text.h"

namespace {

std::string Times(const std::string &piece, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += piece;
    }
    return out;
}

TEST(OutsideText, NamesAreCutByCharactersAndLogLinesByBytes)
{
    struct Row {
        const char *name;
        std::string text;
        std::string kept; // by CutCharacters at 256
    };
    const Row rows[] = {
        {"short stays", "Bob", "Bob"},
        {"exactly the limit stays", Times("a", 256), Times("a", 256)},
        {"ASCII over the limit", Times("a", 300), Times("a", 256)},
        {"two-byte characters count once", Times("\xC3\xA9", 300), Times("\xC3\xA9", 256)},
        {"four-byte characters count once", Times("\xF0\x9F\x98\x80", 257), Times("\xF0\x9F\x98\x80", 256)},
        {"a mixed text is cut after whole characters", "x" + Times("\xE7\x99\xBD", 400),
         "x" + Times("\xE7\x99\xBD", 255)},
        {"stray continuation bytes stay with their character", Times("\x80", 300), Times("\x80", 300)},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(tavro_text::CutCharacters(row.text), row.kept) << row.name;
    }

    // A log line keeps about 100 bytes and says how long the text was.
    EXPECT_EQ(tavro_text::Clip("bob@example.org"), "bob@example.org");
    const std::string clipped = tavro_text::Clip("a" + Times("\xE7\x99\xBD", 200));
    EXPECT_EQ(clipped, "a" + Times("\xE7\x99\xBD", 33) + "... (601 bytes)");
}

TEST(OutsideText, NamesLoseTheirBidirectionalControls)
{
    // U+202A-U+202E (embeddings, overrides, pop) and U+2066-U+2069
    // (isolates) go; the marks U+200E/U+200F and right-to-left letters stay.
    const std::string rlo = "\xE2\x80\xAE", lre = "\xE2\x80\xAA", pdf = "\xE2\x80\xAC", lri = "\xE2\x81\xA6",
                      pdi = "\xE2\x81\xA9", rlm = "\xE2\x80\x8F", hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    struct Row {
        const char *name;
        std::string text;
        std::string kept; // by Name
    };
    const Row rows[] = {
        {"a plain name stays", "Bob", "Bob"},
        {"an override that reverses what follows", "Bob" + rlo + "gpj.exe", "Bobgpj.exe"},
        {"every one of the ten",
         "a\xE2\x80\xAA"
         "b\xE2\x80\xAB"
         "c\xE2\x80\xAC"
         "d\xE2\x80\xAD"
         "e\xE2\x80\xAE"
         "f\xE2\x81\xA6"
         "g\xE2\x81\xA7"
         "h\xE2\x81\xA8"
         "i\xE2\x81\xA9"
         "j",
         "abcdefghij"},
        {"only controls leave nothing", lre + pdf + lri + pdi, ""},
        {"marks and right-to-left letters stay", rlm + hebrew + rlm, rlm + hebrew + rlm},
        {"neighbours of the range stay", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
         "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        {"a cut lead byte at the end stays", "x\xE2\x80", "x\xE2\x80"},
        {"removed first, then cut at 256", Times(rlo + "a", 300), Times("a", 256)},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(tavro_text::Name(row.text), row.kept) << row.name;
    }
}

TEST(OutsideText, ChatBodiesAreCutWithAMarkAndControlCharactersFound)
{
    const std::string mark = "\xE2\x80\xA6";
    EXPECT_EQ(tavro_text::ChatBody("hello"), "hello");
    EXPECT_EQ(tavro_text::ChatBody(Times("a", 4096)), Times("a", 4096));
    EXPECT_EQ(tavro_text::ChatBody(Times("a", 4097)), Times("a", 4096) + mark);
    EXPECT_EQ(tavro_text::ChatBody(Times("\xE7\x99\xBD", 4096)), Times("\xE7\x99\xBD", 4096)); // 12 KB, 4096 characters
    EXPECT_EQ(tavro_text::ChatBody(Times("\xE7\x99\xBD", 1 << 20)), Times("\xE7\x99\xBD", 4096) + mark);

    struct Row {
        std::string text;
        bool control;
    };
    const Row rows[] = {
        {"sip:1001@10.0.0.1", false},
        {"Zo\xC3\xAB \xE7\x99\xBD \xC2\xA9", false}, // letters and symbols of more bytes
        {"\xE5\x80\x99", false},                     // a continuation byte in 0x80-0x9F
        {"a\x01", true},
        {"\x1b[2J", true},
        {"a\tb", true},
        {"a\nb", true},
        {"a\x7f", true},
        {"a\xC2\x85", true}, // C1: NEL
        {"a\xC2\x9F", true},
        {std::string("a\0b", 3), true},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(tavro_text::HasControlCharacter(row.text), row.control) << row.text;
    }
}

// What a stanza may hold: valid UTF-8 of XML characters, as bytes and as
// character references. A value (IsXmlText) is judged by its bytes only: a
// reference in it is text that the printer escapes.
TEST(OutsideText, StanzaTextHoldsOnlyWhatXmlAllows)
{
    struct Row {
        const char *name;
        std::string text;
        bool isText;   // IsXmlText
        bool isStanza; // IsXmlStanzaText
    };
    const Row rows[] = {
        {"ASCII", "<a b='c'>d</a>", true, true},
        {"tab, line breaks", "a\tb\r\nc", true, true},
        {"letters of two, three and four bytes", "\xC3\xA9\xE7\x99\xBD\xF0\x9F\x98\x80", true, true},
        {"last before the surrogates, U+D7FF", "\xED\x9F\xBF", true, true},
        {"first after them, U+E000", "\xEE\x80\x80", true, true},
        {"U+FFFD", "\xEF\xBF\xBD", true, true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true, true},
        {"DEL and C1 are XML characters", "\x7F\xC2\x85", true, true},
        {"NUL", std::string("a\0b", 3), false, false},
        {"U+0001", "a\x01", false, false},
        {"U+001F", "a\x1F", false, false},
        {"U+FFFE", "R\xEF\xBF\xBE", false, false},
        {"U+FFFF", "R\xEF\xBF\xBF", false, false},
        {"encoded surrogate U+D800", "R\xED\xA0\x80", false, false},
        {"encoded surrogate U+DFFF", "R\xED\xBF\xBF", false, false},
        {"bare continuation byte", "R\x85", false, false},
        {"overlong C0 81", "R\xC0\x81", false, false},
        {"overlong E0 80 80", "R\xE0\x80\x80", false, false},
        {"cut sequence, a lone C2", "R\xC2", false, false},
        {"cut in the middle", "R\xE7\x99 ", false, false},
        {"above U+10FFFF", "R\xF4\x90\x80\x80", false, false},
        {"F5 lead", "R\xF5\x80\x80\x80", false, false},
        {"Latin-1 byte", "caf\xE9", false, false},
        {"reference to a letter", "R&#x41;&#65;&#x1F600;", true, true},
        {"reference to a line break", "a&#10;&#xD;", true, true},
        {"reference to U+D800", "R&#xD800;", true, false},
        {"reference to U+DFFF", "R&#xDFFF;", true, false},
        {"reference to U+FFFE", "R&#xFFFE;", true, false},
        {"reference to U+FFFF", "R&#xFFFF;", true, false},
        {"reference to U+0001", "R&#x1;", true, false},
        {"reference to NUL", "R&#x0;", true, false},
        {"decimal reference to NUL", "R&#0;", true, false},
        {"decimal reference to U+D800", "R&#55296;", true, false},
        {"reference with leading zeros", "R&#x0000D800;", true, false},
        {"reference above U+10FFFF", "R&#x110000;", true, false},
        {"reference far above", "R&#x99999999999999999;", true, false},
        {"upper-case X is no reference", "R&#X41;", true, false},
        {"reference without digits", "R&#x;", true, false},
        {"reference without its end", "R&#x41", true, false},
        {"escaped ampersand", "R&amp;#xD800;", true, true},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(tavro_text::IsXmlText(row.text), row.isText) << row.name;
        EXPECT_EQ(tavro_text::IsXmlStanzaText(row.text), row.isStanza) << row.name;
    }
}

// Once the table is full, senders not yet known share one entry whatever the
// kinds they name, so a sender that names a new kind with every stanza writes
// one line per interval, not one per stanza.
TEST(RepeatedLinesTest, PastTheTableSizeNewKindsShareOneLinePerInterval)
{
    using Clock = tavro_text::RepeatedLines::Clock;
    tavro_text::RepeatedLines lines(std::chrono::seconds(10), 4);
    const Clock::time_point start = Clock::now();
    for (const char *sender : {"a", "b", "c"}) {
        EXPECT_TRUE(lines.Take(sender, "presence", start)) << sender;
        EXPECT_FALSE(lines.Take(sender, "presence", start)) << sender; // a count to report: kept
    }
    int written = 0;
    for (int i = 0; i < 100; ++i) {
        written += lines.Take("x", "kind-" + std::to_string(i), start + std::chrono::seconds(1)) ? 1 : 0;
    }
    EXPECT_EQ(written, 1);
    // A known sender keeps its own line.
    EXPECT_FALSE(lines.Take("a", "presence", start + std::chrono::seconds(2)));
    // The next interval's shared line says how many it left out.
    const tavro_text::RepeatedLine later = lines.Take("y", "kind-100", start + std::chrono::seconds(12));
    EXPECT_TRUE(later);
    EXPECT_EQ(later.left, 99u);
}

} // namespace
