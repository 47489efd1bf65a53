// Main window: calls between users outside a conference. Every arriving call
// word is read into a record, the call book decides what it may do, and the
// main window acts: pop-ups for incoming calls, outgoing windows, the
// caller's meeting and the callee's join, and the call records that become
// recent calls. GUI thread only.

#include "MainWindow.h"
#include "LogHandler.h"

#include "CGlobalInstance.h"
#include "MeetingLists.h"
#include "RecentsItem.h"
#include "RingCallWidget.h"
#include "RingingWidget.h"
#include "Sqlite3.h"
#include "SystemTray.h"
#include "ui_MainWindow.h"

#include <QDebug>

std::string MainWindow::ownDomain() const
{
    const std::string own = CGlobalInstance::sessionText(&user_session::userJid);
    const std::string::size_type at = own.find('@');
    if (at == std::string::npos) {
        return std::string();
    }
    const std::string rest = own.substr(at + 1);
    return rest.substr(0, rest.find('/'));
}

std::string MainWindow::callerName(const std::string &userId) const
{
    for (const contact_item &contact : m_contactList) {
        if (sameUserId(contact.mUserId, userId)) {
            if (!contact.userName.empty()) {
                return contact.userName;
            }
            if (!contact.nickName.empty()) {
                return contact.nickName;
            }
        }
    }
    return userId;
}

void MainWindow::sendProcessedNotice()
{
    const std::string own = CGlobalInstance::sessionText(&user_session::userJid);
    const std::string bare = own.substr(0, own.find('/'));
    CGlobalInstance::getInterface()->RingCall(bare, "processed", "", "", 0, 0, "", "");
}

void MainWindow::finishCall(const std::string &peer, bool answered)
{
    if (std::optional<CallBook::Call> call = m_callBook.finish(peer)) {
        if (!answered && call->direction == 0) {
            finishMissedRecord(peer, call->userId);
        } else {
            finishCallRecord(call->userId, answered);
        }
    }
}

CallLimits::Party MainWindow::partyOf(const std::string &peer) const
{
    const std::string domain = ownDomain();
    for (const contact_item &contact : m_contactList) {
        if (CallBook::keyOf(contact.mUserId, domain) == peer) {
            return CallLimits::Party::Contact;
        }
    }
    return CallLimits::Party::Stranger;
}

void MainWindow::finishMissedRecord(const std::string &peer, const std::string &userId)
{
    const CallLimits::Party party = partyOf(peer);
    if (m_callLimits.admitMissedRow(peer, party)) {
        finishCallRecord(userId, false);
    } else if (!renewMissedRecord(userId)) {
        // No missed-call row to renew (the user cleared them): a contact's
        // call is written all the same; a stranger over his bound leaves
        // nothing.
        if (party == CallLimits::Party::Contact) {
            finishCallRecord(userId, false);
        } else {
            m_callRecords.erase(userId);
        }
    }
}

void MainWindow::recordDroppedContactCall(const std::string &userId)
{
    if (m_callRecords.count(userId) != 0) {
        return;
    }
    addCallRecord(userId, callerName(userId), 0);
    if (!renewMissedRecord(userId)) {
        finishCallRecord(userId, false);
    }
}

bool MainWindow::renewMissedRecord(const std::string &userId)
{
    auto record = m_callRecords.find(userId);
    if (record == m_callRecords.end()) {
        return false;
    }
    RECENTITEM renewed;
    if (!Sqlite3::Instance()->renewMissedRecent(ui->lblMeetId->text(), QString::fromStdString(userId),
                                                record->second.startTime, renewed)) {
        return false;
    }
    m_callRecords.erase(record);
    // The row shown for that call moves to the top with its new time.
    QListWidget *list = ui->recentsListWidget;
    const std::string key = MeetingLists::lowerId(userId);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        auto *row = qobject_cast<RecentsItem *>(list->itemWidget(item));
        if (row != nullptr && row->userId() == key && row->isMissedCall()) {
            list->removeItemWidget(item);
            delete list->takeItem(i);
            break;
        }
    }
    slotUpdateRecentItem(renewed);
    return true;
}

int MainWindow::pendingStrangerPopups()
{
    int pending = 0;
    for (auto it = m_ringingPopups.begin(); it != m_ringingPopups.end();) {
        RingCallWidget *popup = it->second.widget;
        if (popup == nullptr) {
            it = m_ringingPopups.erase(it);
            continue;
        }
        pending += it->second.stranger && (popup->isRinging() || popup->isWaiting()) ? 1 : 0;
        ++it;
    }
    return pending;
}

int MainWindow::popupsOnScreen() const
{
    int shown = 0;
    for (const auto &entry : m_ringingPopups) {
        shown += entry.second.widget != nullptr && entry.second.widget->isRinging() ? 1 : 0;
    }
    return shown;
}

int MainWindow::popupPlaces()
{
    return RingCallWidget::placesIn(CGlobalInstance::getAvailableRect(), RingCallWidget::formSize());
}

void MainWindow::ringOrWait(RingCallWidget *popup)
{
    if (popupsOnScreen() < popupPlaces()) {
        popup->showAndRing();
        return;
    }
    // One line for all the calls that wait: they come in bursts.
    if (const auto line = LogHandler::repeated("", "slotRingCall waits")) {
        qDebug().noquote() << "slotRingCall: the screen holds no more pop-ups; the call of " +
                                  LogHandler::logged(popup->userJid()) + " waits for a place"
                           << line;
    }
}

void MainWindow::scheduleWaitingPopups()
{
    // A word that ends many calls at once (another device took them) closes
    // the waiting pop-ups too: none is shown only to be closed.
    if (m_waitingPopupsScheduled) {
        return;
    }
    m_waitingPopupsScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { showWaitingPopups(); }, Qt::QueuedConnection);
}

void MainWindow::showWaitingPopups()
{
    m_waitingPopupsScheduled = false;
    if (!g_isLogin) {
        return; // signed out: what waits gives up in its time
    }
    int free = -1; // the free places, counted once a pop-up waits
    while (true) {
        // The call that came first, of those with time left to answer.
        IncomingPopup *first = nullptr;
        for (auto &entry : m_ringingPopups) {
            RingCallWidget *popup = entry.second.widget;
            if (popup != nullptr && popup->isWaiting() && popup->timeLeftMs() >= RingCallWidget::kShortestRingMs &&
                (first == nullptr || entry.second.arrival < first->arrival)) {
                first = &entry.second;
            }
        }
        if (first == nullptr) {
            return;
        }
        if (free < 0) {
            free = popupPlaces() - popupsOnScreen();
        }
        if (free-- <= 0) {
            return;
        }
        first->widget->showAndRing();
    }
}

bool MainWindow::raiseCallWith(const std::string &userId)
{
    const std::string peer = CallBook::keyOf(userId, ownDomain());
    const CallBook::Call *call = m_callBook.find(peer);
    if (call == nullptr || call->state == CallBook::State::Answered) {
        return false;
    }
    QWidget *window = nullptr;
    if (call->state == CallBook::State::Calling) {
        auto found = m_outgoingWindows.find(peer);
        window = found != m_outgoingWindows.end() ? found->second.data() : nullptr;
    } else if (call->state == CallBook::State::Ringing) {
        // A pop-up that waits for a place stays unshown.
        auto found = m_ringingPopups.find(peer);
        RingCallWidget *popup = found != m_ringingPopups.end() ? found->second.widget.data() : nullptr;
        window = popup != nullptr && popup->isRinging() ? popup : nullptr;
    }
    if (window != nullptr) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return true;
}

bool MainWindow::answerOrRaiseCallWith(const std::string &userId)
{
    const std::string peer = CallBook::keyOf(userId, ownDomain());
    const CallBook::Call *call = m_callBook.find(peer);
    if (call != nullptr && call->state == CallBook::State::Ringing) {
        // Both users want to talk: the press takes the call that rings here.
        // Whether its pop-up rings or waits for a place.
        auto popup = m_ringingPopups.find(peer);
        if (popup != m_ringingPopups.end() && popup->second.widget != nullptr) {
            popup->second.widget->accept();
            return true;
        }
    }
    return raiseCallWith(userId);
}

void MainWindow::finishAnsweredCalls()
{
    for (const CallBook::Call &call : m_callBook.finishAll(CallBook::State::Answered)) {
        finishCallRecord(call.userId, true);
    }
}

void MainWindow::finishUnjoinedCalls()
{
    // A call that rings or waits for a place, and one accepted whose "join"
    // would come on the lost link: an incoming one is a missed call, an
    // outgoing one ended without an answer. Outgoing calls that still ring
    // end with their windows.
    for (const CallBook::State state : {CallBook::State::Ringing, CallBook::State::Accepted}) {
        for (const CallBook::Call &call : m_callBook.finishAll(state)) {
            if (call.direction == 0) {
                finishMissedRecord(call.peer, call.userId);
            } else {
                finishCallRecord(call.userId, false);
            }
        }
    }
}

void MainWindow::slotRingCall(std::string userJid, std::string type, std::string roomId, std::string nickName,
                              int callType, int isCaller, std::string meetPassword)
{
    const RingEvent event = readRingEvent(userJid, type, roomId, nickName, callType, isCaller, meetPassword);
    if (event.word == RingWord::None) {
        return;
    }
    const std::string ownJid = CGlobalInstance::sessionText(&user_session::userJid);
    CallBook::Action action = m_callBook.decide(event, g_isInConference, ownJid);

    // An invite that would ring or be answered "busy" passes the flood
    // limits first; one over them does nothing but, for a contact, renew
    // his latest missed call.
    if (action == CallBook::Action::ShowPopup || action == CallBook::Action::AnswerBusy) {
        const CallLimits::Party party = partyOf(event.peer);
        const CallLimits::Invite admitted = action == CallBook::Action::ShowPopup
                                                ? m_callLimits.admitPopup(event.peer, party, pendingStrangerPopups(),
                                                                          popupPlaces())
                                                : m_callLimits.admitBusy(event.peer, party);
        if (admitted == CallLimits::Invite::Drop) {
            if (const int dropped = m_callLimits.noteDropped()) {
                qDebug().noquote() << "slotRingCall: invites over the call limits dropped: " +
                                          QString::number(dropped) + ", the latest from " + LogHandler::logged(userJid);
            }
            if (party == CallLimits::Party::Contact) {
                recordDroppedContactCall(event.userId);
            }
            return;
        }
        if (admitted == CallLimits::Invite::Busy) {
            action = CallBook::Action::AnswerBusy;
        }
    }

    if (const auto line = LogHandler::repeated(userJid, std::string("slotRingCall ") + ringWordText(event.word))) {
        if (event.word == RingWord::Processed) {
            qDebug() << "slotRingCall processed" << line;
        } else if (event.word == RingWord::Join) {
            qDebug().noquote() << "slotRingCall join== " + LogHandler::logged(userJid) +
                                      ",nickName==" + LogHandler::logged(nickName) +
                                      "room == " + LogHandler::logged(roomId)
                               << line;
        } else {
            qDebug().noquote() << "slotRingCall " + QString(ringWordText(event.word)) +
                                      "== " + LogHandler::logged(userJid) + ",nickName==" + LogHandler::logged(nickName)
                               << line;
        }
    }

    TavroInterface *facade = CGlobalInstance::getInterface();
    switch (action) {
    case CallBook::Action::Ignore:
        if (const auto ignored = LogHandler::repeated(userJid, "slotRingCall ignored")) {
            qDebug().noquote() << "slotRingCall: " + QString(ringWordText(event.word)) + " from " +
                                      LogHandler::logged(userJid) + " does not fit a call here; ignored"
                               << ignored;
        }
        return;

    case CallBook::Action::AnswerBusy: {
        // The caller learns at once; this user finds a missed call.
        const bool open = m_callRecords.count(event.userId) != 0;
        addCallRecord(event.userId, callerName(event.userId), 0);
        facade->RingCall(userJid, "busy", roomId, nickName, 0, 0, "", "");
        if (!open) {
            finishMissedRecord(event.peer, event.userId);
        }
        return;
    }

    case CallBook::Action::KeepPopup:
        addCallRecord(event.userId, callerName(event.userId), 0);
        return;

    case CallBook::Action::ShowPopup: {
        // An earlier call with the same peer that never came to an end.
        if (const CallBook::Call *old = m_callBook.find(event.peer)) {
            finishCall(event.peer, old->state == CallBook::State::Answered);
        }
        // The invite's nickname is this user's own name as the caller's
        // row shows it: the pop-up names the caller by its user id.
        const std::string name = callerName(event.userId);
        addCallRecord(event.userId, name, 0);
        RingEvent shown = event;
        shown.nickname = name;
        m_callBook.ringIn(shown);
        auto *popup = new RingCallWidget(userJid, roomId, callType, name, meetPassword, nullptr);
        connect(this, SIGNAL(sigCloseRingCallWidget(std::string)), popup, SLOT(slotCloseRingCallWidget(std::string)));
        connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), popup, SLOT(slotTranslatorLanguage()));
        connect(popup, &RingCallWidget::sigRingCallEnded, this, &MainWindow::onRingCallEnded);
        m_ringingPopups[event.peer] = {popup, partyOf(event.peer) == CallLimits::Party::Stranger, ++m_popupArrivals};
        ringOrWait(popup);
        return;
    }

    case CallBook::Action::AnswerCrossing: {
        // The peer's invite crossed this user's call: "accept" answers it,
        // the peer takes that as the answer to its own call, starts the
        // meeting and sends its room. This user's outgoing window closes as
        // an answered one (it withdraws nothing).
        const std::string userName = CGlobalInstance::sessionText(&user_session::userName);
        if (facade->RingCall(userJid, "accept", roomId, userName, 0, 0, "", "") != 0) {
            qDebug() << "slotRingCall invite: the crossing call could not be answered; still calling";
            return;
        }
        m_callBook.acceptedCrossing(event);
        emit sigRingingStatus(event.userId);
        emit sigRingClose("accept", userJid);
        return;
    }

    case CallBook::Action::AwaitCrossing:
        // The peer answers the crossing calls: its "accept" comes next.
        m_callBook.crossed(event.peer);
        return;

    case CallBook::Action::StartAndJoin: {
        emit sigRingingStatus(event.userId);
        if (!g_isInConference) {
            if (facade->StartOwnConference() != 0) {
                qDebug() << "slotRingCall accept: the own meeting could not be started";
                return;
            }
            CGlobalInstance::setMeetingText(&meeting_info::joinPassword,
                                            CGlobalInstance::meetingText(&meeting_info::meetPassword));
        }
        const std::string room = CGlobalInstance::meetingText(&meeting_info::conferenceId);
        const std::string password = CGlobalInstance::meetingText(&meeting_info::joinPassword);
        const std::string userName = CGlobalInstance::sessionText(&user_session::userName);
        if (facade->RingCall(userJid, "join", room, userName, 0, 0, "", password) == 0) {
            const CallBook::Call *call = m_callBook.find(event.peer);
            const bool crossed = call != nullptr && call->crossed;
            m_callBook.answered(event.peer, userJid);
            emit sigRingClose("accept", userJid);
            // The peer's crossing invite also rang this user's other
            // devices: they stop, as when a device takes a call.
            if (crossed) {
                sendProcessedNotice();
            }
        }
        return;
    }

    case CallBook::Action::ClosePopup: {
        emit sigRingingStatus(event.userId);
        // The pop-up shows the address that rang; the book kept it.
        const CallBook::Call *call = m_callBook.find(event.peer);
        emit sigCloseRingCallWidget(call != nullptr ? call->userJid : userJid);
        finishCall(event.peer, false);
        return;
    }

    case CallBook::Action::ShowRejected:
    case CallBook::Action::ShowBusy:
        emit sigRingingStatus(event.userId);
        emit sigRingClose(action == CallBook::Action::ShowBusy ? "busy" : "reject", userJid);
        sendProcessedNotice();
        finishCall(event.peer, false);
        return;

    case CallBook::Action::JoinConference:
        if (facade->JoinConference(roomId, meetPassword) != 0) {
            qDebug() << "slotRingCall join: the join failed";
            finishCall(event.peer, false);
            return;
        }
        g_ringUserId = event.userId;
        CGlobalInstance::setMeetingText(&meeting_info::joinPassword, meetPassword);
        m_callBook.answered(event.peer, userJid);
        sendProcessedNotice();
        return;

    case CallBook::Action::CloseAllPopups:
        emit sigCloseRingCallWidget("");
        slotMessageBox(600109);
        return;
    }
}

void MainWindow::onRingCallEnded(std::string userJid, bool accepted)
{
    // Its place, if it had one, goes to the call that waits longest.
    scheduleWaitingPopups();
    const std::string peer = bareKey(userJid);
    const CallBook::Call *call = m_callBook.find(peer);
    if (call == nullptr || call->state != CallBook::State::Ringing) {
        return;
    }
    if (accepted) {
        m_callBook.accepted(peer);
    } else {
        finishCall(peer, false);
    }
}

void MainWindow::slotRinging(std::string userId, int callType, std::string nickName, int64_t time)
{
    // One window per callee: a call with that user that is going keeps its window.
    if (raiseCallWith(userId)) {
        qDebug() << "slotRinging: a call with this user is going; its window is raised";
        return;
    }
    const std::string peer = CallBook::keyOf(userId, ownDomain());
    // An earlier call with the same user that reached a conference ends here.
    if (m_callBook.find(peer) != nullptr) {
        finishCall(peer, true);
    }
    auto *window = new RingingWidget(userId, callType, nickName, time, nullptr);
    connect(this, SIGNAL(sigNetworkError()), window, SLOT(close()));
    connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), window, SLOT(slotTranslatorLanguage()));
    connect(window, SIGNAL(sigRingTimeout(std::string)), this, SLOT(slotRingTimeout(std::string)));
    connect(window, SIGNAL(sigRingingStatus(std::string)), this, SIGNAL(sigRingingStatus(std::string)));
    connect(this, SIGNAL(sigRingClose(std::string, std::string)), window,
            SLOT(slotRingClose(std::string, std::string)));
    connect(window, &RingingWidget::sigRingingEnded, this, &MainWindow::onRingingEnded);
    m_outgoingWindows[peer] = window;
    window->show();
    addCallRecord(userId, nickName, 1);
    m_callBook.callOut(userId, ownDomain(), nickName);
}

void MainWindow::onRingingEnded(std::string userId, bool accepted)
{
    Q_UNUSED(accepted)
    const std::string peer = CallBook::keyOf(userId, ownDomain());
    // A window that closes after its call ended (an answer shown for a
    // moment) must not end a newer call with the same user.
    auto window = m_outgoingWindows.find(peer);
    if (window == m_outgoingWindows.end() || window->second.data() != sender()) {
        return;
    }
    m_outgoingWindows.erase(window);
    const CallBook::Call *call = m_callBook.find(peer);
    if (call == nullptr || call->state != CallBook::State::Calling) {
        return;
    }
    // Hung up, timed out or closed before an answer.
    finishCall(peer, false);
    emit sigRingingStatus(userId);
}

void MainWindow::slotRingTimeout(std::string nickName)
{
    Q_UNUSED(nickName)
    slotMessageBox(600111);
}

void MainWindow::slotAddUser(user_info user)
{
    // A room address names the room, not the user: the occupant is known by
    // the endpoint of the address that answered the call.
    if (const CallBook::Call *call = m_callBook.findOccupant(user.userJid)) {
        emit sigRingClose("accept", call->userJid);
    }
}

void MainWindow::slotRemoveUser(std::string userJid)
{
    if (const CallBook::Call *call = m_callBook.findOccupant(userJid)) {
        finishCall(call->peer, true);
    }
}
