#pragma once

// One row of the contacts list: the contact's picture (grey when offline),
// name and client type, and two call buttons shown while the pointer is over
// an online row. A call checks the local devices, sends an invitation
// through the facade and reports it with sigRinging. GUI thread only.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

namespace Ui {
class ContactItem;
}

class PictureFetcher;
class QImage;
class QToolButton;

class ContactItem : public QWidget {
    Q_OBJECT

public:
    ContactItem(std::string userId, QString photoUrl, QString userName, bool online, QString clientType,
                QWidget *parent = nullptr);
    ~ContactItem() override;

    const std::string &userId() const { return m_userId; }
    bool isOnline() const { return m_isOnline; }
    // The contact came online or went offline: the row shows it where it
    // stands (picture, client type, call buttons under the pointer).
    void setOnline(bool online);
    Ui::ContactItem *form() const { return ui; }

    // The glyph of a client type: the first of "pc-win", "web", "ios",
    // "android" that the text contains; a null character for none.
    static QChar clientGlyph(const QString &clientType);

signals:
    // A call from this row was sent (time: seconds since 1970 of the invitation).
    void sigRinging(std::string userId, int callType, std::string nickName, int64_t time);

public slots:
    // The ringing window of a call to `userId` has ended: the greyed call
    // button comes back.
    void slotRingingStatus(std::string userId);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // A row that moved under a still pointer (rows came or went above it)
    // has the pointer looked at again: the buttons stay with the pointer.
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadPhoto();
    void setClientType();
    void showButtons(bool callButtons);
    void showPicture(const QString &path);
    void onPictureFetched(const QString &path, const QImage &picture);
    void call(bool video);

    Ui::ContactItem *ui; // owned
    bool m_isOnline;
    bool m_isVideoCall = false; // the last call sent from this row was a video call
    QString m_photoUrl;
    QString m_photoPath;  // the cached picture, empty when none
    std::string m_userId; // lower case
    std::string m_userName;
    QString m_clientType;
    PictureFetcher *m_fetcher = nullptr; // child, while a picture is fetched
};
