// Scenes of the conference as a user of the demo meets it: the demo room
// joined through the main window, its tiles placed by the focus's own stage
// notification (nothing pushed), and the control bar slid in on the top edge
// of a conference window that is not full screen. GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "SubVideoWidget.h"
#include "VideoControlWidget.h"
#include "VideoWidget.h"

#include <QAbstractButton>
#include <QCursor>

namespace {

size_t tilesPlaced(VideoWidget *view)
{
    size_t placed = 0;
    for (SubVideoWidget *tile : view->tiles()) {
        placed += tile->getIndex() != -1 && tile->isVisible() ? 1 : 0;
    }
    return placed;
}

// The demo room in a window at `topLeft`, the pointer over it so that the
// control bar slides in; with the participant panel open when asked. Gives
// the conference window (null when the join failed).
VideoWidget *demoConferenceWindow(screenshots::SceneContext &ctx, const QPoint &topLeft, bool panel)
{
    VideoWidget *view = screenshots::joinedDemoRoom(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    if (view->isFullScreen() || view->isMaximized()) {
        view->showNormal();
    }
    view->move(topLeft);
    // Everybody on screen: the three demo participants and the own camera.
    ctx.waitUntil([view] { return tilesPlaced(view) >= 4; }, std::chrono::seconds(45));
    // A move over the window, wherever the pointer was before.
    QCursor::setPos(view->geometry().center() - QPoint(80, 80));
    ctx.settle(std::chrono::milliseconds(300));
    QCursor::setPos(view->geometry().center());
    ctx.waitUntil([view] { return view->controlBar()->isVisible(); });
    if (panel) {
        if (auto *button = view->controlBar()->findChild<QAbstractButton *>(QStringLiteral("m_btnPatipants"))) {
            button->click();
        }
    }
    ctx.setSettleTime(std::chrono::milliseconds(1500));
    return view;
}

QWidget *demoConference(screenshots::SceneContext &ctx, const QPoint &topLeft, bool panel)
{
    demoConferenceWindow(ctx, topLeft, panel);
    return nullptr;
}

} // namespace

TAVRO_SCREENSHOT_SCENE(ux_demo_conference_windowed)
{
    return demoConference(ctx, QPoint(60, 90), false);
}

// Sixteen buttons (a recording runs and a participant raised a hand): the bar
// reaches over the master's nickname, which stands below it instead.
TAVRO_SCREENSHOT_SCENE(conference_bar_of_sixteen_buttons)
{
    if (VideoWidget *view = demoConferenceWindow(ctx, QPoint(60, 90), false)) {
        view->controlBar()->slotNotifyRecord(true);
        view->controlBar()->slotHandsUp("apply", "9000001@conference.127.0.0.1/ep-demo-omar", "Omar Haddad");
    }
    return nullptr;
}

// Near the screen's top edge the bar still sits inside the window, below its
// title bar, and over the video beside the participant panel.
TAVRO_SCREENSHOT_SCENE(ux_demo_conference_at_the_top_with_panel)
{
    return demoConference(ctx, QPoint(300, 0), true);
}
