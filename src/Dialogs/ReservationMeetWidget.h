#pragma once

// The meeting form: schedules a new meeting or edits a reserved one and
// sends it through the facade. Reading the form is ReservationForm::read;
// this window holds the fields, the days and the calendar pop-ups. GUI
// thread.

#include "ReservationForm.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <TavroInterface.h> // conference_item

#include <optional>
#include <string>

class CalendarWidget;

namespace Ui {
class ReservationMeetWidget;
}

class ReservationMeetWidget : public QWidget {
    Q_OBJECT

public:
    explicit ReservationMeetWidget(QString userName, QWidget *parent = nullptr);
    ~ReservationMeetWidget() override;

    // Loads a reserved meeting for editing.
    void setEditConference(const conference_item &item);

    // What the fields hold now, as Commit reads them (the generated
    // moderator password is left empty).
    ReservationForm::Values values() const;
    // The meeting being edited (empty for a new meeting).
    const std::string &meetingId() const { return m_meetingId; }
    QDate startDay() const { return m_startDay; }
    QDate endDay() const { return m_endDay; }
    int fullHeight() const { return m_fullHeight; }
    // The calendar pop-up opened last (null once it has gone).
    CalendarWidget *calendar() const;

signals:
    void sigReserveConferenceSuccess();

public slots:
    void slotTranslatorLanguage();
    void commit();

private:
    void setGlyphs();
    void setPlaceholders();
    void showDays();
    void rebuildTimes();
    void stepDay(int days);
    void setPeriodic(bool periodic);
    CalendarWidget *openCalendar(const QDate &minimum, const QDate &day, int y, int showY);
    void openStartCalendar();
    void openEndCalendar();

    Ui::ReservationMeetWidget *ui; // owned
    std::string m_meetingId;       // empty for a new meeting; kept until a commit succeeds
    QString m_userName;
    QString m_defaultSubject; // the subject a new form starts with, in the current language
    QDate m_startDay;
    QDate m_endDay;
    QStringList m_timeList;                          // fills intervalComboBox
    int m_fullHeight = 0;                            // the height with the repeat rows shown
    std::optional<ReservationForm::Loaded> m_loaded; // the edited meeting as loaded
    QPointer<CalendarWidget> m_calendar;             // child; deletes itself when it closes
};
