// Scenes of screen sharing: the share picker on its two tabs, listing the
// real screen and real windows of other programs (xmessage and xfontsel
// windows that the scene starts and that end with the picker). GUI thread.
#include "Screenshots.h"

#include "ScreenItem.h"
#include "ScreenShareWidget.h"

#include <QListWidget>
#include <QProcess>
#include <QTabWidget>

namespace {

// Windows of other programs for the window tab, owned by `owner`: they end
// when it goes.
void startOtherWindows(QObject *owner, screenshots::SceneContext &ctx)
{
    struct Program {
        const char *path;
        QStringList args;
    };
    const Program programs[] = {
        {"/usr/bin/xmessage",
         {"-geometry", "520x300+1300+80", "-title", "Project plan.txt", "-bg", "lightyellow", "-fg", "black",
          "Project plan\n\n1. Agree on the scope\n2. Share the draft\n3. Review on Friday"}},
        {"/usr/bin/xfontsel", {"-geometry", "560x220+1300+430"}},
        {"/usr/bin/xmessage",
         {"-geometry", "420x240+1300+700", "-title", "Build log", "-bg", "black", "-fg", "lightgreen",
          "[ 98%] Linking tavro_desktop\n[100%] Built target tavro_desktop\nAll tests passed"}},
    };
    for (const Program &program : programs) {
        auto *process = new QProcess(owner);
        process->start(program.path, program.args);
    }
    // Let them map and draw.
    ctx.settle(std::chrono::milliseconds(1500));
}

ScreenShareWidget *picker()
{
    auto *widget = new ScreenShareWidget(0, nullptr);
    widget->move(120, 120);
    widget->show();
    return widget;
}

} // namespace

// The screen tab: the one screen of the desktop, chosen.
TAVRO_SCREENSHOT_SCENE(share_picker_screen)
{
    auto *owner = new QObject();
    startOtherWindows(owner, ctx);
    ScreenShareWidget *widget = picker();
    owner->setParent(widget);
    return widget;
}

// The window tab: the other programs' windows with their titles, one chosen.
TAVRO_SCREENSHOT_SCENE(share_picker_window)
{
    auto *owner = new QObject();
    startOtherWindows(owner, ctx);
    ScreenShareWidget *widget = picker();
    owner->setParent(widget);
    auto *tabs = widget->findChild<QTabWidget *>("tabWidget");
    emit tabs->tabBarClicked(1);
    tabs->setCurrentIndex(1);
    auto *windows = widget->findChild<QListWidget *>("windowListWidget");
    if (windows->count() > 0) {
        windows->setCurrentRow(0);
    }
    return widget;
}
