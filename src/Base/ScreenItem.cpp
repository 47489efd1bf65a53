// A tile of the share picker (see ScreenItem.h).
#include "ScreenItem.h"
#include "ui_ScreenItem.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOption>

// A screen tile hides the icon and caption, leaving the thumbnail. setSelected(false) applies the
// unselected style from the start.
ScreenItem::ScreenItem(int sourceId, bool isScreen, QWidget *parent)
    : QWidget(parent), ui(new Ui::ScreenItem), m_sourceId(sourceId)
{
    ui->setupUi(this);
    ui->lblText->setTextFormat(Qt::PlainText);
    if (isScreen) {
        ui->lblIcon->hide();
        ui->lblText->hide();
    }
    setSelected(false);
}

ScreenItem::~ScreenItem()
{
    delete ui;
}

void ScreenItem::setSelected(bool selected)
{
    if (selected) {
        // The selector targets the object name ScreenItem, so the border goes on the tile only,
        // not on its children.
        setStyleSheet("QWidget#ScreenItem{border:2px solid blue;}");
        ui->lblText->setStyleSheet("font-weight:bold;font-family:\"Microsoft YaHei\";");
    } else {
        setStyleSheet("QWidget#ScreenItem{border:none;}");
        ui->lblText->setStyleSheet("font-weight:normal;font-family:\"Microsoft YaHei\";");
    }
}

void ScreenItem::setTitleAndIcon(std::string title, QPixmap icon)
{
    QString text = QString::fromStdString(title);
    ui->lblText->ensurePolished(); // the font of the style sheet
    const QFontMetrics metrics(ui->lblText->font());
    // The width is read at call time, so the tile should already have its size. Example: width 236
    // gives (236-36)*0.6 = 120, so a title 120 px or wider is elided to 120 px.
    const int limit = static_cast<int>((width() - 36) * 0.6);
    if (metrics.horizontalAdvance(text) >= limit) {
        text = metrics.elidedText(text, Qt::ElideRight, limit);
    }
    ui->lblText->setText(text);
    ui->lblIcon->setPixmap(icon);
}

void ScreenItem::setImage(QPixmap image)
{
    ui->lblImage->setPixmap(image);
}

void ScreenItem::paintEvent(QPaintEvent *event)
{
    // A plain QWidget draws no style sheet border by itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Drawing PE_Widget with the widget's own options paints the style sheet's background and
    // border before the base paint.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
