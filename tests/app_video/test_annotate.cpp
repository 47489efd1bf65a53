// The annotation layer and its handling in the conference window: the point
// mapping, what a received message asks for, the sharer's palette and
// drawing, a viewer's layer, and the window's switch and dispatch.
#include "CannedCapture.h"
#include "VideoFixture.h"

#include "AnnotateEvents.h"
#include "CTavroCallback.h" // std::string as a signal argument
#include "ConferenceActions.h"
#include "MessageBox.h"
#include "QBaseWidget.h"
#include "QScreenshareWhiteboard.h"
#include "QWhiteboardLineEdit.h"
#include "ReplaySender.h"
#include "TypedText.h"
#include "VideoControlWidget.h"
#include "WhiteboardMenuWidget.h"

#include <QApplication>
#include <QPointer>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>

#include "tavro_test_support/wait.h"

#include <algorithm>
#include <functional>

namespace {

// ---- the point mapping ---------------------------------------------------------

TEST(MapRemotePoint, MapsLikeEveryReceiver)
{
    struct Row {
        const char *name;
        QSize layer, sharer;
        QPoint in;
        int pen;
        QPoint out;
        int outPen;
    };
    const Row rows[] = {
        {"fitted to the width", {816, 490}, {1920, 1080}, {960, 540}, 8, {408, 257}, 3},
        {"fitted to the height", {976, 579}, {1440, 1080}, {720, 540}, 8, {488, 301}, 4},
        {"the origin, fitted to the height", {976, 579}, {1440, 1080}, {0, 0}, 8, {128, 31}, 4},
        {"the origin, fitted to the width", {816, 490}, {1920, 1080}, {0, 0}, 8, {8, 32}, 3},
        {"same size: nothing shrinks", {1936, 1119}, {1920, 1080}, {100, 50}, 8, {108, 81}, 8},
        {"larger: the pen keeps its size", {3856, 2199}, {1920, 1080}, {960, 540}, 8, {1928, 1111}, 8},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto mapped = QScreenshareWhiteboard::mapRemotePoint(row.in, row.pen, row.layer, row.sharer);
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(mapped->point, row.out);
        EXPECT_EQ(mapped->penSize, row.outPen);
    }
    // No picture area, no sharer size: nothing to map onto.
    for (const auto &sizes :
         {std::make_pair(QSize(16, 500), QSize(1920, 1080)), std::make_pair(QSize(800, 39), QSize(1920, 1080)),
          std::make_pair(QSize(0, 0), QSize(1920, 1080)), std::make_pair(QSize(816, 490), QSize(0, 1080)),
          std::make_pair(QSize(816, 490), QSize(1920, -5))}) {
        EXPECT_FALSE(QScreenshareWhiteboard::mapRemotePoint({1, 1}, 8, sizes.first, sizes.second).has_value());
    }
}

// ---- what a received message asks for -------------------------------------------

std::string stroke(const char *type, const char *penType = "source-over")
{
    return std::string("{\"message\":{\"mouse\":[[1,2],[3,4]],\"penColor\":\"#ff0000\",\"penSize\":8,\"penType\":\"") +
           penType + "\"},\"type\":\"" + type + "\"}";
}

TEST(AnnotateEvents, ReadsWhatEachMessageAsksFor)
{
    using AnnotateEvents::Kind;
    struct Row {
        const char *name;
        std::string action, data;
        Kind kind;
    };
    const Row rows[] = {
        {"create", "create", "1280x720", Kind::Create},
        {"create without x", "create", "1280", Kind::None},
        {"create of size 0", "create", "0x720", Kind::None},
        {"create without digits", "create", "x", Kind::None},
        {"create of a negative size", "create", "-1280x720", Kind::None},
        {"create beyond the bound", "create", "99999x720", Kind::None},
        {"stroke", "message", stroke("Annotate"), Kind::Stroke},
        {"eraser stroke", "message", stroke("Annotate", "destination-out"), Kind::Stroke},
        {"replayed stroke", "message", stroke("init"), Kind::Stroke},
        {"whiteboard stroke", "message", stroke("Whiteboard"), Kind::None},
        {"text", "message", R"({"message":{"mouse":[5,6],"text":"hi"},"type":"Annotate Text"})", Kind::Text},
        {"init Text", "message", R"({"message":{"mouse":[5,6],"text":"hi"},"type":"init Text"})", Kind::None},
        {"clear", "message", R"({"type":"ClearAnnotate"})", Kind::Clear},
        {"getInit", "message", R"({"type":"getInit"})", Kind::GetInit},
        {"not JSON", "message", "not json", Kind::None},
        {"no type", "message", R"({"message":{}})", Kind::None},
        {"a point beyond the bound", "message",
         R"({"message":{"mouse":[[1,2],[3,70000]],"penColor":"#ff0000","penSize":8,"penType":"source-over"},"type":"Annotate"})",
         Kind::None},
        {"destroy", "destroy", "", Kind::Destroy},
        {"another action", "update", "", Kind::None},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AnnotateEvents::read(row.action, row.data).kind, row.kind);
    }
    const AnnotateEvents::Event create = AnnotateEvents::read("create", "1280x720");
    EXPECT_EQ(create.width, 1280);
    EXPECT_EQ(create.height, 720);
    const AnnotateEvents::Event erase = AnnotateEvents::read("message", stroke("Annotate", "destination-out"));
    EXPECT_EQ(erase.draw.penType, "destination-out");
    EXPECT_EQ(erase.draw.start, QPoint(1, 2));
    EXPECT_EQ(erase.draw.end, QPoint(3, 4));
    EXPECT_EQ(erase.draw.penSize, 8);
}

// ---- the layer ------------------------------------------------------------------

struct Sent {
    std::string action, type, message, to;
};

class AnnotateFacade : public RenderingFacade {
public:
    std::vector<Sent> sent;
    int result = 0;
    // A link that takes only what the test lets through: what was sent and
    // not yet taken, and the most that waited at once.
    std::size_t unsent = 0;
    std::size_t mostUnsent = 0;
    int SendAnnotate(std::string action, std::string type, std::string message, std::string to) override
    {
        annotations.push_back(action);
        sent.push_back({action, type, message, to});
        if (result == 0) {
            unsent += message.size() + type.size() + 200;
            mostUnsent = std::max(mostUnsent, unsent);
        }
        return result;
    }
    size_t UnsentBytes() override { return unsent; }
    std::vector<Sent> ofType(const std::string &type) const
    {
        std::vector<Sent> out;
        for (const Sent &one : sent) {
            if (one.type == type) {
                out.push_back(one);
            }
        }
        return out;
    }
};

void press(QWidget *widget, QPoint at)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
void move(QWidget *widget, QPoint at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
void release(QWidget *widget, QPoint at)
{
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

template <typename Item>
std::vector<Item *> itemsOf(QGraphicsScene *scene)
{
    std::vector<Item *> out;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder)) {
        if (auto *typed = qgraphicsitem_cast<Item *>(item)) {
            out.push_back(typed);
        }
    }
    return out;
}

class AnnotateLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_interface = &facade;
        facade.moderator = true;
        g_shareScreenId = 0;
        layer = std::make_unique<QScreenshareWhiteboard>(nullptr);
    }
    void TearDown() override
    {
        layer.reset();
        g_shareScreenId = 0;
        g_interface = nullptr;
    }
    void click(const char *button) { layer->palette()->button(button)->click(); }
    void drag(std::initializer_list<QPoint> points)
    {
        press(layer.get(), *points.begin());
        for (auto it = points.begin() + 1; it != points.end(); ++it) {
            move(layer.get(), *it);
        }
        release(layer.get(), *(points.end() - 1));
    }

    AnnotateFacade facade;
    std::shared_ptr<CannedDesktop> desktop = std::make_shared<CannedDesktop>();
    CannedCaptureScope scope{desktop};
    std::unique_ptr<QScreenshareWhiteboard> layer;
};

TEST_F(AnnotateLayerTest, TheSharersLayerCoversTheSharedWindowOrScreenAndAnnouncesItsSize)
{
    EXPECT_EQ(layer->windowTitle(), "tavro_screensharewhiteborad");
    EXPECT_EQ(static_cast<int>(layer->windowFlags()), 264203);
    EXPECT_FALSE(layer->palette()->isVisible());

    desktop->windowRects[0x500002] = {40, 60, 640, 400};
    layer->showLocalAnnotate(0x500002, true);
    EXPECT_EQ(layer->geometry(), QRect(40, 60, 640, 400));
    EXPECT_EQ(desktop->selected, std::vector<std::int64_t>({0x500002}));
    EXPECT_EQ(layer->scene()->sceneRect(), QRectF(0, 0, 640, 400));
    ASSERT_EQ(facade.sent.size(), 1u);
    EXPECT_EQ(facade.sent[0].action, "create");
    EXPECT_EQ(facade.sent[0].type, "640x400");
    EXPECT_EQ(facade.sent[0].to, "");
    EXPECT_TRUE(layer->isVisible());
    EXPECT_FALSE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(layer->windowFlags().testFlag(Qt::WindowTransparentForInput));
    ASSERT_TRUE(layer->palette()->isVisible());
    EXPECT_EQ(layer->palette()->x(), 100);
    EXPECT_EQ(layer->palette()->size(), QSize(39, 501));

    // A second screen shared: the layer covers that one, not the primary.
    desktop->screenRects[1] = {1920, 0, 1280, 1024};
    g_shareScreenId = 1;
    layer->showLocalAnnotate(0, false);
    EXPECT_EQ(layer->geometry(), QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(facade.sent.size(), 1u);
    // A newcomer is told the size.
    layer->slotCreateAnnotate("room@conference/newcomer");
    EXPECT_EQ(facade.sent.back().type, "1280x1024");
    EXPECT_EQ(facade.sent.back().to, "room@conference/newcomer");
}

TEST_F(AnnotateLayerTest, PaletteChoicesSetTheToolColourAndPen)
{
    click("btnRed");
    EXPECT_EQ(layer->colorName(), "#ff0000");
    click("btnXXXL");
    EXPECT_EQ(layer->penSize(), 16);
    QSignalSpy sizes(layer->palette(), &WhiteboardMenuWidget::sigPenSize);
    emit layer->palette()->findChild<QBaseWidget *>("widgetX")->sigClicked();
    EXPECT_EQ(layer->penSize(), 4);
    click("btnErase");
    EXPECT_EQ(layer->workMode(), 3);
    EXPECT_EQ(layer->colorName(), "#ffffff");
    click("btnBlue"); // a colour in erase mode changes nothing
    EXPECT_EQ(layer->colorName(), "#ffffff");
    click("btnLine");
    EXPECT_EQ(layer->workMode(), 2);
    EXPECT_EQ(layer->colorName(), "#000000");

    drag({{10, 10}, {20, 20}});
    ASSERT_EQ(layer->items().size(), 1u);
    click("btnClear");
    EXPECT_EQ(layer->workMode(), 0);
    EXPECT_TRUE(layer->items().empty());
    EXPECT_TRUE(layer->scene()->items().isEmpty());
    ASSERT_EQ(facade.ofType("Clear Annotate").size(), 1u);
    EXPECT_EQ(facade.ofType("Clear Annotate")[0].message, "");

    QSignalSpy exits(layer.get(), &QScreenshareWhiteboard::sigAnnotateExit);
    click("btnExit");
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(AnnotateLayerTest, EachMoveIsOneSegmentAndTheReplayGoesToTheAsker)
{
    click("btnGreen");
    drag({{10, 10}, {30, 10}, {30, 40}});
    const std::vector<Sent> strokes = facade.ofType("Annotate");
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].message, DrawMessage::strokeBody({10, 10}, {30, 10}, "#00aa00", 8, false));
    EXPECT_EQ(strokes[1].message, DrawMessage::strokeBody({30, 10}, {30, 40}, "#00aa00", 8, false));
    EXPECT_EQ(itemsOf<QGraphicsLineItem>(layer->scene()).size(), 2u);

    // A text.
    click("btnText");
    press(layer.get(), {50, 60});
    ASSERT_FALSE(layer->entry()->isHidden());
    EXPECT_EQ(layer->entry()->pos(), QPoint(50, 60));
    layer->entry()->setText("Look here");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(layer.get(), &enter);
    EXPECT_TRUE(layer->entry()->isHidden());
    ASSERT_EQ(facade.ofType("Annotate Text").size(), 1u);
    EXPECT_EQ(facade.ofType("Annotate Text")[0].message, DrawMessage::textBody({50, 60}, "Look here"));
    const auto texts = itemsOf<QGraphicsTextItem>(layer->scene());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->font().pointSize(), 16);

    facade.sent.clear();
    layer->slotAnnotateGetInit("room@conference/late");
    ASSERT_TRUE(tavro_test::waitUntil([&] {
        QCoreApplication::processEvents();
        return facade.sent.size() >= 3u;
    }));
    ASSERT_EQ(facade.sent.size(), 3u);
    EXPECT_EQ(facade.sent[0].type, "init");
    EXPECT_EQ(facade.sent[0].to, "room@conference/late");
    EXPECT_EQ(facade.sent[0].message, DrawMessage::strokeBody({10, 10}, {30, 10}, "#00aa00", 8, true));
    EXPECT_EQ(facade.sent[2].type, "init Text");
    EXPECT_EQ(facade.sent[2].to, ""); // texts go to the room

    // Without moderator rights nothing is drawn or sent.
    facade.moderator = false;
    facade.sent.clear();
    click("btnLine");
    drag({{100, 100}, {120, 120}});
    EXPECT_TRUE(facade.sent.empty());
    EXPECT_EQ(itemsOf<QGraphicsLineItem>(layer->scene()).size(), 2u);
}

// A member whose client asks for the drawing in a loop, on a slow link: the
// sharer sends the drawing a slice per turn, only while the link holds
// little unsent, one replay for the requests made while it is sent and one
// after; the link's bound is never neared, and the sharer's own strokes go
// out as ever.
TEST_F(AnnotateLayerTest, AMemberWhoAsksInALoopCostsNeitherTheLinkNorTheWindow)
{
    std::vector<QPoint> path;
    for (int i = 0; i <= 3000; ++i) {
        path.push_back({10 + i % 500, 10 + i / 500});
    }
    press(layer.get(), path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        move(layer.get(), path[i]);
    }
    release(layer.get(), path.back());
    ASSERT_EQ(layer->items().size(), 3000u);
    facade.sent.clear();
    facade.unsent = facade.mostUnsent = 0;

    const std::string member = "room@conference/loop";
    const auto replayed = [&] {
        return std::count_if(facade.sent.begin(), facade.sent.end(),
                             [&](const Sent &one) { return one.type == "init" && one.to == member; });
    };
    bool askHeld = false;
    bool liveStrokeTaken = false;
    // The link takes 16 KB a turn; the member asks every turn until two
    // replays' worth has gone out, so that she asked all through the first
    // and into the second.
    const bool done = tavro_test::waitUntil(
        [&] {
            const std::size_t before = facade.sent.size();
            layer->slotAnnotateGetInit(member);
            askHeld = askHeld || facade.sent.size() != before; // a request sends nothing itself
            if (!liveStrokeTaken && replayed() >= 1000) {
                press(layer.get(), {5, 5});
                move(layer.get(), {6, 6});
                release(layer.get(), {6, 6});
                liveStrokeTaken = facade.sent.back().type == "Annotate";
            }
            QCoreApplication::processEvents();
            facade.unsent -= std::min<std::size_t>(facade.unsent, 16 * 1024);
            return replayed() >= 6000;
        },
        20 * tavro_test::kWaitLimit, std::chrono::milliseconds(1));
    ASSERT_TRUE(done) << replayed() << " strokes replayed";
    EXPECT_FALSE(askHeld);
    EXPECT_TRUE(liveStrokeTaken);
    EXPECT_LT(facade.mostUnsent, ReplaySender::kUnsentHighWater + 1024);
    // What she asked while the second replay was sent makes one more at
    // most, whatever the count of her requests.
    tavro_test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            facade.unsent = 0;
            return replayed() >= 9000;
        },
        std::chrono::milliseconds(2 * ReplaySender::kRepeatPauseMs + 2000), std::chrono::milliseconds(1));
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents();
        facade.unsent = 0;
    }
    // Three replays at most (the live stroke is in the later ones).
    EXPECT_LE(replayed(), static_cast<std::ptrdiff_t>(3 * layer->items().size()));
}

TEST_F(AnnotateLayerTest, ATextThatCannotBeSentStaysInTheEntry)
{
    click("btnText");
    press(layer.get(), {50, 60});
    QWhiteboardLineEdit *entry = layer->entry();
    ASSERT_FALSE(entry->isHidden());
    // What XML does not allow: neither drawn here nor sent, kept and marked.
    for (const QChar c : {QChar(0xFFFE), QChar(0xFFFF), QChar(0x0001), QChar(0x0000), QChar(0xD800)}) {
        SCOPED_TRACE(c.unicode());
        const QString typed = QStringLiteral("Look") + c + QStringLiteral("here");
        entry->setText(typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(layer.get(), &enter);
        EXPECT_FALSE(entry->isHidden());
        EXPECT_EQ(entry->text(), typed);
        EXPECT_TRUE(TypedText::isMarked(entry));
        EXPECT_EQ(entry->toolTip(), TypedText::refusalMessage(typed));
        EXPECT_TRUE(facade.sent.empty());
        EXPECT_TRUE(layer->items().empty());
        EXPECT_TRUE(itemsOf<QGraphicsTextItem>(layer->scene()).empty());
        // The refusal's message box, closed again.
        int boxes = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
                ++boxes;
                widget->close();
            }
        }
        EXPECT_EQ(boxes, 1);
    }
    // CJK and an emoji go.
    const QString text = QString::fromUtf8("\xE7\x9C\x8B\xE8\xBF\x99\xF0\x9F\x91\x80");
    entry->setText(text);
    EXPECT_FALSE(TypedText::isMarked(entry));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(layer.get(), &enter);
    EXPECT_TRUE(entry->isHidden());
    ASSERT_EQ(facade.ofType("Annotate Text").size(), 1u);
    EXPECT_EQ(facade.ofType("Annotate Text")[0].message, DrawMessage::textBody({50, 60}, text));
    EXPECT_EQ(itemsOf<QGraphicsTextItem>(layer->scene()).size(), 1u);
}

TEST_F(AnnotateLayerTest, ErasingAtAJointSendsEachSegmentThenTheCursorsPath)
{
    click("btnXXXL");
    drag({{10, 50}, {60, 50}, {110, 50}});
    ASSERT_EQ(layer->items().size(), 2u);
    facade.sent.clear();
    click("btnErase");
    drag({{60, 90}, {60, 50}});
    const std::vector<Sent> strokes = facade.ofType("Annotate");
    ASSERT_EQ(strokes.size(), 3u);
    std::vector<std::string> bodies = {strokes[0].message, strokes[1].message};
    std::sort(bodies.begin(), bodies.end());
    std::vector<std::string> expected = {DrawMessage::strokeBody({10, 50}, {60, 50}, "#ffffff", 16, false),
                                         DrawMessage::strokeBody({60, 50}, {110, 50}, "#ffffff", 16, false)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bodies, expected);
    EXPECT_EQ(strokes[2].message, DrawMessage::strokeBody({60, 90}, {60, 50}, "#ffffff", 16, false));
    EXPECT_TRUE(layer->items().empty());
    EXPECT_TRUE(itemsOf<QGraphicsLineItem>(layer->scene()).empty());
}

TEST_F(AnnotateLayerTest, AViewersLayerDrawsAtTheMappedPointsAndLetsTheMouseThrough)
{
    layer->showRemoteAnnotate(QRect(0, 0, 816, 490), 1920, 1080);
    EXPECT_EQ(layer->sharerSize(), QSize(1920, 1080));
    EXPECT_FALSE(layer->palette()->isVisible());
    EXPECT_TRUE(layer->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(layer->acceptsLocalInput());

    layer->slotDrawLine({0, 0}, {960, 540}, "source-over", "#ff0000", 8);
    EXPECT_FALSE(layer->acceptsLocalInput());
    ASSERT_EQ(layer->received().size(), 1u);
    EXPECT_EQ(layer->received()[0].line, QLineF(8, 32, 408, 257));
    EXPECT_EQ(layer->picture().pixelColor(208, 144), QColor("#ff0000"));
    EXPECT_EQ(layer->scene()->items().size(), 1); // the picture
    EXPECT_EQ(layer->penSize(), 8);               // kept unscaled

    // Every text maps the pen once: 8 -> 3, point size 6, however many
    // strokes came before.
    layer->slotDrawLine({0, 0}, {10, 10}, "source-over", "#ff0000", 8);
    layer->slotDrawText({960, 540}, "<b>plain</b>");
    layer->slotDrawText({0, 0}, "again");
    QGraphicsTextItem sized;
    sized.setPlainText("<b>plain</b>");
    QFont font = sized.font();
    font.setPointSize(6);
    sized.setFont(font);
    ASSERT_EQ(layer->received().size(), 4u);
    EXPECT_EQ(layer->received()[2].text, "<b>plain</b>");
    EXPECT_EQ(layer->received()[2].bounds, sized.boundingRect().translated(408, 257).toAlignedRect());
    EXPECT_EQ(layer->received()[3].bounds.topLeft(), QPoint(8, 32));

    // An eraser stroke takes away the topmost item at its mapped end: the
    // text "again", then the strokes below it.
    layer->slotDrawLine({0, 0}, {0, 0}, "destination-out", "rgba(255,255,255,1.0)", 8);
    QCoreApplication::processEvents();
    ASSERT_EQ(layer->received().size(), 3u);
    EXPECT_EQ(layer->received()[2].text, "<b>plain</b>");
    layer->slotDrawLine({0, 0}, {0, 0}, "destination-out", "rgba(255,255,255,1.0)", 8);
    layer->slotDrawLine({0, 0}, {0, 0}, "destination-out", "rgba(255,255,255,1.0)", 8);
    QCoreApplication::processEvents();
    ASSERT_EQ(layer->received().size(), 1u);
    EXPECT_EQ(layer->picture().pixelColor(208, 144).alpha(), 0);
    EXPECT_EQ(layer->penSize(), 8);

    // Local input is off until a replay request.
    press(layer.get(), {100, 100});
    move(layer.get(), {120, 120});
    EXPECT_TRUE(facade.sent.empty());
    layer->slotAnnotateGetInit("x");
    EXPECT_TRUE(layer->acceptsLocalInput());

    layer->slotClear();
    EXPECT_TRUE(layer->scene()->items().isEmpty());
    EXPECT_TRUE(layer->received().empty());
    EXPECT_FALSE(layer->acceptsLocalInput());
}

// The scene of a viewer's layer drawn as the layer's view draws it.
QImage drawn(QGraphicsScene *scene, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, true);
    scene->render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

// What a viewer's layer draws, in one picture, looks as the received
// strokes and texts looked as items of its scene, in the order they came,
// at whatever size the layer has.
TEST_F(AnnotateLayerTest, TheViewersPictureLooksLikeTheItemsItHoldsInTheirOrder)
{
    struct Stroke {
        QPoint from, to;
        const char *color;
        int pen;
    };
    const Stroke strokes[] = {
        {{100, 100}, {1800, 900}, "#ff0000", 8},
        {{100, 900}, {1800, 100}, "#0000ff", 12},
        {{150, 300}, {1750, 320}, "#00aa00", 16},
        {{1400, 200}, {1400, 1000}, "#ff0000", 4},
    };
    const QPoint textAt(700, 600);
    // As the scene's items: a line per stroke, the text with its point size.
    auto items = [&](QSize layerSize) {
        auto scene = std::make_unique<QGraphicsScene>(0, 0, layerSize.width(), layerSize.height());
        int pen = 8;
        for (const Stroke &stroke : strokes) {
            const auto from = QScreenshareWhiteboard::mapRemotePoint(stroke.from, stroke.pen, layerSize, {1920, 1080});
            const auto to = QScreenshareWhiteboard::mapRemotePoint(stroke.to, stroke.pen, layerSize, {1920, 1080});
            scene->addLine(QLineF(from->point, to->point),
                           QPen(QColor(stroke.color), stroke.pen, Qt::SolidLine, Qt::RoundCap));
            pen = stroke.pen;
            if (stroke.pen == 12) { // the text comes after the second stroke
                const auto at = QScreenshareWhiteboard::mapRemotePoint(textAt, pen, layerSize, {1920, 1080});
                QGraphicsTextItem *text = scene->addText(QString());
                text->setPlainText("Over <i>here</i>");
                QFont font = text->font();
                font.setPointSize(std::max(1, 2 * at->penSize));
                text->setFont(font);
                text->setPos(at->point);
            }
        }
        return scene;
    };

    layer->showRemoteAnnotate(QRect(0, 0, 816, 490), 1920, 1080);
    for (const Stroke &stroke : strokes) {
        layer->slotDrawLine(stroke.from, stroke.to, "source-over", stroke.color, stroke.pen);
        if (stroke.pen == 12) {
            layer->slotDrawText(textAt, "Over <i>here</i>");
        }
    }
    EXPECT_EQ(layer->scene()->items().size(), 1);
    EXPECT_EQ(drawn(layer->scene(), layer->size()), drawn(items(layer->size()).get(), layer->size()));
    // Where the first two cross, the second is on top.
    const auto crossing = QScreenshareWhiteboard::mapRemotePoint({950, 500}, 8, layer->size(), {1920, 1080});
    EXPECT_EQ(layer->picture().pixelColor(crossing->point), QColor("#0000ff"));

    // Another size: everything drawn again where it now maps.
    for (const QSize size : {QSize(1200, 700), QSize(640, 600)}) {
        SCOPED_TRACE(size.width());
        layer->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(layer->paintedCount(), layer->receivedCount());
        EXPECT_EQ(drawn(layer->scene(), size), drawn(items(size).get(), size));
    }
}

// ---- the conference window ------------------------------------------------------

// Whether the layer is deleted once the deletions the window asked for ran.
bool gone(const QPointer<QScreenshareWhiteboard> &layer)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return layer.isNull();
}

class AnnotateWindowTest : public VideoWindowTest {
protected:
    void SetUp() override
    {
        VideoWindowTest::SetUp();
        CTavroCallback::registerMetaTypes();
        g_interface = &annotateFacade;
        annotateFacade.moderator = true;
        user_info alpha = participant("alpha", "Ann");
        alpha.screen.ssrc = "s-alpha-screen";
        alpha.screen.label = kAlphaScreen;
        CGlobalInstance::updateUserList(alpha);
    }
    // The stage shows the sharer's screen in the master area.
    void showSharersScreen() { window->slotUpdateMasterScreen(kAlphaScreen, "Ann", true); }
    void TearDown() override
    {
        VideoWindowTest::TearDown();
        g_isScreenSharing = false;
        g_isAnnotating = false;
    }
    QRect expectedViewerRect() const
    {
        const QPoint at = window->masterArea()->mapToGlobal(QPoint(0, 0));
        return QRect(at.x() - 8, at.y() - 31, window->masterArea()->width() + 16, window->masterArea()->height() + 39);
    }
    int lines() const
    {
        const auto &received = window->annotateOverlay()->received();
        return static_cast<int>(
            std::count_if(received.begin(), received.end(), [](const auto &item) { return !item.isText; }));
    }
    // Runs the event loop until the viewer's layer lies on the master area
    // and has painted what it holds.
    bool settled() const
    {
        return tavro_test::waitUntil([this] {
            QCoreApplication::processEvents();
            const QScreenshareWhiteboard *layer = window->annotateOverlay();
            return layer != nullptr && layer->geometry() == expectedViewerRect() &&
                   layer->paintedCount() == layer->receivedCount();
        });
    }

    AnnotateFacade annotateFacade;
    std::shared_ptr<CannedDesktop> desktop = std::make_shared<CannedDesktop>();
    CannedCaptureScope scope{desktop};
    const std::string sharer = occupant("alpha");
    static constexpr const char *kAlphaScreen = "label-alpha-screen";
};

TEST_F(AnnotateWindowTest, ReceivedMessagesBuildFeedAndRemoveTheViewersLayer)
{
    open();
    showSharersScreen();
    window->slotAnnotate("destroy", "", sharer); // nothing to remove
    window->slotAnnotate("message", stroke("Annotate"), sharer);
    EXPECT_EQ(window->annotateOverlay(), nullptr);

    window->slotAnnotate("create", "1280x720", sharer);
    QPointer<QScreenshareWhiteboard> layer = window->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->sharerSize(), QSize(1280, 720));
    EXPECT_EQ(layer->geometry(), expectedViewerRect());
    EXPECT_TRUE(layer->isVisible());
    // It follows the window.
    window->move(window->pos() + QPoint(40, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(layer->geometry(), expectedViewerRect());

    // A second "create" reuses the layer and its connections.
    window->slotAnnotate("create", "1920x1080", sharer);
    EXPECT_EQ(window->annotateOverlay(), layer.data());
    EXPECT_EQ(layer->sharerSize(), QSize(1920, 1080));
    window->slotAnnotate("message", stroke("Annotate"), sharer);
    EXPECT_EQ(lines(), 1);
    window->slotAnnotate("message", stroke("init"), sharer);
    EXPECT_EQ(lines(), 2);
    window->slotAnnotate("message", R"({"message":{"mouse":[5,6],"text":"hi"},"type":"init Text"})", sharer);
    window->slotAnnotate("message", "{not json", sharer);
    window->slotAnnotate("create", "0x0", sharer);
    EXPECT_EQ(layer->received().size(), 2u);
    EXPECT_EQ(layer->sharerSize(), QSize(1920, 1080));
    window->slotAnnotate("message", R"({"message":{"mouse":[5,6],"text":"hi"},"type":"Annotate Text"})", sharer);
    EXPECT_EQ(layer->received().size(), 3u);
    window->slotAnnotate("message", R"({"type":"ClearAnnotate"})", sharer);
    EXPECT_TRUE(layer->received().empty());
    EXPECT_TRUE(layer->scene()->items().isEmpty());

    window->slotAnnotate("destroy", "", sharer);
    EXPECT_TRUE(gone(layer));
    EXPECT_EQ(window->annotateOverlay(), nullptr);
}

TEST_F(AnnotateWindowTest, AViewersLayerShowsOnlyWhileTheMasterAreaShowsTheSharersScreen)
{
    open();
    // Opened while the stage shows a camera: kept, not shown.
    window->slotUpdateMasterScreen("label-alpha", "Ann", false);
    window->slotAnnotate("create", "1280x720", sharer);
    QPointer<QScreenshareWhiteboard> layer = window->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isVisible());

    // What the master area shows, in turn -> whether the layer shows there.
    const std::string tiles = piece("alpha") + "," + piece("bravo");
    struct Row {
        const char *name;
        std::function<void()> change;
        bool shown;
    };
    const Row rows[] = {
        {"the sharer's screen", [&] { showSharersScreen(); }, true},
        {"another participant's camera", [&] { window->slotUpdateMasterScreen("label-bravo", "Bob", false); }, false},
        {"the sharer's screen again", [&] { showSharersScreen(); }, true},
        {"the sharer's camera", [&] { window->slotUpdateMasterScreen("label-alpha", "Ann", false); }, false},
        {"the screen on the stage", [&] { window->slotShowSubWidget(sharer, true, "s-alpha-screen", 0, tiles); }, true},
        {"the tiles", [&] { window->slotShowSubWidget(sharer, true, "s-alpha-screen", 1, tiles); }, false},
        {"the stage again", [&] { window->slotShowSubWidget(sharer, true, "s-alpha-screen", 0, tiles); }, true},
        {"the window hidden for the whiteboard", [&] { window->slotShowWidget(false); }, false},
        {"the window back", [&] { window->slotShowWidget(true); }, true},
    };
    int drawn = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(layer->isVisible(), row.shown);
        if (row.shown) {
            EXPECT_EQ(layer->geometry(), expectedViewerRect());
        }
        // Strokes are drawn whether or not it shows, and kept.
        window->slotAnnotate("message", stroke("Annotate"), sharer);
        EXPECT_EQ(lines(), ++drawn);
    }

    // Another participant leaving changes nothing; the sharer leaving ends
    // it, which the signalling library reports as her "destroy".
    window->slotRemoveUser(occupant("bravo"));
    EXPECT_FALSE(gone(layer));
    window->slotRemoveUser(sharer);
    window->slotAnnotate("destroy", "", sharer);
    EXPECT_TRUE(gone(layer));
}

TEST_F(AnnotateWindowTest, AFloodOfStrokesIsAppliedInBoundedBatchesInOrder)
{
    open();
    showSharersScreen();
    window->slotAnnotate("create", "1920x1080", sharer);
    QPointer<QScreenshareWhiteboard> layer = window->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    QCoreApplication::processEvents(); // a new turn

    // 20 000 strokes arrive at once.
    constexpr int kStrokes = 20000;
    auto body = [](int i, const std::string &color = "#ff0000") {
        const std::string x = std::to_string(i % 1900);
        return R"({"message":{"mouse":[[)" + x + ",10],[" + x + R"(,1000]],"penColor":")" + color +
               R"(","penSize":4,"penType":"source-over"},"type":"Annotate"})";
    };
    for (int i = 0; i < kStrokes; ++i) {
        window->slotAnnotate("message", body(i), sharer);
    }
    EXPECT_LE(lines(), VideoWidget::kAnnotationsPerTurn);

    // Each turn of the event loop applies one batch at most, and paints a
    // share of what waits, until all are; the scene holds the one picture
    // however many there are.
    int before = lines();
    for (int turn = 1; turn <= kStrokes && layer->paintedCount() < kStrokes; ++turn) {
        QCoreApplication::processEvents();
        const int now = lines();
        ASSERT_LE(now - before, VideoWidget::kAnnotationsPerTurn) << "turn " << turn;
        before = now;
    }
    ASSERT_EQ(lines(), kStrokes);
    ASSERT_EQ(layer->paintedCount(), kStrokes);
    EXPECT_EQ(layer->scene()->items().size(), 1);
    // A new size paints them all again, a share per turn.
    layer->resize(layer->size() + QSize(40, 20));
    EXPECT_GT(layer->paintedCount(), 0);
    EXPECT_LT(layer->paintedCount(), kStrokes);
    for (int turn = 1; turn <= kStrokes && layer->paintedCount() < kStrokes; ++turn) {
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(layer->paintedCount(), kStrokes);
    // In arrival order: the last one is drawn last.
    const auto last = QScreenshareWhiteboard::mapRemotePoint({(kStrokes - 1) % 1900, 10}, 4, layer->size(),
                                                             {1920, 1080});
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(layer->received().back().line.p1().toPoint(), last->point);

    // The end of the annotation comes after the strokes sent before it.
    QCoreApplication::processEvents();
    for (int i = 0; i < 2 * VideoWidget::kAnnotationsPerTurn; ++i) {
        window->slotAnnotate("message", body(i), sharer);
    }
    window->slotAnnotate("destroy", "", sharer);
    EXPECT_NE(window->annotateOverlay(), nullptr);
    for (int turn = 0; turn < 10 && window->annotateOverlay() != nullptr; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(gone(layer));
}

// What waits for a later turn is bounded in bytes too: long messages (up to
// what the signalling library lets through) are dropped past the bound.
TEST_F(AnnotateWindowTest, LongMessagesWaitUpToABoundInBytes)
{
    open();
    showSharersScreen();
    window->slotAnnotate("create", "1920x1080", sharer);
    QPointer<QScreenshareWhiteboard> layer = window->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    QCoreApplication::processEvents();

    const std::string color = "#" + std::string(15 * 1024, 'f');
    const std::string longStroke = R"({"message":{"mouse":[[1,2],[3,4]],"penColor":")" + color +
                                   R"(","penSize":4,"penType":"source-over"},"type":"Annotate"})";
    const int sent = 3000; // 45 MB
    for (int i = 0; i < sent; ++i) {
        window->slotAnnotate("message", longStroke, sharer);
    }
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents();
    }
    const int waited = static_cast<int>(VideoWidget::kMaxQueuedAnnotationBytes / longStroke.size());
    EXPECT_GE(layer->receivedCount(), waited);
    EXPECT_LE(layer->receivedCount(), VideoWidget::kAnnotationsPerTurn + waited);

    // Once they are applied, messages wait again.
    for (int i = 0; i < VideoWidget::kAnnotationsPerTurn; ++i) {
        window->slotAnnotate("message", longStroke, sharer);
    }
    window->slotAnnotate("destroy", "", sharer);
    for (int turn = 0; turn < 10 && window->annotateOverlay() != nullptr; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(gone(layer));
}

// An annotation's end is never lost to the bounds of what may wait: past
// them, it takes the place of its sender's drawing that waits, and her layer
// goes; her next start opens a fresh layer.
TEST_F(AnnotateWindowTest, AnEndPastTheBoundsStillEndsTheLayer)
{
    open();
    showSharersScreen();
    window->slotAnnotate("create", "1920x1080", sharer);
    QPointer<QScreenshareWhiteboard> layer = window->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    QCoreApplication::processEvents();

    const std::string color = "#" + std::string(15 * 1024, 'f');
    const std::string longStroke = R"({"message":{"mouse":[[1,2],[3,4]],"penColor":")" + color +
                                   R"(","penSize":4,"penType":"source-over"},"type":"Annotate"})";
    for (int i = 0; i < 3000; ++i) { // 45 MB, past the bound in bytes
        window->slotAnnotate("message", longStroke, sharer);
    }
    window->slotAnnotate("destroy", "", sharer);
    window->slotAnnotate("destroy", "", sharer);
    window->slotAnnotate("create", "1280x720", sharer);
    for (int turn = 0; turn < 200 && !gone(layer); ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(gone(layer));
    for (int turn = 0; turn < 200 && window->annotateOverlay() == nullptr; ++turn) {
        QCoreApplication::processEvents();
    }
    ASSERT_NE(window->annotateOverlay(), nullptr);
    EXPECT_EQ(window->annotateOverlay()->receivedCount(), 0);
}

// The strokes on a viewer's layer stay on the shared picture when the
// master area moves or changes size, as they would have been drawn there.
TEST_F(AnnotateWindowTest, StrokesFollowTheSharedPictureWhenTheMasterAreaChanges)
{
    open();
    showSharersScreen();
    window->slotAnnotate("create", "1920x1080", sharer);
    QPointer<QScreenshareWhiteboard> layer = window->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    // A round mark in the middle of the shared picture.
    window->slotAnnotate(
        "message",
        R"({"message":{"mouse":[[900,540],[1020,540]],"penColor":"#ff0000","penSize":16,"penType":"source-over"},"type":"Annotate"})",
        sharer);
    ASSERT_TRUE(settled());
    auto markAt = [&] {
        return QScreenshareWhiteboard::mapRemotePoint({960, 540}, 16, layer->size(), {1920, 1080})->point;
    };
    EXPECT_EQ(layer->picture().pixelColor(markAt()), QColor("#ff0000"));

    struct Row {
        const char *name;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"the window larger", [&] { window->resize(window->size() + QSize(300, 120)); }},
        {"the chat panel opened", [&] { window->slotShowChatWidget(true); }},
        {"the participants panel opened", [&] { window->slotShowUserInfoWidget(true); }},
        {"both closed",
         [&] {
             window->slotShowUserInfoWidget(false);
             window->slotShowChatWidget(false);
         }},
        {"full screen", [&] { window->showFullScreen(); }},
        {"the chat panel opened in full screen", [&] { window->slotShowChatWidget(true); }},
        {"the participants panel opened in full screen", [&] { window->slotShowUserInfoWidget(true); }},
        {"both closed in full screen",
         [&] {
             window->slotShowUserInfoWidget(false);
             window->slotShowChatWidget(false);
         }},
        {"back from full screen", [&] { window->showNormal(); }},
        {"the window smaller", [&] { window->resize(window->size() - QSize(400, 200)); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QRect before = layer->geometry();
        const QPoint was = layer->geometry().topLeft() + markAt();
        row.change();
        ASSERT_TRUE(settled()) << "the layer lies at " << layer->geometry().x() << "," << layer->geometry().y() << " "
                               << layer->width() << "x" << layer->height();
        EXPECT_NE(layer->geometry(), before);
        EXPECT_EQ(layer->scene()->sceneRect(), QRectF(layer->rect()));
        EXPECT_EQ(layer->picture().size(), layer->size());
        EXPECT_EQ(layer->picture().pixelColor(markAt()), QColor("#ff0000"))
            << layer->width() << "x" << layer->height() << " " << layer->received()[0].line.x1() << ","
            << layer->received()[0].line.y1() << " " << markAt().x() << "," << markAt().y();
        // Where the mark was on screen, the layer shows nothing now (unless
        // the mark is still there).
        const QPoint wasInLayer = was - layer->geometry().topLeft();
        if ((wasInLayer - markAt()).manhattanLength() > 24 && layer->picture().rect().contains(wasInLayer)) {
            EXPECT_EQ(layer->picture().pixelColor(wasInLayer).alpha(), 0);
        }
    }
}

TEST_F(AnnotateWindowTest, WhileSharingAnotherParticipantsAnnotationIsFollowedAndHerReplayRequestAnswered)
{
    open();
    window->slotAddSecondStream("4711");
    QSignalSpy replays(window.data(), &VideoWidget::sigAnnotateGetInit);
    window->slotAnnotate("create", "1280x720", sharer);
    window->slotAnnotate("message", stroke("Annotate"), sharer);
    window->slotAnnotate("message", R"({"type":"getInit"})", sharer);
    ASSERT_NE(window->annotateOverlay(), nullptr);
    EXPECT_EQ(lines(), 1);
    ASSERT_EQ(replays.count(), 1);
    EXPECT_EQ(replays.at(0).at(0).value<std::string>(), sharer);
}

// The other participant's annotation, open from her "create" (which the
// signalling library passes on once per annotation) to her "destroy" or
// her leaving, has the viewer's layer whenever the user's own annotation is
// off, whatever the user did with his own share and annotation meanwhile;
// her strokes are drawn on it.
TEST_F(AnnotateWindowTest, AnOpenAnnotationHasItsLayerWhateverTheUserDoesWithHisOwn)
{
    enum Step { SheOpens, SheDraws, SheEnds, SheLeaves, AnotherEnds, Share, Annotate, PaletteExit, StopShare };
    struct Row {
        const char *name;
        std::vector<Step> steps;
        int lines; // on the viewer's layer after her next stroke; -1: no layer
    };
    const Row rows[] = {
        {"annotate the own share, leave through the palette, stop sharing",
         {SheOpens, Share, Annotate, PaletteExit, StopShare},
         1},
        {"annotate the own share, stop sharing", {SheOpens, Share, Annotate, StopShare}, 1},
        {"leave through the palette, go on sharing", {SheOpens, Share, Annotate, PaletteExit}, 1},
        {"annotate twice", {SheOpens, Share, Annotate, PaletteExit, Annotate, PaletteExit, StopShare}, 1},
        {"share without annotating", {SheOpens, SheDraws, Share, SheDraws, StopShare}, 3},
        {"she opens while the user shares", {Share, SheOpens, SheDraws, StopShare}, 2},
        {"she opens while the own annotation is open", {Share, Annotate, SheOpens, PaletteExit, StopShare}, 1},
        {"she ends and opens again while the own annotation is open",
         {SheOpens, Share, Annotate, SheEnds, SheOpens, PaletteExit, StopShare},
         1},
        {"another participant ends an annotation while the own one is open",
         {SheOpens, Share, Annotate, AnotherEnds, PaletteExit, StopShare},
         1},
        {"another participant ends an annotation", {SheOpens, SheDraws, AnotherEnds}, 2},
        {"she ends while the own annotation is open", {SheOpens, Share, Annotate, SheEnds, PaletteExit, StopShare}, -1},
        {"she ends while the user shares", {SheOpens, Share, SheEnds, StopShare}, -1},
        {"she leaves while the own annotation is open",
         {SheOpens, Share, Annotate, SheLeaves, PaletteExit, StopShare},
         -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        open();
        showSharersScreen();
        for (const Step step : row.steps) {
            switch (step) {
            case SheOpens:
                window->slotAnnotate("create", "1280x720", sharer);
                break;
            case SheDraws:
                window->slotAnnotate("message", stroke("Annotate"), sharer);
                break;
            case SheEnds:
                window->slotAnnotate("destroy", "", sharer);
                break;
            case SheLeaves: // the signalling library reports it as her "destroy"
                window->slotRemoveUser(sharer);
                window->slotAnnotate("destroy", "", sharer);
                break;
            case AnotherEnds:
                window->slotAnnotate("destroy", "", occupant("bravo"));
                break;
            case Share:
                window->slotAddSecondStream("4711");
                break;
            case Annotate:
                window->slotAnnotate(true);
                ASSERT_NE(window->annotateOverlay(), nullptr);
                ASSERT_TRUE(window->annotateOverlay()->palette()->isVisible());
                break;
            case PaletteExit:
                window->annotateOverlay()->palette()->button("btnExit")->click();
                break;
            case StopShare:
                window->slotShareStream(false);
                break;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        window->slotAnnotate("message", stroke("Annotate"), sharer);
        QScreenshareWhiteboard *layer = window->annotateOverlay();
        if (row.lines < 0) {
            EXPECT_EQ(layer, nullptr);
        } else if (layer == nullptr) {
            ADD_FAILURE() << "her open annotation has no layer";
        } else {
            EXPECT_FALSE(layer->palette()->isVisible());
            EXPECT_EQ(layer->sharerSize(), QSize(1280, 720));
            EXPECT_TRUE(layer->isVisible());
            EXPECT_EQ(layer->geometry(), expectedViewerRect());
            EXPECT_EQ(lines(), row.lines);
        }
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_isScreenSharing = false;
        g_isAnnotating = false;
    }
}

// A member who leaves the room is sent no more of the own drawing: her
// replay stops where it is, a waiting one of hers is not sent. The link here
// takes nothing until the test lets it, so the first replay stops midway.
TEST_F(AnnotateWindowTest, AMemberWhoLeftIsSentNoMoreOfTheDrawing)
{
    open();
    window->slotAddSecondStream("4711");
    window->slotAnnotate(true);
    QScreenshareWhiteboard *own = window->annotateOverlay();
    ASSERT_NE(own, nullptr);
    press(own, {10, 10});
    for (int i = 1; i <= 3000; ++i) {
        move(own, {10 + i % 500, 10 + i / 500});
    }
    release(own, {10, 16});
    ASSERT_EQ(own->items().size(), 3000u);

    const auto replayedTo = [&](const std::string &member) {
        return std::count_if(annotateFacade.sent.begin(), annotateFacade.sent.end(),
                             [&](const Sent &one) { return one.type == "init" && one.to == member; });
    };
    // Two members ask, one after the other; one of them leaves.
    const struct {
        const char *name;
        std::string first, second;
        bool firstLeaves;
    } rows[] = {{"her replay is sent", occupant("a1"), occupant("a2"), true},
                {"her replay waits", occupant("b1"), occupant("b2"), false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string &leaves = row.firstLeaves ? row.first : row.second;
        const std::string &stays = row.firstLeaves ? row.second : row.first;
        annotateFacade.sent.clear();
        annotateFacade.unsent = 0;
        window->slotAnnotate("message", R"({"type":"getInit"})", row.first);
        window->slotAnnotate("message", R"({"type":"getInit"})", row.second);
        // The first replay fills what the link may hold, and waits.
        ASSERT_TRUE(tavro_test::waitUntil([&] {
            QCoreApplication::processEvents();
            return annotateFacade.unsent >= ReplaySender::kUnsentHighWater;
        }));
        ASSERT_GT(replayedTo(row.first), 0);
        ASSERT_LT(replayedTo(row.first), 3000);
        const auto sentBefore = replayedTo(leaves);
        window->slotRemoveUser(leaves);
        // The link takes everything from now on: who stays gets the whole
        // drawing, who left nothing more.
        ASSERT_TRUE(tavro_test::waitUntil(
            [&] {
                QCoreApplication::processEvents();
                annotateFacade.unsent = 0;
                return replayedTo(stays) >= 3000;
            },
            4 * tavro_test::kWaitLimit));
        for (int turn = 0; turn < 100; ++turn) {
            QCoreApplication::processEvents();
            annotateFacade.unsent = 0;
        }
        EXPECT_EQ(replayedTo(leaves), sentBefore);
    }
}

// The own annotation ends with the role that allows it: handed on, or taken
// back by the owner. Its end goes to the room (the facade sends it also
// without the role) and the layer closes, its strokes unmarked.
TEST_F(AnnotateWindowTest, TheOwnAnnotationEndsWithTheRole)
{
    open();
    window->slotAddSecondStream("4711");
    const std::vector<std::pair<const char *, std::function<void()>>> losses = {
        {"handed on", [&] { window->slotTranferModerator(occupant("bravo")); }},
        {"taken back",
         [&] {
             annotateFacade.moderator = false;
             emit window->sigLostModerator(true);
         }},
    };
    for (const auto &loss : losses) {
        SCOPED_TRACE(loss.first);
        annotateFacade.moderator = true;
        window->slotAnnotate(true);
        QPointer<QScreenshareWhiteboard> layer = window->annotateOverlay();
        ASSERT_NE(layer, nullptr);
        annotateFacade.annotations.clear();
        loss.second();
        EXPECT_FALSE(g_isAnnotating);
        EXPECT_EQ(annotateFacade.annotations, std::vector<std::string>({"destroy"}));
        EXPECT_TRUE(gone(layer));
    }
    // Another participant's loss of the role leaves the own annotation alone.
    annotateFacade.moderator = true;
    window->slotAnnotate(true);
    emit window->sigLostModerator(false);
    EXPECT_TRUE(g_isAnnotating);
    EXPECT_NE(window->annotateOverlay(), nullptr);
}

TEST_F(AnnotateWindowTest, TheSwitchOpensTheLayerAndOffClosesItWhateverTheRoomHeard)
{
    open();
    auto *annotate = window->controlBar()->findChild<QToolButton *>("m_btnAnnotate");
    window->slotAddSecondStream("4711");
    // No compositing manager offscreen: the layer could not be seen through.
    EXPECT_FALSE(annotate->isVisibleTo(window->controlBar()));

    desktop->windowRects[0x500002] = {0, 0, 800, 600};
    g_shareWindowId = 0x500002;
    window->slotAnnotate(true);
    EXPECT_TRUE(g_isAnnotating);
    QPointer<QScreenshareWhiteboard> layer = window->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 800, 600));
    ASSERT_FALSE(annotateFacade.sent.empty());
    EXPECT_EQ(annotateFacade.sent.back().action, "create");
    EXPECT_EQ(annotateFacade.sent.back().type, "800x600");

    // A newcomer is told the size; its replay request is answered.
    emit window->sigCreateAnnotate(occupant("delta"));
    EXPECT_EQ(annotateFacade.sent.back().to, occupant("delta"));

    // "destroy" refused (not moderator any more): the layer closes anyway.
    annotateFacade.result = -1;
    window->slotAnnotate(false);
    EXPECT_FALSE(g_isAnnotating);
    EXPECT_EQ(annotateFacade.sent.back().action, "destroy");
    EXPECT_TRUE(gone(layer));

    // The palette's exit turns annotation off and the bar's button with it.
    annotateFacade.result = 0;
    window->slotAnnotate(true);
    layer = window->annotateOverlay();
    layer->palette()->button("btnExit")->click();
    EXPECT_TRUE(gone(layer));
    EXPECT_FALSE(g_isAnnotating);
    EXPECT_EQ(annotate->styleSheet(), ConferenceActions::toggleStyle(false));

    // Stopping the share turns annotation off first.
    window->slotAnnotate(true);
    layer = window->annotateOverlay();
    annotateFacade.annotations.clear();
    window->slotShareStream(false);
    EXPECT_TRUE(gone(layer));
    EXPECT_EQ(annotateFacade.annotations, std::vector<std::string>({"destroy"}));
    EXPECT_EQ(annotateFacade.shareStops, std::vector<std::string>({"4711"}));
    EXPECT_FALSE(g_isAnnotating);
}

} // namespace
