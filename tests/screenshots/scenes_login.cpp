// Scenes of the login window's three pages and of the device check. GUI thread.
#include "Screenshots.h"

#include "AVCheckWidget.h"
#include "CGlobalInstance.h"
#include "LoginWidget.h"

#include <QBaseLineEdit.h>
#include <QPushButton>
#include <QStackedWidget>

#include "tavro_test/conference_service.h"

namespace {

LoginWidget *loginOnPage(int page)
{
    auto *window = new LoginWidget(nullptr);
    window->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->setCurrentIndex(page);
    window->show();
    return window;
}

void fill(QWidget *window, const char *name, const QString &text)
{
    if (auto *edit = window->findChild<QBaseLineEdit *>(QLatin1String(name))) {
        edit->setText(text);
    }
}

} // namespace

TAVRO_SCREENSHOT_SCENE(login_start)
{
    return loginOnPage(0);
}

TAVRO_SCREENSHOT_SCENE(login_join_empty)
{
    return loginOnPage(1);
}

TAVRO_SCREENSHOT_SCENE(login_join_filled)
{
    LoginWidget *window = loginOnPage(1);
    fill(window, "edtRoom", QStringLiteral("9000001"));
    fill(window, "edtPassword", QStringLiteral("2468"));
    fill(window, "edtNickname", ctx.english() ? QStringLiteral("Guest") : QStringLiteral("访客"));
    return window;
}

// A nickname holding a character that no stanza can hold (pasted): marked
// as it is typed (Join would refuse it with a message naming it).
TAVRO_SCREENSHOT_SCENE(login_join_refused)
{
    LoginWidget *window = loginOnPage(1);
    fill(window, "edtRoom", QStringLiteral("9000001"));
    fill(window, "edtNickname", (ctx.english() ? QStringLiteral("Guest") : QStringLiteral("访客")) + QChar(0xFFFE));
    return window;
}

TAVRO_SCREENSHOT_SCENE(login_account_empty)
{
    return loginOnPage(2);
}

TAVRO_SCREENSHOT_SCENE(login_account_filled)
{
    LoginWidget *window = loginOnPage(2);
    fill(window, "edtDomain_2", QStringLiteral("meeting.example.com"));
    fill(window, "edtUsername", QStringLiteral("alice"));
    fill(window, "edtPassword_2", QStringLiteral("alice-demo"));
    return window;
}

// The device check on the media stand-in's devices (its preview draws a
// test pattern) and the sound server's devices (scripts/pulse-env).
TAVRO_SCREENSHOT_SCENE(device_check)
{
    CGlobalInstance::getInterface();
    CGlobalInstance::refreshDevices();
    auto *check = new AVCheckWidget(nullptr);
    check->show();
    ctx.setSettleTime(std::chrono::milliseconds(1200));
    return check;
}

// The device check while the test sound plays into the null output.
TAVRO_SCREENSHOT_SCENE(device_check_playing)
{
    CGlobalInstance::getInterface();
    CGlobalInstance::refreshDevices();
    auto *check = new AVCheckWidget(nullptr);
    check->show();
    if (auto *play = check->findChild<QAbstractButton *>(QStringLiteral("audioPlay"))) {
        play->click();
    }
    ctx.settle(std::chrono::milliseconds(1500));
    return check;
}
