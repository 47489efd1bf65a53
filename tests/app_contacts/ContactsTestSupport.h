#pragma once

// Shared pieces of the contacts, profile and preferences tests: a facade
// that records the calls these windows make, and bounded waits that keep the
// Qt event loop running.

#include "FakeTavroInterface.h"
#include "MessageBox.h"

#include "tavro_test_support/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>

#include <functional>
#include <string>
#include <vector>

class ContactsFacade : public FakeTavroInterface {
public:
    struct Ring {
        std::string to, type, roomId, nickname;
        int callType;
        int isCaller;
        std::string createTime, meetPassword;
    };
    std::vector<Ring> rings;
    int ringResult = 0;

    int RingCall(std::string to, std::string type, std::string roomId, std::string nickname, int callType, int isCaller,
                 std::string createTime, std::string meetPassword) override
    {
        rings.push_back({to, type, roomId, nickname, callType, isCaller, createTime, meetPassword});
        return ringResult;
    }
};

// Processes events, deferred deletions included, until pred holds or the
// shared limit passes.
inline bool waitFor(const std::function<bool()> &pred)
{
    return tavro_test::waitUntil([&pred] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pred();
    });
}

// The texts of the visible message boxes; closes them.
inline std::vector<QString> takeMessages()
{
    std::vector<QString> texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<MessageBox *>(widget);
        if (box != nullptr && box->isVisible()) {
            auto *text = box->findChild<QLabel *>("lblMsgText");
            texts.push_back(text != nullptr ? text->text() : QString());
            box->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}
