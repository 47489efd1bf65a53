#pragma once

// The first window: a start page, the anonymous join page and the account
// login page. Validates what the user typed, fills the session state and
// calls the facade's login or anonymous join (the latter through the device
// check). GUI thread only.

#include <QString>
#include <QWidget>

class MessageBox;
class QKeyEvent;

namespace Ui {
class LoginWidget;
}

class LoginWidget : public QWidget {
    Q_OBJECT

public:
    explicit LoginWidget(QWidget *parent = nullptr);
    ~LoginWidget() override;

    // The server that an empty server field stands for: the environment
    // variable TAVRO_SERVER when it is set (a demo or test service), else
    // the product's service.
    static QString defaultServer();

public slots:
    void slotTranslatorLanguage();
    // The anonymous join's checks, then the device check.
    void slotJoin();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initTexts();
    void loginFromStartPage();
    void loginAccount();
    void checkDevicesAndJoin();
    // Whether the join page's nickname and meeting password can go into a
    // stanza; a field that cannot is marked and shows why (TypedText).
    bool joinTextsSendable();
    void joinAnonymously();
    // Calls the facade's account login with the session fields; 0 on success.
    // A login whose signalling connection failed after the service accepted
    // it is signed out again here.
    int login();
    // Fills the session's server, user name and password from the login
    // page; shows the message and returns false when a field is empty.
    bool takeAccountFields();
    void showPage(int page);
    static MessageBox *showMessage(int code, bool withCancel = false);

    Ui::LoginWidget *ui; // owned
};
