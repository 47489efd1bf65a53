// The chat panel: what a message looks like, when Return sends, and that the
// room's echo of an own message is not shown twice.
#include "QChatWidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

namespace {

TEST(ChatPanel, EscapesMarkupBlanksAndLineBreaks)
{
    struct Row {
        const char *in;
        const char *out;
    };
    const Row rows[] = {
        {"a<b & c", "a&lt;b&nbsp;&amp;&nbsp;c"},
        {"two  blanks", "two&nbsp;&nbsp;blanks"},
        {"\"q\" 'a'", "&quot;q&quot;&nbsp;&#39;a&#39;"},
        {"line\nnext\rlast", "line<br>next<br>last"},
        // An entity typed by the user stays text: the ampersand goes first.
        {"&lt;", "&amp;lt;"},
        {"<a href=\"http://x\">x</a>", "&lt;a&nbsp;href=&quot;http://x&quot;&gt;x&lt;/a&gt;"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(QChatWidget::escapeHtml(row.in).toStdString(), row.out);
    }
}

TEST(ChatPanel, ShowsNicknameAndMessageAsPlainText)
{
    QChatWidget chat;
    chat.appendMessage("<b>Eve</b>", "1 < 2 &  3\nnext <a href=\"http://evil\">link</a>");
    const QString shown = chat.browser()->toPlainText();
    EXPECT_TRUE(shown.contains("<b>Eve</b>")) << shown.toStdString();
    // Both blanks of the run are kept (as non-breaking spaces, which the
    // plain text gives back as blanks).
    EXPECT_TRUE(shown.contains("1 < 2 &  3")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("<a href=\"http://evil\">link</a>")) << shown.toStdString();
    EXPECT_FALSE(chat.browser()->toHtml().contains("href=\"http://evil\""));
    EXPECT_FALSE(chat.browser()->openLinks());

    const QString html = QChatWidget::formatChatHtml("Ann", "hi", QTime(9, 5, 7));
    EXPECT_EQ(html.toStdString(), "<span style=\"color:blue;\"><font size=4>Ann 09:05:07</font></span><br /><span>"
                                  "<font size=4>hi</font></span><br /><br />");
}

TEST(ChatPanel, ReturnSendsOnlyAVisibleNonEmptyInput)
{
    QChatWidget chat;
    QSignalSpy sent(&chat, &QChatWidget::sigSendMessage);

    // Hidden panel: Return is swallowed, nothing sent, no line break added.
    chat.input()->setPlainText("hello");
    QTest::keyClick(chat.input(), Qt::Key_Return);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(chat.input()->toPlainText(), "hello");

    chat.show();
    chat.input()->clear();
    QTest::keyClick(chat.input(), Qt::Key_Return);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(chat.input()->toPlainText().isEmpty());

    chat.input()->setPlainText("hello");
    QTest::keyClick(chat.input(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), "hello");
    EXPECT_TRUE(chat.input()->toPlainText().isEmpty());

    // The keypad's Enter is an ordinary key of the input.
    chat.input()->setPlainText("x");
    QTest::keyClick(chat.input(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sent.count(), 1);
}

TEST(ChatPanel, TheRoomsEchoOfAnOwnMessageIsShownOnce)
{
    QChatWidget chat;
    chat.appendOwnMessage("me", "hi");
    chat.appendOwnMessage("me", "hi");
    EXPECT_FALSE(chat.appendRemoteMessage("me", "hi"));
    // The same text from someone else is shown.
    EXPECT_TRUE(chat.appendRemoteMessage("you", "hi"));
    EXPECT_FALSE(chat.appendRemoteMessage("me", "hi"));
    // Both echoes used up: a third "hi" of the same name is a new message.
    EXPECT_TRUE(chat.appendRemoteMessage("me", "hi"));
    EXPECT_EQ(chat.browser()->toPlainText().count("hi"), 4);
}

} // namespace
