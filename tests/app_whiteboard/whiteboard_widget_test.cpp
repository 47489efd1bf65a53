// The whiteboard offscreen with a recording facade: the moderator's board
// (local drawing, text entry, palette, replay, save) and a receiving board.

#include "WhiteboardTestSupport.h"

#include "DrawMessage.h"
#include "QWhiteboardLineEdit.h"
#include "ReplaySender.h"
#include "ui_WhiteboardWidget.h"

#include "tavro_test_support/wait.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

using namespace whiteboardtest;
using namespace DrawMessage;

namespace {

bool waitFor(const std::function<bool()> &pred)
{
    return tavro_test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return pred();
        },
        tavro_test::kWaitLimit);
}

class WhiteboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTavroCallback::registerMetaTypes();
        g_interface = &fake;
    }
    void TearDown() override
    {
        board.reset();
        WhiteboardWidget::setSaveNameAsker(nullptr);
        g_interface = nullptr;
    }

    WhiteboardWidget &make(bool canDraw)
    {
        board = std::make_unique<WhiteboardWidget>(canDraw);
        board->show();
        return *board;
    }
    void drag(std::initializer_list<QPoint> points)
    {
        auto it = points.begin();
        board->slotMousePress(*it);
        for (++it; it != points.end(); ++it) {
            board->slotMouseMove(*it);
        }
        board->slotMouseRelease(*(points.end() - 1));
    }
    void pressReturn(Qt::Key key = Qt::Key_Return)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(board.get(), &event);
    }
    void click(QToolButton *button) { button->click(); }

    WhiteboardFake fake;
    std::unique_ptr<WhiteboardWidget> board;
};

TEST_F(WhiteboardTest, MovesWithTheButtonHeldDrawSendAndKeepOneSegmentEach)
{
    WhiteboardWidget &b = make(true);
    EXPECT_TRUE(b.form()->widget->isVisible());
    EXPECT_EQ(b.scene()->sceneRect(), QRectF(0, 0, 800, 600));

    // A click without movement draws and sends nothing.
    drag({{5, 5}});
    EXPECT_TRUE(fake.sent.empty());
    EXPECT_TRUE(b.items().empty());
    // A move without a press neither.
    b.slotMouseMove({9, 9});
    EXPECT_TRUE(fake.sent.empty());

    drag({{10, 10}, {20, 15}, {30, 30}});
    ASSERT_EQ(fake.sent.size(), 2u);
    EXPECT_EQ(fake.sent[0], (Sent{"message", "Whiteboard", strokeBody({10, 10}, {20, 15}, "#000000", 8, false)}));
    EXPECT_EQ(fake.sent[1], (Sent{"message", "Whiteboard", strokeBody({20, 15}, {30, 30}, "#000000", 8, false)}));
    const std::vector<Line> drawn = lines(b);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].start, QPointF(20, 15));
    EXPECT_EQ(drawn[1].end, QPointF(30, 30));
    EXPECT_EQ(drawn[1].color, "#000000");
    EXPECT_EQ(drawn[1].width, 8);
    ASSERT_EQ(b.items().size(), 2u);
    EXPECT_EQ(b.items()[0].type, kLineItem);
    EXPECT_EQ(b.items()[0].end, QPoint(20, 15));

    // A refused send keeps what was drawn.
    fake.result = -1;
    drag({{40, 40}, {41, 41}});
    EXPECT_EQ(lines(b).size(), 3u);
    EXPECT_EQ(b.items().size(), 3u);
}

TEST_F(WhiteboardTest, PaletteColoursSizesAndTheEraser)
{
    WhiteboardWidget &b = make(true);
    Ui::WhiteboardWidget *ui = b.form();
    click(ui->btnRed);
    click(ui->btnXXXL);
    drag({{0, 0}, {1, 1}});
    EXPECT_EQ(fake.sent.back().message, strokeBody({0, 0}, {1, 1}, "#ff0000", 24, false));

    // The eraser draws white and is sent as such.
    click(ui->btnErase);
    EXPECT_EQ(b.workMode(), WhiteboardWidget::ModeErase);
    drag({{2, 2}, {3, 3}});
    EXPECT_EQ(
        fake.sent.back().message,
        R"j({"mouse":[[2,2],[3,3]],"penColor":"rgba(255,255,255,1.0)","penSize":24,"penType":"destination-out"})j");
    EXPECT_EQ(lines(b).back().color, "#ffffff");

    // The line tool after the eraser draws black again; a swatch keeps the mode.
    click(ui->btnLine);
    EXPECT_EQ(b.penColorName(), "#000000");
    EXPECT_EQ(b.workMode(), WhiteboardWidget::ModeLine);
    const std::pair<QToolButton *, const char *> swatches[] = {
        {ui->btnBlue, "#00aaff"}, {ui->btnYellow, "#ffaa00"},  {ui->btnGreen, "#00aa00"}, {ui->btnPink, "#5500ff"},
        {ui->btnGray, "#7a7a7a"}, {ui->btnBlack_1, "#00007f"}, {ui->btnBlack, "#000000"},
    };
    for (const auto &swatch : swatches) {
        click(swatch.first);
        EXPECT_EQ(b.penColorName(), swatch.second);
        EXPECT_EQ(b.workMode(), WhiteboardWidget::ModeLine);
    }
    const std::pair<std::function<void()>, int> sizes[] = {
        {[&] { click(ui->btnX); }, 4},
        {[&] { emit ui->widgetXL->sigClicked(); }, 8},
        {[&] { emit ui->widgetX->sigClicked(); }, 4},
        {[&] { click(ui->btnXL); }, 8},
        {[&] { click(ui->btnXXL); }, 16},
    };
    for (const auto &size : sizes) {
        size.first();
        EXPECT_EQ(b.penSize(), size.second);
    }
}

TEST_F(WhiteboardTest, TextEntryShowsWherePressedAndTheTextLandsWhereTheEntryStands)
{
    WhiteboardWidget &b = make(true);
    click(b.form()->btnText);
    QWhiteboardLineEdit *entry = b.entry();
    EXPECT_FALSE(entry->isVisible());

    b.slotMousePress({100, 200});
    b.slotMouseRelease({100, 200});
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->pos(), b.form()->graphicsView->mapTo(&b, QPoint(100, 200)));

    // An empty Return only hides the entry; another key does nothing.
    pressReturn();
    EXPECT_FALSE(entry->isVisible());
    EXPECT_TRUE(fake.sent.empty());

    b.slotMousePress({100, 200});
    entry->setText("a b");
    pressReturn(Qt::Key_Enter);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(fake.sent.empty());
    pressReturn();
    EXPECT_FALSE(entry->isVisible());
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_EQ(entry->placeholderText(), "Type here:");
    ASSERT_EQ(fake.sent.size(), 1u);
    EXPECT_EQ(fake.sent[0], (Sent{"message", "Whiteboard Text", textBody({100, 200}, "a b")}));
    ASSERT_EQ(texts(b).size(), 1u);
    EXPECT_EQ(texts(b)[0]->pos(), QPointF(100, 200));
    EXPECT_EQ(texts(b)[0]->toPlainText(), "a b");

    // Dragging in text mode draws a stroke as well.
    drag({{10, 10}, {12, 12}});
    EXPECT_EQ(fake.sent.back().type, "Whiteboard");
    EXPECT_EQ(lines(b).size(), 1u);
}

TEST_F(WhiteboardTest, ReplaySendsEveryItemInDrawingOrderOncePerBurst)
{
    WhiteboardWidget &b = make(true);
    click(b.form()->btnText);
    b.slotMousePress({7, 8});
    b.entry()->setText("first");
    pressReturn();
    click(b.form()->btnErase);
    drag({{1, 1}, {2, 2}});
    click(b.form()->btnLine);
    drag({{3, 3}, {4, 4}});
    fake.sent.clear();

    // Every member asks when a latecomer arrives: one replay for the burst.
    b.slotGetInit();
    b.slotGetInit();
    b.slotGetInit();
    ASSERT_TRUE(waitFor([&] { return fake.sent.size() >= 3; }));
    QTest::qWait(WhiteboardWidget::kReplayWindowMs + 200);
    EXPECT_EQ(fake.sent, (std::vector<Sent>{
                             {"message", "init Text", textBody({7, 8}, "first")},
                             {"message", "init", strokeBody({1, 1}, {2, 2}, "#ffffff", 8, true)},
                             {"message", "init", strokeBody({3, 3}, {4, 4}, "#000000", 8, true)},
                         }));

    // A later request gets its own replay.
    fake.sent.clear();
    b.slotGetInit();
    ASSERT_TRUE(waitFor([&] { return fake.sent.size() == 3; }));

    // After a clear (sent once) a replay sends nothing.
    fake.sent.clear();
    click(b.form()->btnClear);
    EXPECT_EQ(b.workMode(), WhiteboardWidget::ModeCleared);
    EXPECT_EQ(fake.sent, (std::vector<Sent>{{"message", "Clear Whiteboard", ""}}));
    EXPECT_TRUE(b.scene()->items().isEmpty());
    b.slotGetInit();
    QTest::qWait(WhiteboardWidget::kReplayWindowMs + 200);
    EXPECT_EQ(fake.sent.size(), 1u);
}

// Members who ask for the drawing in a loop, on a slow link: the moderator's
// board sends it a slice per turn, only while the link holds little unsent,
// one replay for the requests made while it is sent and one after; the
// link's bound is never neared, and the moderator's own strokes go out as
// ever.
TEST_F(WhiteboardTest, MembersWhoAskInALoopCostNeitherTheLinkNorTheWindow)
{
    WhiteboardWidget &b = make(true);
    b.slotMousePress({10, 10});
    for (int i = 1; i <= 3000; ++i) {
        b.slotMouseMove({10 + i % 500, 10 + i / 500});
    }
    b.slotMouseRelease({10, 16});
    ASSERT_EQ(b.items().size(), 3000u);
    fake.sent.clear();
    fake.unsent = fake.mostUnsent = 0;

    const auto replayed = [&] {
        return std::count_if(fake.sent.begin(), fake.sent.end(), [](const Sent &one) { return one.type == "init"; });
    };
    bool askHeld = false;
    bool liveStrokeTaken = false;
    const bool done = tavro_test::waitUntil(
        [&] {
            const std::size_t before = fake.sent.size();
            b.slotGetInit();
            askHeld = askHeld || fake.sent.size() != before; // a request sends nothing itself
            if (!liveStrokeTaken && replayed() >= 1000) {
                drag({{5, 5}, {6, 6}});
                liveStrokeTaken = fake.sent.back().type == "Whiteboard";
            }
            QCoreApplication::processEvents();
            fake.unsent -= std::min<std::size_t>(fake.unsent, 16 * 1024);
            return replayed() >= 6000;
        },
        20 * tavro_test::kWaitLimit, std::chrono::milliseconds(1));
    ASSERT_TRUE(done) << replayed() << " strokes replayed";
    EXPECT_FALSE(askHeld);
    EXPECT_TRUE(liveStrokeTaken);
    EXPECT_LT(fake.mostUnsent, ReplaySender::kUnsentHighWater + 1024);
    // What was asked while the second replay was sent makes one more at most.
    tavro_test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            fake.unsent = 0;
            return replayed() >= 9000;
        },
        std::chrono::milliseconds(2 * ReplaySender::kRepeatPauseMs + 2000), std::chrono::milliseconds(1));
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents();
        fake.unsent = 0;
    }
    // Three replays at most (the live stroke is in the later ones).
    EXPECT_LE(replayed(), static_cast<std::ptrdiff_t>(3 * b.items().size()));
}

TEST_F(WhiteboardTest, ReceivingBoardDrawsWhatArrivesAndSendsNothing)
{
    WhiteboardWidget &b = make(false);
    EXPECT_FALSE(b.form()->widget->isVisible());

    // No local drawing.
    drag({{1, 1}, {50, 50}});
    EXPECT_TRUE(lines(b).empty());

    b.slotDrawWhiteboard({1, 2}, {3, 4}, "source-over", "#00aa00", 16);
    b.slotDrawWhiteboard({5, 6}, {7, 8}, "destination-out", "rgba(255,255,255,1.0)", 4);
    b.slotDrawWhiteboard({5, 6}, {7, 8}, "Source-over", "#ff0000", 4);
    const std::vector<Line> drawn = lines(b);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].color, "#00aa00");
    EXPECT_EQ(drawn[0].width, 16);
    EXPECT_EQ(drawn[1].color, "#ffffff");
    EXPECT_EQ(drawn[2].color, "#ffffff") << "the pen type is compared case-sensitively";

    // Text arrives as plain text.
    b.slotTextWhiteboard({9, 9}, "<b>bold</b> & <img src=x>");
    ASSERT_EQ(texts(b).size(), 1u);
    EXPECT_EQ(texts(b)[0]->toPlainText(), "<b>bold</b> & <img src=x>");

    // A received clear clears this board only, even for a moderator's client.
    b.slotClearWhiteboard();
    EXPECT_TRUE(b.scene()->items().isEmpty());
    EXPECT_TRUE(fake.sent.empty());
}

TEST_F(WhiteboardTest, SaveWritesThePictureOfTheWholeBoard)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WhiteboardWidget &b = make(true);
    drag({{10, 10}, {100, 100}});

    const QString path = dir.filePath("board.png");
    WhiteboardWidget::setSaveNameAsker([&] { return path; });
    b.form()->btnSave->click();
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), b.size());
    EXPECT_GT(b.width(), 800) << "the palette is in the picture too";

    // A cancelled dialog saves nothing.
    QFile::remove(path);
    WhiteboardWidget::setSaveNameAsker([] { return QString(); });
    b.slotSave();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
