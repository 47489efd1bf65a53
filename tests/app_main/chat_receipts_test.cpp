// The own chat lines that the room has not sent back: what a lost link
// leaves unknown, as a table of sends and echoes.

#include "ChatReceipts.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <string>
#include <vector>

namespace {

TEST(ChatReceipts, LinesWaitUntilTheRoomSendsThemOrALaterOneBack)
{
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000);
    struct Step {
        char kind; // 's' sent at t0 + seconds, 'e' echoed
        const char *text;
        int seconds;
    };
    const struct {
        const char *name;
        std::vector<Step> steps;
        QStringList waiting;
        int sinceSeconds; // -1: none waits
    } cases[] = {
        {"nothing sent", {}, {}, -1},
        {"sent, not back", {{'s', "a", 0}, {'s', "b", 5}}, {"a", "b"}, 0},
        {"each back", {{'s', "a", 0}, {'s', "b", 5}, {'e', "a", 0}, {'e', "b", 0}}, {}, -1},
        {"the first back", {{'s', "a", 0}, {'s', "b", 5}, {'e', "a", 0}}, {"b"}, 5},
        {"a later one back: the older arrived too",
         {{'s', "a", 0}, {'s', "b", 5}, {'s', "c", 9}, {'e', "b", 0}},
         {"c"},
         9},
        {"the same text twice, one back", {{'s', "ok", 0}, {'s', "ok", 3}, {'e', "ok", 0}}, {"ok"}, 3},
        {"another member's text", {{'s', "a", 0}, {'e', "hello", 0}}, {"a"}, 0},
        {"sent after the last echo", {{'s', "a", 0}, {'e', "a", 0}, {'s', "b", 7}}, {"b"}, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChatReceipts receipts;
        for (const Step &step : c.steps) {
            if (step.kind == 's') {
                receipts.sent(QString::fromLatin1(step.text), t0.addSecs(step.seconds));
            } else {
                receipts.echoed(QString::fromLatin1(step.text));
            }
        }
        EXPECT_EQ(receipts.texts(), c.waiting);
        EXPECT_EQ(receipts.waiting(), c.waiting.size());
        EXPECT_EQ(receipts.since(), c.sinceSeconds < 0 ? QDateTime() : t0.addSecs(c.sinceSeconds));
    }
}

// A link that takes lines and never sends them back: the count goes on, the
// newest texts are kept and the time is the oldest line's.
TEST(ChatReceipts, ManyWaitingLinesAreCountedAndTheNewestKept)
{
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000);
    ChatReceipts receipts;
    const int lines = ChatReceipts::kKeptLines + 5;
    for (int i = 0; i < lines; ++i) {
        receipts.sent(QString::number(i), t0.addSecs(i));
    }
    EXPECT_EQ(receipts.waiting(), lines);
    EXPECT_EQ(receipts.since(), t0);
    ASSERT_EQ(receipts.texts().size(), ChatReceipts::kKeptLines);
    EXPECT_EQ(receipts.texts().front(), QString::number(5));
    EXPECT_EQ(receipts.texts().back(), QString::number(lines - 1));

    receipts.echoed(QString::number(lines - 1)); // the last came back: all arrived
    EXPECT_EQ(receipts.waiting(), 0);
    EXPECT_FALSE(receipts.since().isValid());
}

} // namespace
