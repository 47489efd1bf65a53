/*
 * Builds a search field in which the outer line edit is only a frame: a horizontal layout on it
 * holds the search glyph button, the inner edit that takes the typing, and the clear button. Focus
 * given to the outer field is passed on to the inner edit, the clear button empties the inner
 * edit, and every change of the inner text is forwarded as sigTextChanged. On a language change
 * the placeholder is set again from the translation.
 */
#include "QBaseSearchLineEdit.h"

#include "IconHelper.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

QBaseSearchLineEdit::QBaseSearchLineEdit(QWidget *parent)
    : QLineEdit(parent), m_layout(new QHBoxLayout(this)), m_btnSearch(new QPushButton(this)),
      m_edit(new QLineEdit(this)), m_btnClear(new QPushButton(this))
{
    setObjectName("searchLineEdit");
    setMinimumHeight(35);

    m_btnSearch->setObjectName("btnSearch");
    m_btnSearch->setFocusPolicy(Qt::NoFocus);
    m_btnSearch->setCursor(Qt::ArrowCursor);
    // Both glyphs are drawn in IconHelper's shared icon font at size 14.
    IconHelper::Instance()->setIcon(m_btnSearch, QChar(0xf002), 14);
    m_btnSearch->setStyleSheet("border:none;");

    m_edit->setObjectName("edtSearch");
    m_edit->setPlaceholderText(tr("contacts search"));
    m_edit->setStyleSheet("border:none;font-size:16px;font-family:\"Microsoft YaHei\";");

    m_btnClear->setObjectName("btnClear");
    m_btnClear->setFocusPolicy(Qt::NoFocus);
    m_btnClear->setCursor(Qt::ArrowCursor);
    IconHelper::Instance()->setIcon(m_btnClear, QChar(0xf057), 14);
    m_btnClear->setStyleSheet("border:none;color:rgb(143,142,148);");

    m_layout->addWidget(m_btnSearch);
    m_layout->addWidget(m_edit);
    m_layout->addWidget(m_btnClear);
    m_layout->addSpacing(6);
    m_layout->setContentsMargins(9, 0, 9, 0);
    // The object-name selector puts the border and rounded corners on the outer field only; the
    // inner edit's own style sheet removes its border.
    setStyleSheet("QLineEdit#searchLineEdit{border:1px solid rgb(187,187,187);border-radius:6px;}");

    // Asks for focus at construction, so the inner edit is the one that holds it when the field is
    // first shown.
    m_edit->setFocus(Qt::OtherFocusReason);
    // Emptying through setText emits textChanged, so a clear also reaches sigTextChanged.
    connect(m_btnClear, &QPushButton::clicked, m_edit, [this]() { m_edit->setText(QString()); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) { emit sigTextChanged(text); });
}

QBaseSearchLineEdit::~QBaseSearchLineEdit() = default;

void QBaseSearchLineEdit::slotTranslatorLanguage()
{
    m_edit->setPlaceholderText(tr("contacts search"));
}

void QBaseSearchLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Runs after the base handler, so the focus the outer field has just gained moves straight on
    // to the inner edit.
    m_edit->setFocus(Qt::OtherFocusReason);
}

void QBaseSearchLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    // Over the buttons the pointer is the arrow; over the frame the field's own.
    const QPoint at = event->pos();
    // The button geometries are in this field's coordinates, the same as the event position,
    // because both buttons are its direct children.
    if (m_btnClear->geometry().contains(at) || m_btnSearch->geometry().contains(at)) {
        setCursor(Qt::ArrowCursor);
    } else {
        unsetCursor();
    }
    QLineEdit::mouseMoveEvent(event);
}
