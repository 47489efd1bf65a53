#pragma once

// Shared pieces of the meeting pages' tests: a facade whose meeting calls
// the test scripts, and a stand-in for the main window's message signal.

#include "FakeTavroInterface.h"

#include "tavro_test_support/wait.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class MeetingsFacade : public FakeTavroInterface {
public:
    struct Join {
        std::string room, password;
    };
    std::vector<Join> joins;
    std::vector<int> joinResults;     // one per call; the last one repeats
    std::function<void()> duringJoin; // runs inside JoinConference

    std::string accountMeetPassword, accountOwnerPassword;
    int userInfoResult = 0;

    std::vector<std::pair<std::string, std::string>> passwordsSet;
    int setPasswordsResult = 0;

    int JoinConference(std::string room, std::string password) override
    {
        joins.push_back({room, password});
        if (duringJoin) {
            duringJoin();
        }
        if (joinResults.empty()) {
            return 0;
        }
        const size_t i = std::min(joins.size(), joinResults.size()) - 1;
        return joinResults[i];
    }
    int GetUserInfo(std::string &meetPassword, std::string &ownerPassword) override
    {
        if (userInfoResult == 0) {
            meetPassword = accountMeetPassword;
            ownerPassword = accountOwnerPassword;
        }
        return userInfoResult;
    }
    int SetMeetingPasswords(std::string meetPassword, std::string ownerPassword) override
    {
        passwordsSet.emplace_back(meetPassword, ownerPassword);
        return setPasswordsResult;
    }
};

// The main window as the join dialog sees it: the signal on which the SDK
// callback bridge reports a refused join.
class MainWindowStandIn : public QWidget {
    Q_OBJECT

signals:
    void sigMessageBox(int code);
};

// Processes events, deferred deletions included (no event loop runs in the
// tests), until pred holds or the shared limit passes.
inline bool waitFor(const std::function<bool()> &pred)
{
    return tavro_test::waitUntil([&pred] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pred();
    });
}
