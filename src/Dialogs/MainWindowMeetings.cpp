// Main window: the meeting, contacts and recent-call lists filled from the
// service's answers and the local database, presence changes, and the
// actions of the Meet and Reservation pages (personal meeting settings,
// share link, day paging, date picking, detail cards, reloads). GUI thread
// only.

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "CGlobalInstance.h"
#include "CalendarWidget.h"
#include "Clock.h"
#include "ContactItem.h"
#include "DetailWidget.h"
#include "MeetItem.h"
#include "MeetSetWidget.h"
#include "MeetingLists.h"
#include "MessageBox.h"
#include "QBaseContactsWidget.h"
#include "QBaseSearchLineEdit.h"
#include "RecentsItem.h"
#include "Sqlite3.h"
#include "SystemTray.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QDebug>
#include <QListWidget>

#include <algorithm>

namespace {

const char *const kDayText = "yyyy-MM-dd";
const int kContactRowHeight = 45;
const int kRecentRowHeight = 55;

} // namespace

// ---- lists -------------------------------------------------------------------

void MainWindow::slotUpdateMyConferences(conferences data)
{
    QListWidget *list = nullptr;
    if (m_currentPage == 1) {
        list = ui->meetListWidget;
    } else if (m_currentPage == 2) {
        list = ui->reservationListWidget;
    } else {
        return;
    }
    // Fixed per answer and captured by value, so each row's hover handler opens the card kind of
    // the list it was added to, even if the page changes later.
    const bool reservation = list == ui->reservationListWidget;
    const QString running = tr("Runing");
    // Rows are appended after any rows already in the list; nothing here clears the list first.
    for (const conference_item &meeting : data.items) {
        auto *row = new MeetItem(meeting.mConferenceId, QString::fromStdString(meeting.title),
                                 QString::fromStdString(meeting.cNumber), MeetingLists::rowTimeText(meeting, running));
        const std::string start = meeting.startTime;
        // The row is the connection's context, so the connection ends when the row is deleted; the
        // start time is copied so the card can show this row's own start.
        connect(row, &MeetItem::sigEnterMeetItem, row, [this, reservation, row, start](std::string meetId) {
            if (reservation) {
                onReservationItemEntered(meetId, row, start);
            } else {
                onMeetItemEntered(meetId, row, start);
            }
        });
        auto *item = new QListWidgetItem(list);
        // Each row spans the window's width minus the side bar, at the height the MeetItem
        // reports.
        item->setSizeHint(QSize(width() - ui->sideWidget->width(), row->height()));
        list->setItemWidget(item, row);
    }
}

void MainWindow::slotShowContacts(conference_contacts &data)
{
    // Sorting works on a copy; the caller's data is left as given.
    conference_contacts sorted = data;
    MeetingLists::sortContacts(sorted);
    m_contactList = sorted;
    // Marks the stored list as belonging to the current sign-in, which isListedContact requires
    // before it can answer true.
    m_contactsSinceSignIn = true;
    initContactsPresence();
    // A search in effect stays applied to the new list.
    showContactRows(contactsSearchText());
}

void MainWindow::showContactRows(const QString &search)
{
    QListWidget *list = m_contactsWidget->listWidget();
    // Every call empties the list and rebuilds all rows from m_contactList.
    clearListWidget(list);
    const int total = static_cast<int>(m_contactList.size());
    // The height counts every contact, including those the search or the offline filter leaves
    // out; for example 20 contacts give 20 × 45 = 900 pixels.
    m_contactsWidget->setListHeight(total * kContactRowHeight);
    // contactRows picks the contacts to show, whether each counts as online (read from the
    // presence map through the lambda), and which rows follow ringing status, filtered by
    // g_showOffline and the search text.
    const MeetingLists::ContactRows rows = MeetingLists::contactRows(
        m_contactList, [](const std::string &userId) { return CGlobalInstance::getUserPresence(userId); },
        g_showOffline, search);
    for (const MeetingLists::ContactRow &row : rows.rows) {
        addContactRow(*row.contact, row.online, row.followsRingingStatus);
    }
    // The online count comes from contactRows, the total from the whole stored list, filtered or
    // not.
    m_contactsWidget->setCount(rows.onlineCount, total);
}

bool MainWindow::isListedContact(const std::string &userId) const
{
    // A list from before this sign-in may be another account's.
    if (!m_contactsSinceSignIn) {
        return false;
    }
    // Any entry that sameUserId matches is enough.
    return std::any_of(m_contactList.begin(), m_contactList.end(),
                       [&](const contact_item &contact) { return sameUserId(contact.mUserId, userId); });
}

QString MainWindow::contactsSearchText() const
{
    // Without a search field the search text is an empty string.
    return m_searchLineEdit != nullptr ? m_searchLineEdit->edit()->text() : QString();
}

void MainWindow::updateContactPresence(const std::string &userId, bool onLine)
{
    // The id passed in is already lower-cased by slotPresence, so each stored id is lower-cased
    // before the comparison; every matching entry is updated, duplicates included.
    bool known = false;
    for (contact_item &contact : m_contactList) {
        if (MeetingLists::lowerId(contact.mUserId) == userId) {
            contact.onLine = onLine;
            known = true;
        }
    }
    // A user who is not in the list leaves the rows and the counter untouched.
    if (!known) {
        return;
    }
    // The next build of the list (a search, a new answer) puts the contact in
    // its place; the rows on screen stay where they are.
    MeetingLists::sortContacts(m_contactList);

    QListWidget *list = m_contactsWidget->listWidget();
    // Snapshot of the ids on screen, in order; a row that is not a ContactItem gets an empty id so
    // the indexes stay aligned with the list.
    std::vector<std::string> shown;
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<ContactItem *>(list->itemWidget(list->item(i)));
        shown.push_back(row != nullptr ? row->userId() : std::string());
    }
    // The rows a full rebuild would show now, used only for comparison with what is on screen.
    const MeetingLists::ContactRows wanted = MeetingLists::contactRows(
        m_contactList, [](const std::string &id) { return CGlobalInstance::getUserPresence(id); }, g_showOffline,
        contactsSearchText());
    // presenceUpdate chooses one change for this user's row: restate it in place, insert it at an
    // index, remove it, or do nothing.
    const MeetingLists::RowUpdate update = MeetingLists::presenceUpdate(shown, wanted, userId);
    switch (update.kind) {
    case MeetingLists::RowUpdate::Restate: {
        auto *row = qobject_cast<ContactItem *>(list->itemWidget(list->item(update.row)));
        row->setOnline(update.online);
        if (update.followsRingingStatus) {
            // UniqueConnection keeps a row that already follows ringing status from being
            // connected a second time.
            connect(this, &MainWindow::sigRingingStatus, row, &ContactItem::slotRingingStatus, Qt::UniqueConnection);
        }
        break;
    }
    case MeetingLists::RowUpdate::Insert:
        // The row goes in at the index the comparison chose, so the other rows keep their places.
        addContactRow(*update.contact, update.online, update.followsRingingStatus, update.row);
        break;
    case MeetingLists::RowUpdate::Remove: {
        QListWidgetItem *item = list->item(update.row);
        QWidget *row = list->itemWidget(item);
        // The widget is detached and deleted, then the item is taken out of the list and deleted,
        // so both are freed.
        list->removeItemWidget(item);
        delete row;
        delete list->takeItem(update.row);
        break;
    }
    case MeetingLists::RowUpdate::None:
        break;
    }
    // The counter is refreshed even when no row changed.
    m_contactsWidget->setCount(wanted.onlineCount, static_cast<int>(m_contactList.size()));
}

void MainWindow::slotUpdateRecentItem(RECENTITEM item)
{
    // The online state is read once, when the row is made; later changes reach the row through
    // sigUpdateRecentItemStatus.
    const bool online = CGlobalInstance::getUserPresence(item.userid.toStdString());
    auto *row = new RecentsItem(item.userid, item.username, item.duration, item.starttime, item.calltype, online);
    connect(row, &RecentsItem::sigRinging, this, &MainWindow::slotRinging);
    connect(this, &MainWindow::sigUpdateRecentItemStatus, row, &RecentsItem::slotUpdateRecentItemStatus);
    auto *listItem = new QListWidgetItem();
    listItem->setSizeHint(QSize(width() - ui->sideWidget->width(), kRecentRowHeight));
    // Each new row goes to the top, so rows added in order A, B, C are shown as C, B, A.
    ui->recentsListWidget->insertItem(0, listItem);
    ui->recentsListWidget->setItemWidget(listItem, row);
}

void MainWindow::addContactRow(const contact_item &contact, bool online, bool followsRingingStatus, int at)
{
    QListWidget *list = m_contactsWidget->listWidget();
    auto *row = new ContactItem(contact.mUserId, QString::fromStdString(contact.photo),
                                QString::fromStdString(contact.userName), online,
                                QString::fromStdString(contact.clientType));
    connect(row, &ContactItem::sigRinging, this, &MainWindow::slotRinging);
    if (followsRingingStatus) {
        connect(this, &MainWindow::sigRingingStatus, row, &ContactItem::slotRingingStatus);
    }
    auto *item = new QListWidgetItem();
    item->setSizeHint(QSize(width() - ui->sideWidget->width(), kContactRowHeight));
    // A negative or past-the-end index appends; for example at = -1 in a list of 5 rows inserts at
    // index 5.
    list->insertItem(at < 0 || at > list->count() ? list->count() : at, item);
    list->setItemWidget(item, row);
}

void MainWindow::loadRecents()
{
    // The recents are rebuilt from the database, keyed by the meeting number shown in lblMeetId.
    clearListWidget(ui->recentsListWidget);
    std::vector<RECENTITEM> rows;
    Sqlite3::Instance()->getRecentsTable(rows, ui->lblMeetId->text());
    for (const RECENTITEM &row : rows) {
        slotUpdateRecentItem(row);
    }
}

void MainWindow::slotPresence(std::string userId, bool onLine)
{
    // The presence map is the one the rows read: it learns the change before
    // anything is redrawn, under the lower-cased id that lookups use.
    const std::string key = MeetingLists::lowerId(userId);
    CGlobalInstance::setUserPresence(key, onLine);
    // The recent rows are sent the id as received, not the lower-cased key.
    emit sigUpdateRecentItemStatus(userId, onLine);
    // The contact's row changes where it stands: a list rebuilt for every
    // coming and going would move the rows under the pointer.
    updateContactPresence(key, onLine);
}

// ---- reloads -------------------------------------------------------------------

void MainWindow::reloadMeetings()
{
    // Asks for the Meet list of the day in m_meetDateText; it differs from reloadReservations only
    // in the target list, the day, and the last argument.
    updateConferenceList(0, m_meetDateText.toStdString(), ui->meetListWidget, 1, "");
}

void MainWindow::reloadReservations()
{
    updateConferenceList(0, m_reservationDateText.toStdString(), ui->reservationListWidget, 1, "MSA0");
}

void MainWindow::onReservationSaved()
{
    // A saved reservation refreshes the day already shown; the page does not move to the saved
    // meeting's day.
    reloadReservations();
}

// ---- the personal meeting -----------------------------------------------------------

void MainWindow::onMeetSettings()
{
    // A parentless window, closed when sigNetworkError is emitted.
    auto *settings = new MeetSetWidget(ui->lblMeetId->text().toStdString(), nullptr);
    connect(this, SIGNAL(sigNetworkError()), settings, SLOT(close()));
    settings->show();
}

void MainWindow::onCopyShareLink()
{
    const QString server = QString::fromStdString(CGlobalInstance::sessionText(&user_session::server));
    const QString number = ui->lblMeetId->text();
    const QString password = QString::fromStdString(CGlobalInstance::meetingText(&meeting_info::meetPassword));
    // The log line is built by shareLinkForLog, which is never given the password; only the
    // clipboard gets the full link with it.
    qInfo().noquote() << "URL == " + MeetingLists::shareLinkForLog(server, number);
    QApplication::clipboard()->setText(MeetingLists::shareLink(server, number, password), QClipboard::Clipboard);

    // A parentless notice, shown centred and set to close by itself.
    auto *box = new MessageBox(0, true, nullptr);
    box->setImportantText(tr("Shared links has been copied to the clipboard"));
    box->showCenter();
    box->autoClose();
}

// ---- days ------------------------------------------------------------------------

// A page's day is a date: its label and the day the service is asked for
// come from the date itself, also on a day whose midnight the clocks skip.

void MainWindow::onMeetPreviousDay()
{
    // The label and the request text are both derived from the same QDate, so they always agree.
    m_meetDate = m_meetDate.addDays(-1);
    ui->lblDateTime->setText(MeetingLists::dayLabel(m_meetDate));
    m_meetDateText = m_meetDate.toString(kDayText);
    reloadMeetings();
}

void MainWindow::onMeetNextDay()
{
    m_meetDate = m_meetDate.addDays(1);
    ui->lblDateTime->setText(MeetingLists::dayLabel(m_meetDate));
    m_meetDateText = m_meetDate.toString(kDayText);
    reloadMeetings();
}

void MainWindow::onReservationPreviousDay()
{
    // No day before today (the day may have turned since the arrow was set).
    if (MeetingLists::reservationBackBlocked(m_reservationDate, Clock::now().date())) {
        ui->btnLeft_2->setEnabled(false);
        return;
    }
    showReservationDay(m_reservationDate.addDays(-1));
}

void MainWindow::onReservationNextDay()
{
    // Paging forward has no upper bound.
    showReservationDay(m_reservationDate.addDays(1));
}

void MainWindow::showReservationDay(const QDate &day)
{
    m_reservationDate = day;
    ui->lblDateTime_2->setText(MeetingLists::dayLabel(m_reservationDate));
    m_reservationDateText = m_reservationDate.toString(kDayText);
    // The back arrow follows the day shown, however it was reached.
    ui->btnLeft_2->setEnabled(!MeetingLists::reservationBackBlocked(m_reservationDate, Clock::now().date()));
    reloadReservations();
}

void MainWindow::openDatePicker(QWidget *page, QWidget *timeBar, const QDate &minimum, const QDate &day)
{
    // Nothing happens without a calendar widget or while the picker is already open, so a second
    // click never moves an open picker.
    if (m_calendarWidget == nullptr || m_calendarWidget->isVisible()) {
        return;
    }
    m_calendarWidget->setFixedWidth(page->width());
    // Right under the page's day bar, across the page.
    const int x = ui->sideWidget->width();
    // x is the right edge of the side bar; y is the bottom edge of the day bar, mapped into window
    // coordinates.
    const int y = timeBar->mapTo(this, QPoint(0, timeBar->height())).y();
    m_calendarWidget->move(x, y);
    // The same point in screen coordinates is handed to the picker as its show position.
    const QPoint onScreen = mapToGlobal(QPoint(x, y));
    m_calendarWidget->setShowPosition(onScreen.x(), onScreen.y());
    m_calendarWidget->setMinimumDate(minimum);
    m_calendarWidget->setSelectedDate(day);
    m_calendarWidget->raise();
    m_calendarWidget->show();
}

void MainWindow::onMeetCalendar()
{
    // The Meet page's earliest pickable day is fixed, while the Reservation page's earliest is
    // today.
    openDatePicker(ui->meetPage, ui->timeBar, QDate(2018, 1, 1), m_meetDate);
}

void MainWindow::onReservationCalendar()
{
    openDatePicker(ui->reservationPage, ui->timeBar_2, Clock::now().date(), m_reservationDate);
}

void MainWindow::onDatePicked(QDate date)
{
    // The picked day goes to the page shown now, and other pages ignore it; the Reservation page
    // goes through showReservationDay so its back arrow is updated too.
    if (m_currentPage == 1) {
        m_meetDate = date;
        ui->lblDateTime->setText(MeetingLists::dayLabel(m_meetDate));
        m_meetDateText = m_meetDate.toString(kDayText);
        reloadMeetings();
    } else if (m_currentPage == 2) {
        showReservationDay(date);
    }
}

// ---- detail cards -------------------------------------------------------------------

void MainWindow::onMeetItemEntered(std::string meetId, QWidget *row, const std::string &rowStart)
{
    // On a nonzero return no card is shown or changed; on success m_detailConference holds the
    // fetched meeting, which both card kinds share.
    if (CGlobalInstance::getInterface()->GetConferenceDetail(meetId, m_detailConference) != 0) {
        return;
    }
    // The card is made on the first hover and reused afterwards until deleteDetailCards frees it.
    if (m_detailWidget == nullptr) {
        m_detailWidget = new DetailWidget(nullptr);
        // The language signal is connected only if the tray exists when the card is made.
        if (m_systemTray != nullptr) {
            connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), m_detailWidget, SLOT(slotTranslatorLanguage()));
        }
    }
    const conference_item &meeting = m_detailConference;
    // cardStartTime is given the row's own start, so the card can show the occurrence of the row
    // that was hovered.
    m_detailWidget->setDetail(QString::fromStdString(meeting.title), QString::fromStdString(meeting.cNumber),
                              QString::fromStdString(meeting.type),
                              QString::fromStdString(MeetingLists::cardStartTime(meeting, rowStart)),
                              static_cast<int>(meeting.lengthTime), QString::fromStdString(meeting.meetPassword),
                              MeetingLists::moderatorText(meeting));
    placeDetailCard(m_detailWidget, row);
}

void MainWindow::onReservationItemEntered(std::string meetId, QWidget *row, const std::string &rowStart)
{
    if (CGlobalInstance::getInterface()->GetConferenceDetail(meetId, m_detailConference) != 0) {
        return;
    }
    if (m_detailReservationWidget == nullptr) {
        m_detailReservationWidget = new DetailReservationWidget(nullptr);
        // DirectConnection runs the lambda inside the emit, before the card's own code goes on.
        connect(
            m_detailReservationWidget, &DetailReservationWidget::sigDeleteConference, this,
            [this]() {
                reloadReservations();
                activateWindow();
            },
            Qt::DirectConnection);
        // The form edits the meeting last fetched for a card (a repeating
        // one from its first start, whichever occurrence the card shows).
        connect(
            m_detailReservationWidget, &DetailReservationWidget::sigEditConference, this,
            [this](std::string) { showReservationWidget(&m_detailConference); }, Qt::DirectConnection);
        if (m_systemTray != nullptr) {
            connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), m_detailReservationWidget,
                    SLOT(slotTranslatorLanguage()));
        }
    }
    const conference_item &meeting = m_detailConference;
    m_detailReservationWidget->setDetail(meeting.mConferenceId, QString::fromStdString(meeting.title),
                                         QString::fromStdString(meeting.cNumber),
                                         QString::fromStdString(MeetingLists::cardStartTime(meeting, rowStart)),
                                         static_cast<int>(meeting.lengthTime),
                                         QString::fromStdString(meeting.meetPassword),
                                         QString::fromStdString(meeting.ownerPassword), static_cast<int>(meeting.cycle),
                                         static_cast<int>(meeting.cycleDmy),
                                         QString::fromStdString(meeting.cycleEndDay));
    placeDetailCard(m_detailReservationWidget, row);
}

void MainWindow::placeDetailCard(DetailCard *card, QWidget *row)
{
    card->setOpener(row);
    // Placement uses the window's rectangle, the top of the stacked widget, the card's width and
    // the screen's width; the arrow side is set in every case, but the card only moves and shows
    // when place.show is true.
    const MeetingLists::CardPlacement place = MeetingLists::placeDetailCard(QRect(x(), y(), width(), height()),
                                                                            ui->mainStackedWidget->y(), card->width(),
                                                                            CGlobalInstance::getScreenRect().width());
    card->setArrowLeft(place.arrowLeft);
    if (place.show) {
        card->move(place.x, place.y);
        card->show();
    }
}

void MainWindow::deleteDetailCards()
{
    // Each visible card is closed before it is deleted, and its pointer is reset, so the next
    // hover makes a new card with fresh connections.
    if (m_detailWidget != nullptr) {
        if (m_detailWidget->isVisible()) {
            m_detailWidget->close();
        }
        delete m_detailWidget;
        m_detailWidget = nullptr;
    }
    if (m_detailReservationWidget != nullptr) {
        if (m_detailReservationWidget->isVisible()) {
            m_detailReservationWidget->close();
        }
        delete m_detailReservationWidget;
        m_detailReservationWidget = nullptr;
    }
}
