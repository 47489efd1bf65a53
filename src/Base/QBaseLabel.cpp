// GUI thread.
#include "QBaseLabel.h"
#include "ResourceImages.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// The layout is created without a parent and is taken over by the widget in setLayout below.
QBaseLabel::QBaseLabel(QWidget *parent)
    : QLabel(parent), m_btnIcon(new QPushButton(this)), m_btnText(new QPushButton(this)), m_layout(new QVBoxLayout)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_btnIcon->setIconSize(QSize(40, 40));
    // Neither button takes keyboard focus when clicked.
    m_btnIcon->setFocusPolicy(Qt::NoFocus);
    m_btnText->setStyleSheet("font-size:14px;font-family:\"Microsoft YaHei\";");
    m_btnText->setFocusPolicy(Qt::NoFocus);
    // Stretch 2 against 1 gives the icon twice the text's share of the extra height.
    m_layout->addWidget(m_btnIcon, 2, Qt::AlignHCenter);
    m_layout->addWidget(m_btnText, 1, Qt::AlignHCenter);
    setLayout(m_layout);
    // Both buttons forward to the same signal, so a click on either is a click on the entry.
    connect(m_btnIcon, &QPushButton::clicked, this, [this]() { emit clicked(); });
    connect(m_btnText, &QPushButton::clicked, this, [this]() { emit clicked(); });
}

QBaseLabel::~QBaseLabel() = default;

void QBaseLabel::setIconAndText(const QString &iconPath, const QString &text)
{
    // The icon comes from ResourceImages by path; the text button keeps its style sheet.
    m_btnIcon->setIcon(ResourceImages::icon(iconPath));
    m_btnText->setText(text);
}

void QBaseLabel::setSelected(const QString &normalIconPath, const QString &selectedIconPath, bool selected)
{
    if (selected) {
        m_btnIcon->setIcon(ResourceImages::icon(selectedIconPath));
        // Each branch replaces the text button's whole style sheet instead of adding to it.
        m_btnText->setStyleSheet("color:rgb(113,223,195);font-family:Microsoft YaHei;");
    } else {
        m_btnIcon->setIcon(ResourceImages::icon(normalIconPath));
        m_btnText->setStyleSheet("color:rgb(0,0,0);font-family:Microsoft YaHei;");
    }
}

void QBaseLabel::setLabelText(const QString &text)
{
    m_btnText->setText(text);
}

void QBaseLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release over the label outside both buttons also counts; accepting it keeps the release
    // from reaching the parent.
    emit clicked();
    event->accept();
}
