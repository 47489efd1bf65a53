// The conference window's stage logic against a fake facade: which label
// renders in which window after each notification, and which renders start
// or stop.
#include "VideoFixture.h"

#include "QNicknameWidget.h"
#include "MessageBox.h"
#include "QStaticsWidget.h"
#include "QTopWidget.h"
#include "TileGeometry.h"
#include "VideoControlWidget.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>

#include "QChatWidget.h"
#include "Settings.h"

namespace {

using Labels = std::vector<std::string>;

// Checks the state right after open(): the own camera's label is both the local target and the
// session's local label, it renders in the master area, four tiles exist, and the no-video
// placeholder stays hidden because the camera is not muted.
TEST_F(VideoWindowTest, OpensWithTheOwnCameraInTheMasterArea)
{
    open();
    EXPECT_EQ(window->localTarget().label, "own-label");
    EXPECT_EQ(g_userSession.localLabel, "own-label");
    EXPECT_EQ(facade.labelIn(window->masterTarget().window), "own-label");
    EXPECT_EQ(window->tiles().size(), 4u);
    EXPECT_TRUE(window->noVideoLabel()->isHidden());
}

TEST_F(VideoWindowTest, SurroundPutsTheStageInTheMasterAndTheOthersInTheStrip)
{
    open();
    // Mode 0 with alpha listed first makes alpha the stage in the master area, and the other two
    // pieces fill the strip in list order, so the stream count is 2 for these three pieces.
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + piece("bravo") + "," + piece("charlie"));

    EXPECT_EQ(window->streamCount(), 2);
    EXPECT_EQ(facade.labelIn(window->masterTarget().window), "label-alpha");
    // The nickname shown over the master follows the stage participant, and alpha's listed
    // nickname is expected to be Ann.
    EXPECT_EQ(window->nicknameWidget()->getNickname(), "Ann");
    const auto placed = placedTiles();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(facade.labelIn(placed.at(0)->getWindow()), "label-bravo");
    EXPECT_EQ(facade.labelIn(placed.at(1)->getWindow()), "label-charlie");
    // The position comes from TileGeometry::stripTile for the current window size and index 0, so
    // the test follows whatever layout stripTile computes.
    EXPECT_EQ(placed.at(0)->geometry(), TileGeometry::stripTile(window->width(), window->height(), 0));
    EXPECT_TRUE(placed.at(0)->isVisible());
    // The own camera stopped rendering into the master area.
    EXPECT_EQ(facade.stopped, Labels({"own-label"}));

    // The same notification again changes no render and moves no tile.
    const size_t starts = facade.started.size();
    // The first tile's geometry is copied before the repeat so that any move shows up as a
    // difference; the repeat must start no render and stop nothing beyond the one own-camera stop.
    const QRect first = placed.at(0)->geometry();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + piece("bravo") + "," + piece("charlie"));
    EXPECT_EQ(facade.started.size(), starts);
    EXPECT_EQ(facade.stopped.size(), 1u);
    EXPECT_EQ(placed.at(0)->geometry(), first);
    // Comparing the whole vector of tile pointers proves that the same widgets are kept in the
    // same order rather than rebuilt.
    EXPECT_EQ(placedTiles(), placed);
}

TEST_F(VideoWindowTest, TilesGiveEveryPieceATileAndHideTheMaster)
{
    open();
    // Mode 5 selects tiles: the global records the mode, every piece gets a tile including the
    // stage alpha, and the master area and nickname are hidden, so the stream count is 3 here.
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 5,
                              piece("alpha") + "," + piece("bravo") + "," + piece("charlie"));

    EXPECT_EQ(g_splitScreenMode, 5);
    EXPECT_EQ(window->streamCount(), 3);
    EXPECT_TRUE(window->masterArea()->isHidden());
    EXPECT_TRUE(window->nicknameWidget()->isHidden());
    const auto placed = placedTiles();
    ASSERT_EQ(placed.size(), 3u);
    const Labels expected = {"label-alpha", "label-bravo", "label-charlie"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(facade.labelIn(placed.at(i)->getWindow()), expected[static_cast<size_t>(i)]);
        // Tile i sits at gridTile(width, height, 3, i), a grid of three cells filled in list
        // order.
        EXPECT_EQ(placed.at(i)->geometry(), TileGeometry::gridTile(window->width(), window->height(), 3, i));
    }
}

TEST_F(VideoWindowTest, ADepartureStopsExactlyThatRender)
{
    open();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + piece("bravo") + "," + piece("charlie"));
    // Clearing the fake's logs makes the next assertions see only what the shorter list causes.
    facade.started.clear();
    facade.stopped.clear();

    // Charlie is dropped from the list, so only its render stops, nothing starts, and bravo keeps
    // its tile and render.
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    EXPECT_EQ(facade.stopped, Labels({"label-charlie"}));
    EXPECT_TRUE(facade.started.empty());
    const auto placed = placedTiles();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(facade.labelIn(placed.at(0)->getWindow()), "label-bravo");
    EXPECT_EQ(window->streamCount(), 1);

    // The stage moves to b: its tile goes (a is alone in the strip now),
    // the master renders b.
    window->slotShowSubWidget(occupant("bravo"), false, "s-bravo", 0, piece("bravo") + "," + piece("alpha"));
    EXPECT_EQ(facade.labelIn(window->masterTarget().window), "label-bravo");
    const auto moved = placedTiles();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(facade.labelIn(moved.at(0)->getWindow()), "label-alpha");
    // Active renders are the master (bravo) and the one strip tile (alpha), so the swap leaves no
    // render behind from the earlier layout.
    EXPECT_EQ(facade.active.size(), 2u);
}

// A participant whose camera the service has not announced (or announced
// under another source) still fills its tile: the tile knows who it is from
// the participant list, and the moderator's panel over it shows that
// participant's state and acts on that participant. A piece that names
// nobody listed gives a tile without a participant, whose panel sends
// nothing.
TEST_F(VideoWindowTest, ATileWithoutVideoKnowsItsParticipantAndAnEmptyOneSendsNothing)
{
    user_info dee;
    dee.userJid = occupant("delta");
    dee.nickname = "Dee";
    dee.audioMuted = true; // and no camera at all
    // Dee is listed as a participant with the microphone muted before open(), and no piece gives
    // her a camera label.
    CGlobalInstance::updateUserList(dee);
    // The moderator flag is set before open(), so the window is built with the panel that sends
    // requests.
    facade.moderator = true;
    open();
    QStaticsWidget *overlay = window->staticsWidget();
    // The tile's enter signal is emitted with its global top-left and width, as a mouse entering
    // it would, which moves the overlay onto that tile's participant.
    auto hover = [&](SubVideoWidget *tile) {
        emit tile->sigEnterWidget(tile->mapToGlobal(QPoint()).x(), tile->mapToGlobal(QPoint()).y(), tile->width());
    };
    // The button's "iconPath" property is read so the test checks which icon was chosen without
    // comparing pixmaps.
    auto iconOf = [&](const char *button) {
        return overlay->findChild<QToolButton *>(button)->property("iconPath").toString().toStdString();
    };

    // Bob first: the overlay has his (unmuted) state before it moves to Dee.
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + piece("bravo") + "," + piece("delta"));
    const auto placed = placedTiles();
    ASSERT_EQ(placed.size(), 2u);
    hover(placed.at(0));
    ASSERT_EQ(overlay->userJid(), occupant("bravo"));
    // Bob is unmuted, so he shows the plain microphone icon; Dee must then show the unmute icon,
    // which proves the overlay reloads state for each participant.
    EXPECT_EQ(iconOf("m_btnAudio"), ":/icons/micphone");
    SubVideoWidget *deeTile = placed.at(1);
    EXPECT_EQ(deeTile->getUserJid(), occupant("delta"));
    hover(deeTile);
    EXPECT_EQ(overlay->userJid(), occupant("delta"));
    EXPECT_EQ(iconOf("m_btnAudio"), ":/icons/micphone_unmute");
    // Show-screen on Dee's tile asks the fake to stage delta, and the fake logs that jid in
    // stages.
    overlay->findChild<QToolButton *>("m_btnShowscreen")->click();
    EXPECT_EQ(facade.stages, Labels({occupant("delta")}));

    // Nobody listed under "zulu".
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("zulu"));
    ASSERT_EQ(placedTiles().size(), 1u);
    SubVideoWidget *empty = placedTiles().at(0);
    // "zulu" matches nobody in the participant list, so the tile's jid stays empty.
    EXPECT_TRUE(empty->getUserJid().empty());
    hover(empty);
    // Every panel button is clicked on the empty tile; afterwards the stage log still holds only
    // delta and no remote mute was sent.
    for (const char *button : {"m_btnShowscreen", "m_btnAudio", "m_btnVideo", "m_btnkickout", "m_btnTransfer"}) {
        overlay->findChild<QToolButton *>(button)->click();
    }
    EXPECT_EQ(facade.stages, Labels({occupant("delta")}));
    EXPECT_TRUE(facade.remoteMutes.empty());
    // Not even a question was asked.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // qobject_cast yields null for any top-level widget that is not a MessageBox, so any
        // confirmation box (for kick-out or transfer, say) fails the loop.
        EXPECT_EQ(qobject_cast<MessageBox *>(top), nullptr);
    }
}

TEST_F(VideoWindowTest, ATileIsKeptByAResourceContainedInItsAddress)
{
    // "bravo" occurs inside bravo2's address: the tile of bravo2 survives a
    // list that names bravo first (the test is containment, not equality).
    CGlobalInstance::updateUserList(participant("bravo2", "Bea"));
    open();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo2"));
    ASSERT_EQ(placedTiles().size(), 1u);
    SubVideoWidget *bea = placedTiles().at(0);
    // Clearing the stop log leaves only the effect of the next list to check.
    facade.stopped.clear();

    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + piece("bravo") + "," + piece("bravo2"));
    // Nothing stops and bea's tile still renders label-bravo2, even though bravo is listed before
    // bravo2.
    EXPECT_TRUE(facade.stopped.empty());
    EXPECT_EQ(facade.labelIn(bea->getWindow()), "label-bravo2");
}

TEST_F(VideoWindowTest, TheOwnMutedCameraShowsItsPlaceholderWithoutARender)
{
    // With the own camera muted before open(), the master area is hidden and the placeholder is
    // shown in its place.
    g_videoMute = true;
    open();
    EXPECT_TRUE(window->masterArea()->isHidden());
    EXPECT_FALSE(window->noVideoLabel()->isHidden());
    facade.started.clear();

    // The own piece in the strip gets a tile bound to the own jid and marked muted, and the only
    // render started is alpha's, so the muted camera gets none.
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("own-ep"));
    const auto placed = placedTiles();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.at(0)->getUserJid(), g_userSession.userJid);
    EXPECT_TRUE(placed.at(0)->isVideoMuted());
    EXPECT_EQ(facade.started, Labels({"label-alpha"}));

    // Back from tiles to surround with the own camera muted and on stage:
    // the placeholder stays up.
    window->slotShowSubWidget(g_userSession.userJid, false, "", 5, piece("own-ep") + "," + piece("alpha"));
    window->slotShowSubWidget(g_userSession.userJid, false, "", 0, piece("own-ep") + "," + piece("alpha"));
    EXPECT_TRUE(window->masterArea()->isHidden());
    EXPECT_FALSE(window->noVideoLabel()->isHidden());
}

TEST_F(VideoWindowTest, MutesSwapVideoAndPlaceholderWithoutStoppingRenders)
{
    open();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    SubVideoWidget *bob = placedTiles().at(0);
    const size_t stops = facade.stopped.size();

    // Mutes are addressed by render label: bravo's label mutes its tile, while alpha's label
    // belongs to the master, so the master hides and the placeholder shows until alpha unmutes.
    window->slotVideoMute("label-bravo", true);
    EXPECT_TRUE(bob->isVideoMuted());
    window->slotVideoMute("label-alpha", true);
    EXPECT_TRUE(window->masterArea()->isHidden());
    EXPECT_FALSE(window->noVideoLabel()->isHidden());
    window->slotVideoMute("label-alpha", false);
    EXPECT_FALSE(window->masterArea()->isHidden());
    // A label on no tile and not the master changes nothing.
    window->slotVideoMute("label-zz", true);
    // The stop count is unchanged and bravo still renders, so mutes only swap what is displayed.
    EXPECT_EQ(facade.stopped.size(), stops);
    EXPECT_EQ(facade.labelIn(bob->getWindow()), "label-bravo");
}

TEST_F(VideoWindowTest, UpdatesWhileHiddenApplyWhenTheWindowShowsAgain)
{
    open();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    // The window is hidden, so the stage change and mute that follow are held rather than applied.
    window->slotShowWidget(false);

    window->slotShowSubWidget(occupant("bravo"), false, "s-bravo", 0, piece("bravo") + "," + piece("alpha"));
    window->slotVideoMute("label-bravo", true);
    // While hidden, the master still renders alpha.
    EXPECT_EQ(facade.labelIn(window->masterTarget().window), "label-alpha");

    window->slotShowWidget(true);
    // On showing again, the held changes apply in one go: bravo in the master, Bob's nickname, and
    // bravo's earlier mute hiding the master.
    EXPECT_EQ(facade.labelIn(window->masterTarget().window), "label-bravo");
    EXPECT_EQ(window->nicknameWidget()->getNickname(), "Bob");
    EXPECT_TRUE(window->masterArea()->isHidden());
    EXPECT_FALSE(window->noVideoLabel()->isHidden());
}

TEST_F(VideoWindowTest, ANicknameChangeKeepsTheOwnTilesPlace)
{
    open();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + piece("bravo") + "," + piece("own-ep"));
    // The own piece is third in the list, so it gets the second strip tile, index 1.
    SubVideoWidget *own = placedTiles().at(1);
    ASSERT_EQ(own->getUserJid(), g_userSession.userJid);

    // A rename must keep index 1, and after a resize the tile sits at stripTile(1400, 800, 1).
    window->slotChangeNickname("Captain");
    EXPECT_EQ(own->getIndex(), 1);
    EXPECT_EQ(own->getNickname(), "Captain");
    window->resize(1400, 800);
    EXPECT_EQ(own->geometry(), TileGeometry::stripTile(1400, 800, 1));
}

TEST_F(VideoWindowTest, MoreParticipantsThanTilesLeavesTheSurplusOut)
{
    // maxViewNum 1 caps the tiles at one even though mode 5 with three pieces would place three.
    g_meetingInfo.maxViewNum = 1;
    open();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 5,
                              piece("alpha") + "," + piece("bravo") + "," + piece("charlie"));
    EXPECT_EQ(placedTiles().size(), 1u);
    EXPECT_EQ(facade.active.size(), 2u); // the own camera in the hidden master, one tile
}

TEST_F(VideoWindowTest, NoTilesWithoutAllowedVideos)
{
    // With maxViewNum 0 no tiles are built, but the stage still renders in the master area.
    g_meetingInfo.maxViewNum = 0;
    open();
    EXPECT_TRUE(window->tiles().empty());
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    EXPECT_EQ(facade.labelIn(window->masterTarget().window), "label-alpha");
}

TEST_F(VideoWindowTest, HandsUpIsOfferedToANonModeratorWhoIsNotOnScreen)
{
    open();
    // The button is looked up by object name on the control bar.
    QWidget *handsUp = window->controlBar()->findChild<QWidget *>("m_btnHandsUp");
    ASSERT_NE(handsUp, nullptr);
    // The own piece is absent from this list, so the non-moderator is off screen and is offered
    // hands-up; the next list puts the own piece on screen and hides the button.
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("bravo"));
    EXPECT_FALSE(handsUp->isHidden());
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("own-ep"));
    EXPECT_TRUE(handsUp->isHidden());
    // Seen but muted by the conference: still offered.
    g_meetingInfo.withAudio = false;
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0, piece("alpha") + "," + piece("own-ep"));
    EXPECT_FALSE(handsUp->isHidden());
}

// The conference's mute of the own microphone (relayed by the main window)
// applies the same rule at once, without waiting for the next stage
// notification: a participant on screen who was muted may ask to speak, and
// one unmuted loses the button; one off screen keeps it either way. A
// moderator's bar is not touched.
TEST_F(VideoWindowTest, TheConferencesMuteOfTheOwnMicrophoneOffersHandsUpAtOnce)
{
    open();
    QWidget *handsUp = window->controlBar()->findChild<QWidget *>("m_btnHandsUp");
    ASSERT_NE(handsUp, nullptr);
    // Each row fixes the button's starting state through setHandsUpVisible, so the rows do not
    // depend on each other.
    const struct {
        const char *name;
        bool moderator;
        bool onScreen;
        bool muted;  // the change: muted now and unmuted before, or the other way
        bool before; // the button as the change finds it
        bool after;
    } cases[] = {
        {"on screen, muted", false, true, true, false, true},
        {"on screen, unmuted", false, true, false, true, false},
        {"off screen, muted", false, false, true, false, true},
        {"off screen, unmuted", false, false, false, false, true},
        {"the moderator, muted", true, true, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        facade.moderator = c.moderator;
        // The stage notification runs with the audio state before the change (withAudio true means
        // unmuted); the flip that follows gives the state after it. For example, on "on screen,
        // unmuted" withAudio goes from false to true and the button goes from shown to hidden.
        g_meetingInfo.withAudio = c.muted;
        window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                                  piece("alpha") + "," + piece(c.onScreen ? "own-ep" : "bravo"));
        window->controlBar()->setHandsUpVisible(c.before);
        g_meetingInfo.withAudio = !c.muted;
        emit window->sigMuteAudio(c.muted);
        EXPECT_EQ(!handsUp->isHidden(), c.after);
    }
}

TEST_F(VideoWindowTest, TheMiniSelfViewRendersOnlyAnUnmutedCamera)
{
    open();
    // Turning the mini self-view on gives a nonzero render id with the own label in the top
    // widget's video area; turning it off resets the id to 0.
    emit window->controlBar()->sigLocalVideo(true);
    EXPECT_NE(window->miniRenderId(), 0u);
    EXPECT_EQ(facade.labelIn(static_cast<tavro_window>(window->topWidget()->getVideoArea()->winId())), "own-label");
    emit window->controlBar()->sigLocalVideo(false);
    EXPECT_EQ(window->miniRenderId(), 0u);

    // With the camera muted, turning the view on starts no render and the top widget shows its
    // muted state.
    g_isVideoMuted = true;
    const size_t starts = facade.started.size();
    emit window->controlBar()->sigLocalVideo(true);
    EXPECT_EQ(facade.started.size(), starts);
    EXPECT_TRUE(window->topWidget()->isMuted());
}

TEST_F(VideoWindowTest, LeavingStopsEveryRender)
{
    open();
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + piece("bravo") + "," + piece("charlie"));
    emit window->controlBar()->sigLocalVideo(true);
    ASSERT_EQ(facade.active.size(), 4u); // master a, tiles b and c, the mini view

    // Leaving must stop all four renders, close the local camera once, and leave once.
    window->slotLeaveConference();
    // Flushing the deferred deletes lets the window's self-deletion run inside the test, so window
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(facade.active.empty());
    EXPECT_EQ(facade.closedLocal, 1);
    EXPECT_EQ(facade.leaves, 1); // closing leaves the conference that still runs
    EXPECT_TRUE(window.isNull()) << "the window deletes itself when closed";
    // Leaving also resets the split mode to 0 and empties the participant list.
    EXPECT_EQ(g_splitScreenMode, 0);
    EXPECT_TRUE(g_participantList.empty());
}

TEST_F(VideoWindowTest, TheOwnChatMessageIsShownOnceDespiteTheRoomsEcho)
{
    open();
    window->slotShowChatWidget(true);
    QChatWidget *chat = window->chatPanel();
    chat->input()->setPlainText("hello <all>");
    // Return sends the input, and the fake receives the raw text, angle brackets included.
    QTest::keyClick(chat->input(), Qt::Key_Return);
    EXPECT_EQ(facade.chats, Labels({"hello <all>"}));
    // The room's echo of the own message comes back under "Me"; a count of one "hello" shows the
    // echo is not displayed a second time.
    window->slotChatMessage("Me", "hello <all>");
    window->slotChatMessage("Ann", "hi");
    const QString shown = chat->browser()->toPlainText();
    EXPECT_EQ(shown.count("hello"), 1) << shown.toStdString();
    EXPECT_EQ(shown.count("hi"), 1);
}

TEST_F(VideoWindowTest, CameraChoiceFollowsTheSavedDevice)
{
    struct Row {
        const char *name;
        int savedIndex;
        const char *savedId;
        const char *savedName;
        int chosen;
        int indexAfter;
    };
    // A saved index of -1 means nothing is written. For example, in the third row index 0 is saved
    // with id camera-1, which is found at index 1, so camera 1 is chosen and the index is
    // rewritten to 1. In the last row camera-9 is unknown and 7 is out of range for three cameras,
    // so camera 0 is chosen and 7 stays saved.
    const Row rows[] = {
        {"nothing saved", -1, "", "", 0, -1},
        {"same device, same index", 1, "camera-1", "Side", 1, 1},
        {"same device moved: index rewritten", 0, "camera-1", "Side", 1, 1},
        {"unknown device: the saved index", 2, "camera-9", "Gone", 2, 2},
        {"unknown device, index out of range", 7, "camera-9", "Gone", 0, 7},
    };
    g_cameraList = {{0, "Front", "camera-0"}, {1, "Side", "camera-1"}, {2, "Back", "camera-2"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The block ends this Settings object before open(), so the window reads the values
            // written here.
            Settings settings;
            settings.remove("/Video");
            if (row.savedIndex != -1) {
                settings.setValue("/Video/index", row.savedIndex);
                settings.setValue("/Video/id", row.savedId);
                settings.setValue("/Video/name", row.savedName);
            }
        }
        facade.localCamera.clear();
        open();
        ASSERT_EQ(facade.localCamera.size(), 1u);
        EXPECT_EQ(facade.localCamera[0].index, row.chosen);
        EXPECT_EQ(Settings().getInt("/Video/index"), row.indexAfter);
        // Deleting the window after each row lets the next open() build a fresh one, and because
        // localCamera is cleared per row, only that row's choice is seen.
        delete window.data();
    }
}

TEST_F(VideoWindowTest, NoMicrophoneLeavesAtOnce)
{
    // With no microphone listed, open() leaves the conference at once and starts no render.
    g_microphoneList.clear();
    open();
    EXPECT_EQ(facade.leaves, 1);
    EXPECT_TRUE(facade.started.empty());
}

} // namespace

namespace {

TEST_F(VideoWindowTest, TheOwnCameraSendsFullSizeOnlyOnStageOrNearlyAlone)
{
    g_cameraWidth = 1920;
    g_cameraHeight = 1080;
    open();
    // Returns (0, 0) when no size was requested, so a missing request fails the comparisons below.
    const auto last = [this] {
        return facade.resolutions.empty()
                   ? std::make_pair(0, 0)
                   : std::make_pair(facade.resolutions.back().width, facade.resolutions.back().height);
    };
    const std::string own = piece("own-ep");
    // In the strip beside two others: the small size.
    window->slotShowSubWidget(occupant("alpha"), false, "s-alpha", 0,
                              piece("alpha") + "," + own + "," + piece("bravo") + "," + piece("charlie"));
    // Traced from 1920x1080: beside two others in the strip the camera sends 320x180, on stage
    // 1280x720, in a grid of four 640x480, and in a grid of two 1280x720 again.
    EXPECT_EQ(last(), std::make_pair(320, 180));
    // On stage: the size asked at join.
    window->slotShowSubWidget(g_userSession.userJid, false, "", 0, own + "," + piece("alpha"));
    EXPECT_EQ(last(), std::make_pair(1280, 720));
    // Tiles of four: 640 x 480; of two: the join size again.
    window->slotShowSubWidget(g_userSession.userJid, false, "", 5,
                              own + "," + piece("alpha") + "," + piece("bravo") + "," + piece("charlie"));
    EXPECT_EQ(last(), std::make_pair(640, 480));
    window->slotShowSubWidget(g_userSession.userJid, false, "", 5, own + "," + piece("alpha"));
    EXPECT_EQ(last(), std::make_pair(1280, 720));
    // Every size request targets the own label, so no remote render is ever resized.
    for (const auto &request : facade.resolutions) {
        EXPECT_EQ(request.label, "own-label");
    }
}

} // namespace
