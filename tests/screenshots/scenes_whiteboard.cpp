// Scenes of the shared whiteboard: the moderator's board with every tool
// used and the text entry open, and a latecomer's receiving board after the
// moderator (the scripted moderator of the test support, a process of its
// own) replayed its drawing. GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "../shell/FakeTavroInterface.h"

#include "../app_whiteboard/ScriptedModerator.h"

#include "CGlobalInstance.h"
#include "MainWindow.h"
#include "QWhiteboardLineEdit.h"
#include "WhiteboardWidget.h"
#include "ui_WhiteboardWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QToolButton>
#include <QCursor>
#include <QHelpEvent>

#include "tavro_test/conference_service.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One stroke through the points, as the mouse would draw it.
void drawStroke(WhiteboardWidget *board, const std::vector<QPoint> &points)
{
    board->slotMousePress(points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        board->slotMouseMove(points[i]);
    }
    board->slotMouseRelease(points.back());
}

std::vector<QPoint> wave(int x0, int y0, int length, int height)
{
    std::vector<QPoint> points;
    for (int x = 0; x <= length; x += 6) {
        points.emplace_back(x0 + x, y0 + static_cast<int>(height * std::sin(x / 40.0)));
    }
    return points;
}

void typeText(WhiteboardWidget *board, QPoint at, const QString &text, bool commit)
{
    board->form()->btnText->click();
    board->slotMousePress(at);
    board->slotMouseRelease(at);
    board->entry()->setText(text);
    if (commit) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(board, &key);
    }
}

// The moderator's facade: it takes every whiteboard message, or refuses
// every one as a link that is down does.
class BoardFacade : public FakeTavroInterface {
public:
    int answer = 0;
    bool IsModerator() override { return true; }
    int SendWhiteboard(std::string, std::string, std::string) override { return answer; }
};

BoardFacade &boardFacade(int answer)
{
    static BoardFacade facade;
    facade.answer = answer;
    g_interface = &facade;
    return facade;
}

WhiteboardWidget *receivingBoard()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *board = qobject_cast<WhiteboardWidget *>(widget);
        if (board != nullptr && !board->canDraw()) {
            return board;
        }
    }
    return nullptr;
}

// The scripted moderator of the latecomer scene: it stays in the room until
// the board drawn goes after the picture (its leaving would close the board),
// and no longer: signed in as alice, it would hold her place in the room
// that the later conference scenes join as alice.
std::unique_ptr<ScriptedModerator> s_moderator;

} // namespace

// A text holding a character that no stanza can hold (pasted): Return
// keeps it in the entry, which shows why.
TAVRO_SCREENSHOT_SCENE(whiteboard_text_refused)
{
    auto *board = new WhiteboardWidget(true, nullptr);
    board->show();
    board->move(60, 60);
    typeText(board, {120, 160}, (ctx.english() ? QStringLiteral("Budget") : QStringLiteral("预算")) + QChar(0xFFFE),
             true);
    return nullptr;
}

// Strokes that the link did not take: they stay drawn, and the drawing view
// says that the others may not see them (its tooltip shown).
TAVRO_SCREENSHOT_SCENE(whiteboard_drawing_not_sent)
{
    boardFacade(0);
    auto *board = new WhiteboardWidget(true, nullptr);
    board->show();
    board->move(60, 60);
    board->form()->btnBlue->click();
    drawStroke(board, wave(60, 120, 300, 40));
    boardFacade(-2);
    drawStroke(board, wave(360, 120, 360, 40));
    // The tooltip, the pointer resting over the view.
    ctx.settle(std::chrono::milliseconds(200));
    QWidget *view = board->form()->graphicsView;
    const QPoint at = view->mapToGlobal(QPoint(420, 300));
    QCursor::setPos(at);
    QHelpEvent help(QEvent::ToolTip, view->mapFromGlobal(at), at);
    QCoreApplication::sendEvent(view, &help);
    return nullptr;
}

// A text that the link did not take: it stays in the entry, which says why,
// and a message box tells it; it is not drawn.
TAVRO_SCREENSHOT_SCENE(whiteboard_text_not_sent)
{
    boardFacade(0);
    auto *board = new WhiteboardWidget(true, nullptr);
    board->show();
    board->move(60, 60);
    drawStroke(board, {{80, 260}, {300, 260}, {300, 420}, {80, 420}, {80, 260}});
    boardFacade(-1);
    typeText(board, {120, 160}, ctx.english() ? QStringLiteral("Budget: approved") : QStringLiteral("预算：已批准"),
             true);
    return nullptr;
}

TAVRO_SCREENSHOT_SCENE(whiteboard_moderator)
{
    // The room takes what the moderator draws.
    boardFacade(0);
    auto *board = new WhiteboardWidget(true, nullptr);
    board->show();
    board->move(60, 60);
    Ui::WhiteboardWidget *ui = board->form();

    // Something drawn and cleared away, then the drawing itself.
    drawStroke(board, wave(100, 100, 200, 20));
    ui->btnClear->click();
    ui->btnLine->click();
    ui->btnXXL->click();
    ui->btnBlue->click();
    drawStroke(board, wave(60, 120, 660, 40));
    ui->btnRed->click();
    ui->btnXL->click();
    drawStroke(board, {{80, 260}, {300, 260}, {300, 420}, {80, 420}, {80, 260}});
    ui->btnGreen->click();
    ui->btnXXXL->click();
    drawStroke(board, {{420, 300}, {520, 380}, {700, 250}});
    ui->btnYellow->click();
    ui->btnX->click();
    drawStroke(board, wave(360, 470, 380, 15));
    // The eraser cuts through the blue wave and the red box.
    ui->btnErase->click();
    ui->btnXXL->click();
    drawStroke(board, {{200, 60}, {200, 330}});
    ui->btnLine->click();
    ui->btnGray->click();
    ui->btnX->click();
    typeText(board, {100, 300}, ctx.english() ? "Budget: approved" : QString::fromUtf8("预算：已批准"), true);
    // The entry open, with a text not yet committed.
    typeText(board, {420, 520}, ctx.english() ? "Next steps" : QString::fromUtf8("下一步"), false);
    board->entry()->setFocus();
    return board;
}

TAVRO_SCREENSHOT_SCENE(whiteboard_latecomer)
{
    // The moderator of the demo room draws first.
    s_moderator.reset();
    tavro_test::ConferenceService &service = ctx.service();
    const QString server = QString("127.0.0.1:%1").arg(service.httpsPort());
    s_moderator = std::make_unique<ScriptedModerator>(server, "alice", "alice-demo", "9000001");
    if (!s_moderator->joined()) {
        return nullptr;
    }
    const QStringList script = {
        "open",
        "stroke 80 80 360 80 #00aaff 8",
        "stroke 360 80 360 260 #00aaff 8",
        "stroke 360 260 80 260 #00aaff 8",
        "stroke 80 260 80 80 #00aaff 8",
        "stroke 420 170 560 170 #ff0000 16",
        "stroke 560 170 530 140 #ff0000 16",
        "stroke 560 170 530 200 #ff0000 16",
        "stroke 600 100 760 240 #00aa00 24",
        "stroke 660 195 705 145 #ffffff 24",
        "stroke 100 420 300 380 #5500ff 4",
        "stroke 300 380 500 440 #5500ff 4",
        ctx.english() ? "text 110 150 Quarterly plan" : QString::fromUtf8("text 110 150 季度计划"),
        ctx.english() ? "text 100 330 Milestones agreed" : QString::fromUtf8("text 100 330 里程碑已确定"),
        "text 560 480 v2 \"draft\" {final?}",
    };
    for (const QString &line : script) {
        s_moderator->run(line);
    }

    // The program joins the room afterwards, as bob.
    screenshots::signedInMainWindow(ctx, "bob", "bob-demo");
    TavroInterface *facade = CGlobalInstance::getInterface();
    CGlobalInstance::refreshDevices();
    int result = facade->JoinConference("9000001", "");
    ctx.waitUntil([&] {
        if (result == -2) {
            result = facade->JoinConference("9000001", "");
        }
        return result != -2;
    });
    ctx.waitUntil([] {
        WhiteboardWidget *board = receivingBoard();
        return board != nullptr && board->scene()->items().size() >= 14;
    });
    WhiteboardWidget *board = receivingBoard();
    if (board == nullptr) {
        s_moderator.reset();
        return nullptr;
    }
    board->move(60, 60);
    QObject::connect(board, &QObject::destroyed, [] { s_moderator.reset(); });
    return board;
}
