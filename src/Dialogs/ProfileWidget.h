#pragma once

// The user's own profile card: picture, login name, e-mail address, display
// name and telephone, and "Edit", which opens the account page of the
// service in the browser (and says so when no browser can be started).
// Modal, deleted when closed. GUI thread only.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <string>

namespace Ui {
class ProfileWidget;
}

class ProfileWidget : public QWidget {
    Q_OBJECT

public:
    ProfileWidget(std::string account, std::string email, std::string userName, std::string phone,
                  QWidget *parent = nullptr);
    ~ProfileWidget() override;

    Ui::ProfileWidget *form() const { return ui; }

    // The account page of the service `server` ("host" or "host:port"):
    // "https://" server "/index.html"; an invalid address when the text is
    // not a plain host with an optional port.
    static QUrl editUrl(const QString &server);

public slots:
    void slotTranslatorLanguage();

private:
    void showTexts();
    void editProfile();

    Ui::ProfileWidget *ui; // owned
    QString m_account;
    QString m_email;
    QString m_userName;
    QString m_phone;
};
