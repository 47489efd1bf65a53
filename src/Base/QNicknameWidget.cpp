// The nickname overlay of the master video (see QNicknameWidget.h).
#include "QNicknameWidget.h"
#include "ui_QNicknameWidget.h"

#include <QFontMetrics>

QNicknameWidget::QNicknameWidget(QWidget *parent) : QWidget(parent), ui(new Ui::QNicknameWidget)
{
    ui->setupUi(this);
    ui->lblName->setTextFormat(Qt::PlainText);
}

QNicknameWidget::~QNicknameWidget()
{
    delete ui;
}

void QNicknameWidget::setNickname(std::string nickname)
{
    if (nickname.empty() || nickname == m_nickname) {
        return;
    }
    m_nickname = std::move(nickname);
    const QString text = QString::fromStdString(m_nickname);
    ui->lblName->setText(text);
    // The label's font comes from the style sheet once it is polished.
    ui->lblName->ensurePolished();
    setFixedWidth(QFontMetrics(ui->lblName->font()).horizontalAdvance(text) + 30);
    show();
}

void QNicknameWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    emit sigEnterWidget(corner.x(), corner.y());
}

void QNicknameWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit sigLeaveWidget();
}
