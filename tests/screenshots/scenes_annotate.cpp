// Scenes of annotation over a shared screen, in the demo room as alice: the
// sharer's layer over the whole screen with its palette and a drawing, and a
// viewer's layer over the master video with the strokes and the text a
// sharer sent. GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "../shell/FakeTavroInterface.h"

#include "CGlobalInstance.h"
#include "DrawMessage.h"
#include "MessageBox.h"
#include "QScreenshareWhiteboard.h"
#include "VideoWidget.h"
#include "VideoControlWidget.h"
#include "WhiteboardMenuWidget.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QCursor>
#include <QHelpEvent>

#include <cmath>

namespace {

// A closed path of `count` points round (cx, cy).
std::vector<QPoint> circle(int cx, int cy, int radius, int count)
{
    std::vector<QPoint> points;
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= count; ++i) {
        const double angle = 2.0 * pi * i / count;
        points.emplace_back(cx + static_cast<int>(std::lround(radius * std::cos(angle))),
                            cy + static_cast<int>(std::lround(radius * std::sin(angle))));
    }
    return points;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A stroke drawn with the mouse on the layer.
void drawPath(QWidget *layer, const std::vector<QPoint> &points)
{
    sendMouse(layer, QEvent::MouseButtonPress, points.front(), Qt::LeftButton, Qt::LeftButton);
    for (size_t i = 1; i < points.size(); ++i) {
        sendMouse(layer, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(layer, QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
}

} // namespace

// The sharer: the whole screen shared, annotation on, a red circle, a blue
// arrow and a text drawn over it; the palette at the left.
TAVRO_SCREENSHOT_SCENE(annotate_sharer)
{
    VideoWidget *view = screenshots::joinedDemoRoom(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    const std::string label = "7301";
    if (CGlobalInstance::getInterface()->StartScreenShare(label, true, 15, 0, 0) != 0) {
        return nullptr;
    }
    view->slotAddSecondStream(label);
    if (auto *annotate = view->controlBar()->findChild<QToolButton *>("m_btnAnnotate")) {
        annotate->click();
    }
    QScreenshareWhiteboard *layer = view->annotateOverlay();
    if (layer == nullptr) {
        return nullptr;
    }
    ctx.waitUntil([layer] { return layer->isVisible(); });
    WhiteboardMenuWidget *palette = layer->palette();
    palette->button("btnRed")->click();
    palette->button("btnXL")->click();
    drawPath(layer, circle(1180, 560, 150, 48));
    palette->button("btnBlue")->click();
    palette->button("btnXXL")->click();
    drawPath(layer, {{760, 860}, {1000, 660}});
    drawPath(layer, {{1000, 660}, {940, 670}});
    drawPath(layer, {{1000, 660}, {990, 720}});
    palette->button("btnText")->click();
    sendMouse(layer, QEvent::MouseButtonPress, {560, 880}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(layer, QEvent::MouseButtonRelease, {560, 880}, Qt::LeftButton, Qt::NoButton);
    if (auto *entry = layer->findChild<QLineEdit *>()) {
        entry->setText(ctx.english() ? "Look at these numbers" : "看这些数字");
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(layer, &enter);
    palette->button("btnLine")->click();
    ctx.setSettleTime(std::chrono::milliseconds(1500));
    return nullptr;
}

// The sharer's drawing and text that the link did not take (a fake facade
// that refuses every send, as a link that is down does, put in place after
// the layer was announced): the strokes stay drawn and the layer says that
// the others may not see them (its tooltip shown); the text stays in the
// entry, which says why (the message box that told it already answered).
TAVRO_SCREENSHOT_SCENE(annotate_sharer_not_sent)
{
    VideoWidget *view = screenshots::joinedDemoRoom(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    const std::string label = "7301";
    if (CGlobalInstance::getInterface()->StartScreenShare(label, true, 15, 0, 0) != 0) {
        return nullptr;
    }
    view->slotAddSecondStream(label);
    if (auto *annotate = view->controlBar()->findChild<QToolButton *>("m_btnAnnotate")) {
        annotate->click();
    }
    QScreenshareWhiteboard *layer = view->annotateOverlay();
    if (layer == nullptr) {
        return nullptr;
    }
    ctx.waitUntil([layer] { return layer->isVisible(); });
    class Refusing : public FakeTavroInterface {
    public:
        bool IsModerator() override { return true; }
    };
    static Refusing refusing;
    TavroInterface *facade = g_interface;
    g_interface = &refusing;
    WhiteboardMenuWidget *palette = layer->palette();
    palette->button("btnRed")->click();
    palette->button("btnXL")->click();
    drawPath(layer, circle(1180, 560, 150, 48));
    palette->button("btnText")->click();
    sendMouse(layer, QEvent::MouseButtonPress, {560, 880}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(layer, QEvent::MouseButtonRelease, {560, 880}, Qt::LeftButton, Qt::NoButton);
    if (auto *entry = layer->findChild<QLineEdit *>()) {
        entry->setText(ctx.english() ? "Look at these numbers" : "看这些数字");
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(layer, &enter);
    g_interface = facade;
    // The message box answered, the pointer rests over the drawing: the
    // layer's tooltip.
    ctx.settle(std::chrono::milliseconds(300));
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            widget->close();
        }
    }
    ctx.settle(std::chrono::milliseconds(300));
    const QPoint at = layer->mapToGlobal(QPoint(1180, 760));
    QCursor::setPos(at);
    QHelpEvent help(QEvent::ToolTip, layer->mapFromGlobal(at), at);
    QApplication::sendEvent(layer, &help);
    ctx.setSettleTime(std::chrono::milliseconds(1500));
    return nullptr;
}

// A viewer: Grace shares a 1920 x 1080 screen, which the focus puts on the
// stage, and annotates it; her circle, underline and text appear over the
// master video at the mapped points.
TAVRO_SCREENSHOT_SCENE(annotate_viewer)
{
    VideoWidget *view = screenshots::joinedDemoRoom(ctx);
    if (view == nullptr) {
        return nullptr;
    }
    // Grace's screen arrives as the focus announces it, and the focus puts it
    // on the stage; her layer shows while the master area shows her screen.
    const std::string room = "9000001@conference.127.0.0.1";
    const std::string grace = room + "/ep-demo-grace";
    auto graceScreen = [] {
        const auto users = CGlobalInstance::getUserList();
        const auto found = users.find("ep-demo-grace");
        return found == users.end() ? std::string() : found->second.screen.label;
    };
    ctx.waitUntil([&] { return !graceScreen().empty(); });
    tavro_test::FocusStage stage = ctx.focus().stage(room);
    // The scenes after this one find the room's stage as it was.
    tavro_test::Focus *focus = &ctx.focus();
    QObject::connect(view, &QObject::destroyed, [focus, room, stage] { focus->setStage(room, stage); });
    stage.stageJid = grace;
    stage.screen = true;
    ctx.focus().setStage(room, stage);
    ctx.waitUntil([&] { return !graceScreen().empty() && view->masterTarget().label == graceScreen(); });
    view->slotAnnotate("create", "1920x1080", grace);
    auto message = [](const char *type, const std::string &body) {
        return std::string("{\"message\":") + body + ",\"type\":\"" + type + "\"}";
    };
    const std::vector<QPoint> round = circle(960, 520, 260, 48);
    for (size_t i = 1; i < round.size(); ++i) {
        view->slotAnnotate("message",
                           message("Annotate", DrawMessage::strokeBody(round[i - 1], round[i], "#ff0000", 8, false)),
                           grace);
    }
    view->slotAnnotate("message",
                       message("Annotate", DrawMessage::strokeBody({700, 880}, {1220, 880}, "#00aa00", 12, false)),
                       grace);
    view->slotAnnotate("message",
                       message("Annotate Text",
                               DrawMessage::textBody({760, 140}, ctx.english() ? "Look at this" : "请看这里")),
                       grace);
    ctx.setSettleTime(std::chrono::milliseconds(1500));
    return nullptr;
}
