// GUI thread only.
#include "QConferenceDelayWidget.h"
#include "ui_QConferenceDelayWidget.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"

#include <QKeyEvent>
#include <QtDebug>

QConferenceDelayWidget::QConferenceDelayWidget(QWidget *parent) : QWidget(parent), ui(new Ui::QConferenceDelayWidget)
{
    ui->setupUi(this);
    // Without the customize hint the window manager keeps its minimise and
    // maximise buttons.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setAttribute(Qt::WA_ShowModal);
    // The widget is modal while shown and deletes itself when closed, whether by Cancel, by the
    // title bar or after a successful extension, so no caller may use its pointer after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/images/logo"));
    setWindowTitle(tr("Conference Delay"));
    // The spin box value is sent as the extension in minutes; it can be 1 to 60 and starts at 15.
    ui->spinBox->setRange(1, 60);
    ui->spinBox->setSingleStep(1);
    ui->spinBox->setValue(15);
    // An empty message holds none of the numbers, so until the service's message comes the label
    // has no warning part and begins with ", ".
    setNotice(std::string());
    connect(ui->btnDelay, &QPushButton::clicked, this, &QConferenceDelayWidget::delayConference);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

QConferenceDelayWidget::~QConferenceDelayWidget()
{
    delete ui;
}

QString QConferenceDelayWidget::noticeFor(const std::string &msg)
{
    QString notice;
    // "15" is tested before '5' because "15" also contains '5': "closes in 15" gives the 15 minute
    // text, not the 5 minute one. Any message with a 5 but with neither "15" nor "10", such as
    // "25", gets the 5 minute text.
    if (msg.find("15") != std::string::npos) {
        notice = tr("The conference room will be closed in 15 minutes");
    } else if (msg.find("10") != std::string::npos) {
        notice = tr("The conference room will be closed in 10 minutes");
    } else if (msg.find('5') != std::string::npos) {
        notice = tr("The conference room will be closed in 5 minutes");
    }
    return notice + ", " + tr("whether to delay conference time(minute)");
}

void QConferenceDelayWidget::setNotice(std::string msg)
{
    ui->lblDelay->setText(noticeFor(msg));
    // The wrapped notice may need more lines than the designed height
    // holds; the window grows to the height its width needs.
    ensurePolished();
    // The label's wrapping is measured at the current width, with the style applied first. The
    // window only grows, never shrinks; a result of -1 (no height-for-width layout) never resizes
    // it.
    const int needed = heightForWidth(width());
    if (needed > height()) {
        resize(width(), needed);
    }
}

QString QConferenceDelayWidget::noticeText() const
{
    return ui->lblDelay->text();
}

QSpinBox *QConferenceDelayWidget::spinBox() const
{
    return ui->spinBox;
}

void QConferenceDelayWidget::delayConference()
{
    // The role may have gone since the warning arrived.
    if (!ConferenceActions::userIsModerator()) {
        qInfo() << "QConferenceDelayWidget: not moderator, nothing sent";
        return;
    }
    // Only a 0 result closes, and so deletes, the dialog; on any other result it stays open for
    // another try or Cancel.
    if (g_interface->ExtendConference(CGlobalInstance::meetingText(&meeting_info::conferenceId),
                                      ui->spinBox->value()) == 0) {
        close();
    }
}

void QConferenceDelayWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter with Cancel focused cancels; with focus anywhere else, such as the spin box or the
        // Delay button, it extends the meeting.
        if (ui->btnCancel->hasFocus()) {
            close();
        } else {
            delayConference();
        }
    }
    // Every other key stops here.
}
