// Scenes of the conference window: the demo room joined through the main
// window (the real wiring), with the demo participants drawn by the media
// engine stand-in; the surround layout with its strip and the participant
// panel, the tiles layout with the chat open, and a notice. GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "../shell/FakeTavroInterface.h"

#include "CGlobalInstance.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "QChatWidget.h"
#include "SubVideoWidget.h"
#include "SystemTray.h"
#include "VideoControlWidget.h"
#include "VideoWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include "tavro_test/conference_service.h"

namespace {

VideoWidget *joined(screenshots::SceneContext &ctx)
{
    return screenshots::joinedDemoRoom(ctx);
}

bool tilesDrawn(VideoWidget *view, size_t count)
{
    size_t placed = 0;
    for (SubVideoWidget *tile : view->tiles()) {
        placed += tile->getIndex() != -1 && tile->isVisible() ? 1 : 0;
    }
    return placed == count;
}

// A button of the control bar, pressed as the user would.
void clickBarButton(VideoWidget *view, const char *name)
{
    if (auto *button = view->controlBar()->findChild<QAbstractButton *>(QLatin1String(name))) {
        button->click();
    }
}

} // namespace

// Surround: Grace on stage, the others in the strip, the participant panel
// open beside the video.
TAVRO_SCREENSHOT_SCENE(conference_strip)
{
    VideoWidget *view = joined(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    const std::string grace = screenshots::pieceOf("ep-demo-grace");
    screenshots::pushStage(ctx, std::string("9000001@conference.127.0.0.1/ep-demo-grace"),
                           grace.substr(grace.find('_') + 1), 0,
                           grace + "," + screenshots::ownPiece() + "," + screenshots::pieceOf("ep-demo-omar") + "," +
                               screenshots::pieceOf("ep-demo-ines"));
    ctx.waitUntil([view] { return tilesDrawn(view, 3); });
    clickBarButton(view, "m_btnPatipants");
    ctx.setSettleTime(std::chrono::milliseconds(1200));
    return nullptr;
}

// Tiles: everybody in the grid, the chat open with a short conversation.
TAVRO_SCREENSHOT_SCENE(conference_grid_chat)
{
    VideoWidget *view = joined(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    screenshots::pushStage(ctx, CGlobalInstance::sessionText(&user_session::userJid), "", 5,
                           screenshots::ownPiece() + "," + screenshots::pieceOf("ep-demo-grace") + "," +
                               screenshots::pieceOf("ep-demo-omar") + "," + screenshots::pieceOf("ep-demo-ines"));
    ctx.waitUntil([view] { return tilesDrawn(view, 4); });
    clickBarButton(view, "m_btnChat");
    view->slotChatMessage("Grace Lin", ctx.english() ? "Good morning, everyone <3" : "大家早上好 <3");
    view->slotChatMessage("Omar Haddad",
                          ctx.english() ? "Can you see my screen?\nOne moment." : "能看到我的屏幕吗？\n稍等。");
    view->chatPanel()->input()->setPlainText(ctx.english() ? "Yes, all clear" : "可以，很清楚");
    ctx.setSettleTime(std::chrono::milliseconds(1200));
    return nullptr;
}

// The chat with a message that holds a character no stanza can hold
// (pasted): Return keeps it in the input, which shows why.
TAVRO_SCREENSHOT_SCENE(conference_chat_refused)
{
    VideoWidget *view = joined(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    screenshots::pushStage(ctx, CGlobalInstance::sessionText(&user_session::userJid), "", 5,
                           screenshots::ownPiece() + "," + screenshots::pieceOf("ep-demo-grace"));
    ctx.waitUntil([view] { return tilesDrawn(view, 2); });
    clickBarButton(view, "m_btnChat");
    view->slotChatMessage("Grace Lin", ctx.english() ? "Good morning, everyone" : "大家早上好");
    QTextEdit *input = view->chatPanel()->input();
    input->setPlainText((ctx.english() ? QStringLiteral("Good morning") : QStringLiteral("早上好")) + QChar(0xFFFF));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input, &enter);
    ctx.setSettleTime(std::chrono::milliseconds(1200));
    return nullptr;
}

// The chat with a message that the link did not take (the fake facade
// refuses every send, as a link that is down does): it stays in the input,
// which says why, and a message box tells it.
TAVRO_SCREENSHOT_SCENE(conference_chat_not_sent)
{
    VideoWidget *view = joined(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    screenshots::pushStage(ctx, CGlobalInstance::sessionText(&user_session::userJid), "", 5,
                           screenshots::ownPiece() + "," + screenshots::pieceOf("ep-demo-grace"));
    ctx.waitUntil([view] { return tilesDrawn(view, 2); });
    clickBarButton(view, "m_btnChat");
    view->slotChatMessage("Grace Lin", ctx.english() ? "Good morning, everyone" : "大家早上好");
    QTextEdit *input = view->chatPanel()->input();
    input->setPlainText(ctx.english() ? QStringLiteral("See you all at ten") : QStringLiteral("十点见"));
    static FakeTavroInterface refusing;
    TavroInterface *facade = g_interface;
    g_interface = &refusing;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input, &enter);
    g_interface = facade;
    ctx.setSettleTime(std::chrono::milliseconds(1200));
    return nullptr;
}

// A notice over the surround layout (the conference was locked).
TAVRO_SCREENSHOT_SCENE(conference_notice)
{
    VideoWidget *view = joined(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    const std::string grace = screenshots::pieceOf("ep-demo-grace");
    screenshots::pushStage(ctx, std::string("9000001@conference.127.0.0.1/ep-demo-grace"),
                           grace.substr(grace.find('_') + 1), 0,
                           grace + "," + screenshots::ownPiece() + "," + screenshots::pieceOf("ep-demo-omar") + "," +
                               screenshots::pieceOf("ep-demo-ines"));
    ctx.waitUntil([view] { return tilesDrawn(view, 3); });
    view->slotNotice(5);
    ctx.setSettleTime(std::chrono::milliseconds(800));
    return nullptr;
}
