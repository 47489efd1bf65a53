/*
 * Shows a titled, collapsible contacts list whose height comes from three values: the cap set by
 * setMaxHeight, the expanded height computed by setListHeight, and the expanded flag that each
 * press toggles. showExpanded keeps the drop-down glyph and the list's visibility in step with
 * that flag, and the press handler then applies either the stored expanded height or the bare bar
 * height. The cap is read only inside setListHeight, so setMaxHeight has to come first to take
 * effect. The name label is replaced with its translation only when the title is the literal
 * "Contacts", both at construction and on a language change.
 */
#include "QBaseContactsWidget.h"
#include "ui_QBaseContactsWidget.h"

#include "IconHelper.h"

#include <QListWidget>
#include <QMouseEvent>

namespace {
const QChar kGlyphExpanded(0xf107);
const QChar kGlyphCollapsed(0xf105);
const int kGlyphSize = 16;
} // namespace

QBaseContactsWidget::QBaseContactsWidget(QString title, QString countText, bool expanded, QWidget *parent)
    : QWidget(parent), ui(new Ui::QBaseContactsWidget), m_title(std::move(title)), m_isExpanded(expanded)
{
    ui->setupUi(this);
    // Any other title keeps the label text that the form gives it.
    if (m_title == QLatin1String("Contacts")) {
        ui->lblContactsName->setText(tr("Contacts"));
    }
    ui->lblContactsCount->setText(countText);
    ui->contactsListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->contactsListWidget->setFrameShape(QFrame::NoFrame);
    ui->contactsListWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui->contactsListWidget->setSelectionMode(QAbstractItemView::NoSelection);
    ui->btnDropdown->setFixedSize(24, 24);
    // Puts the glyph and the list's visibility in line with the flag passed in, before the panel
    // is first shown.
    showExpanded();
    setStyleSheet("QWidget#contactsBar{background:rgb(241,241,241);border-top:1px solid rgb(187,187,187);}"
                  "QLabel{font-size:16px;font-family:\"Microsoft YaHei\";}");
}

QBaseContactsWidget::~QBaseContactsWidget()
{
    delete ui;
}

QListWidget *QBaseContactsWidget::listWidget() const
{
    return ui->contactsListWidget;
}

void QBaseContactsWidget::setBarVisible(bool visible)
{
    ui->contactsBar->setVisible(visible);
}

bool QBaseContactsWidget::isBarVisible() const
{
    // isHidden reports the bar's own setting, so the answer is right even before the panel itself
    // is shown.
    return !ui->contactsBar->isHidden();
}

void QBaseContactsWidget::setMaxHeight(int height)
{
    m_maxHeight = height;
}

void QBaseContactsWidget::setListHeight(int height)
{
    // For example, with a cap of 300 and height 200, 240 fits, giving a list of 200 and a panel of
    // 240; with height 280, 320 exceeds the cap, giving a panel of 300 and a list of 260.
    m_height = height + kBarHeight;
    if (m_maxHeight < height + kBarHeight) {
        m_height = m_maxHeight;
        // qMax keeps a cap below the bar height from giving a negative list height.
        ui->contactsListWidget->setFixedHeight(qMax(0, m_maxHeight - kBarHeight));
        setFixedHeight(qMax(0, m_maxHeight));
    } else {
        ui->contactsListWidget->setFixedHeight(height);
        setFixedHeight(height + kBarHeight);
    }
}

void QBaseContactsWidget::setCount(int shown, int total)
{
    m_total = total;
    ui->lblContactsCount->setText(QString("%1/%2").arg(shown).arg(total));
}

QString QBaseContactsWidget::countText() const
{
    return ui->lblContactsCount->text();
}

QString QBaseContactsWidget::nameText() const
{
    return ui->lblContactsName->text();
}

void QBaseContactsWidget::slotTranslatorLanguage()
{
    if (m_title == QLatin1String("Contacts")) {
        ui->lblContactsName->setText(tr("Contacts"));
    }
}

void QBaseContactsWidget::showExpanded()
{
    IconHelper::Instance()->setIcon(ui->btnDropdown, m_isExpanded ? kGlyphExpanded : kGlyphCollapsed, kGlyphSize);
    ui->contactsListWidget->setVisible(m_isExpanded);
}

void QBaseContactsWidget::mousePressEvent(QMouseEvent *event)
{
    m_isExpanded = !m_isExpanded;
    showExpanded();
    // When collapsed only the 40-pixel bar remains; when expanded, m_height is restored, and it is
    // still kBarHeight until setListHeight is first called.
    setFixedHeight(m_isExpanded ? m_height : kBarHeight);
    QWidget::mousePressEvent(event);
}
