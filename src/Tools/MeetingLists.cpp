/*
 * Stateless helpers over the facade's conference and contact records. Times flow through
 * startSeconds, which turns millisecond text into seconds for rowTimeText, cardStartTime and the
 * start-window test. The contacts list is built in two steps: sortContacts orders the records, and
 * contactRows filters them into rows using a presence callback. presenceUpdate then compares those
 * rows with the rows already on screen, so only one row changes at a time. The other helpers
 * compute card placement, share links and day labels.
 */
#include "MeetingLists.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace MeetingLists {

const char *const kFixedMeetingType = "CTF1";
const char *const kRunningStatus = "MSD0";

bool canStart(qint64 startSeconds, qint64 nowSeconds)
{
    // Any time after the start also passes. Example: start 10000 and now 9100 give 900 <= 900, so
    // true; now 9099 gives 901, so false.
    return startSeconds - nowSeconds <= kStartWindowSeconds;
}

qint64 startSeconds(const std::string &startTimeMillis)
{
    const char *text = startTimeMillis.c_str();
    char *end = nullptr;
    errno = 0;
    const long long millis = std::strtoll(text, &end, 10);
    // Empty text (end stays at text), trailing characters such as "12a" and values outside long
    // long all give 0. Otherwise the integer division truncates, so "1700000000999" becomes
    // 1700000000.
    if (end == text || *end != '\0' || errno == ERANGE) {
        return 0;
    }
    return millis / 1000;
}

QString rowTimeText(const conference_item &meeting, const QString &runningText)
{
    if (meeting.type == kFixedMeetingType) {
        return meeting.status == kRunningStatus ? runningText : QString();
    }
    return QDateTime::fromSecsSinceEpoch(startSeconds(meeting.startTime), Qt::LocalTime).toString("MM-dd hh:mm");
}

std::string cardStartTime(const conference_item &details, const std::string &rowStart)
{
    // Only cycle 1 takes the row's start, and only when that start parses. A row start of "x"
    // falls back to the details' start.
    if (details.cycle == 1 && startSeconds(rowStart) != 0) {
        return rowStart;
    }
    return details.startTime;
}

QString moderatorText(const conference_item &meeting)
{
    if (meeting.type == kFixedMeetingType) {
        return QString::fromStdString(meeting.ownerPassword);
    }
    for (const conference_member &member : meeting.mConferenceUsers) {
        if (member.owner == "CRUO") {
            return QString::fromStdString(member.userName);
        }
    }
    return QString();
}

std::string lowerId(const std::string &userId)
{
    std::string key = userId;
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

void sortContacts(conference_contacts &contacts)
{
    std::stable_sort(contacts.begin(), contacts.end(), [](const contact_item &a, const contact_item &b) {
        if (a.onLine != b.onLine) {
            // Online sorts first: when the flags differ, this returns true only if a is online and
            // b is not.
            return a.onLine;
        }
        // std::string compares its bytes as unsigned values.
        return a.userName.compare(b.userName) < 0;
    });
}

bool matchesSearch(const contact_item &contact, const QString &search)
{
    return search.isEmpty() || QString::fromStdString(contact.userName).contains(search, Qt::CaseSensitive);
}

ContactRows contactRows(const conference_contacts &sorted, const std::function<bool(const std::string &)> &presence,
                        bool showOffline, const QString &search)
{
    ContactRows result;
    for (const contact_item &contact : sorted) {
        const bool online = presence(contact.mUserId);
        if (online) {
            ++result.onlineCount;
        }
        if (!matchesSearch(contact, search)) {
            continue;
        }
        if (online) {
            // Rows hold pointers into sorted, so sorted must outlive the result and stay unchanged
            // while the rows are used.
            result.rows.push_back({&contact, true, true});
        } else if (showOffline) {
            result.rows.push_back({&contact, contact.onLine, false});
        }
    }
    return result;
}

RowUpdate presenceUpdate(const std::vector<std::string> &shown, const ContactRows &wanted, const std::string &userId)
{
    const std::string key = lowerId(userId);
    const auto shownAt = [&shown](const std::string &id) {
        const auto it = std::find(shown.begin(), shown.end(), id);
        return it == shown.end() ? -1 : static_cast<int>(it - shown.begin());
    };
    const int row = shownAt(key);
    size_t wantedAt = 0;
    // The comparison uses lower-cased ids, like the shown list.
    while (wantedAt < wanted.rows.size() && lowerId(wanted.rows[wantedAt].contact->mUserId) != key) {
        ++wantedAt;
    }

    RowUpdate update;
    // A contact that is not wanted is removed if shown. If it is neither wanted nor shown, kind
    // stays None.
    if (wantedAt == wanted.rows.size()) {
        if (row >= 0) {
            update.kind = RowUpdate::Remove;
            update.row = row;
        }
        return update;
    }
    const ContactRow &entry = wanted.rows[wantedAt];
    update.online = entry.online;
    update.followsRingingStatus = entry.followsRingingStatus;
    update.contact = entry.contact;
    if (row >= 0) {
        update.kind = RowUpdate::Restate;
        update.row = row;
        return update;
    }
    // Above the first row shown that the new list has after it.
    update.kind = RowUpdate::Insert;
    // Defaults to appending at the end. Example: shown [a, c], wanted [a, b, c], and b is new. The
    // scan after b finds c at 1, so b is inserted at row 1.
    update.row = static_cast<int>(shown.size());
    for (size_t next = wantedAt + 1; next < wanted.rows.size(); ++next) {
        const int at = shownAt(lowerId(wanted.rows[next].contact->mUserId));
        if (at >= 0) {
            update.row = at;
            break;
        }
    }
    return update;
}

CardPlacement placeDetailCard(const QRect &mainWindow, int pageAreaY, int cardWidth, int screenWidth)
{
    CardPlacement placement;
    placement.x = mainWindow.x() + mainWindow.width();
    placement.y = mainWindow.y() + pageAreaY;
    placement.arrowLeft = 1;
    // Flips the card to the window's left when it would pass the screen's right edge. Example:
    // window x 1000 and width 300, card 400, screen 1600. Then 1600-1300-400 = -100, so x becomes
    // 600.
    if (screenWidth - placement.x - cardWidth < 0) {
        placement.x = mainWindow.x() - cardWidth;
        placement.arrowLeft = 0;
    }
    placement.show = placement.y >= 0;
    return placement;
}

QString shareLink(const QString &server, const QString &meetingNumber, const QString &meetPassword)
{
    const QString password = meetPassword.isEmpty() ? QStringLiteral(" ") : meetPassword;
    return "https://" + server + "/index.html#/meeting/" + meetingNumber + "/" + CommonHelper::toBase64(password);
}

QString shareLinkForLog(const QString &server, const QString &meetingNumber)
{
    return "https://" + server + "/index.html#/meeting/" + meetingNumber + "/<hidden>";
}

bool reservationBackBlocked(const QDate &shown, const QDate &today)
{
    return shown <= today;
}

QString dayLabel(const QDate &day)
{
    // Noon exists on every day, also where the clocks change at midnight.
    return CGlobalInstance::formatDateTime(QDateTime(day, QTime(12, 0)), "yyyy-MM-dd dddd");
}

} // namespace MeetingLists
