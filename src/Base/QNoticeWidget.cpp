// GUI thread.
#include "QNoticeWidget.h"
#include "ui_QNoticeWidget.h"

#include "IconHelper.h"

#include <QTimer>

// The window flags, the form and the timer are all set up here, so a notice starts counting its
// two seconds from construction, not from when it is shown.
QNoticeWidget::QNoticeWidget(int index, int type, QRect area, QWidget *parent)
    : QWidget(parent), ui(new Ui::QNoticeWidget)
{
    // The flags before the children (set later, they restyle every child).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    ui->setupUi(this);
    IconHelper::Instance()->setIcon(ui->m_btnClose, QChar(0xF00D), QString(), 16);
    ui->m_lblIcon->setStyleSheet("image:url(:/images/right);");
    // The position is computed after setupUi, so it uses the form's designed size; computed
    // earlier, size() would still be the default widget size.
    move(noticePosition(area, size(), index));

    ui->m_lblTitle->setText(tr("Information"));
    ui->m_lblContent->setText(noticeText(type));

    // With this notice as the timer's context object, the timeout is dropped if the owner deletes
    // the notice first.
    QTimer::singleShot(kTimeoutMs, this, &QNoticeWidget::slotTimeout);
    // The close button only asks the owner to remove the notice; unlike the timeout, it does not
    // close it first.
    connect(ui->m_btnClose, &QToolButton::clicked, this, [this]() { emit sigCloseWidget(this); });
}

QNoticeWidget::~QNoticeWidget()
{
    delete ui;
}

// Types 0 to 12 are the service's notices; an unknown type gives an empty content label.
QString QNoticeWidget::noticeText(int type)
{
    switch (type) {
    case 0:
        return tr("new participant comes into conference");
    case 1:
        return tr("participant leaves from conference");
    case 2:
        return tr("update master screen success");
    case 3:
        return tr("You are moderator now");
    case 4:
        return tr("grant moderator success");
    case 5:
        return tr("lock conference success");
    case 6:
        return tr("unlock conference success");
    case 7:
        return tr("kick out participant success");
    case 8:
        return tr("Lost morderator,conference will be close in 5 mins");
    case 9:
        return tr("mute conference audio");
    case 10:
        return tr("unmute conference audio");
    case 11:
        return tr("mute conference video");
    case 12:
        return tr("unmute conference video");
    case kSharedWindowClosed:
        return tr("The shared window was closed: sharing has ended");
    default:
        return QString();
    }
}

// QRect::right() is left + width - 1. Example: area (0, 0, 1280, 720), size 300 x 80, index 2
// gives x = 1279 - 300 - 20 = 959 and y = 0 + 2 * (80 + 20) = 200.
QPoint QNoticeWidget::noticePosition(const QRect &area, const QSize &size, int index)
{
    return QPoint(area.right() - size.width() - 20, area.top() + index * (size.height() + 20));
}

void QNoticeWidget::slotTranslatorLanguage() {}

void QNoticeWidget::slotTimeout()
{
    // Hidden before the owner is told, and nothing after the emit touches the object, so the owner
    // may delete it from its slot.
    close();
    emit sigCloseWidget(this);
}
