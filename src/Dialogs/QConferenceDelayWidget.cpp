#include "QConferenceDelayWidget.h"

#include "CGlobalInstance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QConferenceDelayWidget::QConferenceDelayWidget(QWidget *parent)
    : QWidget(parent), m_lblNotice(new QLabel(this)), m_spinBox(new QSpinBox(this)), m_btnOk(new QPushButton(this)),
      m_btnCancel(new QPushButton(this))
{
    setObjectName("QConferenceDelayWidget");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("Meeting"));
    setMinimumWidth(320);

    m_lblNotice->setObjectName("lblDelayNotice");
    m_lblNotice->setWordWrap(true);
    m_spinBox->setObjectName("spinDelayMinutes");
    m_spinBox->setRange(1, 60);
    m_spinBox->setValue(15);
    m_btnOk->setObjectName("btnDelayOk");
    m_btnOk->setText(tr("OK"));
    m_btnCancel->setObjectName("btnDelayCancel");
    m_btnCancel->setText(tr("Cancel"));
    setNotice(std::string());

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 15);
    layout->setSpacing(12);
    layout->addWidget(m_lblNotice);
    layout->addWidget(m_spinBox);
    layout->addLayout(buttons);

    connect(m_btnOk, &QPushButton::clicked, this, &QConferenceDelayWidget::slotConfirm);
    connect(m_btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

QConferenceDelayWidget::~QConferenceDelayWidget() = default;

void QConferenceDelayWidget::setNotice(std::string msg)
{
    QString warning;
    if (msg.find("15") != std::string::npos) {
        warning = tr("The conference room will be closed in 15 minutes");
    } else if (msg.find("10") != std::string::npos) {
        warning = tr("The conference room will be closed in 10 minutes");
    } else if (msg.find('5') != std::string::npos) {
        warning = tr("The conference room will be closed in 5 minutes");
    }
    m_lblNotice->setText(warning + ", " + tr("whether to delay conference time(minute)"));
}

QString QConferenceDelayWidget::noticeText() const
{
    return m_lblNotice->text();
}

void QConferenceDelayWidget::slotConfirm()
{
    if (CGlobalInstance::getInterface()->ExtendConference(CGlobalInstance::meetingText(&meeting_info::conferenceId),
                                                          m_spinBox->value()) == 0) {
        close();
    }
}
