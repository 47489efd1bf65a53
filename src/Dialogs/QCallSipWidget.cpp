// GUI thread only.
#include "QCallSipWidget.h"
#include "ui_QCallSipWidget.h"

#include "CGlobalInstance.h"
#include "CallOut.h"
#include "ConferenceActions.h"
#include "TypedText.h"

#include <QKeyEvent>
#include <QtDebug>

QCallSipWidget::QCallSipWidget(int mode, QWidget *parent)
    : QWidget(parent), ui(new Ui::QCallSipWidget), m_mode(mode == Phone ? Phone : Sip)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(":/images/logo"));
    // Without the customize hint the window manager keeps its minimise and
    // maximise buttons.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowModal);
    ui->edtSip->setFocus();
    // A character that no stanza can hold is marked as it is typed; the
    // number is dialled trimmed, so a break at its end is dropped.
    TypedText::watch(ui->edtSip, nullptr, TypedText::Use::Trimmed);

    ui->comboBox->clear();
    ui->comboBox->addItem("SIP");
    ui->comboBox->addItem("H323");
    ui->comboBox->setCurrentIndex(0);

    ui->btnSipCancel->setText(tr("Cancel"));
    ui->btnSipOk->setText(tr("OK"));
    if (m_mode == Phone) {
        setWindowTitle(tr("CallPhone"));
        ui->lblSipText->setText(tr("Please input the phone number"));
        ui->slblText_1->setText(tr("Dial the fixed number, please add area code"));
        ui->slblText_2->setText(tr("e.g. 01012345678"));
        ui->slblText_1->show();
        ui->slblText_2->show();
        ui->comboBox->hide();
    } else {
        setWindowTitle(tr("CallSip"));
        ui->lblSipText->setText(tr("Please input the sip number"));
        ui->slblText_1->hide();
        ui->slblText_2->hide();
        ui->comboBox->show();
    }

    connect(ui->btnSipOk, &QPushButton::clicked, this, &QCallSipWidget::dial);
    connect(ui->btnSipCancel, &QPushButton::clicked, this, &QWidget::close);
}

QCallSipWidget::~QCallSipWidget()
{
    delete ui;
}

std::optional<std::string> QCallSipWidget::dialText(int mode, const QString &typed, const QString &protocol)
{
    return mode == Phone ? CallOut::phoneDial(typed) : CallOut::sipDial(typed, protocol);
}

void QCallSipWidget::dial()
{
    // A refused character keeps the watch's mark and says why; only then is
    // the number's form judged, so the border set here never hides it.
    if (!TypedText::accept(ui->edtSip)) {
        return;
    }
    const std::optional<std::string> text = dialText(m_mode, ui->edtSip->text(), ui->comboBox->currentText());
    if (!text) {
        ui->edtSip->setStyleSheet("border:1px solid red;");
        return;
    }
    ui->edtSip->setStyleSheet(QString());
    // The role may have gone while the dialog was open.
    if (!ConferenceActions::userIsModerator()) {
        qInfo() << "QCallSipWidget: not moderator, nothing dialled";
        return;
    }
    if (m_mode == Sip) {
        if (g_interface->SipCallOut(*text) != 0) {
            ConferenceActions::showRefusal(100025, ConferenceActions::RefusalLook::Plain);
            return;
        }
    } else {
        int code = 0;
        if (g_interface->PhoneCallOut(*text, &code) != 0) {
            ConferenceActions::showRefusal(100026, ConferenceActions::RefusalLook::Plain);
            return;
        }
    }
    emit sigCallSuccess(*text);
    close();
}

void QCallSipWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (ui->btnSipCancel->hasFocus()) {
            close();
        } else {
            dial();
        }
    }
}
