#pragma once

// The detail card of a meeting of the Meet list: a frameless pop-up beside
// the main window whose Start button joins the meeting. GUI thread.

#include "DetailCard.h"

#include <QString>

namespace Ui {
class DetailWidget;
}

class DetailWidget : public DetailCard {
    Q_OBJECT

public:
    explicit DetailWidget(QWidget *parent = nullptr);
    ~DetailWidget() override;

    // startTime: milliseconds since the epoch as decimal text; length in
    // seconds. The fixed personal meeting ("CTF1") can always be started.
    void setDetail(QString title, QString number, QString type, QString startTime, int length, QString meetPassword,
                   QString moderatorText);

public slots:
    void slotJoin() override;
    void slotTranslatorLanguage();

protected:
    void onCountdown() override;

private:
    bool startAllowedNow() const;
    void setCaptions();

    Ui::DetailWidget *ui;   // owned
    QString m_number;       // the meeting number to join
    QString m_password;     // its meeting password
    qint64 m_startTime = 0; // seconds since the epoch
    int m_length = 0;       // seconds
    bool m_fixed = false;   // the fixed personal meeting
};
