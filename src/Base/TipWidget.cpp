// GUI thread only.
#include "TipWidget.h"

#include <QHBoxLayout>
#include <QLabel>

// Starts hidden with a minimum width of 60; the owner places and shows it.
TipWidget::TipWidget(QWidget *parent) : QWidget(parent), m_label(new QLabel(this))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // The window lets clicks fall through to what lies beneath it, and showing it leaves the owner
    // window active.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet("background:black;");
    setMinimumWidth(60);

    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Plain text, so markup characters in a name show as typed.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setStyleSheet("background:black;color:white;font-size:14px;font-family:\"Microsoft YaHei\";");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_label);
    hide();
}

TipWidget::~TipWidget() = default;

void TipWidget::setText(QString text)
{
    m_label->setText(text);
    // Resizes the window to fit the new text.
    adjustSize();
}

QString TipWidget::text() const
{
    return m_label->text();
}
