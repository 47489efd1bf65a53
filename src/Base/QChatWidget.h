// The chat panel of the conference window: the conversation above, the input
// below. Return sends (the keypad Enter key does not) a text that can go
// into a stanza; one that cannot stays in the input, marked with the reason
// (TypedText), and so does one that the link did not take, or one longer
// than a receiver keeps. Every nickname and message is shown as plain text,
// and links are never opened. A word too long for any line (a pasted blob)
// is broken anywhere, so laying the input out costs in proportion to its
// length. It also recognises the room's echo of a message that
// this client sent and showed already, so that message is not shown twice.
// Lives on the GUI thread.
#pragma once

#include <QString>
#include <QTime>
#include <QWidget>

class QTextBrowser;
class QTextEdit;

class QChatWidget : public QWidget {
    Q_OBJECT

public:
    explicit QChatWidget(QWidget *parent = nullptr);

    // Appends one entry and moves the view to the end. Every entry comes
    // from the room, own messages included: the room sends them back to
    // their sender, which is when they are shown (once, whatever the own
    // nickname is by then).
    void appendMessage(const QString &nickname, const QString &message);
    void retranslate();
    // Said by the receiver of sigSendMessage while it handles the signal (a
    // direct connection) when the link did not take the message: the input
    // keeps it, marked (TypedText::notSent), instead of being cleared.
    void notTaken();

    QTextBrowser *browser() const { return m_textBrowser; }
    QTextEdit *input() const { return m_textEdit; }

    // The HTML of one entry: the nickname and the time above the message,
    // both escaped; the blanks of both stay as typed and lines wrap between
    // words.
    static QString formatChatHtml(const QString &nickname, const QString &message, const QTime &time);
    // Text for HTML: markup characters become entities, line breaks <br>.
    static QString escapeHtml(const QString &text);
    // Whether `text` holds a run of more than `limit` characters without a
    // blank: a line break between words cannot be found in it.
    static bool hasRunLongerThan(const QString &text, int limit);
    // The longest run without a blank that the input breaks between words
    // only: a longer one is broken anywhere.
    static constexpr int kLongestWord = 1000;

signals:
    // Return in the input with a non-empty, sendable text while the panel is
    // shown.
    void sigSendMessage(QString text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Breaks the input's lines between words, or anywhere while it holds a
    // run longer than kLongestWord: Qt looks for a break between words to
    // the end of such a run on each line, which costs the square of its
    // length (256 KB pasted without a blank held the window for seconds).
    // Called on each change of the input, before it is laid out.
    void fitWrapMode();

private:
    QTextBrowser *m_textBrowser; // child
    QTextEdit *m_textEdit;       // child
    bool m_notTaken = false;     // said during the last sigSendMessage
};
