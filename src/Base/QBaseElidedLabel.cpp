#include "QBaseElidedLabel.h"

#include <QPainter>
#include <QStyle>

QBaseElidedLabel::QBaseElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QBaseElidedLabel::~QBaseElidedLabel() = default;

QRect QBaseElidedLabel::textArea() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString QBaseElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width());
}

QSize QBaseElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone; the height is the label's own.
    const int frame = width() - textArea().width();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + frame, QLabel::minimumSizeHint().height());
}

QString QBaseElidedLabel::plainToolTip(const QString &text)
{
    // A tool tip takes text that looks like markup for rich text: escaped
    // inside an explicit rich-text frame it shows as written.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

void QBaseElidedLabel::updateToolTip()
{
    const QString tip = shownText() == text() ? QString() : plainToolTip(text());
    if (toolTip() != tip) {
        setToolTip(tip);
    }
}

void QBaseElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void QBaseElidedLabel::paintEvent(QPaintEvent *)
{
    // A new text is painted before anything else shows it.
    updateToolTip();
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textArea(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
