// GUI thread only.
#include "CallWidget.h"
#include "ui_CallWidget.h"

#include "CGlobalInstance.h"
#include "CallOut.h"

#include <QCloseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QtDebug>

CallWidget::CallWidget(std::string number, QWidget *parent, int giveUpMs)
    : QWidget(parent), ui(new Ui::CallWidget), m_number(std::move(number))
{
    ui->setupUi(this);
    // A frameless, always-on-top sub-window that is shown without activating, so a call starting
    // does not take the focus from the window in use.
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    ui->slblSip->setText(tr("Calling:"));
    // The dialled text is shown as it stands and is never read as rich text.
    ui->lblSipNumber->setTextFormat(Qt::PlainText);
    ui->lblSipNumber->setText(QString::fromStdString(m_number));
    ui->m_btnHangUp->setIcon(QIcon(":/icons/endcall"));
    connect(ui->m_btnHangUp, &QToolButton::clicked, this, &CallWidget::hangUp);

    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(giveUpMs);
    // The give-up timer starts with the widget; its timeout closes only a widget still visible, so
    // a widget already closed by hang-up or success is not closed again.
    connect(&m_giveUp, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            close();
        }
    });
    m_giveUp.start();
}

CallWidget::~CallWidget()
{
    delete ui;
}

void CallWidget::hangUp()
{
    // With no facade the call is not hung up on the service, but the widget still closes.
    if (g_interface != nullptr) {
        g_interface->SipHangUp(m_number);
    }
    close();
}

void CallWidget::slotCallSuccess(std::string sip)
{
    // Only the dialled party itself: another room system joining says
    // nothing about this call ("sip:1001" is not "sip:100").
    if (CallOut::isCalledParty(m_number, sip)) {
        close();
    }
}

void CallWidget::closeEvent(QCloseEvent *event)
{
    // Hang-up, the called party joining and the give-up all end here, so the control bar hears of
    // each close and can delete the widget.
    emit sigCallWidgetClose(this);
    QWidget::closeEvent(event);
}

void CallWidget::paintEvent(QPaintEvent *event)
{
    // Drawing PE_Widget lets a style sheet's background and border paint on this plain QWidget
    // subclass.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
