#pragma once

// The rules of the meeting form, as pure functions: the start times a day
// offers, local day and time to an instant (clock changes included), the
// subject's character check, and reading the whole form into a
// reservation_request or a refusal with its message. No state; the form
// calls them on the GUI thread.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <TavroInterface.h> // reservation_request

#include <optional>
#include <string>

namespace ReservationForm {

// The longest subject that can be typed.
constexpr int kSubjectMaxLength = 20;

// The instant (milliseconds since the epoch) of a local day and time of day.
// A time that occurs twice (clocks going back) is its first occurrence; a
// time that the clocks skip does not exist and gives nothing.
std::optional<qint64> localMillis(const QDate &day, const QTime &time);

// The start times ("hh:mm") offered for a day: for now's own day the quarter
// hours after the one that holds now, up to 23:45 (none after 23:45); for
// any other day all 96. A kept time (an edited meeting's own start on its
// own day) is added in order when the list lacks it.
QStringList startTimes(const QDate &day, const QDateTime &now, const QString &keep = QString());

// The first character of the subject that a subject may not hold, or an
// empty text when it has none: punctuation as itself, a character that
// cannot go into a stanza or a control character by its name ("U+FFFE",
// "U+0009", TypedText).
QString forbiddenCharacter(const QString &subject);

// The subject a new meeting starts with: the user name followed by the
// language's suffix, cut to the subject's length (never inside a pair of
// surrogates), with every character a subject may not hold turned into "_".
QString defaultSubject(const QString &userName, const QString &suffix);

// An edited meeting as it was loaded: the form sends its own values for the
// parts the user left unchanged.
struct Loaded {
    QString title;
    QDate startDay;
    QString startTime; // "hh:mm"
    qint64 startMillis = 0;
    int hours = 0;
    int minutes = 0;
    uint32_t lengthTime = 0; // seconds
    bool periodic = false;
    QDate endDay;
    qint64 cycleEndDay = 0; // milliseconds
};

// What the form holds when Commit is pressed. The subject's character check
// applies to a typed subject; an edited meeting's own title passes as it is.
struct Values {
    QString subject; // as typed (trimmed here)
    QDate startDay;
    QString startTime; // "hh:mm"; empty when the day offers none
    int hours = 0;
    int minutes = 0;
    bool periodic = false;
    int cycleDmy = 0; // 0 daily, 1 weekly, 2 monthly
    QDate endDay;
    QString meetPassword;
    QString moderatorPassword;
    QString generatedPassword; // used when moderatorPassword is empty
    bool autoRecord = false;
    QString videoNum;             // digits or empty
    std::string meetingId;        // empty for a new meeting
    std::optional<Loaded> loaded; // set for an edit
};

// A request to send, or the refusal's message (translated, context
// "ReservationMeetWidget").
struct Result {
    bool ok = false;
    reservation_request request;
    QString message;
};

// Reads the form at the clock's now.
Result read(const Values &values, const QDateTime &now);

} // namespace ReservationForm
