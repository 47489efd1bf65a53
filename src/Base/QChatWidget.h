// The chat panel of the conference window: the conversation above, the input
// below. Return sends (the keypad Enter key does not); every nickname and
// message is shown as plain text, and links are never opened. It also
// recognises the room's echo of a message that this client sent and showed
// already, so that message is not shown twice. Lives on the GUI thread.
#pragma once

#include <QString>
#include <QTime>
#include <QWidget>

#include <deque>
#include <utility>

class QTextBrowser;
class QTextEdit;

class QChatWidget : public QWidget {
    Q_OBJECT

public:
    explicit QChatWidget(QWidget *parent = nullptr);

    // Appends one entry and moves the view to the end.
    void appendMessage(const QString &nickname, const QString &message);
    // Shows the own message at once and remembers it, so the room's echo of
    // it (same nickname, same text) is dropped by appendRemoteMessage.
    void appendOwnMessage(const QString &nickname, const QString &message);
    // A message from the room; false when it was the echo of an own message
    // and nothing was shown.
    bool appendRemoteMessage(const QString &nickname, const QString &message);
    void retranslate();

    QTextBrowser *browser() const { return m_textBrowser; }
    QTextEdit *input() const { return m_textEdit; }

    // The HTML of one entry: the nickname and the time above the message,
    // both escaped.
    static QString formatChatHtml(const QString &nickname, const QString &message, const QTime &time);
    // Text for HTML: markup characters become entities, blanks &nbsp; (so
    // runs of blanks stay), line breaks <br>.
    static QString escapeHtml(const QString &text);

signals:
    // Return in the input with a non-empty text while the panel is shown.
    void sigSendMessage(QString text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTextBrowser *m_textBrowser; // child
    QTextEdit *m_textEdit;       // child
    // Own messages whose echo has not come back yet, oldest first (bounded).
    std::deque<std::pair<QString, QString>> m_pendingEchoes;
};
