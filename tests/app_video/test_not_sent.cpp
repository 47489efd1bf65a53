// What the link did not take is never lost in silence. The facade refuses a
// send at once (-1: refused, -2: not connected) when the signalling
// connection cannot take it: a chat message, a whiteboard text or an
// annotation text then stays where it was typed, marked with a note (red
// border, a tooltip, a message box) and is not shown as sent; the next one
// that goes clears the note. Strokes stay drawn and mark the board or the
// layer until a clear that went.
#include "CannedCapture.h"
#include "VideoFixture.h"

#include "MessageBox.h"
#include "QChatWidget.h"
#include "QScreenshareWhiteboard.h"
#include "QWhiteboardLineEdit.h"
#include "TypedText.h"
#include "WhiteboardWidget.h"
#include "ui_WhiteboardWidget.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every send of a meeting answers `answer`, as the facade would.
class SendingFacade : public RenderingFacade {
public:
    // Returned by every send the facade gets. The tests set it before each step: 0 lets a send
    // through, and any other value makes the code under test treat the send as refused.
    int answer = 0;
    // Every attempt is recorded whatever `answer` is, so a test can count sends (exactly one per
    // Return or stroke) and look at the text of refused ones too.
    std::vector<std::string> sent; // "operation type: text", taken or not
    // Only chats sent while `answer` is 0 are kept here. The chat place's send step echoes them
    // back into the window as the room would.
    std::vector<std::string> takenChats;
    bool moderatorRights = true;

    bool IsModerator() override { return moderatorRights; }
    // Records the attempt first, then keeps the text only when the answer is 0, so a refused chat
    // never comes back as shown.
    int SendChatMessage(std::string text) override
    {
        sent.push_back("chat: " + text);
        if (answer == 0) {
            takenChats.push_back(text);
        }
        return answer;
    }
    int SendWhiteboard(std::string action, std::string type, std::string message) override
    {
        sent.push_back("whiteboard " + action + " " + type + ": " + message);
        return answer;
    }
    // The fourth argument is ignored, and the record has the same form as a whiteboard send.
    int SendAnnotate(std::string action, std::string type, std::string message, std::string) override
    {
        sent.push_back("annotate " + action + " " + type + ": " + message);
        return answer;
    }
};

// Collects the text of the "lblMsgText" label from every visible top-level MessageBox. An empty
// result means no note was shown.
std::vector<std::string> shownMessages()
{
    std::vector<std::string> texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            texts.push_back(widget->findChild<QLabel *>(QStringLiteral("lblMsgText"))->text().toStdString());
        }
    }
    return texts;
}

// Closes each visible MessageBox, then runs pending deferred deletions at once. Boxes removed with
// deleteLater are then gone before the next shownMessages check.
void closeMessageBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            widget->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends a synthetic mouse event synchronously. `button` is the button that changed and `buttons`
// is the held set, so a release passes NoButton as held and a drag move passes LeftButton held
// with NoButton changed.
void mouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Only a key press is sent. That is enough for a handler that reacts to Return on press.
void returnKey(QWidget *target)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
}

// Uses ascending stacking order, so the result can be compared element by element with the kept
// items' order.
std::vector<std::string> textsOn(QGraphicsScene *scene)
{
    std::vector<std::string> out;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder)) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item)) {
            out.push_back(text->toPlainText().toStdString());
        }
    }
    return out;
}

// Walks the kept item list in its own order and returns only the text entries: what a latecomer's
// replay would draw as text.
template <typename Items>
std::vector<std::string> textsKept(const Items &items)
{
    std::vector<std::string> out;
    for (const DrawMessage::whiteboard_item &item : items) {
        if (item.type == DrawMessage::kTextItem) {
            out.push_back(item.text.toStdString());
        }
    }
    return out;
}

// Counts line items on the scene. Each stroke in the stroke test is one press, one move and one
// release, and so adds one line.
int linesOn(QGraphicsScene *scene)
{
    int lines = 0;
    for (QGraphicsItem *item : scene->items()) {
        lines += qgraphicsitem_cast<QGraphicsLineItem *>(item) != nullptr ? 1 : 0;
    }
    return lines;
}

class NotSentTest : public VideoWindowTest {
protected:
    void SetUp() override
    {
        VideoWindowTest::SetUp();
        // Routes every send made by the code under test through this fixture's facade, so `answer`
        // decides each outcome.
        g_interface = &sending;
        g_shareScreenId = 0;
    }
    void TearDown() override
    {
        // Message boxes are closed and the surfaces destroyed before the base TearDown runs, so
        // nothing from a case outlives the fixture.
        closeMessageBoxes();
        board.reset();
        layer.reset();
        g_shareScreenId = 0;
        VideoWindowTest::TearDown();
    }

    // A place where the user types a text that goes to the room.
    struct Place {
        const char *name;
        std::function<void()> open;
        std::function<void(const QString &)> type; // as the user types it
        std::function<void()> send;                // Return
        std::function<std::string()> field;        // what the field holds
        std::function<QWidget *()> frame;          // where the note shows
        std::function<std::vector<std::string>()> shownAsSent;
    };

    std::vector<Place> places()
    {
        return {
            {"chat",
             [this] {
                 open();
                 window->slotShowChatWidget(true);
             },
             [this](const QString &text) { window->chatPanel()->input()->setPlainText(text); },
             [this] {
                 // `takenChats` grows across cases. Echoing only from the index held before this
                 // Return replays just the chats this send got through.
                 const size_t before = sending.takenChats.size();
                 QTest::keyClick(window->chatPanel()->input(), Qt::Key_Return);
                 // The room sends back what it took.
                 for (size_t i = before; i < sending.takenChats.size(); ++i) {
                     window->slotChatMessage("Me", sending.takenChats[i]);
                 }
             },
             [this] { return window->chatPanel()->input()->toPlainText().toStdString(); },
             [this]() -> QWidget * { return window->chatPanel()->input(); },
             [this] {
                 // Unicode line and paragraph separators in the browser's plain text become '\n'.
                 // Empty lines and the "Me " header lines are dropped, so only message bodies are
                 // returned.
                 const QString shown = window->chatPanel()->browser()->toPlainText();
                 std::vector<std::string> out;
                 QString lines = shown;
                 lines.replace(QChar::LineSeparator, '\n').replace(QChar::ParagraphSeparator, '\n');
                 for (const QString &line : lines.split('\n')) {
                     if (!line.isEmpty() && !line.startsWith("Me ")) {
                         out.push_back(line.toStdString());
                     }
                 }
                 return out;
             }},
            {"whiteboard text",
             [this] {
                 board = std::make_unique<WhiteboardWidget>(true);
                 board->show();
             },
             [this](const QString &text) {
                 // A hidden entry means no text box is open yet. Picking the text tool and
                 // clicking at (40, 50) opens one. On the retype after a refusal the entry is
                 // still open, so only its text changes.
                 if (board->entry()->isHidden()) {
                     board->form()->btnText->click();
                     board->slotMousePress(QPoint(40, 50));
                     board->slotMouseRelease(QPoint(40, 50));
                 }
                 // The whole content is replaced, as a user retyping the field would leave it.
                 board->entry()->setText(text);
             },
             [this] { returnKey(board.get()); }, [this] { return board->entry()->text().toStdString(); },
             [this]() -> QWidget * { return board->entry(); },
             [this] {
                 // Drawn here and kept for a latecomer's replay, alike.
                 EXPECT_EQ(textsOn(board->scene()), textsKept(board->items()));
                 return textsOn(board->scene());
             }},
            {"annotation text",
             [this] {
                 layer = std::make_unique<QScreenshareWhiteboard>(nullptr);
                 layer->showLocalAnnotate(0, false);
             },
             [this](const QString &text) {
                 if (layer->entry()->isHidden()) {
                     // Same as on the whiteboard, but through real mouse events on the layer
                     // widget rather than its slots.
                     layer->palette()->button("btnText")->click();
                     mouse(layer.get(), QEvent::MouseButtonPress, {50, 60}, Qt::LeftButton, Qt::LeftButton);
                     mouse(layer.get(), QEvent::MouseButtonRelease, {50, 60}, Qt::LeftButton, Qt::NoButton);
                 }
                 layer->entry()->setText(text);
             },
             [this] { returnKey(layer.get()); }, [this] { return layer->entry()->text().toStdString(); },
             [this]() -> QWidget * { return layer->entry(); },
             [this] {
                 EXPECT_EQ(textsOn(layer->scene()), textsKept(layer->items()));
                 return textsOn(layer->scene());
             }},
        };
    }

    // Closes the boxes and destroys both surfaces and the window, then processes events so queued
    // work from this case finishes before the next case opens a place.
    void closePlace()
    {
        closeMessageBoxes();
        board.reset();
        layer.reset();
        delete window.data();
        QCoreApplication::processEvents();
    }

    SendingFacade sending;
    std::unique_ptr<WhiteboardWidget> board;
    std::unique_ptr<QScreenshareWhiteboard> layer;
    // Declared before `scope` so that it is built first, because member initialisation follows
    // declaration order and `scope` takes it.
    std::shared_ptr<CannedDesktop> desktop = std::make_shared<CannedDesktop>();
    CannedCaptureScope scope{desktop};
};

// Three places by three answers make nine cases, each starting from a freshly opened place.
TEST_F(NotSentTest, ATextThatWasNotTakenStaysWhereItWasTypedWithANote)
{
    const std::string notSent = TypedText::notSentMessage().toStdString();
    for (Place place : places()) {
        for (const int answer : {0, -1, -2}) {
            SCOPED_TRACE(std::string(place.name) + ", the facade answers " + std::to_string(answer));
            // One case: a fatal failure ends this case, not the table.
            [&] {
                sending.sent.clear();
                sending.answer = answer;
                place.open();
                place.type("first words");
                place.send();
                // Exactly one send at Return. A retry or a double send would show up as a larger
                // count.
                ASSERT_EQ(sending.sent.size(), 1u) << "sent once, at Return";
                EXPECT_NE(sending.sent[0].find("first words"), std::string::npos) << sending.sent[0];
                QWidget *frame = place.frame();
                // A taken text empties the field, leaves no mark and no box, and appears once as
                // sent. The case ends here.
                if (answer == 0) {
                    EXPECT_EQ(place.field(), "");
                    EXPECT_FALSE(TypedText::isMarked(frame));
                    EXPECT_TRUE(shownMessages().empty());
                    EXPECT_EQ(place.shownAsSent(), std::vector<std::string>{"first words"});
                    closePlace();
                    return;
                }
                // Kept as typed, marked, told, and not shown as sent.
                EXPECT_EQ(place.field(), "first words");
                EXPECT_TRUE(TypedText::isMarked(frame));
                EXPECT_TRUE(frame->styleSheet().contains("red")) << frame->styleSheet().toStdString();
                EXPECT_EQ(frame->toolTip().toStdString(), notSent);
                EXPECT_EQ(shownMessages(), std::vector<std::string>{notSent});
                EXPECT_TRUE(place.shownAsSent().empty());
                // The box is closed now so the later empty check sees only boxes raised by the
                // second send.
                closeMessageBoxes();

                // Edited, it is still the text that did not go.
                place.type("first words, again");
                // Editing keeps the mark, because the field still holds text that never went.
                EXPECT_TRUE(TypedText::isMarked(frame));
                EXPECT_EQ(frame->toolTip().toStdString(), notSent);

                // The next send that goes clears the note.
                sending.answer = 0;
                place.send();
                EXPECT_EQ(place.field(), "");
                EXPECT_FALSE(TypedText::isMarked(frame));
                EXPECT_EQ(frame->toolTip().toStdString(), "");
                EXPECT_FALSE(frame->styleSheet().contains("red")) << frame->styleSheet().toStdString();
                EXPECT_TRUE(shownMessages().empty());
                EXPECT_EQ(place.shownAsSent(), std::vector<std::string>{"first words, again"});
                closePlace();
            }();
        }
    }
}

// Two surfaces by two refusal codes make four cases. Each starts with one taken stroke as an
// unmarked baseline.
TEST_F(NotSentTest, StrokesThatWereNotTakenStayDrawnAndMarkTheBoardUntilAClearGoes)
{
    // A surface that draws strokes: its drawing, the mark, and its clear.
    struct Surface {
        const char *name;
        std::function<void()> open;
        std::function<void(QPoint, QPoint)> stroke;
        std::function<int()> lines;
        std::function<size_t()> kept;
        std::function<QWidget *()> frame;
        std::function<void()> clear;
    };
    const std::vector<Surface> surfaces = {
        {"whiteboard", [this] { board = std::make_unique<WhiteboardWidget>(true); },
         [this](QPoint from, QPoint to) {
             // The whiteboard is driven through its slots. Its frame is the graphics view, and on
             // the layer the widget itself carries the mark.
             board->slotMousePress(from);
             board->slotMouseMove(to);
             board->slotMouseRelease(to);
         },
         [this] { return linesOn(board->scene()); }, [this] { return board->items().size(); },
         [this]() -> QWidget * { return board->form()->graphicsView; }, [this] { board->form()->btnClear->click(); }},
        {"annotation layer",
         [this] {
             layer = std::make_unique<QScreenshareWhiteboard>(nullptr);
             layer->showLocalAnnotate(0, false);
         },
         [this](QPoint from, QPoint to) {
             mouse(layer.get(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
             // During a drag the move event reports no changed button but LeftButton held.
             mouse(layer.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
             mouse(layer.get(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
         },
         [this] { return linesOn(layer->scene()); }, [this] { return layer->items().size(); },
         [this]() -> QWidget * { return layer.get(); }, [this] { layer->palette()->button("btnClear")->click(); }},
    };
    for (const Surface &surface : surfaces) {
        for (const int answer : {-1, -2}) {
            SCOPED_TRACE(std::string(surface.name) + ", the facade answers " + std::to_string(answer));
            [&] {
                surface.open();
                QWidget *frame = surface.frame();
                sending.answer = 0;
                surface.stroke({10, 10}, {40, 40});
                EXPECT_FALSE(TypedText::isMarked(frame));

                // Not taken: drawn and kept all the same, the surface marked;
                // no message box in the middle of a stroke.
                sending.answer = answer;
                sending.sent.clear();
                // Two refused strokes give two sends, three lines drawn (one taken plus two
                // refused) and three kept items. The drawing note goes in the tooltip, with no
                // message box.
                surface.stroke({40, 40}, {80, 40});
                surface.stroke({80, 40}, {80, 90});
                EXPECT_EQ(sending.sent.size(), 2u) << "each sent once, never again";
                EXPECT_EQ(surface.lines(), 3);
                EXPECT_EQ(surface.kept(), 3u);
                EXPECT_TRUE(TypedText::isMarked(frame));
                EXPECT_TRUE(frame->styleSheet().contains("red")) << frame->styleSheet().toStdString();
                EXPECT_EQ(frame->toolTip().toStdString(), TypedText::drawingNotSentMessage().toStdString());
                EXPECT_TRUE(shownMessages().empty());

                // Later strokes that go do not make up for the lost ones.
                sending.answer = 0;
                // A later taken stroke cannot replace the lost ones, so the mark stays.
                surface.stroke({80, 90}, {120, 90});
                EXPECT_TRUE(TypedText::isMarked(frame));

                // A clear that is not taken leaves the others' drawing as it was.
                sending.answer = answer;
                // A refused clear still empties the local scene to zero lines, but the mark stays
                // because the others' boards were not cleared.
                surface.clear();
                EXPECT_EQ(surface.lines(), 0);
                EXPECT_TRUE(TypedText::isMarked(frame));

                // A clear that goes empties every board: the note goes.
                sending.answer = 0;
                // Only a clear that gets through removes the mark, the tooltip and the red border.
                surface.clear();
                EXPECT_FALSE(TypedText::isMarked(frame));
                EXPECT_EQ(frame->toolTip().toStdString(), "");
                EXPECT_FALSE(frame->styleSheet().contains("red")) << frame->styleSheet().toStdString();
                closePlace();
            }();
        }
    }
}

} // namespace
