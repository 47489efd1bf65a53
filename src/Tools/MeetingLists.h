#pragma once

// The rules behind the meeting and contacts pages, as pure functions: what a
// meeting row shows, who moderates a meeting, the order and the rows of the
// contacts list, where a detail card stands, the share link, and the time
// rules of the start button and the reservation day. No state; the callers
// (main window, detail card) live on the GUI thread.

#include <QDateTime>
#include <QRect>
#include <QString>

#include <TavroInterface.h> // conference_item, contact_item, conference_contacts

#include <functional>
#include <string>
#include <vector>

namespace MeetingLists {

// A meeting may be started from this many seconds before its start time on.
constexpr qint64 kStartWindowSeconds = 900;

// The type code of the user's fixed personal meeting, and the status of a
// meeting that is running now.
extern const char *const kFixedMeetingType; // "CTF1"
extern const char *const kRunningStatus;    // "MSD0"

// Whether the Start button of a meeting that starts at startSeconds is
// enabled at nowSeconds (both seconds since the epoch).
bool canStart(qint64 startSeconds, qint64 nowSeconds);

// A start time in milliseconds since the epoch, as decimal text, in whole
// seconds; 0 when the text is not a number.
qint64 startSeconds(const std::string &startTimeMillis);

// The time text of a meeting row: the local start as "MM-dd hh:mm"; for the
// fixed personal meeting runningText while it runs and nothing otherwise.
QString rowTimeText(const conference_item &meeting, const QString &runningText);

// The start (milliseconds since the epoch, as text) that the detail card of
// a row shows. A repeating meeting is listed on each of its days with that
// day's start (rowStart), while its details carry its first start: its card
// shows the occurrence its row shows. Any other meeting shows the start of
// its details, which are fresher than the row.
std::string cardStartTime(const conference_item &details, const std::string &rowStart);

// The moderator text of a detail card: the moderator password of the fixed
// personal meeting, otherwise the name of the first member who owns the
// meeting (empty when none does).
QString moderatorText(const conference_item &meeting);

// A user id lower-cased byte by byte (ASCII letters only): the key of the
// presence map.
std::string lowerId(const std::string &userId);

// Orders contacts in place: online ones first, then by user name in byte
// order (a name that begins another comes first). Stable.
void sortContacts(conference_contacts &contacts);

// One row of the contacts list.
struct ContactRow {
    const contact_item *contact = nullptr;
    bool online = false;               // the state the row shows
    bool followsRingingStatus = false; // the row listens to the ringing status
};

struct ContactRows {
    std::vector<ContactRow> rows;
    int onlineCount = 0;
};

// Whether a contact passes the contacts search: every contact passes an
// empty search; otherwise its user name must contain the text, case-sensitive.
bool matchesSearch(const contact_item &contact, const QString &search);

// The rows of a sorted contacts list: contacts that presence() reports
// online, and offline contacts (with their own flag) only when showOffline;
// of those, the ones that pass the search. onlineCount counts every online
// contact, searched or not.
ContactRows contactRows(const conference_contacts &sorted, const std::function<bool(const std::string &)> &presence,
                        bool showOffline, const QString &search = QString());

// What one contact's presence change does to the contacts list on screen,
// which keeps its rows where they are: the contact's row shows its new state
// in place, comes (at its place among the rows of `wanted`) or goes; no
// other row moves.
struct RowUpdate {
    enum Kind { None, Restate, Insert, Remove };
    Kind kind = None;
    int row = -1;        // the row restated or removed, or where the new row goes
    bool online = false; // the state a restated or new row shows
    bool followsRingingStatus = false;
    const contact_item *contact = nullptr; // of a new row
};

// shown: the user ids of the list's rows, top to bottom, lower-cased;
// wanted: the rows the list would have if it were built now (contactRows
// after the change); userId: the contact whose presence changed.
RowUpdate presenceUpdate(const std::vector<std::string> &shown, const ContactRows &wanted, const std::string &userId);

// Where a detail card stands beside the main window.
struct CardPlacement {
    int x = 0;
    int y = 0;
    int arrowLeft = 1; // 1: right of the window, arrow pointing left
    bool show = false; // false when y is negative
};

// mainWindow: the window's frame position and size; pageAreaY: the y of its
// page area inside it; screenWidth: the width of the screen.
CardPlacement placeDetailCard(const QRect &mainWindow, int pageAreaY, int cardWidth, int screenWidth);

// The share link of the personal meeting: the meeting password travels in
// Base64 (a single blank stands for none).
QString shareLink(const QString &server, const QString &meetingNumber, const QString &meetPassword);

// The same link for a log line, its password part hidden.
QString shareLinkForLog(const QString &server, const QString &meetingNumber);

// Whether the Reservation page may not go back from the day it shows: it
// shows today or an earlier day.
bool reservationBackBlocked(const QDate &shown, const QDate &today);

// A day as the pages and the meeting form show it: "yyyy-MM-dd dddd" in the
// interface language.
QString dayLabel(const QDate &day);

} // namespace MeetingLists
