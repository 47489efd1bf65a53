// GUI thread.
#include "QBaseMaskWidget.h"

#include <QLabel>
#include <QPainter>

QBaseMaskWidget::QBaseMaskWidget(QWidget *parent) : QWidget(parent), m_label(new QLabel(this))
{
    // A frameless tool window with a translucent background, so the mask floats over the tile with
    // no frame or opaque fill.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events pass through to the tile beneath, so showing the mask takes no hover or click
    // away from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Showing the mask does not activate it, so the conference window keeps the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_label->setStyleSheet(
        "border:none;background:transparent;color:white;font-size:14px;font-family:\"Microsoft YaHei\"");
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
}

QBaseMaskWidget::~QBaseMaskWidget() = default;

void QBaseMaskWidget::setMaskText(int width, int height, const QString &text)
{
    // m_width changes only in the branch below; for example, a new text at width 200 is placed
    // with m_width left at -1, and the same text again at width 200 is placed again and records
    // 200.
    if (text != m_text) {
        m_text = text;
        m_label->setGeometry(0, 0, width, height);
        m_label->setText(text);
    } else if (width != m_width) {
        m_width = width;
        m_label->setGeometry(0, 0, width, height);
    }
}

void QBaseMaskWidget::setState(int) {}

void QBaseMaskWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at alpha 80 of 255 darkens the tile while leaving it visible.
    painter.fillRect(rect(), QColor(0, 0, 0, 80));
}
