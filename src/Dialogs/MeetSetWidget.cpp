/*
 * Edits the personal meeting's meeting and moderator passwords. The constructor reads both
 * passwords from the facade, keeping the stored ones if that read fails, and reads the ini flag
 * for a random moderator password; it then fills the fields. applyModeratorRule makes the
 * moderator field read-only while random is on. commit checks both fields and sends the passwords
 * with SetMeetingPasswords. Only when that succeeds does it store them and the flag, then close.
 * In keyPressEvent, Enter acts on the focused button or commits.
 */
#include "MeetSetWidget.h"
#include "ui_MeetSetWidget.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "ResourceImages.h"
#include "TypedText.h"

#include <QIcon>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QToolTip>

namespace {

// Ini key of the random-moderator choice. The constructor reads it; commit writes it only after
// the facade has accepted the passwords.
const char *const kAutoGenerationKey = "/MeetSet/autoGeneration";
// Longest text the edits take, the same 8 as the upper bound of isValidPassword's 4-to-8 rule.
constexpr int kPasswordMaxLength = 8;

} // namespace

MeetSetWidget::MeetSetWidget(std::string meetId, QWidget *parent) : QWidget(parent), ui(new Ui::MeetSetWidget)
{
    ui->setupUi(this);
    setWindowIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    // Only the close button: without the customize hint the window system
    // would add the default minimise and maximise buttons back.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setAttribute(Qt::WA_ShowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    // Digits only; a pasted password that holds more stays marked to mend.
    TypedText::digitsOnly(ui->edtMeetPw, nullptr, TypedText::Use::AsTyped, kPasswordMaxLength);
    TypedText::digitsOnly(ui->edtModeratorPw, nullptr, TypedText::Use::AsTyped, kPasswordMaxLength);

    ui->edtMeetId->setText(QString::fromStdString(meetId));

    // A failed read leaves the values read at sign-in.
    std::string meetPassword = CGlobalInstance::meetingText(&meeting_info::meetPassword);
    std::string ownerPassword = CGlobalInstance::meetingText(&meeting_info::ownerPassword);
    if (TavroInterface *facade = CGlobalInstance::getInterface()) {
        if (facade->GetUserInfo(meetPassword, ownerPassword) == 0) {
            CGlobalInstance::setMeetingText(&meeting_info::meetPassword, meetPassword);
            CGlobalInstance::setMeetingText(&meeting_info::ownerPassword, ownerPassword);
        }
    }

    // Random is on by default only when there is no ini file at all. An existing file without the
    // key gives false.
    bool random = true;
    const QString iniPath = CGlobalInstance::getIniPath();
    if (CGlobalInstance::isFileExist(iniPath)) {
        random = QSettings(iniPath, QSettings::IniFormat).value(kAutoGenerationKey, false).toBool();
    }
    ui->btnRandom->setChecked(random);

    const QString placeholder = tr("Please input 4-8 digit password");
    if (!meetPassword.empty()) {
        ui->edtMeetPw->setText(QString::fromStdString(meetPassword));
    } else {
        ui->edtMeetPw->setPlaceholderText(placeholder);
    }
    // A stored moderator password is shown only when random is off. With random on, the field
    // keeps a placeholder, which applyModeratorRule below replaces with the random hint.
    if (!ownerPassword.empty() && !ui->btnRandom->isChecked()) {
        ui->edtModeratorPw->setText(QString::fromStdString(ownerPassword));
    } else {
        ui->edtModeratorPw->setPlaceholderText(placeholder);
    }
    // Called by hand for the initial state. The toggled connection is made only after setChecked,
    // so it does not fire for the value read from the ini file.
    applyModeratorRule(random);

    connect(ui->btnRandom, &QCheckBox::toggled, this, &MeetSetWidget::applyModeratorRule);
    connect(ui->btnCommit, &QPushButton::clicked, this, &MeetSetWidget::commit);
    connect(ui->btnCancel, &QPushButton::clicked, this, &MeetSetWidget::close);
}

MeetSetWidget::~MeetSetWidget()
{
    delete ui;
}

void MeetSetWidget::applyModeratorRule(bool random)
{
    ui->edtModeratorPw->setReadOnly(random);
    ui->edtModeratorPw->setPlaceholderText(random ? tr("Random Generation") : tr("Please input 4-8 digit password"));
}

// The whole text must be 4 to 8 ASCII digits: 1234 and 12345678 pass, while 123 and 123456789
// fail. An empty text fails too, which is why commit skips this check for an empty meeting
// password.
bool MeetSetWidget::isValidPassword(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4,8}$"));
    return digits.match(text).hasMatch();
}

void MeetSetWidget::commit()
{
    // The meeting password may stay empty (no password); a typed moderator
    // password may not. Whatever is given has 4 to 8 digits, as the hint says.
    // A pasted character that is not a digit is named first.
    if (!TypedText::accept(ui->edtMeetPw) || (!ui->btnRandom->isChecked() && !TypedText::accept(ui->edtModeratorPw))) {
        return;
    }
    // The meeting field is checked first, so when both fields are wrong the tooltip points at the
    // meeting field.
    QLineEdit *wrong = nullptr;
    if (!ui->edtMeetPw->text().isEmpty() && !isValidPassword(ui->edtMeetPw->text())) {
        wrong = ui->edtMeetPw;
    } else if (!ui->btnRandom->isChecked() && !isValidPassword(ui->edtModeratorPw->text())) {
        wrong = ui->edtModeratorPw;
    }
    if (wrong != nullptr) {
        wrong->setFocus();
        wrong->selectAll();
        // The tooltip sits just below the field's bottom-left corner.
        QToolTip::showText(wrong->mapToGlobal(QPoint(0, wrong->height())), tr("Please input 4-8 digit password"),
                           wrong);
        return;
    }
    const std::string meetPassword = ui->edtMeetPw->text().toStdString();
    // A generated moderator password is never shown here.
    const std::string ownerPassword =
        (ui->btnRandom->isChecked() ? CommonHelper::getRandomNumber() : ui->edtModeratorPw->text()).toStdString();
    TavroInterface *facade = CGlobalInstance::getInterface();
    // A missing facade or a non-zero result leaves the dialog open and changes nothing that is
    // stored.
    if (facade == nullptr || facade->SetMeetingPasswords(meetPassword, ownerPassword) != 0) {
        return;
    }
    CGlobalInstance::setMeetingText(&meeting_info::meetPassword, meetPassword);
    CGlobalInstance::setMeetingText(&meeting_info::ownerPassword, ownerPassword);
    QSettings(CGlobalInstance::getIniPath(), QSettings::IniFormat)
        .setValue(kAutoGenerationKey, ui->btnRandom->isChecked());
    close();
}

void MeetSetWidget::keyPressEvent(QKeyEvent *event)
{
    // Every other key stops here and is not passed on to QWidget::keyPressEvent.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return;
    }
    if (ui->btnCancel->hasFocus()) {
        close();
    } else if (ui->btnRandom->hasFocus()) {
        ui->btnRandom->toggle();
    } else {
        // Any other focus, including the commit button, commits.
        commit();
    }
}
