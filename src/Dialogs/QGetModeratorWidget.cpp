// GUI thread only.
#include "QGetModeratorWidget.h"
#include "ui_QGetModeratorWidget.h"

#include "CGlobalInstance.h"
#include "TypedText.h"

#include <QKeyEvent>

QGetModeratorWidget::QGetModeratorWidget(QWidget *parent) : QWidget(parent), ui(new Ui::QGetModeratorWidget)
{
    ui->setupUi(this);
    setWindowTitle(tr("GetModerator"));
    setWindowIcon(QIcon(":/images/logo"));
    // Unlike the other dialogs it also stays on top, so the prompt is not hidden behind the
    // conference window while the user waits for the answer.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                    Qt::WindowStaysOnTopHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowModal);
    // The typed characters are shown masked.
    ui->lineEdit->setEchoMode(QLineEdit::Password);
    ui->lineEdit->setPlaceholderText(tr("Please input moderator password"));
    // The password is sent trimmed.
    TypedText::watch(ui->lineEdit, nullptr, TypedText::Use::Trimmed);
    connect(ui->btnOK, &QPushButton::clicked, this, &QGetModeratorWidget::getModerator);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

QGetModeratorWidget::~QGetModeratorWidget()
{
    delete ui;
}

void QGetModeratorWidget::getModerator()
{
    // Without the facade, or when TypedText::accept refuses the entry's text, nothing is sent and
    // the dialog stays as it is.
    if (g_interface == nullptr || !TypedText::accept(ui->lineEdit)) {
        return;
    }
    // The answer arrives through the facade's callback; the dialog stays.
    g_interface->GetModerator(CGlobalInstance::meetingText(&meeting_info::conferenceId),
                              ui->lineEdit->text().trimmed().toStdString());
}

void QGetModeratorWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter with Cancel focused closes the dialog; with focus anywhere else it sends the
        // claim, the same as OK.
        if (ui->btnCancel->hasFocus()) {
            close();
        } else {
            getModerator();
        }
    }
    // Every other key stops here.
}
