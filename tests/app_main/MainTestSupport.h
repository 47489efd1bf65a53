#pragma once

// Shared pieces of the main window's tests: a facade that records the calls
// the window makes and answers the REST ones inside the call through the real
// callback bridge, and waits that keep the Qt event loop running.

#include "CGlobalInstance.h"
#include "CTavroCallback.h"
#include "FakeTavroInterface.h"
#include "MessageBox.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace maintest {

// Points the start-up update check at a closed local port, so that it fails
// at once and reaches no other host.
inline void keepUpdateCheckLocal()
{
    Settings().setValue("/Update/server", "https://127.0.0.1:9");
}

// Runs the event loop until pred holds or limitMs has passed. By default
// the shared limit for what should happen at once (tavro_test::kWaitLimit):
// it costs nothing when pred holds, and a loaded machine under a sanitizer
// may take seconds for a request to the local service.
inline bool waitFor(const std::function<bool()> &pred, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets queued events run without waiting for anything in particular.
inline void settle()
{
    // A few animation ticks: an animation whose target went (a line edit's
    // clear-button fade) stops on its next tick and asks to be deleted later;
    // outside a running event loop nothing else would delete it.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs out the running single-shot timer that `owner` names `name` for its
// tests: it fires on the next turn of the event loop, as at the end of its
// time. A test that waits for a window's timer runs it out this way rather
// than shortening it, so that nothing it checks meanwhile races the timer.
// False when the owner has no such timer running.
inline bool runOut(QObject *owner, const char *name)
{
    QTimer *timer = owner != nullptr ? owner->findChild<QTimer *>(name) : nullptr;
    if (timer == nullptr || !timer->isActive()) {
        return false;
    }
    timer->start(0);
    return true;
}

// The visible message boxes, by their text.
inline std::vector<QString> messageTexts()
{
    std::vector<QString> texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<MessageBox *>(widget);
        if (box != nullptr && box->isVisible()) {
            auto *text = box->findChild<QLabel *>("lblMsgText");
            texts.push_back(text != nullptr ? text->text() : QString());
        }
    }
    return texts;
}

inline bool showsMessage(int code)
{
    const QString wanted = CGlobalInstance::getErrorByCode(code);
    for (const QString &text : messageTexts()) {
        if (text == wanted) {
            return true;
        }
    }
    return false;
}

inline void closeMessageBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr) {
            widget->close();
        }
    }
    settle();
}

// The name shown by row `i` of a contacts or recent-call list ("" without a row).
inline QString rowName(QListWidget *list, int i, const char *label)
{
    QWidget *row = list->itemWidget(list->item(i));
    auto *name = row != nullptr ? row->findChild<QLabel *>(label) : nullptr;
    return name != nullptr ? name->text() : QString();
}
inline QString contactName(QListWidget *list, int i)
{
    return rowName(list, i, "lblContactName");
}
inline QString recentName(QListWidget *list, int i)
{
    return rowName(list, i, "lblRecentsName");
}
// Every row of a contacts list: its name and its widget, in order.
inline std::vector<std::pair<QString, QWidget *>> contactRows(QListWidget *list)
{
    std::vector<std::pair<QString, QWidget *>> shown;
    for (int i = 0; i < list->count(); ++i) {
        shown.emplace_back(contactName(list, i), list->itemWidget(list->item(i)));
    }
    return shown;
}

// A facade that records what the window asks and answers REST calls inside
// the call through `bridge`, as the real facade does.
class RecordingFacade : public FakeTavroInterface {
public:
    struct ListRequest {
        int count;
        std::string date;
        int page;
        std::string type;
        std::string status;
        std::string search;
    };

    CTavroCallback *bridge = nullptr;
    std::vector<ListRequest> listRequests;
    std::vector<std::string> logins; // "server|user|password|domain"
    int friendListCalls = 0;
    int leaveCalls = 0;
    int logoutCalls = 0;
    int startCalls = 0;
    std::deque<int> startResults; // results of StartOwnConference in turn; then 0
    int startCode = 200;          // the join answer's code raised inside a failing StartOwnConference (200: none)
    int listCode = 200;           // the answer's code raised inside GetConferenceList (0: no answer)
    int loginResult = 0;
    int loginCode = 200; // the login answer's code raised inside Login
    bool inConferenceWhenLeaving = true;

    int Login(std::string server, std::string userName, std::string password, std::string domain) override
    {
        logins.push_back(server + "|" + userName + "|" + password + "|" + domain);
        if (bridge != nullptr) {
            login_result result;
            result.jid = "10001@127.0.0.1/pc";
            result.cNumber = "8000001";
            result.mUserName = "Alice";
            bridge->onLogin(loginCode, result);
        }
        return loginResult;
    }
    int Logout() override
    {
        ++logoutCalls;
        return 0;
    }
    int StartOwnConference() override
    {
        ++startCalls;
        int result = 0;
        if (!startResults.empty()) {
            result = startResults.front();
            startResults.pop_front();
        }
        if (result == 0 && bridge != nullptr) {
            join_result join;
            join.room = "8000001";
            bridge->onJoinConference(200, join);
        } else if (result != 0 && startCode != 200 && bridge != nullptr) {
            bridge->onJoinConference(startCode, join_result());
        }
        return result;
    }
    std::function<void()> beforeLeave;

    int LeaveConference() override
    {
        ++leaveCalls;
        if (beforeLeave) {
            beforeLeave();
        }
        if (bridge != nullptr && g_isInConference) {
            bridge->onLeaveConference();
        }
        return 0;
    }
    int GetConferenceList(int count, std::string date, int page, std::string type, std::string status,
                          std::string search) override
    {
        listRequests.push_back({count, date, page, type, status, search});
        if (listCode != 200 && bridge != nullptr) {
            bridge->onUpdateMyConferences(listCode, nullptr);
            return -1;
        }
        return 0;
    }
    int GetFriendList() override
    {
        ++friendListCalls;
        return 0;
    }

    // Raises an event on a thread of its own, as the signalling library does.
    void raiseFromSignallingThread(const std::function<void(CTavroCallback *)> &event)
    {
        std::thread thread([this, event]() { event(bridge); });
        thread.join();
    }
};

} // namespace maintest
