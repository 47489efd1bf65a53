// GUI thread.
#include "QBaseLineEdit.h"

#include "TypedText.h"

#include <QHBoxLayout>

// The inner edit gets its parent only when the layout is set on this widget below.
QBaseLineEdit::QBaseLineEdit(QWidget *parent) : QLineEdit(parent), m_layout(new QHBoxLayout), m_edit(new QLineEdit)
{
    m_layout->addWidget(m_edit);
    // Half the height on each side: the rounded ends stay clear of the text.
    const int side = height() / 2;
    // height() is read once, before any resize, so later changes of height do not move these
    // margins.
    m_layout->setContentsMargins(side, 0, side, 0);
    setLayout(m_layout);
    // The outer edit never takes focus, so the keyboard always goes to the inner one.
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
    // The rule is put on the inner edit, which holds the text.
    TypedText::digitsOnly(m_edit, this, TypedText::Use::Trimmed, 9);
}

QString QBaseLineEdit::text() const
{
    return m_edit->text().trimmed();
}
