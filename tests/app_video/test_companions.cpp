// The conference window's companions and side behaviour: the participant
// list after a language switch, notices, leaving while sharing, closing an
// anonymous session, the control bar on the window's edge and beside an open
// side panel, what the pointer brings where a modal dialog covers a tile, a
// mute once the bar has gone, and the tiles, the mini self-view and the
// nickname overlay on their own.
#include "VideoFixture.h"

#include "QChatWidget.h"
#include "QNicknameWidget.h"
#include "QNoticeWidget.h"
#include "QStaticsWidget.h"
#include "QTopWidget.h"
#include "QUserInfoWidget.h"
#include "VideoControlWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

TEST_F(VideoWindowTest, ALanguageSwitchRebuildsTheListWithOneRowPerParticipant)
{
    open();
    window->slotAddUser(participant("delta", "Dee"));
    CGlobalInstance::updateUserList(participant("delta", "Dee"));
    ASSERT_EQ(window->rowItems().size(), 5u);
    emit window->sigTranslatorLanguage();
    EXPECT_EQ(window->rowItems().size(), 5u);
    // Gone from the map and removed: one row fewer, also after a rebuild.
    CGlobalInstance::removeUserFromList(occupant("delta"));
    window->slotRemoveUser(occupant("delta"));
    emit window->sigTranslatorLanguage();
    EXPECT_EQ(window->rowItems().size(), 4u);
    // A participant without a nickname gets no row.
    window->slotAddUser(participant("echo", ""));
    EXPECT_EQ(window->rowItems().size(), 4u);
}

TEST_F(VideoWindowTest, ACrowdGetsItsRowsOverLaterTurnsAndChangesReachOnlyTheirRows)
{
    open();
    const size_t before = window->rowItems().size();
    // A crowd at once: more than one turn's worth of rows.
    for (int i = 0; i < 100; ++i) {
        window->slotAddUser(participant("crowd-" + std::to_string(i), "P" + std::to_string(i)));
    }
    ASSERT_LT(window->rowItems().size(), before + 100) << "every row was made in one turn";
    // One still waiting leaves, another changes its nickname.
    window->slotRemoveUser(occupant("crowd-99"));
    window->slotAddUser(participant("crowd-98", "Renamed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->rowItems().size() == before + 99; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->rowItems().size(), before + 99);
    std::map<std::string, int> rowsByJid;
    for (size_t i = 0; i < window->rowItems().size(); ++i) {
        ++rowsByJid[window->rowAt(static_cast<int>(i))->getUserJid()];
    }
    EXPECT_EQ(rowsByJid.count(occupant("crowd-99")), 0u);
    EXPECT_EQ(rowsByJid[occupant("crowd-0")], 1);
    // The renamed one came last, under its new nickname.
    QUserInfoWidget *last = window->rowAt(static_cast<int>(window->rowItems().size() - 1));
    EXPECT_EQ(last->getUserJid(), occupant("crowd-98"));
    bool shown = false;
    for (const QLabel *label : last->findChildren<QLabel *>()) {
        shown = shown || label->text().startsWith("Renamed");
    }
    EXPECT_TRUE(shown);
}

TEST_F(VideoWindowTest, TheControlBarFollowsTheWindowAndStillComesAfterAClickOnIt)
{
    VideoWidget *view = open();
    view->setGeometry(200, 150, 1300, 700);
    VideoControlWidget *bar = view->controlBar();
    auto onTheTopEdge = [&] {
        const QRect window = view->geometry();
        const QRect rect = bar->geometry();
        return bar->isVisible() && rect.top() == window.top() && std::abs(rect.center().x() - window.center().x()) <= 1;
    };

    // The pointer moves over the window: the bar slides in on its top edge.
    QCursor::setPos(view->geometry().center());
    ASSERT_TRUE(QTest::qWaitFor(onTheTopEdge, 10000)) << bar->geometry().x() << "," << bar->geometry().y();
    EXPECT_LE(bar->width(), view->width());

    // It follows the window's moves and resizes.
    view->setGeometry(330, 420, 1500, 760);
    EXPECT_TRUE(onTheTopEdge()) << bar->geometry().x() << "," << bar->geometry().y();
    view->move(90, 60);
    EXPECT_TRUE(onTheTopEdge()) << bar->geometry().x() << "," << bar->geometry().y();

    // A click on the bar takes the activation from the window; once the bar
    // has gone, the pointer over the window brings it back.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(view, &deactivate);
    bar->hide();
    QCursor::setPos(view->geometry().center() + QPoint(40, 20));
    EXPECT_TRUE(QTest::qWaitFor(onTheTopEdge, 10000)) << "the bar did not come back";
}

// The pointer leaves while the bar is still sliding in: it slides out from
// where it is, never first down to its resting place.
TEST_F(VideoWindowTest, TheBarLeavingHalfwayInSlidesOutFromWhereItIs)
{
    VideoWidget *view = open();
    view->setGeometry(200, 150, 1300, 700);
    VideoControlWidget *bar = view->controlBar();
    bar->hide();
    QPointer<QPropertyAnimation> slide;
    QCursor::setPos(view->geometry().center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            slide = bar->findChild<QPropertyAnimation *>();
            return bar->isVisible() && slide != nullptr;
        },
        10000));
    slide->pause();
    slide->setCurrentTime(slide->duration() / 2);
    const int halfway = bar->geometry().y();
    ASSERT_LT(halfway, view->geometry().top());
    int lowest = halfway;
    QObject scope;
    QObject::connect(view->hoverTimer(), &QTimer::timeout, &scope, [&] { lowest = std::max(lowest, bar->y()); });
    // The slide out is caught in the turn of the idle watcher that starts it
    // (after the window's own handler), however long the machine keeps the
    // test from looking.
    std::optional<QRect> outFrom;
    std::optional<QRect> outTo;
    QObject::connect(view->idleTimer(), &QTimer::timeout, &scope, [&] {
        for (QPropertyAnimation *animation : bar->findChildren<QPropertyAnimation *>()) {
            if (!outFrom && animation != slide && animation->state() == QAbstractAnimation::Running) {
                outFrom = animation->startValue().toRect();
                outTo = animation->endValue().toRect();
            }
        }
    });
    // Away from the window and left there: once idle, the bar goes.
    QCursor::setPos(view->geometry().bottomRight() + QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outFrom.has_value(); }, 30000));
    EXPECT_EQ(outFrom->y(), halfway);
    EXPECT_LT(outTo->y(), halfway);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000));
    EXPECT_EQ(lowest, halfway);
}

// The pointer comes back over the window while the bar slides out: the bar
// slides in again from where it is, and stays; left to end its slide out, it
// hid with the pointer resting on the window.
TEST_F(VideoWindowTest, ThePointerBackWhileTheBarSlidesOutBringsItBackFromWhereItIs)
{
    VideoWidget *view = open();
    view->setGeometry(200, 150, 1300, 700);
    VideoControlWidget *bar = view->controlBar();
    QCursor::setPos(view->geometry().center());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->isVisible() && bar->geometry().top() == view->geometry().top(); }, 10000));
    // The slides are caught in the turn that starts them (after the window's
    // own handlers), however long the machine keeps the test from looking.
    auto running = [&](bool outwards) -> QPropertyAnimation * {
        for (QPropertyAnimation *animation : bar->findChildren<QPropertyAnimation *>()) {
            const bool out = animation->endValue().toRect().y() < animation->startValue().toRect().y();
            if (animation->state() == QAbstractAnimation::Running && out == outwards) {
                return animation;
            }
        }
        return nullptr;
    };
    QObject scope;
    QPointer<QPropertyAnimation> out;
    bool caught = false; // the first slide out only
    int halfway = 0;
    QObject::connect(view->idleTimer(), &QTimer::timeout, &scope, [&] {
        if (!caught && (out = running(true)) != nullptr) {
            caught = true;
            out->pause();
            out->setCurrentTime(out->duration() / 2);
            halfway = bar->geometry().y();
        }
    });
    std::optional<QRect> inFrom;
    std::optional<QRect> inTo;
    QObject::connect(view->hoverTimer(), &QTimer::timeout, &scope, [&] {
        if (QPropertyAnimation *in = running(false); in != nullptr && !inFrom) {
            inFrom = in->startValue().toRect();
            inTo = in->endValue().toRect();
        }
    });
    // Away from the window and left there: once idle, the bar slides out.
    QCursor::setPos(view->geometry().bottomRight() + QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return caught; }, 30000));
    ASSERT_LT(halfway, view->geometry().top());

    QCursor::setPos(view->geometry().center() + QPoint(30, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inFrom.has_value(); }, 10000));
    EXPECT_EQ(inFrom->y(), halfway);
    EXPECT_EQ(inTo->y(), view->geometry().top());
    // The stopped slide out is gone without hiding the bar, which rests on
    // the edge.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return out.isNull() && running(false) == nullptr && bar->geometry().top() == view->geometry().top(); },
        10000));
    EXPECT_TRUE(bar->isVisible());
}

// Offscreen Qt knows no stacking of windows but that a modal dialog stands
// above the windows it blocks: the pointer over a tile that such a dialog
// covers brings neither the tile's mask nor the statistics overlay above
// the dialog, nor the bar; over an uncovered tile they come.
TEST_F(VideoWindowTest, APointerOverAModalDialogBringsNothingOfTheTilesBeneathIt)
{
    VideoWidget *view = open();
    view->setGeometry(200, 150, 1300, 700);
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + piece("bravo") + "," + piece("charlie"));
    const auto placed = placedTiles();
    ASSERT_EQ(placed.size(), 2u);
    const QRect covered(placed.at(0)->mapToGlobal(QPoint()), placed.at(0)->size());
    const QRect uncovered(placed.at(1)->mapToGlobal(QPoint()), placed.at(1)->size());
    ASSERT_FALSE(covered.intersects(uncovered));
    VideoControlWidget *bar = view->controlBar();
    bar->hide(); // as at the end of its slide out
    QWidget dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setGeometry(covered.adjusted(-10, -10, 10, 10));
    dialog.show();
    QStaticsWidget *overlay = view->staticsWidget();
    int ticks = 0;
    QObject ticksScope;
    QObject::connect(view->hoverTimer(), &QTimer::timeout, &ticksScope, [&ticks] { ++ticks; });
    auto pointerAt = [&](const QPoint &point) {
        QCursor::setPos(point);
        const int seen = ticks;
        return QTest::qWaitFor([&] { return ticks >= seen + 2; }, 10000);
    };

    ASSERT_TRUE(pointerAt(covered.center()));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(pointerAt(uncovered.center()));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(bar->isVisible());
    // Back over the dialog: the overlay goes at once.
    ASSERT_TRUE(pointerAt(covered.center() + QPoint(2, 2)));
    EXPECT_FALSE(overlay->isVisible());
    dialog.close();
    ASSERT_TRUE(pointerAt(covered.center() + QPoint(4, 4)));
    EXPECT_TRUE(overlay->isVisible());
}

// The hands-up button follows the own microphone's mute; once a host that
// deletes every top-level window has deleted the bar, a mute changes
// nothing more (and the window lives on).
TEST_F(VideoWindowTest, AMuteAfterTheBarWasDeletedChangesNothing)
{
    VideoWidget *view = open();
    delete view->controlBar();
    ASSERT_EQ(view->controlBar(), nullptr);
    emit view->sigMuteAudio(true); // the moderator mutes this participant
    emit view->sigMuteAudio(false);
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    EXPECT_EQ(placedTiles().size(), 1u);
}

TEST_F(VideoWindowTest, TheBarAndAnOpenSidePanelLeaveEachOtherUncovered)
{
    // Offscreen the screen is 800 x 600: in full screen the video area beside
    // a panel is narrower than the bar's buttons, in a wide window it is not.
    const struct {
        const char *name;
        bool fullScreen;
        const char *button; // the panel's
        const char *panel;
        bool barBesidePanel; // else the panel's content starts below the bar
    } cases[] = {
        {"full screen, participants", true, "m_btnPatipants", "m_infoWidget", false},
        {"full screen, chat", true, "m_btnChat", "chatWidget", false},
        {"window, participants", false, "m_btnPatipants", "m_infoWidget", true},
        {"window, chat", false, "m_btnChat", "chatWidget", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delete window.data();
        VideoWidget *view = open();
        if (c.fullScreen) {
            view->showFullScreen();
        } else {
            view->setGeometry(100, 100, 1480, 700);
        }
        VideoControlWidget *bar = view->controlBar();
        auto *panel = view->findChild<QWidget *>(c.panel);
        const int ownMargin = panel->layout()->contentsMargins().top();
        auto global = [](const QWidget *widget, const QRect &rect) {
            return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
        };
        auto barAtRest = [&] {
            return bar->isVisible() && bar->geometry().y() == view->geometry().y() && bar->geometry().height() == 60;
        };
        QCursor::setPos(view->geometry().center() + QPoint(0, 40));
        ASSERT_TRUE(QTest::qWaitFor(barAtRest, 10000));

        // The user opens the panel with the bar in.
        bar->findChild<QToolButton *>(c.button)->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(barAtRest());
        const QRect content = global(panel, panel->layout()->contentsRect());
        EXPECT_FALSE(bar->geometry().intersects(content))
            << "bar " << bar->geometry().x() << "," << bar->geometry().width() << " content " << content.x() << ","
            << content.y();
        if (c.barBesidePanel) {
            const QRect video = global(view->findChild<QWidget *>("videoWidget"),
                                       view->findChild<QWidget *>("videoWidget")->rect());
            EXPECT_TRUE(video.contains(bar->geometry()));
            EXPECT_LE(std::abs(bar->geometry().center().x() - video.center().x()), 1);
            EXPECT_EQ(panel->layout()->contentsMargins().top(), ownMargin);
        } else {
            EXPECT_TRUE(bar->geometry().intersects(global(panel, panel->rect())));
            EXPECT_EQ(content.top(), bar->geometry().bottom() + 1 + ownMargin);
        }
        if (QLabel *header = view->findChild<QLabel *>("slabelBasic");
            header != nullptr && panel->isAncestorOf(header)) {
            EXPECT_FALSE(bar->geometry().intersects(global(header, header->rect())));
        }

        // Closed again, the bar is back on the middle of the window.
        bar->findChild<QToolButton *>(c.button)->click();
        QCoreApplication::processEvents();
        EXPECT_LE(std::abs(bar->geometry().center().x() - view->geometry().center().x()), 1);
    }
}

TEST_F(VideoWindowTest, AnOwnMessageIsShownOnceWhenTheRoomSendsItBack)
{
    VideoWidget *view = open();
    QChatWidget *chat = view->chatPanel();
    chat->show();
    chat->input()->setPlainText("hi");
    QTest::keyClick(chat->input(), Qt::Key_Return);
    ASSERT_EQ(facade.chats, std::vector<std::string>{"hi"});
    // The echo, under whatever name the room gives, and another participant's
    // message of the same text: both are shown, each once.
    view->slotChatMessage("Me (renamed)", "hi");
    view->slotChatMessage("Me", "hi");
    EXPECT_EQ(chat->browser()->toPlainText().count("hi"), 2);
}

TEST_F(VideoWindowTest, NoticesStackAndKeepTheirPlaceWhenOneCloses)
{
    open();
    for (int type : {0, 1, 5, 6}) {
        window->slotNotice(type);
    }
    const std::vector<QNoticeWidget *> notices = window->notices();
    ASSERT_EQ(notices.size(), 4u);
    const int step = notices[1]->y() - notices[0]->y();
    EXPECT_GT(step, 0);
    EXPECT_EQ(notices[3]->y() - notices[0]->y(), 3 * step);
    const int third = notices[2]->y();
    emit notices[1]->sigCloseWidget(notices[1]);
    EXPECT_EQ(window->notices().size(), 3u);
    EXPECT_EQ(notices[2]->y(), third);
}

TEST_F(VideoWindowTest, LeavingWhileSharingStopsTheShareAndTheAnnotation)
{
    open();
    g_isScreenSharing = true;
    window->slotAddSecondStream("share-label");
    window->slotLeaveConference();
    EXPECT_EQ(facade.shareStops, std::vector<std::string>({"share-label"}));
    EXPECT_EQ(facade.annotations, std::vector<std::string>({"destroy"}));
    EXPECT_FALSE(g_isAnnotating);
}

TEST_F(VideoWindowTest, ClosingAnAnonymousSessionLeavesAndSignsOut)
{
    g_isAnonymous = true;
    open();
    window->close();
    EXPECT_EQ(facade.leaves, 1);
    EXPECT_EQ(facade.logouts, 1);
    g_isAnonymous = false;
}

TEST_F(VideoWindowTest, AFreeTileIsTheLastOneWithoutAStream)
{
    open();
    const auto &tiles = window->tiles();
    EXPECT_EQ(window->getVideoWidgetByJid(occupant("nobody")), tiles.back());
    tiles.back()->showVideo("label-alpha", false);
    EXPECT_EQ(window->getVideoWidgetByJid(occupant("nobody")), tiles[tiles.size() - 2]);
    for (SubVideoWidget *tile : tiles) {
        tile->showVideo("label-" + std::to_string(reinterpret_cast<uintptr_t>(tile)), true);
    }
    EXPECT_EQ(window->getVideoWidgetByJid(occupant("nobody")), nullptr);
}

TEST_F(VideoWindowTest, ATelephoneParticipantShowsThePhoneAndNeverRenders)
{
    user_info phone = participant("gateway-tel-1", "tel:+3312345");
    CGlobalInstance::updateUserList(phone);
    SubVideoWidget tile;
    tile.setUserInfo(phone.userJid, phone.nickname, 0);
    tile.setVideoMuted(true);
    EXPECT_FALSE(tile.isVideoMuted());
    tile.showVideo(phone.video.label, false);
    EXPECT_EQ(tile.getRenderId(), 0u);
    EXPECT_TRUE(facade.started.empty());
    tile.hideWidget();
}

TEST_F(VideoWindowTest, TheSameLabelAgainOnlyAppliesTheMuteFlag)
{
    SubVideoWidget tile;
    tile.showVideo("label-alpha", false);
    ASSERT_EQ(facade.started.size(), 1u);
    tile.showVideo("label-alpha", true);
    tile.showVideo("label-alpha", false);
    EXPECT_EQ(facade.started.size(), 1u);
    EXPECT_TRUE(facade.stopped.empty());
    // A muted stream is assigned without a render; freed, the same stream
    // starts again when it comes back unmuted.
    tile.hideWidget();
    tile.showVideo("label-bravo", true);
    EXPECT_EQ(tile.getRenderId(), 0u);
    tile.hideWidget();
    tile.showVideo("label-bravo", false);
    EXPECT_NE(tile.getRenderId(), 0u);
    tile.hideWidget();
    EXPECT_TRUE(facade.active.empty());
}

// A mouse event at a global position, with the buttons held.
void mouse(QWidget *widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

TEST(MiniSelfView, DragsOnlyWithAButtonHeld)
{
    QTopWidget mini;
    mini.move(100, 100);
    mini.show();
    const QPoint start = mini.pos();
    mouse(&mini, QEvent::MouseMove, start + QPoint(60, 40), Qt::NoButton);
    EXPECT_EQ(mini.pos(), start);
    mouse(&mini, QEvent::MouseButtonPress, start + QPoint(10, 10), Qt::LeftButton);
    mouse(&mini, QEvent::MouseMove, start + QPoint(60, 40), Qt::LeftButton);
    EXPECT_EQ(mini.pos(), start + QPoint(50, 30));
    mouse(&mini, QEvent::MouseMove, start + QPoint(70, 40), Qt::NoButton); // button let go elsewhere
    EXPECT_EQ(mini.pos(), start + QPoint(50, 30));
    mouse(&mini, QEvent::MouseButtonRelease, start + QPoint(70, 40), Qt::NoButton);
    mouse(&mini, QEvent::MouseMove, start + QPoint(90, 90), Qt::LeftButton);
    EXPECT_EQ(mini.pos(), start + QPoint(50, 30));
}

TEST(NicknameOverlay, FitsItsTextAndIgnoresAnEmptyName)
{
    QNicknameWidget overlay;
    overlay.setNickname("Grace Lin");
    EXPECT_TRUE(overlay.isVisible());
    auto *label = overlay.findChild<QLabel *>("lblName");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(overlay.width(), QFontMetrics(label->font()).horizontalAdvance("Grace Lin") + 30);
    overlay.setNickname("");
    EXPECT_EQ(overlay.getNickname(), "Grace Lin");
    EXPECT_EQ(label->text(), "Grace Lin");
    // Shown as text, never as markup.
    overlay.setNickname("<b>x</b>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

} // namespace
