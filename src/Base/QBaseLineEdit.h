#pragma once

// A line edit whose work is done by an inner edit: the outer edit draws the
// frame the style sheet gives it (rounded ends on the login form), the inner
// one sits inside the side margins and takes the keyboard focus. GUI thread.

#include <QLineEdit>

class QHBoxLayout;

class QBaseLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit QBaseLineEdit(QWidget *parent = nullptr);
    ~QBaseLineEdit() override;

    void setPasswordMode();
    void setPlaceholderText(const QString &text);
    void setText(const QString &text);
    // Digits only, at most 9 characters. A paste that holds anything else,
    // or more, is kept whole as pasted and marked (TypedText::digitsOnly),
    // so that the user can mend it; TypedText::accept(this) refuses it at
    // sending.
    void setNumberOnly();
    // The inner edit's text without leading and trailing white space.
    QString text() const;

    QLineEdit *innerEdit() const { return m_edit; }

private:
    QHBoxLayout *m_layout; // owned by this widget
    QLineEdit *m_edit;     // owned by this widget
};
