// Main window: the page initialisers, the meeting-list loader, the Contacts
// page with its search, the one-time presence seeding and the call records
// that become recent-call rows. GUI thread only.

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "CGlobalInstance.h"
#include "Clock.h"
#include "IconHelper.h"
#include "MeetingLists.h"
#include "QBaseContactsWidget.h"
#include "QBaseSearchLineEdit.h"
#include "ReservationMeetWidget.h"
#include "Sqlite3.h"
#include "ResourceImages.h"
#include "SystemTray.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

// The two big meeting buttons both go through checkDevicesAndGo: false for an instant meeting,
// true for joining one. The reservation button opens an empty reservation form.
void MainWindow::initHomePage()
{
    ui->btnInstantMeet->setIcon(ResourceImages::icon(QStringLiteral(":/icons/Conference_big")));
    ui->btnJoinMeet->setIcon(ResourceImages::icon(QStringLiteral(":/icons/JoinConference_big")));
    ui->btnReservationMeet->setIcon(ResourceImages::icon(QStringLiteral(":/icons/Calender_big")));
    // Each connection uses its own button as the context object, so it is dropped when that button
    // is destroyed.
    connect(ui->btnInstantMeet, &QToolButton::clicked, ui->btnInstantMeet, [this]() { checkDevicesAndGo(false); });
    connect(ui->btnJoinMeet, &QToolButton::clicked, ui->btnJoinMeet, [this]() { checkDevicesAndGo(true); });
    connect(ui->btnReservationMeet, &QToolButton::clicked, ui->btnReservationMeet,
            [this]() { showReservationWidget(nullptr); });
}

namespace {

// The space on each side of a day bar's glyph.
constexpr int kDayBarGlyphMargin = 4;

// A page's day bar: its buttons as narrow as their glyphs, so that the day
// between them shows whole, the longest day name of either language too.
void fitDayBar(std::initializer_list<QToolButton *> buttons)
{
    for (QToolButton *button : buttons) {
        IconHelper::fitToGlyph(button, kDayBarGlyphMargin);
    }
}

} // namespace

void MainWindow::initMeetPage()
{
    // Sets up the meeting-list page's day bar and starts the page on today.
    ui->meetListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    IconHelper *icons = IconHelper::Instance();
    icons->setIcon(ui->btnLeft, QChar(0xf104), 16);
    icons->setIcon(ui->btnRight, QChar(0xf105), 16);
    icons->setIcon(ui->btnCalendar, QChar(0xf073), 16);
    icons->setIcon(ui->btnRefresh, QChar(0xf01e), 16);
    icons->setIcon(ui->btnMore, QChar(0xf107), 16);
    // btnMore is not in the day bar, so it keeps its own width.
    fitDayBar({ui->btnLeft, ui->btnRight, ui->btnCalendar, ui->btnRefresh});

    // The date and its text are kept together: m_meetDateText is m_meetDate as a four-digit year,
    // month and day, zero-padded and joined by hyphens.
    m_meetDate = Clock::now().date();
    ui->lblDateTime->setText(MeetingLists::dayLabel(m_meetDate));
    m_meetDateText = m_meetDate.toString("yyyy-MM-dd");

    connect(ui->btnStart, &QPushButton::clicked, ui->btnStart, [this]() { checkDevicesAndGo(false); });
    connect(ui->btnSet, &QPushButton::clicked, ui->btnSet, [this]() { onMeetSettings(); });
    connect(ui->btnCopy, &QPushButton::clicked, ui->btnCopy, [this]() { onCopyShareLink(); });
    connect(ui->btnLeft, &QToolButton::clicked, ui->btnLeft, [this]() { onMeetPreviousDay(); });
    connect(ui->btnRight, &QToolButton::clicked, ui->btnRight, [this]() { onMeetNextDay(); });
    connect(ui->btnCalendar, &QToolButton::clicked, ui->btnCalendar, [this]() { onMeetCalendar(); });
    connect(ui->btnRefresh, &QToolButton::clicked, ui->btnRefresh, [this]() { reloadMeetings(); });
}

void MainWindow::initReservationPage()
{
    // Same steps as initMeetPage on the _2 widgets and m_reservationDate, plus an add button that
    // opens an empty reservation form.
    ui->reservationListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    IconHelper *icons = IconHelper::Instance();
    icons->setIcon(ui->btnAddReservation, QChar(0xf067), 16);
    icons->setIcon(ui->btnLeft_2, QChar(0xf104), 16);
    icons->setIcon(ui->btnRight_2, QChar(0xf105), 16);
    icons->setIcon(ui->btnCalendar_2, QChar(0xf073), 16);
    icons->setIcon(ui->btnRefresh_2, QChar(0xf01e), 16);
    fitDayBar({ui->btnLeft_2, ui->btnRight_2, ui->btnCalendar_2, ui->btnRefresh_2});

    m_reservationDate = Clock::now().date();
    ui->lblDateTime_2->setText(MeetingLists::dayLabel(m_reservationDate));
    m_reservationDateText = m_reservationDate.toString("yyyy-MM-dd");
    // Starts disabled while the page shows today's date.
    ui->btnLeft_2->setEnabled(false);

    connect(ui->btnLeft_2, &QToolButton::clicked, ui->btnLeft_2, [this]() { onReservationPreviousDay(); });
    connect(ui->btnRight_2, &QToolButton::clicked, ui->btnRight_2, [this]() { onReservationNextDay(); });
    connect(ui->btnCalendar_2, &QToolButton::clicked, ui->btnCalendar_2, [this]() { onReservationCalendar(); });
    connect(ui->btnRefresh_2, &QToolButton::clicked, ui->btnRefresh_2, [this]() { reloadReservations(); });
    connect(ui->btnAddReservation, &QToolButton::clicked, ui->btnAddReservation,
            [this]() { showReservationWidget(nullptr); });
}

void MainWindow::initRecentsPage()
{
    ui->recentsListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(ui->btnClear, &QPushButton::clicked, ui->btnClear, [this]() {
        // The stored recent calls are deleted before the rows are removed, so the list and the
        // database are both empty afterwards.
        Sqlite3::Instance()->deleteRecents();
        clearListWidget(ui->recentsListWidget);
    });
}

void MainWindow::initContactsPage()
{
    // The page's layout is built by hand. There is a search row on top and then the contacts
    // widget, with a stretch below. It is installed on ui->contactsPage at the end.
    m_contactsLayout = new QVBoxLayout();
    // Made with no parent: it is reparented to contactsPage once m_contactsLayout is set on that
    // page.
    m_searchWidget = new QWidget(nullptr);
    m_searchWidget->setObjectName("searchWidget");
    m_searchLayout = new QVBoxLayout(m_searchWidget);
    m_searchLayout->setContentsMargins(10, 8, 10, 8);
    m_searchLineEdit = new QBaseSearchLineEdit(nullptr);
    // Each change of the search text goes to onContactsSearch. The line edit is the context, so
    // the connection ends with it.
    connect(m_searchLineEdit, &QBaseSearchLineEdit::sigTextChanged, m_searchLineEdit,
            [this](const QString &text) { onContactsSearch(text); });
    m_searchLayout->addWidget(m_searchLineEdit);
    m_contactsLayout->addWidget(m_searchWidget);

    m_contactsWidget = new QBaseContactsWidget("Contacts", "2/32", true, nullptr);
    m_contactsLayout->addWidget(m_contactsWidget);
    m_contactsLayout->addStretch();

    // Parented to the page, so the menu is deleted with it.
    m_contactsMenu = new QMenu(ui->contactsPage);
    m_actAddContact = new QAction(m_contactsMenu);
    m_actAddContact->setText(tr("add a new contact"));
    m_contactsMenu->addAction(m_actAddContact);
    // The list takes the presses over its rows: the menu opens from there too.
    m_contactsWidget->listWidget()->viewport()->installEventFilter(this);

    // Both calls clear the margins. With zero spacing, the search row sits directly on the
    // contacts widget.
    m_contactsLayout->setMargin(0);
    m_contactsLayout->setSpacing(0);
    m_contactsLayout->setContentsMargins(0, 0, 0, 0);
    ui->contactsPage->setLayout(m_contactsLayout);

    connect(m_actAddContact, &QAction::triggered, m_actAddContact, [this]() { showAddContact(); });
    // String-based connections from the tray. m_systemTray must already exist here: with a null
    // sender Qt makes no connection, and these widgets would not follow a language switch.
    connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), m_searchLineEdit, SLOT(slotTranslatorLanguage()));
    connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), m_contactsWidget, SLOT(slotTranslatorLanguage()));
}

void MainWindow::onContactsSearch(const QString &text)
{
    // An empty search shows the bar and every row, then asks the service for a new friend list.
    // Any other text hides the bar and shows only the rows matching it.
    if (text.isEmpty()) {
        m_contactsWidget->setBarVisible(true);
        // The whole list at once, also when the new one does not come.
        showContactRows(QString());
        CGlobalInstance::getInterface()->GetFriendList();
        return;
    }
    m_contactsWidget->setBarVisible(false);
    searchContacts(text);
}

void MainWindow::searchContacts(QString text)
{
    // Only forwards to showContactRows, which does the filtering.
    showContactRows(text);
}

void MainWindow::initContactsPresence()
{
    // The first list gives every contact's state; after it the presence
    // events keep the states, and a later list gives only those of contacts
    // the program has not heard of (one just added, whose state no event
    // brings until the contact comes or goes).
    for (const contact_item &contact : m_contactList) {
        // The presence key is MeetingLists::lowerId of mUserId, not mUserId as it stands.
        const std::string id = MeetingLists::lowerId(contact.mUserId);
        if (m_presenceLoaded) {
            CGlobalInstance::addUserPresence(id, contact.onLine);
        } else {
            CGlobalInstance::setUserPresence(id, contact.onLine);
        }
    }
    // Set after the loop, so every contact of the first list goes through setUserPresence. An
    // empty first list still sets the flag, and later lists then only add.
    m_presenceLoaded = true;
}

void MainWindow::updateConferenceList(int count, std::string date, QListWidget *list, int page, QString status)
{
    // Cleared before any request, so rows of an earlier request do not stay beside the new ones.
    clearListWidget(list);
    // The status is converted once and shared by all requests of this call.
    const std::string state = status.toStdString();
    if (m_currentPage == 1) {
        // Three lists for one click: a service that does not answer one is
        // not asked for the next, so that the click costs the window one
        // request's time limit and the user one message.
        const int unanswered = m_unansweredRequests;
        const struct {
            const char *type;
            bool dated;
        } lists[] = {{"CTF1", false}, {"CTA0", true}, {"CTOT", true}};
        for (const auto &list : lists) {
            // Only entries with dated set pass the date; CTF1 is sent with an empty date.
            CGlobalInstance::getInterface()->GetConferenceList(count, list.dated ? date : std::string(), page,
                                                               list.type, state, "");
            if (m_unansweredRequests != unanswered) {
                break;
            }
        }
    } else {
        // Any other page sends one dated CTA0 request.
        CGlobalInstance::getInterface()->GetConferenceList(count, date, page, "CTA0", state, "");
    }
}

void MainWindow::clearListWidget(QListWidget *list)
{
    // A null list is ignored.
    if (list == nullptr) {
        return;
    }
    while (list->count() > 0) {
        QListWidgetItem *item = list->item(0);
        // Each row is taken from the front. Its row widget is fetched before removeItemWidget
        // detaches it, and is deleted here at once; then the item itself is taken and deleted.
        QWidget *row = list->itemWidget(item);
        list->removeItemWidget(item);
        delete row;
        delete list->takeItem(0);
    }
    list->clear();
}

void MainWindow::addCallRecord(std::string userId, std::string nickname, int direction)
{
    // A record still open for this id is kept as it is, so the first start time stands.
    if (m_callRecords.count(userId) != 0) {
        return;
    }
    call_record record;
    record.nickname = nickname;
    record.startTime = Clock::nowSeconds();
    // Stays 0 until finishCallRecord stamps the end.
    record.endTime = 0;
    record.direction = direction;
    m_callRecords.emplace(userId, record);
}

void MainWindow::finishCallRecord(std::string userId, bool answered)
{
    // Nothing happens when no record is open for userId.
    auto it = m_callRecords.find(userId);
    if (it == m_callRecords.end()) {
        return;
    }
    call_record &record = it->second;
    record.endTime = Clock::nowSeconds();
    RECENTITEM item;
    // The room is what lblMeetId shows when the call ends, not when it started.
    item.room = ui->lblMeetId->text();
    item.userid = QString::fromStdString(userId);
    item.username = QString::fromStdString(record.nickname);
    // Answered calls get end minus start, others 0. For example, a call started at 100 s and
    // finished at 145 s gives 45, or 0 if it was not answered.
    item.duration = answered ? static_cast<int>(record.endTime - record.startTime) : 0;
    item.starttime = static_cast<int>(record.startTime);
    item.calltype = record.direction;
    // Written with the other calls that end in this turn of the event loop.
    Sqlite3::Instance()->queueRecent(item);
    // Erased before the signal, so a handler that calls addCallRecord for the same id starts a
    // fresh record.
    m_callRecords.erase(it);
    emit sigUpdateRecentItem(item);
}

void MainWindow::showReservationWidget(const conference_item *item)
{
    // A new form with no parent for the signed-in user's name. A null item means a new
    // reservation; otherwise the form is filled from *item for editing.
    auto *form = new ReservationMeetWidget(QString::fromStdString(
                                               CGlobalInstance::sessionText(&user_session::userName)),
                                           nullptr);
    connect(this, SIGNAL(sigNetworkError()), form, SLOT(close()));
    // Direct connection: onReservationSaved runs inside the form's emit, before that emit returns.
    connect(
        form, &ReservationMeetWidget::sigReserveConferenceSuccess, this, [this]() { onReservationSaved(); },
        Qt::DirectConnection);
    // Only with a tray does the form follow language switches.
    if (m_systemTray != nullptr) {
        connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), form, SLOT(slotTranslatorLanguage()));
    }
    if (item != nullptr) {
        form->setEditConference(*item);
    }
    form->show();
}
