#pragma once

// One row of the recent-calls list: the peer's picture (grey while the peer
// is offline), name, the call's length, date, time and direction. While the
// pointer is over the row of an online peer, two call buttons stand in for
// the date, time and direction. GUI thread only.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

namespace Ui {
class RecentsItem;
}

class RecentsItem : public QWidget {
    Q_OBJECT

public:
    // callType: 1 for a call the user made, 0 for one the user received.
    RecentsItem(QString userId, QString userName, int duration, int64_t startTime, int callType, bool online,
                QWidget *parent = nullptr);
    ~RecentsItem() override;

    const std::string &userId() const { return m_userId; }
    bool isOnline() const { return m_isOnline; }
    // A call that the user received and that never connected.
    bool isMissedCall() const { return m_duration == 0 && m_callType == 0; }
    Ui::RecentsItem *form() const { return ui; }

    // "hh:mm:ss" of a length in seconds.
    static QString durationText(int seconds);

signals:
    void sigRinging(std::string userId, int callType, std::string nickName, int64_t time);

public slots:
    // The peer's presence changed (ids compared in lower case).
    void slotUpdateRecentItemStatus(std::string userId, bool onLine);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // A row that moved under a still pointer (a new call went on top) has
    // the pointer looked at again: the buttons stay with the pointer.
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();
    void showCallButtons(bool show);
    void call(bool video);

    Ui::RecentsItem *ui;  // owned
    std::string m_userId; // lower case
    std::string m_userName;
    int m_duration;
    int64_t m_startTime;
    int m_callType;
    bool m_isOnline;
    QString m_photoPath; // the peer's cached picture, empty when none
};
