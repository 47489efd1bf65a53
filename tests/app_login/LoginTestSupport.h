// Pieces of the login and device-check tests: bounded waits that keep the
// event loop running, the message boxes on screen, a facade whose preview
// calls are recorded, and a program callback that does what the shell's
// does with a login report.
#pragma once

#include "CGlobalInstance.h"
#include "FakeTavroInterface.h"
#include "MessageBox.h"
#include "tavro_test_support/ignoring_callback.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace logintest {

// Runs the event loop until pred holds or the limit passes.
inline bool waitFor(const std::function<bool()> &pred, int limitMs = 10000)
{
    return QTest::qWaitFor(pred, limitMs);
}

// Runs the deferred deletions that close() of a self-deleting window posted.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Top-level windows of a class that are visible.
template <typename T>
std::vector<T *> visibleWindows()
{
    std::vector<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t != nullptr && t->isVisible()) {
            out.push_back(t);
        }
    }
    return out;
}

// The message box on screen that shows the text of code, or null.
inline MessageBox *messageFor(int code)
{
    const QString text = CGlobalInstance::getErrorByCode(code);
    for (MessageBox *box : visibleWindows<MessageBox>()) {
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == text) {
                return box;
            }
        }
    }
    return nullptr;
}

// The codes of the message boxes on screen, among the candidates.
inline std::vector<int> shownCodes(const std::vector<int> &candidates)
{
    std::vector<int> out;
    for (int code : candidates) {
        if (messageFor(code) != nullptr) {
            out.push_back(code);
        }
    }
    return out;
}

inline void closeAllMessages()
{
    for (MessageBox *box : visibleWindows<MessageBox>()) {
        box->close();
    }
    flushDeletes();
}

template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A facade whose camera preview hands out render ids and records what the
// device check asked for.
class PreviewFacade : public FakeTavroInterface {
public:
    struct Preview {
        std::string camera;
        int width, height, fps, kbps;
        tavro_window window;
    };
    std::vector<Preview> started;
    std::vector<render_info> closed;
    uint32_t nextRenderId = 7;

    int AddSecondVideoStream(render_info *target, device_info *camera, int width, int height, int fps,
                             int kbps) override
    {
        started.push_back({camera->name, width, height, fps, kbps, target->window});
        target->label = "preview-" + std::to_string(started.size());
        target->renderId = nextRenderId++;
        return 0;
    }
    int CloseLocalStream(render_info target) override
    {
        closed.push_back(target);
        return 0;
    }
};

inline device_info device(int index, const std::string &name, const std::string &id)
{
    device_info d;
    d.index = index;
    d.name = name;
    d.id = id;
    return d;
}

// What the shell's callback does with the reports of a sign-in: a login
// report of 200 marks the session signed in; every code is kept.
class ShellLikeCallback : public tavro_test::IgnoringCallback {
public:
    std::vector<int> loginCodes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_login;
    }
    std::vector<int> joinCodes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_join;
    }

    void onLogin(int code, login_result) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_login.push_back(code);
        }
        if (code == 200) {
            g_isLogin = true;
        }
    }
    void onJoinConference(int code, join_result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_join.push_back(code);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_login;
    std::vector<int> m_join;
};

} // namespace logintest
