#include "JoinMeetWidget.h"
#include "ui_JoinMeetWidget.h"

#include "CGlobalInstance.h"
#include "ResourceImages.h"
#include "TypedText.h"

#include <QIcon>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

JoinMeetWidget::JoinMeetWidget(QWidget *parent) : QWidget(parent), ui(new Ui::JoinMeetWidget)
{
    ui->setupUi(this);
    setWindowIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    // Only the close button: without the customize hint the window system
    // would add the default minimise and maximise buttons back.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setAttribute(Qt::WA_ShowModal);

    ui->edtJoinMeetId->setPlaceholderText(tr("Please input meet number"));
    ui->edtJoinMeetId->setNumberOnly();
    ui->edtJoinMeetPw->setPlaceholderText(tr("Please input meet password(Optional)"));
    ui->edtJoinMeetPw->setPasswordMode();
    // The password goes, trimmed, into the conference's stanzas (the SIP
    // dial).
    TypedText::watch(ui->edtJoinMeetPw->innerEdit(), ui->edtJoinMeetPw, TypedText::Use::Trimmed);
    connect(ui->btnJoinMeet, &QPushButton::clicked, this, &JoinMeetWidget::join);
}

JoinMeetWidget::~JoinMeetWidget()
{
    delete ui;
}

JoinMeetWidget::Failure JoinMeetWidget::classify(int result, int answerCode)
{
    if (result >= 0) {
        return Failure::None;
    }
    if (result == -2) {
        return Failure::StillOpening;
    }
    // The service answered with a refusal (a wrong password, an unknown or
    // locked meeting): the main window has already shown its message.
    if (answerCode != 0 && answerCode != 200) {
        return Failure::Refused;
    }
    return Failure::Network;
}

void JoinMeetWidget::join()
{
    if (m_joining) {
        return;
    }
    // A pasted number that holds more than digits stays marked in its field.
    if (!TypedText::accept(ui->edtJoinMeetId)) {
        return;
    }
    const QString number = ui->edtJoinMeetId->text().trimmed();
    if (number.isEmpty()) {
        emit sigMessageBox(114);
        return;
    }
    if (!TypedText::accept(ui->edtJoinMeetPw)) {
        return; // the dialog stays open with the password marked
    }
    m_joining = true; // the dialog stays alive while it joins
    close();
    m_number = number;
    m_password = ui->edtJoinMeetPw->text().trimmed();
    attemptJoin(kOpeningRetries);
}

void JoinMeetWidget::attemptJoin(int retriesLeft)
{
    TavroInterface *facade = CGlobalInstance::getInterface();
    if (facade == nullptr) {
        finish();
        return;
    }
    // The service's answer reaches the main window inside the call; a refusal
    // comes back as the main window's message signal.
    m_answerCode = 0;
    QMetaObject::Connection answer;
    if (g_mainWindow != nullptr && g_mainWindow->metaObject()->indexOfSignal("sigMessageBox(int)") >= 0) {
        answer = connect(g_mainWindow, SIGNAL(sigMessageBox(int)), this, SLOT(slotJoinAnswer(int)));
    }
    const int result = facade->JoinConference(m_number.toStdString(), m_password.toStdString());
    disconnect(answer);
    if (result == 0) {
        CGlobalInstance::setMeetingText(&meeting_info::joinPassword, m_password.toStdString());
    }

    switch (classify(result, m_answerCode)) {
    case Failure::None:
    case Failure::Refused:
        break;
    case Failure::StillOpening:
        if (retriesLeft > 0) {
            QTimer::singleShot(kOpeningRetryMs, this, [this, retriesLeft] { attemptJoin(retriesLeft - 1); });
            return;
        }
        emit sigNetworkError();
        break;
    case Failure::Network:
        emit sigNetworkError();
        break;
    }
    finish();
}

void JoinMeetWidget::finish()
{
    m_joining = false;
    // Nothing refers to a closed dialog.
    if (!isVisible()) {
        deleteLater();
    }
}

void JoinMeetWidget::slotJoinAnswer(int code)
{
    m_answerCode = code;
}

void JoinMeetWidget::slotTranslatorLanguage()
{
    setWindowTitle(tr("Join Conference"));
    ui->btnJoinMeet->setText(tr("Join"));
    ui->edtJoinMeetId->setPlaceholderText(tr("Please input meet number"));
    ui->edtJoinMeetPw->setPlaceholderText(tr("Please input meet password(Optional)"));
}

void JoinMeetWidget::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!m_joining) {
        deleteLater();
    }
}

void JoinMeetWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        join();
    }
}
