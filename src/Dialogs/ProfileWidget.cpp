/*
 * Shows the user's own profile card from the four texts given to the constructor, with the session
 * user's stored picture or a fallback icon, and lets Edit open the service's account page.
 * showTexts fills the labels and is called again after retranslateUi, so the account texts stay
 * shown after a language change. editProfile derives the address with editUrl from the session's
 * server text and closes the card unless no browser can be started.
 */
#include "ProfileWidget.h"
#include "ui_ProfileWidget.h"

#include "CGlobalInstance.h"
#include "IconHelper.h"
#include "MessageBox.h"
#include "Sqlite3.h"

#include <QDebug>
#include <QDesktopServices>
#include <QPixmap>

ProfileWidget::ProfileWidget(std::string account, std::string email, std::string userName, std::string phone,
                             QWidget *parent)
    : QWidget(parent), ui(new Ui::ProfileWidget), m_account(QString::fromStdString(account)),
      m_email(QString::fromStdString(email)), m_userName(QString::fromStdString(userName)),
      m_phone(QString::fromStdString(phone))
{
    ui->setupUi(this);
    setWindowTitle(tr("Profile"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowModal);
    // Plain text, so account data holding markup is shown as typed rather than rendered.
    for (QLabel *label : {ui->lblAccount, ui->lblEmail, ui->lblUsername, ui->lblTelphone}) {
        label->setTextFormat(Qt::PlainText);
    }

    QString picture;
    // The photo is looked up under the session user's id in lower case; an empty path or a file
    // that does not exist leaves a null pixmap, which selects the icon below.
    const std::string userId = CGlobalInstance::getUserId(CGlobalInstance::sessionText(&user_session::userJid));
    Sqlite3::Instance()->getPhotoByUserId(QString::fromStdString(userId).toLower(), picture);
    const QPixmap pixmap = !picture.isEmpty() && CGlobalInstance::isFileExist(picture) ? QPixmap(picture) : QPixmap();
    if (!pixmap.isNull()) {
        ui->lblImage->setRoundPixmap(pixmap);
    } else {
        ui->lblImage->setStyleSheet("color:rgb(113,223,195);");
        IconHelper::Instance()->setIcon(ui->lblImage, QChar(0xf2be), 80);
    }
    showTexts();
    connect(ui->btnEdit, &QPushButton::clicked, this, [this]() { editProfile(); });
}

ProfileWidget::~ProfileWidget()
{
    delete ui;
}

void ProfileWidget::showTexts()
{
    ui->lblAccount->setText(m_account);
    ui->lblEmail->setText(m_email);
    ui->lblUsername->setText(m_userName);
    ui->lblTelphone->setText(m_phone);
}

void ProfileWidget::slotTranslatorLanguage()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Profile"));
    showTexts();
}

QUrl ProfileWidget::editUrl(const QString &server)
{
    const QString host = server.trimmed();
    QUrl url(QStringLiteral("https://") + host, QUrl::StrictMode);
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty()) {
        return QUrl();
    }
    url.setPath(QStringLiteral("/index.html"));
    return url;
}

void ProfileWidget::editProfile()
{
    const QUrl url = editUrl(QString::fromStdString(CGlobalInstance::sessionText(&user_session::server)));
    // An invalid address is only logged and the card still closes; only a failed launch keeps it
    // open with a box naming the address.
    if (!url.isValid()) {
        qWarning() << "profile: no valid account page address";
    } else if (!QDesktopServices::openUrl(url)) {
        // The card stays, and the user learns where the page is.
        qWarning() << "profile: no browser could be started for the account page";
        auto *box = new MessageBox(0, true);
        box->setError(
            tr("No web browser could be started. To edit your profile, open %1 in a browser.").arg(url.toString()));
        box->showCenter();
        return;
    }
    close();
}
