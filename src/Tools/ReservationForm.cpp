#include "ReservationForm.h"

#include "CommonHelper.h"
#include "TypedText.h"

#include <QCoreApplication>

#include <algorithm>
#include <set>

namespace ReservationForm {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReservationMeetWidget", text);
}

// The characters a subject may not hold: blank, ASCII punctuation and their
// full-width and typographic forms.
const QString &forbiddenCharacters()
{
    static const QString set = QStringLiteral(" !#$%&'()*+,/:;<=>?@\\^{|}~\"`") +
                               QString::fromUcs4(U"\u2014\u2018\u201D\u2026\u3000\u3001\u3002\u3010\u3011"
                                                 U"\uFF01\uFF08\uFF09\uFF0C\uFF1A\uFF1B\uFF1F\uFFE5\uFFFD");
    return set;
}

// What a subject cannot carry whatever its punctuation: a character that
// no stanza holds, or a control character (a line break, a tab).
int refused(const QString &subject)
{
    return TypedText::firstRefused(subject, TypedText::Field::SingleLine);
}

} // namespace

std::optional<qint64> localMillis(const QDate &day, const QTime &time)
{
    if (!day.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    // The wall-clock reading taken as if it were UTC; every offset the zone
    // uses around it gives one candidate, and a candidate counts when the
    // zone really shows that reading at it.
    const qint64 wall = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 kDayMs = 24 * 3600 * 1000LL;
    std::set<int> offsets;
    for (int i = -2; i <= 2; ++i) {
        offsets.insert(QDateTime::fromMSecsSinceEpoch(wall + i * kDayMs, Qt::LocalTime).offsetFromUtc());
    }
    std::optional<qint64> first;
    for (int offset : offsets) {
        const qint64 candidate = wall - offset * 1000LL;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(candidate, Qt::LocalTime);
        if (local.date() == day && local.time() == time && (!first || candidate < *first)) {
            first = candidate;
        }
    }
    return first;
}

QStringList startTimes(const QDate &day, const QDateTime &now, const QString &keep)
{
    QStringList times = day == now.date() ? CommonHelper::getTimeList(now.time().hour(), now.time().minute(), true)
                                          : CommonHelper::getTimeList(0, 0, false);
    if (!keep.isEmpty() && !times.contains(keep)) {
        // "hh:mm" texts sort as their times do.
        const auto at = std::lower_bound(times.begin(), times.end(), keep);
        times.insert(at, keep);
    }
    return times;
}

QString forbiddenCharacter(const QString &subject)
{
    const int unsendable = refused(subject);
    for (int i = 0; i < subject.size(); ++i) {
        if (i == unsendable) {
            // Named, not shown: most of these have no glyph.
            return TypedText::characterName(subject, i);
        }
        if (forbiddenCharacters().contains(subject.at(i))) {
            return QString(subject.at(i));
        }
    }
    return QString();
}

QString defaultSubject(const QString &userName, const QString &suffix)
{
    QString subject = userName + suffix;
    for (QChar &c : subject) {
        if (forbiddenCharacters().contains(c)) {
            c = QLatin1Char('_');
        }
    }
    // The cut never splits a pair of surrogates.
    int length = std::min<int>(subject.size(), kSubjectMaxLength);
    if (length < subject.size() && subject.at(length - 1).isHighSurrogate() && subject.at(length).isLowSurrogate()) {
        --length;
    }
    subject.truncate(length);
    // What a single-line value cannot hold is one UTF-16 unit each (a valid
    // pair always can).
    for (int at = refused(subject); at >= 0; at = refused(subject)) {
        subject[at] = QLatin1Char('_');
    }
    return subject;
}

Result read(const Values &values, const QDateTime &now)
{
    Result result;
    const QString subject = values.subject.trimmed();
    const bool ownTitle = values.loaded && subject == values.loaded->title.trimmed();
    // An edited meeting's own title keeps its punctuation, but nothing goes
    // out that its stanzas (the SIP dial carries the title) cannot hold. A
    // line break or a tab is refused also at an end that the trim would
    // drop: the field shows it refused.
    const int control = refused(values.subject);
    const QString bad = control >= 0 ? TypedText::characterName(values.subject, control)
                                     : (ownTitle ? QString() : forbiddenCharacter(subject));
    if (!bad.isEmpty()) {
        result.message = tr("Subject contains special characters:") + "\"" + bad + "\"";
        return result;
    }

    const QTime time = QTime::fromString(values.startTime, "hh:mm");
    if (!time.isValid()) {
        result.message = values.startDay == now.date() ? tr("No start time is left today, please choose another day")
                                                       : tr("Please choose a start time");
        return result;
    }
    const std::optional<qint64> start = localMillis(values.startDay, time);
    if (!start) {
        result.message = tr("%1 does not exist in the local time zone (the clocks change), please choose another time")
                             .arg(values.startDay.toString("yyyy-MM-dd") + " " + values.startTime);
        return result;
    }

    const int length = values.hours * 3600 + values.minutes * 60;
    if (length <= 0) {
        result.message = tr("Please set length time");
        return result;
    }

    const Loaded *loaded = values.loaded ? &*values.loaded : nullptr;
    const bool sameStart = loaded && values.startDay == loaded->startDay && values.startTime == loaded->startTime;
    reservation_request &request = result.request;
    request.title = subject.toStdString();
    request.startTime = sameStart ? loaded->startMillis : *start;
    request.lengthTime = loaded && values.hours == loaded->hours && values.minutes == loaded->minutes
                             ? loaded->lengthTime
                             : static_cast<uint32_t>(length);

    if (values.periodic) {
        if (!values.endDay.isValid() || values.endDay <= values.startDay) {
            result.message = tr("The end day of a periodic meeting must be after its start day");
            return result;
        }
        const std::optional<qint64> end = localMillis(values.endDay, time);
        if (!end) {
            result.message =
                tr("%1 does not exist in the local time zone (the clocks change), please choose another time")
                    .arg(values.endDay.toString("yyyy-MM-dd") + " " + values.startTime);
            return result;
        }
        request.cycle = 1;
        request.cycleDmy = static_cast<uint32_t>(values.cycleDmy);
        request.cycleStart = static_cast<uint32_t>(time.hour() * 3600 + time.minute() * 60);
        const bool sameEnd = sameStart && loaded->periodic && values.endDay == loaded->endDay;
        request.cycleEndDay = sameEnd ? loaded->cycleEndDay : *end;
    }

    request.meetPassword = values.meetPassword.trimmed().toStdString();
    const QString moderator = values.moderatorPassword.trimmed();
    request.ownerPassword = (moderator.isEmpty() ? values.generatedPassword.trimmed() : moderator).toStdString();
    request.autoRecord = values.autoRecord ? "CRAO" : "CRAC";
    request.videoNum = values.videoNum.isEmpty() ? 0 : values.videoNum.toInt();
    request.mConferenceId = values.meetingId;
    result.ok = true;
    return result;
}

} // namespace ReservationForm
