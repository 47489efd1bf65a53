#include "QBaseContactsWidget.h"

#include "IconHelper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const int kBarHeight = 40;
const QChar kGlyphExpanded(0xf107);
const QChar kGlyphCollapsed(0xf105);
} // namespace

QBaseContactsWidget::QBaseContactsWidget(QString name, QString countText, bool expanded, QWidget *parent)
    : QWidget(parent), m_bar(new QWidget(this)), m_btnDrop(new QToolButton(m_bar)), m_lblName(new QLabel(m_bar)),
      m_lblCount(new QLabel(m_bar)), m_listWidget(new QListWidget(this)), m_expanded(expanded)
{
    setObjectName("contactsWidget");
    m_bar->setObjectName("contactsBar");
    m_bar->setFixedHeight(kBarHeight);
    m_btnDrop->setObjectName("btnContactsDrop");
    m_btnDrop->setAutoRaise(true);
    m_btnDrop->setFocusPolicy(Qt::NoFocus);
    m_btnDrop->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblName->setObjectName("lblContactsName");
    m_lblCount->setObjectName("lblContactsCount");
    m_lblName->setTextFormat(Qt::PlainText);
    m_lblName->setText(name == "Contacts" ? tr("Contacts") : name);
    m_lblCount->setText(countText);

    auto *barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(10, 0, 10, 0);
    barLayout->setSpacing(6);
    barLayout->addWidget(m_btnDrop);
    barLayout->addWidget(m_lblName);
    barLayout->addStretch();
    barLayout->addWidget(m_lblCount);

    m_listWidget->setObjectName("contactsListWidget");
    m_listWidget->setFrameShape(QFrame::NoFrame);
    m_listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_listWidget->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_listWidget);
    setExpanded(expanded);
}

QBaseContactsWidget::~QBaseContactsWidget() = default;

void QBaseContactsWidget::setBarVisible(bool visible)
{
    m_bar->setVisible(visible);
}

bool QBaseContactsWidget::isBarVisible() const
{
    return !m_bar->isHidden();
}

void QBaseContactsWidget::setMaxHeight(int height)
{
    m_maxHeight = height;
}

void QBaseContactsWidget::setListHeight(int height)
{
    m_listWidget->setFixedHeight(qMax(0, qMin(height, m_maxHeight - kBarHeight)));
    setFixedHeight(qMax(0, qMin(height + kBarHeight, m_maxHeight)));
}

void QBaseContactsWidget::setCount(int shown, int total)
{
    m_lblCount->setText(QString("%1/%2").arg(shown).arg(total));
}

QString QBaseContactsWidget::countText() const
{
    return m_lblCount->text();
}

QString QBaseContactsWidget::nameText() const
{
    return m_lblName->text();
}

void QBaseContactsWidget::setExpanded(bool expanded)
{
    m_expanded = expanded;
    IconHelper::Instance()->setIcon(m_btnDrop, expanded ? kGlyphExpanded : kGlyphCollapsed, 12);
    m_listWidget->setVisible(expanded);
}

void QBaseContactsWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        setExpanded(!m_expanded);
    }
    QWidget::mousePressEvent(event);
}
