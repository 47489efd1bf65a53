// The chat panel: what a message looks like, how its lines wrap, and when
// Return sends.
#include "QChatWidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextEdit>

namespace {

// Each row pairs a raw input with the exact escaped text expected back.
TEST(ChatPanel, EscapesMarkupBlanksAndLineBreaks)
{
    struct Row {
        const char *in;
        const char *out;
    };
    const Row rows[] = {
        {"a<b & c", "a&lt;b &amp; c"},
        {"two  blanks", "two  blanks"},
        {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
        {"line\nnext\rlast", "line<br>next<br>last"},
        // An entity typed by the user stays text: the ampersand goes first.
        {"&lt;", "&amp;lt;"},
        {"<a href=\"http://x\">x</a>", "&lt;a href=&quot;http://x&quot;&gt;x&lt;/a&gt;"},
    };
    // SCOPED_TRACE puts the row's input into any failure report, so the failing row is named.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(QChatWidget::escapeHtml(row.in).toStdString(), row.out);
    }
}

TEST(ChatPanel, ShowsNicknameAndMessageAsPlainText)
{
    QChatWidget chat;
    // Both nickname and message carry markup, and the message also has a two-blank run and a
    // newline, so one call checks the escaping of both fields.
    chat.appendMessage("<b>Eve</b>", "1 < 2 &  3\nnext <a href=\"http://evil\">link</a>");
    const QString shown = chat.browser()->toPlainText();
    EXPECT_TRUE(shown.contains("<b>Eve</b>")) << shown.toStdString();
    // Both blanks of the run are kept.
    EXPECT_TRUE(shown.contains("1 < 2 &  3")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("<a href=\"http://evil\">link</a>")) << shown.toStdString();
    // toPlainText would show a rendered link's text too; only the HTML proves the anchor's
    // attribute was never parsed as markup.
    EXPECT_FALSE(chat.browser()->toHtml().contains("href=\"http://evil\""));
    EXPECT_FALSE(chat.browser()->openLinks());

    // A fixed QTime keeps the output stable: QTime(9, 5, 7) gives "09:05:07", set after the
    // nickname on the blue line, with the message below and a blank line after.
    const QString html = QChatWidget::formatChatHtml("Ann", "hi", QTime(9, 5, 7));
    EXPECT_EQ(html.toStdString(),
              "<span style=\"color:blue; white-space:pre-wrap;\"><font size=4>Ann 09:05:07</font></span><br />"
              "<span style=\"white-space:pre-wrap;\"><font size=4>hi</font></span><br /><br />");
}

TEST(ChatPanel, ReturnSendsOnlyAVisibleNonEmptyInput)
{
    QChatWidget chat;
    QSignalSpy sent(&chat, &QChatWidget::sigSendMessage);

    // Hidden panel: Return is swallowed, nothing sent, no line break added.
    chat.input()->setPlainText("hello");
    // The panel has not been shown yet, so this is the hidden case.
    QTest::keyClick(chat.input(), Qt::Key_Return);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(chat.input()->toPlainText(), "hello");

    // Shown now, with an empty input: Return sends nothing and leaves no line break behind.
    chat.show();
    chat.input()->clear();
    QTest::keyClick(chat.input(), Qt::Key_Return);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(chat.input()->toPlainText().isEmpty());

    chat.input()->setPlainText("hello");
    // Shift+Return still sends: the spy records one emission whose first argument is the text, and
    // the input is cleared.
    QTest::keyClick(chat.input(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), "hello");
    EXPECT_TRUE(chat.input()->toPlainText().isEmpty());

    // The keypad's Enter is an ordinary key of the input.
    chat.input()->setPlainText("x");
    QTest::keyClick(chat.input(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sent.count(), 1);
}

TEST(ChatPanel, BlanksStayAndLinesWrapBetweenWords)
{
    QChatWidget chat;
    // A narrow fixed width makes the ten-word message wrap.
    chat.browser()->setFixedWidth(160);
    chat.appendMessage("me  too", "one  two three four five six seven eight nine ten");
    const QString shown = chat.browser()->toPlainText();
    EXPECT_TRUE(shown.contains("me  too")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("one  two")) << shown.toStdString();
    // Blanks are kept by white-space:pre-wrap rather than &nbsp;, which would stop lines from
    // breaking at them.
    EXPECT_FALSE(QChatWidget::formatChatHtml("a b", "c d", QTime(1, 2, 3)).contains("&nbsp;"));
    // The message runs over several lines, none of which ends inside a word.
    chat.show();
    QTextDocument *document = chat.browser()->document();
    // Setting the document's width lays it out at 120 pixels, so the layouts read below have lines
    // of that width.
    document->setTextWidth(120);
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        // A block without a layout is skipped by the null check.
        for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString text = block.text().mid(line.textStart(), line.textLength());
            // end is one past the line's last character, so the block's final line is skipped,
            // since it ends with the text and not at a break.
            const int end = line.textStart() + line.textLength();
            // Only the message's block, the one holding "ten", is checked; the nickname and time
            // lines are not.
            if (block.text().contains("ten") && end < block.text().size()) {
                ++lines;
                // A break falls between words when the line ends in a blank or the next character
                // is one; for example, a line ending "two " passes, and a line ending "thr" with
                // "e" next fails.
                EXPECT_TRUE(text.isEmpty() || text.back().isSpace() || block.text().at(end).isSpace())
                    << text.toStdString();
            }
        }
    }
    // lines counts only the message's non-final lines, so zero means the message fitted on one
    // line at 120 pixels.
    EXPECT_GT(lines, 0) << "the message did not wrap";
}

} // namespace
