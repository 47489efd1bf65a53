#pragma once

// The detail card of a meeting of the Reservation list: a frameless pop-up
// beside the main window that shows the meeting and its repeat rule and
// starts, edits, shares or deletes it. GUI thread.

#include "DetailCard.h"

#include <QString>

#include <string>

namespace Ui {
class DetailReservationWidget;
}

class DetailReservationWidget : public DetailCard {
    Q_OBJECT

public:
    explicit DetailReservationWidget(QWidget *parent = nullptr);
    ~DetailReservationWidget() override;

    // startTime and cycleEndDay: milliseconds since the epoch as decimal
    // text; length in seconds; cycle 1 for a repeating meeting, cycleDmy 0
    // daily, 1 weekly, 2 monthly.
    void setDetail(std::string meetingId, QString title, QString number, QString startTime, int length,
                   QString meetPassword, QString ownerPassword, int cycle, int cycleDmy, QString cycleEndDay);

signals:
    void sigDeleteConference();
    void sigEditConference(std::string id);

public slots:
    void slotJoin() override;
    void slotTranslatorLanguage();

protected:
    void onCountdown() override { applyTimeRule(); }

private:
    void applyTimeRule(); // Start from 900 s before the start on; Edit until then
    void onEdit();
    void onShare();
    void onDelete();
    void setCaptions();

    Ui::DetailReservationWidget *ui; // owned
    std::string m_meetingId;         // for Edit and Delete
    QString m_number;                // for Start and the share link
    QString m_password;              // the meeting password
    qint64 m_startTime = 0;          // seconds since the epoch
};
