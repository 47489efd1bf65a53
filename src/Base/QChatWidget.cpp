// The chat panel of the conference window (see QChatWidget.h).
#include "QChatWidget.h"

#include "TypedText.h"
#include "tavro_text/outside_text.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QString placeholderText()
{
    // The panel's texts belong to the conference window's translations.
    return QCoreApplication::translate("VideoWidget", "Please enter the content...");
}
} // namespace

QChatWidget::QChatWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout_4");
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);

    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setObjectName("textBrowser");
    // Neither pane has a context menu, and links in received messages are neither followed nor
    // opened.
    m_textBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    m_textBrowser->setOpenLinks(false);
    m_textBrowser->setOpenExternalLinks(false);
    // Stretch 5 against 1 gives the history five times the input's share of the height.
    layout->addWidget(m_textBrowser, 5);

    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName("textEdit");
    m_textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Only plain text can be pasted, so what is sent is exactly toPlainText().
    m_textEdit->setAcceptRichText(false);
    m_textEdit->setPlaceholderText(placeholderText());
    // The filter sees Return before the edit does, so the key can be taken before it would insert
    // a line break.
    m_textEdit->installEventFilter(this);
    // The document tells of a change before it lays the text out.
    connect(m_textEdit->document(), &QTextDocument::contentsChange, this, &QChatWidget::fitWrapMode);
    // A longer message would reach every receiver cut: it is refused here,
    // where it can still be shortened.
    TypedText::watch(m_textEdit, static_cast<int>(tavro_text::kChatBodyLimit));
    layout->addWidget(m_textEdit, 1);
}

void QChatWidget::retranslate()
{
    m_textEdit->setPlaceholderText(placeholderText());
}

QString QChatWidget::escapeHtml(const QString &text)
{
    QString out = text;
    // The ampersand is replaced first; done later, it would escape the entities just inserted, so
    // that "<" would end as "&amp;lt;".
    out.replace("&", "&amp;");
    out.replace(">", "&gt;");
    out.replace("<", "&lt;");
    out.replace("\"", "&quot;");
    out.replace("'", "&#39;");
    // Both \n and \r become <br>, so a "\r\n" pair gives two line breaks.
    out.replace("\n", "<br>");
    out.replace("\r", "<br>");
    return out;
}

QString QChatWidget::formatChatHtml(const QString &nickname, const QString &message, const QTime &time)
{
    // The nickname is escaped like the message; "hh" without AM/PM gives the hour on a 24-hour
    // clock.
    const QString header = QString("%1 %2").arg(escapeHtml(nickname), time.toString("hh:mm:ss"));
    // pre-wrap keeps runs of blanks as they were typed; the blue header line comes first, then the
    // body, then one empty line.
    return QString("<span style=\"color:blue; white-space:pre-wrap;\"><font size=4>%1</font></span><br />"
                   "<span style=\"white-space:pre-wrap;\"><font size=4>%2</font></span><br /><br />")
        .arg(header, escapeHtml(message));
}

bool QChatWidget::hasRunLongerThan(const QString &text, int limit)
{
    int run = 0;
    for (const QChar c : text) {
        // A blank resets the count; with limit 3, "ab cdef" counts c, d, e, f to 4 and returns
        // true, while "abc def" never passes 3.
        run = c.isSpace() ? 0 : run + 1;
        if (run > limit) {
            return true;
        }
    }
    return false;
}

void QChatWidget::fitWrapMode()
{
    // Once any run is longer than kLongestWord, the whole input breaks at any character; otherwise
    // it breaks at word boundaries and falls back to any character only for a word wider than the
    // line.
    const QTextOption::WrapMode mode = hasRunLongerThan(m_textEdit->toPlainText(), kLongestWord)
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    // This runs on every edit, so the setter is skipped when the mode already matches.
    if (m_textEdit->wordWrapMode() != mode) {
        m_textEdit->setWordWrapMode(mode);
    }
}

void QChatWidget::appendMessage(const QString &nickname, const QString &message)
{
    QTextCursor cursor = m_textBrowser->textCursor();
    // A new message always goes at the end, wherever the user has clicked or selected in the
    // history.
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(formatChatHtml(nickname, message, QTime::currentTime()));
    m_textBrowser->setTextCursor(cursor);
    // Moving the view's cursor to the end scrolls the newest message into view.
    m_textBrowser->moveCursor(QTextCursor::End);
}

void QChatWidget::notTaken()
{
    // Takes effect only when a slot of sigSendMessage calls it during the emit, between the reset
    // before the emit and the check after it.
    m_notTaken = true;
}

bool QChatWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only Qt::Key_Return is caught; Qt::Key_Enter goes on to the edit.
    if (watched == m_textEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
        const QString text = m_textEdit->toPlainText();
        // A text that cannot go into a stanza stays in the input, marked.
        if (isVisible() && !text.isEmpty() && TypedText::accept(m_textEdit)) {
            m_notTaken = false;
            // With a direct connection the slots run before this line returns, so a receiver can
            // call notTaken in time for the check below.
            emit sigSendMessage(text);
            if (m_notTaken) {
                TypedText::notSent(m_textEdit); // kept as typed, marked
            } else {
                m_textEdit->clear();
                m_textEdit->setPlaceholderText(placeholderText());
            }
        }
        // The key is consumed in every case, so Return never inserts a line break.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
