// Outside text kept and logged within bounds, never splitting a character.
#include <string>

#include <gtest/gtest.h>

#include "tavro_text/outside_text.h"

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

} // namespace
