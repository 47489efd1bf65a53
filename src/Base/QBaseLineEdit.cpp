// GUI thread.
#include "QBaseLineEdit.h"

#include "TypedText.h"

#include <QHBoxLayout>
#include <QValidator>

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Digits only as they are typed: a typed character that is not a digit is
// refused. A change that brings in more than one character at once (a
// paste, a drop, a middle click) is kept even when it holds something else:
// a number copied with its line breaks or tabs would otherwise vanish
// without a word. The field's watch marks what it keeps and names the
// character (TypedText::watchDigits), and the dialog refuses it at sending.
// A paste of one character that is not a digit is refused as a typed one.
class DigitsValidator : public QValidator {
public:
    explicit DigitsValidator(QLineEdit *edit) : QValidator(edit), m_last(edit->text())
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
        if (TypedText::characterCount(added) == 1 && !isDigit(added.at(0))) {
            return Invalid;
        }
        if (input.isEmpty()) {
            return Intermediate;
        }
        return std::all_of(input.begin(), input.end(), isDigit) ? Acceptable : Intermediate;
    }

private:
    QString m_last; // the text the field holds
};

} // namespace

QBaseLineEdit::QBaseLineEdit(QWidget *parent) : QLineEdit(parent), m_layout(new QHBoxLayout), m_edit(new QLineEdit)
{
    m_layout->addWidget(m_edit);
    // Half the height on each side: the rounded ends stay clear of the text.
    const int side = height() / 2;
    m_layout->setContentsMargins(side, 0, side, 0);
    setLayout(m_layout);
    setFocusPolicy(Qt::NoFocus);
}

QBaseLineEdit::~QBaseLineEdit() = default;

void QBaseLineEdit::setPasswordMode()
{
    m_edit->setEchoMode(QLineEdit::Password);
}

void QBaseLineEdit::setPlaceholderText(const QString &text)
{
    m_edit->setPlaceholderText(text);
}

void QBaseLineEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

void QBaseLineEdit::setNumberOnly()
{
    m_edit->setValidator(new DigitsValidator(m_edit));
    m_edit->setMaxLength(9);
    TypedText::watchDigits(m_edit, this);
}

QString QBaseLineEdit::text() const
{
    return m_edit->text().trimmed();
}
