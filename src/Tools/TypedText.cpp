#include "TypedText.h"

#include "MessageBox.h"
#include "tavro_text/xml_text.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>
#include <functional>

namespace TypedText {

namespace {

const char kWatchName[] = "typedTextWatch";

// One watched field: marks its frame while its text may not go, or while
// what it sent was not taken. A child of the frame; the frame's own style
// sheet and tooltip are kept while the mark stands and put back when it
// goes. A drawing surface has a watch without a text.
class FieldWatch : public QObject {
public:
    using Text = std::function<QString()>;
    // The reason a text may not go; empty when it may.
    using Judge = std::function<QString(const QString &)>;

    FieldWatch(QWidget *frame, Text text, Judge judge)
        : QObject(frame), m_frame(frame), m_text(std::move(text)), m_judge(std::move(judge))
    {
        setObjectName(QLatin1String(kWatchName));
    }

    QString text() const { return m_text ? m_text() : QString(); }
    bool marked() const { return m_marked; }
    // Why the text held at the last update() may not go; empty when it may.
    const QString &refusal() const { return m_refusal; }

    // What was not taken (empty: nothing), shown while no character is.
    void setNotSent(const QString &reason)
    {
        m_notSent = reason;
        update();
    }

    // Marks or unmarks the frame by the text it holds now.
    void update()
    {
        const QString current = text();
        if (m_text && current.isEmpty()) {
            m_notSent.clear(); // the text went, or was given up
        }
        m_refusal = m_judge ? m_judge(current) : QString();
        QString reason = m_refusal;
        if (reason.isEmpty()) {
            reason = m_notSent;
        }
        if (reason.isEmpty()) {
            unmark();
        } else {
            mark(reason);
        }
    }

private:
    void mark(const QString &reason)
    {
        if (!m_marked) {
            m_sheet = m_frame->styleSheet();
            m_tip = m_frame->toolTip();
            m_marked = true;
            m_frame->setStyleSheet(markedSheet());
        }
        m_frame->setToolTip(reason);
    }

    void unmark()
    {
        if (!m_marked) {
            return;
        }
        m_marked = false;
        m_frame->setStyleSheet(m_sheet);
        m_frame->setToolTip(m_tip);
    }

    // The frame's own sheet with a red border for the frame alone: a rule
    // without a selector would reach its children too (the inner edit of a
    // framed line edit, the scroll bars of a text edit).
    QString markedSheet() const
    {
        QString selector = QString::fromLatin1(m_frame->metaObject()->className());
        if (!m_frame->objectName().isEmpty()) {
            selector += QLatin1Char('#') + m_frame->objectName();
        }
        QString sheet = m_sheet.trimmed();
        if (!sheet.isEmpty() && !sheet.contains(QLatin1Char('{'))) {
            sheet = selector + QLatin1String(" { ") + sheet + QLatin1String(" }");
        }
        return sheet + QLatin1Char(' ') + selector + QLatin1String(" { border: 1px solid red; }");
    }

    QWidget *m_frame; // not owned: the parent
    Text m_text;
    Judge m_judge;
    QString m_refusal;
    bool m_marked = false;
    QString m_notSent; // the reason while what was sent was not taken
    QString m_sheet;   // the frame's own, while marked
    QString m_tip;
};

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Digits only as they are typed, and no more than `limit` characters (0: no
// bound); a change that brings in more than one character at once is kept,
// whatever it holds and however long it is (see digitsOnly()).
class DigitsValidator : public QValidator {
public:
    DigitsValidator(QLineEdit *edit, int limit) : QValidator(edit), m_last(edit->text()), m_limit(limit)
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_last = text; });
    }

    State validate(QString &input, int & /*pos*/) const override
    {
        // What the change brought in: the new text less what it shares with
        // the text before it at its start and at its end.
        const int shorter = std::min(input.size(), m_last.size());
        int head = 0;
        while (head < shorter && input.at(head) == m_last.at(head)) {
            ++head;
        }
        int tail = 0;
        while (tail < shorter - head && input.at(input.size() - 1 - tail) == m_last.at(m_last.size() - 1 - tail)) {
            ++tail;
        }
        // One character typed (a pair of surrogates is one too).
        const QString added = input.mid(head, input.size() - head - tail);
        if (characterCount(added) == 1) {
            if (!isDigit(added.at(0)) || (m_limit > 0 && input.size() > m_limit && input.size() > m_last.size())) {
                return Invalid;
            }
        }
        if (input.isEmpty()) {
            return Intermediate;
        }
        return std::all_of(input.begin(), input.end(), isDigit) ? Acceptable : Intermediate;
    }

private:
    QString m_last; // the text the field holds
    int m_limit;
};

FieldWatch *watchOf(const QWidget *frame)
{
    // A FieldWatch has no meta object of its own: found by its name.
    QObject *found = frame == nullptr
                         ? nullptr
                         : frame->findChild<QObject *>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly);
    return dynamic_cast<FieldWatch *>(found);
}

} // namespace

int firstUnsendable(const QString &text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (!tavro_text::IsXmlChar(code)) {
                return i;
            }
            ++i;
            continue;
        }
        // A lone surrogate falls outside the set as it stands.
        if (!tavro_text::IsXmlChar(code)) {
            return i;
        }
    }
    return -1;
}

int firstRefused(const QString &text, Field field)
{
    const int unsendable = firstUnsendable(text);
    if (field == Field::MultiLine) {
        return unsendable;
    }
    const int end = unsendable < 0 ? text.size() : unsendable;
    for (int i = 0; i < end; ++i) {
        const ushort c = text.at(i).unicode();
        // The line and paragraph separators break a line as a line feed
        // does, and a receiver that shows one line cannot show them.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            return i;
        }
    }
    return unsendable;
}

int characterCount(const QString &text)
{
    int count = text.size();
    for (int i = 1; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) {
            --count;
            ++i; // the pair is done: the next unit starts a character
        }
    }
    return count;
}

QString characterName(const QString &text, int at)
{
    if (at < 0 || at >= text.size()) {
        return QString();
    }
    uint code = text.at(at).unicode();
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    }
    return QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

QString refusalMessage(const QString &text, Field field)
{
    const int at = firstRefused(text, field);
    if (at < 0) {
        return QString();
    }
    return QCoreApplication::translate("TypedText", "The text holds a character that cannot be sent (%1); "
                                                    "please remove it")
        .arg(characterName(text, at));
}

QString tooLongMessage(int characters, int limit)
{
    return QCoreApplication::translate("TypedText", "The text is too long to be sent: it has %1 characters, a "
                                                    "message may have %2; please shorten it")
        .arg(characters)
        .arg(limit);
}

void watch(QLineEdit *edit, QWidget *frame, Use use)
{
    QWidget *drawn = frame != nullptr ? frame : edit;
    auto *field = new FieldWatch(
        drawn, [edit = QPointer<QLineEdit>(edit)] { return edit ? edit->text() : QString(); },
        [use](const QString &text) {
            return refusalMessage(use == Use::Trimmed ? text.trimmed() : text, Field::SingleLine);
        });
    QObject::connect(edit, &QLineEdit::textChanged, field, &FieldWatch::update);
    field->update();
}

int firstNotDigit(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9') {
            return i;
        }
    }
    return -1;
}

QString digitsMessage(const QString &text, int maxDigits)
{
    const int at = firstNotDigit(text);
    if (at >= 0) {
        return QCoreApplication::translate("TypedText", "The number takes digits only: it holds a character that is "
                                                        "not a digit (%1); please remove it")
            .arg(characterName(text, at));
    }
    if (maxDigits > 0 && text.size() > maxDigits) {
        return QCoreApplication::translate("TypedText", "The number takes at most %1 digits: it has %2; please "
                                                        "shorten it")
            .arg(maxDigits)
            .arg(text.size());
    }
    return QString();
}

void digitsOnly(QLineEdit *edit, QWidget *frame, Use use, int maxDigits)
{
    // The bound is the validator's, not the edit's own maximum length: that
    // one would cut a paste, and a number cut at its end is a wrong number
    // once its blanks or line breaks are mended.
    edit->setMaxLength(32767);
    edit->setValidator(new DigitsValidator(edit, maxDigits));
    QWidget *drawn = frame != nullptr ? frame : edit;
    auto *field = new FieldWatch(
        drawn, [edit = QPointer<QLineEdit>(edit)] { return edit ? edit->text() : QString(); },
        [use, maxDigits](const QString &text) {
            return digitsMessage(use == Use::Trimmed ? text.trimmed() : text, maxDigits);
        });
    QObject::connect(edit, &QLineEdit::textChanged, field, &FieldWatch::update);
    field->update();
}

void watch(QTextEdit *edit, int maxCharacters)
{
    auto *field = new FieldWatch(
        edit, [edit] { return edit->toPlainText(); },
        [maxCharacters](const QString &text) {
            QString reason = refusalMessage(text, Field::MultiLine);
            // No more UTF-16 units than the bound: no more characters.
            if (reason.isEmpty() && maxCharacters > 0 && text.size() > maxCharacters) {
                const int characters = characterCount(text);
                if (characters > maxCharacters) {
                    reason = tooLongMessage(characters, maxCharacters);
                }
            }
            return reason;
        });
    QObject::connect(edit, &QTextEdit::textChanged, field, &FieldWatch::update);
    field->update();
}

bool accept(QWidget *frame)
{
    FieldWatch *field = watchOf(frame);
    if (field == nullptr) {
        return true;
    }
    field->update();
    // Judged by the text alone: a text that was not taken may go again.
    const QString reason = field->refusal();
    if (reason.isEmpty()) {
        return true;
    }
    // A refusal is the program's message box, without Cancel.
    auto *box = new MessageBox(0, true, nullptr);
    box->setError(reason);
    box->showCenter();
    return false;
}

bool isMarked(const QWidget *frame)
{
    const FieldWatch *field = watchOf(frame);
    return field != nullptr && field->marked();
}

QString notSentMessage()
{
    return QCoreApplication::translate("TypedText", "This text was not sent: the connection to the conference did "
                                                    "not take it. It is kept here; please send it again later");
}

void notSent(QWidget *frame)
{
    markNotSent(frame, notSentMessage());
    auto *box = new MessageBox(0, true, nullptr);
    box->setError(notSentMessage());
    box->showCenter();
}

QString drawingNotSentMessage()
{
    return QCoreApplication::translate("TypedText", "Some of this drawing was not sent: the connection to the "
                                                    "conference did not take it, so the others may not see it");
}

void markNotSent(QWidget *frame, const QString &reason)
{
    FieldWatch *field = watchOf(frame);
    if (field == nullptr) {
        field = new FieldWatch(frame, nullptr, nullptr);
    }
    field->setNotSent(reason);
}

void unmarkNotSent(QWidget *frame)
{
    if (FieldWatch *field = watchOf(frame)) {
        field->setNotSent(QString());
    }
}

} // namespace TypedText
