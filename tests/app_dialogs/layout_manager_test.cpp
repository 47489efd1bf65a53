// The layout dialog: the Surround rows and the Tiles grid as tables, the
// polling switch's thumb, and OK against a fake facade (the calls in their
// order, what g_layoutList keeps, what stops OK).

#include "ControlTestSupport.h"

#include "LayoutPositions.h"
#include "QLayoutManagerWidget.h"
#include "QPickCandiateWidget.h"
#include "SwitchControl.h"
#include "VideoControlWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

using namespace controltest;

namespace {

// ---- pure geometry ---------------------------------------------------------------------

TEST(LayoutPositions, SurroundRowsForZeroToTenPositions)
{
    // The master row is always one 250 px picker for position 0; the sub row
    // holds positions 1 .. N-1, 200 px below 6 positions and 115 px from 6.
    EXPECT_EQ(LayoutPositions::surroundRow(0).size(), 1u);
    // Position 0 is the master picker even when no positions exist.
    EXPECT_EQ(LayoutPositions::surroundRow(0)[0].position, 0);
    EXPECT_EQ(LayoutPositions::surroundRow(0)[0].width, 250);
    // Each row gives the position count, the number of sub pickers (count minus one) and their
    // width; count 1 has the master only.
    const struct {
        int count;
        size_t pickers;
        int width;
    } rows[] = {{1, 0, 0},   {2, 1, 200}, {3, 2, 200}, {4, 3, 200}, {5, 4, 200},
                {6, 5, 115}, {7, 6, 115}, {8, 7, 115}, {9, 8, 115}, {10, 9, 115}};
    // Worked case: count 6 gives 5 sub pickers for positions 1..5, each 115 px wide, since 6 is
    // where the narrow width starts.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.count);
        const auto pickers = LayoutPositions::surroundRow(row.count);
        ASSERT_EQ(pickers.size(), row.pickers);
        for (size_t i = 0; i < pickers.size(); ++i) {
            // Sub pickers are numbered from 1, so picker i stands for position i + 1.
            EXPECT_EQ(pickers[i].position, static_cast<int>(i) + 1);
            EXPECT_EQ(pickers[i].width, row.width);
        }
    }
}

// Grid shape per count: 0 and 1 still get a 2x2 grid, 2 gets 2x1, 3–4 2x2, 5–6 3x2 and 7–9 3x3.
TEST(LayoutPositions, TilesGridForZeroToTenPositions)
{
    // 900 x 440: x0 = (900 - cols*200 - 40) / 2, y0 = (440 - rows*130 - 40) / 2.
    const struct {
        int count;
        int columns, rows;
    } grids[] = {{0, 2, 2}, {1, 2, 2}, {2, 2, 1}, {3, 2, 2}, {4, 2, 2},
                 {5, 3, 2}, {6, 3, 2}, {7, 3, 3}, {8, 3, 3}, {9, 3, 3}};
    for (const auto &g : grids) {
        SCOPED_TRACE(g.count);
        const auto grid = LayoutPositions::tilesGrid(g.count);
        ASSERT_TRUE(grid.has_value());
        EXPECT_EQ(grid->columns, g.columns);
        EXPECT_EQ(grid->rows, g.rows);
        // tilesRects gives exactly one rectangle per position, laid out in rows of `columns`.
        const std::vector<QRect> rects = LayoutPositions::tilesRects(g.count, 900, 440);
        ASSERT_EQ(rects.size(), static_cast<size_t>(g.count));
        // Worked case, count 5 (3x2): x0 = (900 - 600 - 40) / 2 = 130 and y0 = (440 - 260 - 40) /
        // 2 = 70, so position 4 (column 1, row 1) is at (130 + 220 - 20, 70 + 140 - 10) = (330,
        // 200), size 200x130.
        const int x0 = (900 - g.columns * 200 - 40) / 2;
        const int y0 = (440 - g.rows * 130 - 40) / 2;
        for (int i = 0; i < g.count; ++i) {
            // The step is 220 across (200 width plus 20) and 140 down (130 height plus 10).
            EXPECT_EQ(rects[i], QRect(x0 + (i % g.columns) * 220 - 20, y0 + (i / g.columns) * 140 - 10, 200, 130))
                << "position " << i;
        }
    }
    // Ten positions have no grid and no rectangles, which is why the dialog's Tiles tab is empty
    // above nine positions.
    EXPECT_FALSE(LayoutPositions::tilesGrid(10).has_value());
    EXPECT_TRUE(LayoutPositions::tilesRects(10, 900, 440).empty());
    // Two positions sit side by side in one row.
    const auto two = LayoutPositions::tilesRects(2, 900, 440);
    // Count 2 is a 2x1 grid, so both tiles share one y.
    EXPECT_EQ(two[0].y(), two[1].y());
}

TEST(LayoutPositions, EntryUserIdIsThePartBeforeTheFirstUnderscore)
{
    // Entries are "<id>_<ssrc>"; the id ends at the first underscore, a string without one is
    // returned whole, and an empty one stays empty.
    EXPECT_EQ(LayoutPositions::entryUserId("ep-bob_11002"), "ep-bob");
    EXPECT_EQ(LayoutPositions::entryUserId("ep_x_1"), "ep");
    EXPECT_EQ(LayoutPositions::entryUserId("ep-carol"), "ep-carol");
    EXPECT_EQ(LayoutPositions::entryUserId(""), "");
}

// Unchecked rests at x 12 at any width; checked rests at width - 13, so 48 gives 35, 60 gives 47
// and 52 gives 39.
TEST(SwitchControlThumb, RestsWhereItsStateSaysAlsoAfterAResize)
{
    const struct {
        bool checked;
        int width;
        double x;
    } cases[] = {{false, 48, 12}, {true, 48, 35}, {false, 60, 12}, {true, 60, 47}, {true, 52, 39}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(SwitchControl::restingThumbX(c.checked, c.width), c.x);
        // Built with the state, then laid out: the thumb is there at once.
        SwitchControl control;
        control.setToggle(c.checked);
        control.resize(c.width, 24);
        control.show();
        EXPECT_EQ(control.thumbX(), c.x);
        // A resize moves the thumb to the new resting x, for example checked at 56 px gives 43.
        control.resize(c.width + 8, 24);
        EXPECT_EQ(control.thumbX(), SwitchControl::restingThumbX(c.checked, c.width + 8));
    }
}

TEST(SwitchControlThumb, AClickFlipsTheStateAndTheThumbSlidesAcross)
{
    SwitchControl control;
    control.resize(52, 24);
    control.show();
    // The spy records each toggled emission with its bool argument.
    QSignalSpy toggled(&control, &SwitchControl::toggled);
    QTest::mouseClick(&control, Qt::LeftButton);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    // The thumb slides in an animation, so the test polls until it reaches 52 - 13 = 39.
    EXPECT_TRUE(waitFor([&] { return control.thumbX() == 39; }));
    // setToggle changes the state without a signal.
    control.setToggle(false);
    // setToggle animates the thumb back to 12 without emitting toggled, so the count stays 1.
    EXPECT_TRUE(waitFor([&] { return control.thumbX() == 12; }));
    EXPECT_EQ(toggled.count(), 1);
    // A right click does nothing.
    QTest::mouseClick(&control, Qt::RightButton);
    EXPECT_EQ(toggled.count(), 1);
}

// ---- the dialog ------------------------------------------------------------------------

class LayoutDialogTest : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        fake.moderator = true;
        g_layoutList.clear();
        g_participantList.clear();
        // Six room members; resource + 3 skips the "ep-" prefix, so "ep-bob" gets the nickname
        // "bob".
        for (const char *resource : {"ep-bob", "ep-carol", "ep-dave", "ep-erin", "ep-fay", "ep-gus"}) {
            user_info user;
            user.userJid = std::string("9000001@conference.127.0.0.1/") + resource;
            user.nickname = std::string(resource + 3);
            CGlobalInstance::updateUserList(user);
        }
    }
    void TearDown() override
    {
        // QPointer is null if OK already deleted the dialog, and deleting null does nothing.
        delete dialog.data();
        g_layoutList.clear();
        g_participantList.clear();
        ConferenceTest::TearDown();
    }

    // The service announced these entries ("<id>_<ssrc>").
    static void announce(std::vector<std::string> ids, int mode = SplitScreenSurround)
    {
        // Each id gets the suffix "_1100" to match the "<id>_<ssrc>" form; g_splitScreenMode
        // decides which tab open() shows (Surround tab 0, Tiles tab 1).
        g_participantList.clear();
        for (const std::string &id : ids) {
            g_participantList.push_back(id + "_1100");
        }
        g_splitScreenMode = mode;
    }
    QLayoutManagerWidget *open()
    {
        // Sized before showLayout so that the Tiles area has the size its pickers are placed by,
        // as TilesOfNine compares with tilesRects.
        dialog = new QLayoutManagerWidget(nullptr);
        dialog->resize(945, 580);
        dialog->showLayout();
        return dialog;
    }
    // at() throws on a missing index, failing the test instead of reading out of range.
    QPickCandiateWidget *picker(size_t i) const { return dialog->pickers().at(i); }
    static void pick(QPickCandiateWidget *p, const QString &id)
    {
        auto *combo = p->findChild<QComboBox *>("comboBox");
        // Items carry the user id as data; findData gives -1 for an unknown id, which clears the
        // selection.
        combo->setCurrentIndex(combo->findData(id));
    }
    static void setPolling(QPickCandiateWidget *p)
    {
        // A real click goes through toggled, as the user's would; setToggle emits nothing and the
        // dialog would not hear it.
        QTest::mouseClick(p->findChild<SwitchControl *>("switchControl"), Qt::LeftButton);
    }
    static QString title(QPickCandiateWidget *p) { return p->findChild<QLabel *>("lblPickTitle")->text(); }
    void clickOk() { dialog->findChild<QPushButton *>("btnOk")->click(); }
    // A user's click emits tabBarClicked before the page changes; the dialog's rebuilding reacts
    // to that order, and clicking the current tab must not rebuild.
    void clickTab(int index)
    {
        auto *tabs = dialog->findChild<QTabWidget *>("tabManagerWidget");
        emit tabs->tabBar()->tabBarClicked(index);
        tabs->setCurrentIndex(index);
    }

    // Lets TearDown and the tests tell whether OK closed and deleted the dialog.
    QPointer<QLayoutManagerWidget> dialog;
};

TEST_F(LayoutDialogTest, SurroundOfSixShowsTheMasterAndFiveNarrowSubPickers)
{
    // Six positions put the sub row at the narrow 115 px width.
    announce({"ep-bob", "ep-carol", "ep-dave", "ep-erin", "ep-fay", "ep-gus"});
    open();
    EXPECT_EQ(dialog->tabIndex(), 0);
    ASSERT_EQ(dialog->pickers().size(), 6u);
    EXPECT_EQ(title(picker(0)), "masterScreen");
    EXPECT_EQ(picker(0)->width(), 250);
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(title(picker(i)), QString::number(i));
        EXPECT_EQ(picker(i)->width(), 115);
    }
    // Each position shows the user the service announced there; the combo
    // box offers the own user first.
    EXPECT_EQ(picker(0)->getUserId(), "ep-bob");
    EXPECT_EQ(picker(5)->getUserId(), "ep-gus");
    // The own user comes first in each combo box, ahead of the announced users.
    EXPECT_EQ(picker(0)->findChild<QComboBox *>("comboBox")->itemText(0), "Alice");
}

TEST_F(LayoutDialogTest, TilesOfNineAndTheTabClicks)
{
    // Nine entries in Tiles mode, ids repeated, fill the largest 3x3 grid and open on tab 1.
    announce({"ep-bob", "ep-carol", "ep-dave", "ep-erin", "ep-fay", "ep-gus", "ep-bob", "ep-carol", "ep-dave"},
             SplitScreenTiles);
    open();
    EXPECT_EQ(dialog->tabIndex(), 1);
    ASSERT_EQ(dialog->pickers().size(), 9u);
    auto *area = dialog->findChild<QWidget *>("managerWidget");
    // Picker geometry must match the pure layout for the managerWidget area's actual size.
    const std::vector<QRect> rects = LayoutPositions::tilesRects(9, area->width(), area->height());
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(picker(i)->geometry(), rects[i]);
        EXPECT_EQ(title(picker(i)), QString::number(i + 1));
    }
    // The current tab again rebuilds nothing; the other tab and back
    // rebuilds (choices are lost); nothing is sent.
    QPickCandiateWidget *first = picker(0);
    // Clicking the tab already shown keeps the same picker objects.
    clickTab(1);
    EXPECT_EQ(picker(0), first);
    // Switching to Surround rebuilds nine pickers (master plus eight), dropping choices, and sends
    // nothing before OK.
    clickTab(0);
    EXPECT_EQ(dialog->tabIndex(), 0);
    EXPECT_EQ(dialog->pickers().size(), 9u);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(LayoutDialogTest, OkSendsTheRightCallsInOrder)
{
    const struct {
        const char *name;
        int announced;   // g_splitScreenMode
        int tab;         // the tab clicked before OK (-1: none)
        bool emptyOne;   // one position has no user
        int splitResult; // SetSplitScreen's answer
        int selectResult;
        bool moderator;
        // Calls expected in order; an empty layoutList means g_layoutList must stay as it was
        // before OK.
        std::vector<Call> calls;
        std::vector<bool> layoutList;
        bool closed;
    } cases[] = {
        {"same tab",
         SplitScreenSurround,
         -1,
         false,
         0,
         0,
         true,
         {{"SelectParticipants", {"polling,ep-carol,ep-dave"}}},
         {true, false, false},
         true},
        {"surround to tiles",
         SplitScreenSurround,
         1,
         false,
         0,
         0,
         true,
         {{"SetSplitScreen", {"5"}}, {"SelectParticipants", {"polling,ep-carol,ep-dave"}}},
         {true, false, false},
         true},
        {"an empty position", SplitScreenSurround, -1, true, 0, 0, true, {}, {}, false},
        {"the layout change refused",
         SplitScreenSurround,
         1,
         false,
         -1,
         0,
         true,
         {{"SetSplitScreen", {"5"}}},
         {},
         false},
        {"the selection refused",
         SplitScreenSurround,
         -1,
         false,
         0,
         -1,
         true,
         {{"SelectParticipants", {"polling,ep-carol,ep-dave"}}},
         {},
         false},
        {"the role lost", SplitScreenSurround, 1, false, 0, 0, false, {}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        // 0 is success and -1 a refusal, set per method so each step of OK can fail on its own.
        fake.results = {{"SetSplitScreen", c.splitResult}, {"SelectParticipants", c.selectResult}};
        fake.moderator = true;
        // A value unlike any expected list, so an unchanged g_layoutList can be told apart from a
        // written one.
        g_layoutList = {false, false}; // from an earlier OK
        const std::vector<bool> before = g_layoutList;
        announce({"ep-bob", "ep-carol", "ep-dave"}, c.announced);
        open();
        if (c.tab >= 0) {
            clickTab(c.tab);
        }
        ASSERT_EQ(dialog->pickers().size(), 3u);
        // Polling at position 0 replaces its id with "polling" in SelectParticipants and makes the
        // first stored flag true.
        setPolling(picker(0));
        if (c.emptyOne) {
            // ep-dave is at position 2, so that position empties; OK must refuse, send nothing and
            // show the tip there.
            pick(picker(1), "ep-dave"); // takes the user of position 2
        }
        // The role is taken after the dialog is built; OK checks it at the click.
        fake.moderator = c.moderator;
        clickOk();
        // A closing dialog uses deleteLater; the flush makes the QPointer reflect it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(fake.calls, c.calls);
        // In the refused cases nothing is stored: SetSplitScreen refused stops before
        // SelectParticipants, and a refused selection keeps the old flags.
        EXPECT_EQ(g_layoutList, c.layoutList.empty() ? before : c.layoutList);
        EXPECT_EQ(dialog.isNull(), c.closed);
        if (c.emptyOne) {
            EXPECT_TRUE(picker(2)->isTipVisible());
            EXPECT_FALSE(picker(1)->isTipVisible());
        }
        // Removes a dialog that stayed open before the next case opens a new one.
        delete dialog.data();
    }
}

TEST_F(LayoutDialogTest, OkSendsTheLayoutOfThePageShownWhateverChangedTheTab)
{
    // The tab moves without a click too: the page shown, its pickers and
    // what OK sends stay one layout.
    using Change = std::function<void(QTabWidget *, int from)>;
    const struct {
        const char *how;
        Change change;
    } changes[] = {
        {"the mouse wheel",
         [](QTabWidget *tabs, int from) {
             // A negative vertical angle is a wheel turn down, which the tab bar takes as the next
             // tab.
             const QPoint angle(0, from == 0 ? -120 : 120); // down: the next tab
             QWheelEvent wheel(QPointF(10, 10), tabs->tabBar()->mapToGlobal(QPoint(10, 10)), QPoint(), angle,
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(tabs->tabBar(), &wheel);
         }},
        {"Ctrl+Tab",
         [](QTabWidget *tabs, int from) {
             // QTabWidget moves forward on Ctrl+Tab and back on Ctrl+Shift+Backtab.
             QTest::keyClick(tabs, from == 0 ? Qt::Key_Tab : Qt::Key_Backtab,
                             from == 0 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"an arrow key",
         [](QTabWidget *tabs, int from) { QTest::keyClick(tabs->tabBar(), from == 0 ? Qt::Key_Right : Qt::Key_Left); }},
        {"a click",
         [](QTabWidget *tabs, int from) {
             // Clicks the centre of the tab not currently shown.
             QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1 - from).center());
         }},
    };
    // The Tiles tab sends SetSplitScreen "5" and the Surround tab "0"; it is sent only because the
    // tab shown differs from the announced mode.
    const struct {
        int announced;
        int shownAfter;
        const char *split;
    } layouts[] = {{SplitScreenSurround, 1, "5"}, {SplitScreenTiles, 0, "0"}};
    for (const auto &change : changes) {
        for (const auto &layout : layouts) {
            SCOPED_TRACE(std::string(change.how) +
                         (layout.announced == SplitScreenSurround ? " from Surround" : " from Tiles"));
            fake.calls.clear();
            announce({"ep-bob", "ep-carol", "ep-dave"}, layout.announced);
            open();
            auto *tabs = dialog->findChild<QTabWidget *>("tabManagerWidget");
            // The starting tab is the one matching the announced mode, the opposite of shownAfter.
            change.change(tabs, 1 - layout.shownAfter);
            ASSERT_EQ(tabs->currentIndex(), layout.shownAfter);
            EXPECT_EQ(dialog->tabIndex(), layout.shownAfter);
            ASSERT_EQ(dialog->pickers().size(), 3u);
            // Pickers left on the hidden page would mean OK sends one layout while the page shows
            // another.
            for (QPickCandiateWidget *p : dialog->pickers()) {
                EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(p)) << "a picker off the page shown";
            }
            clickOk();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // No polling was set, so SelectParticipants lists the announced ids in order.
            EXPECT_EQ(fake.calls, (std::vector<Call>{{"SetSplitScreen", {layout.split}},
                                                     {"SelectParticipants", {"ep-bob,ep-carol,ep-dave"}}}));
            EXPECT_TRUE(dialog.isNull());
            delete dialog.data();
        }
    }
}

TEST_F(LayoutDialogTest, PickingATakenUserClearsTheOtherPositionAndStopsOwnPolling)
{
    announce({"ep-bob", "ep-carol", "ep-dave"});
    open();
    // Both positions poll before the pick.
    setPolling(picker(1));
    setPolling(picker(2));
    ASSERT_TRUE(picker(1)->isPolling());
    // Picking a user already at position 2 stops position 1's polling and clears position 2
    // entirely, its polling included, showing the tip there.
    pick(picker(1), "ep-dave");
    EXPECT_FALSE(picker(1)->isPolling());
    EXPECT_EQ(picker(1)->getUserId(), "ep-dave");
    EXPECT_TRUE(picker(2)->getUserId().isEmpty());
    EXPECT_FALSE(picker(2)->isPolling());
    EXPECT_TRUE(picker(2)->isTipVisible());
    // Picking a user there again hides the strip.
    pick(picker(2), "ep-carol");
    EXPECT_FALSE(picker(2)->isTipVisible());
}

TEST_F(LayoutDialogTest, NoPickersSendsOnlyTheLayoutChange)
{
    // Over 9 positions the Tiles tab is empty.
    announce({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    open();
    clickTab(1);
    EXPECT_TRUE(dialog->pickers().empty());
    clickOk();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no pickers only the layout change is sent; SelectParticipants is skipped and the dialog
    // still closes.
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"SetSplitScreen", {"5"}}}));
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(LayoutDialogTest, AReopenedDialogShowsThePollingFlagsAsLastSent)
{
    announce({"ep-bob", "ep-carol", "ep-dave"});
    open();
    setPolling(picker(1));
    clickOk();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dialog.isNull());
    // OK stores one polling flag per position, in position order.
    EXPECT_EQ(g_layoutList, (std::vector<bool>{false, true, false}));

    // More positions now: those beyond the stored flags start off.
    announce({"ep-bob", "ep-carol", "ep-dave", "ep-erin"});
    open();
    ASSERT_EQ(dialog->pickers().size(), 4u);
    EXPECT_FALSE(picker(0)->isPolling());
    EXPECT_TRUE(picker(1)->isPolling());
    EXPECT_FALSE(picker(2)->isPolling());
    EXPECT_FALSE(picker(3)->isPolling());
    // Once laid out, the switch shows its thumb on the right.
    auto *control = picker(1)->findChild<SwitchControl *>("switchControl");
    // The switch reaches its checked resting x only after it is laid out at its final width.
    EXPECT_TRUE(waitFor([&] {
        return control->isVisible() && control->thumbX() == SwitchControl::restingThumbX(true, control->width());
    }));
}

TEST_F(LayoutDialogTest, UpdateRebuildsOnlyWhenTheCountChanged)
{
    announce({"ep-bob", "ep-carol"});
    open();
    QPickCandiateWidget *first = picker(0);
    // Same count in another order: the pickers are kept as they are and not refilled.
    announce({"ep-carol", "ep-bob"});
    dialog->slotUpdateLayout();
    EXPECT_EQ(picker(0), first);
    // A new count rebuilds from the current announcement, so position 0 now shows ep-carol.
    announce({"ep-carol", "ep-bob", "ep-dave"});
    dialog->slotUpdateLayout();
    ASSERT_EQ(dialog->pickers().size(), 3u);
    EXPECT_EQ(picker(0)->getUserId(), "ep-carol");
}

TEST_F(LayoutDialogTest, TheBarOpensTheDialogAndClosesItWhenItGoes)
{
    announce({"ep-bob", "ep-carol"});
    auto bar = std::make_unique<VideoControlWidget>(nullptr);
    bar->findChild<QToolButton *>("m_btnLayout")->click();
    ASSERT_EQ(bar->openDialogs().size(), 1u);
    QPointer<QLayoutManagerWidget> opened = qobject_cast<QLayoutManagerWidget *>(bar->openDialogs()[0]);
    ASSERT_FALSE(opened.isNull());
    EXPECT_TRUE(opened->isVisible());
    ASSERT_EQ(opened->pickers().size(), 2u);
    // The service's notification reaches it through the bar.
    announce({"ep-bob", "ep-carol", "ep-dave"});
    // The bar's signal reaches the open dialog's update, and the count change rebuilds it with
    // three pickers.
    emit bar->sigUpdateLayout();
    EXPECT_EQ(opened->pickers().size(), 3u);
    // The conference ends: the dialog goes with the bar.
    bar.reset();
    EXPECT_TRUE(opened.isNull());
}

} // namespace
