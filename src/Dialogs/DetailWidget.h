#pragma once

// The detail card of a meeting of the Meet list: a frameless pop-up beside
// the main window whose Start button joins the meeting. GUI thread.

#include <QString>
#include <QWidget>

class QTimer;

namespace Ui {
class DetailWidget;
}

class DetailWidget : public QWidget {
    Q_OBJECT

public:
    explicit DetailWidget(QWidget *parent = nullptr);
    ~DetailWidget() override;

    // startTime: milliseconds since the epoch as decimal text; length in
    // seconds. The fixed personal meeting ("CTF1") can always be started.
    void setDetail(QString title, QString number, QString type, QString startTime, int length, QString meetPassword,
                   QString moderatorText);
    // 1: the card stands right of the main window (arrow pointing left).
    void setArrowLeft(int arrowLeft);

    bool isStartEnabled() const { return m_startEnabled; }

public slots:
    void slotJoin();
    void slotTranslatorLanguage();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setStartEnabled(bool enabled);
    bool startAllowedNow() const;
    void onStartClicked();
    void onCountdown();
    void onCloseCheck();
    void setCaptions();

    Ui::DetailWidget *ui;               // owned
    QString m_number;                   // the meeting number to join
    QString m_password;                 // its meeting password
    bool m_startEnabled = true;         // mirrors btnStartMeet's enabled state
    QTimer *m_countdownTimer = nullptr; // child, made when first needed
    QTimer *m_closeTimer = nullptr;     // child
    qint64 m_startTime = 0;             // seconds since the epoch
    int m_length = 0;                   // seconds
    bool m_fixed = false;               // the fixed personal meeting
    bool m_arrowLeft = true;
};
