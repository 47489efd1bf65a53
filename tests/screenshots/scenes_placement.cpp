// Scenes of the windows around the conference window on the desktop: the
// control bar slid in over the full-screen window (also with the participant
// panel open), and the layout dialog
// opened from the bar of a window low on the screen (centred over it, kept
// inside the screen). GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "VideoControlWidget.h"
#include "VideoWidget.h"

#include <QAbstractButton>
#include <QCursor>

namespace {

QAbstractButton *barButton(VideoWidget *view, const char *name)
{
    return view->controlBar()->findChild<QAbstractButton *>(QLatin1String(name));
}

// The pointer moves over the window, so that the bar slides in.
void bringTheBar(screenshots::SceneContext &ctx, VideoWidget *view)
{
    QCursor::setPos(view->geometry().center() - QPoint(80, 80));
    ctx.settle(std::chrono::milliseconds(300));
    QCursor::setPos(view->geometry().center());
    ctx.waitUntil([view] { return view->controlBar()->isVisible(); });
}

} // namespace

TAVRO_SCREENSHOT_SCENE(conference_full_screen_with_bar)
{
    VideoWidget *view = screenshots::joinedDemoRoom(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    if (!view->isFullScreen()) {
        if (QAbstractButton *fullScreen = barButton(view, "m_btnFullScreen")) {
            fullScreen->click();
        }
    }
    ctx.waitUntil([view] { return view->isFullScreen(); });
    view->activateWindow();
    bringTheBar(ctx, view);
    ctx.setSettleTime(std::chrono::milliseconds(1200));
    return view;
}

TAVRO_SCREENSHOT_SCENE(conference_full_screen_with_panel_and_bar)
{
    VideoWidget *view = screenshots::joinedDemoRoom(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    if (!view->isFullScreen()) {
        if (QAbstractButton *fullScreen = barButton(view, "m_btnFullScreen")) {
            fullScreen->click();
        }
    }
    ctx.waitUntil([view] { return view->isFullScreen(); });
    if (QAbstractButton *participants = barButton(view, "m_btnPatipants")) {
        participants->click();
    }
    view->activateWindow();
    bringTheBar(ctx, view);
    ctx.setSettleTime(std::chrono::milliseconds(1200));
    return view;
}

TAVRO_SCREENSHOT_SCENE(layout_from_the_bar_of_a_low_window)
{
    VideoWidget *view = screenshots::joinedDemoRoom(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    if (view->isFullScreen() || view->isMaximized()) {
        view->showNormal();
    }
    view->move(500, 620);
    ctx.waitUntil([view] { return view->frameGeometry().topLeft() == QPoint(500, 620); });
    bringTheBar(ctx, view);
    if (QAbstractButton *layout = barButton(view, "m_btnLayout")) {
        layout->click();
    }
    ctx.setSettleTime(std::chrono::milliseconds(1200));
    return nullptr; // the window, its bar and the dialog
}
