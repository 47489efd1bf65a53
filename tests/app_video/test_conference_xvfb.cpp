// The conference window end to end on a real X server (Xvfb with openbox and
// xcompmgr): signed in and joined through the SDK facade against the local
// conference service with its demo participants, the media engine stand-in
// drawing each stream into the tiles' native windows.
#include "ConferenceHost.h"
#include "XServer.h"

#include "CGlobalInstance.h"
#include "MessageBox.h"
#include "QChatWidget.h"
#include "QWhiteboardLineEdit.h"
#include "SubVideoWidget.h"
#include "TypedText.h"
#include "VideoControlWidget.h"
#include "WhiteboardWidget.h"
#include "ui_WhiteboardWidget.h"
#include "render_pattern.h"
#include "tavro_test_support/demo_program.h"
#include "tavro_webrtc_render_stats.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>

#include <cstdlib>
#include <map>
#include <set>

namespace {

using videotest::pumpUntil;

std::string renderName(const SubVideoWidget *tile)
{
    return "tavro-render " + std::to_string(tile->getRenderId()) + " " + tile->getLabel();
}

// The tiles that show a participant, by their address.
std::map<std::string, SubVideoWidget *> placedTiles(const VideoWidget *view)
{
    std::map<std::string, SubVideoWidget *> placed;
    for (SubVideoWidget *tile : view->tiles()) {
        if (tile->getIndex() != -1 && tile->isVisible()) {
            placed[tile->getUserJid()] = tile;
        }
    }
    return placed;
}

TEST(ConferenceWindowOnX, DemoParticipantsFillTheTilesAndLeaveTakesEveryRender)
{
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "no Xvfb to draw on";
    }
    // The checking connection is opened before any render connects: libXau
    // names the authority file in a static buffer, so two connections must
    // not open at the same time.
    videotest::XView x;
    ASSERT_TRUE(x.ok());
    videotest::DemoService demo(3);
    videotest::ConferenceHost host;
    int connection = 0;
    ASSERT_TRUE(videotest::signInAndJoin(host, demo, &connection));
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);

    // Three demo participants with cameras, and the own row.
    ASSERT_TRUE(pumpUntil([&] {
        int cameras = 0;
        for (const auto &entry : CGlobalInstance::getUserList()) {
            cameras += entry.second.video.ssrc.empty() ? 0 : 1;
        }
        return cameras == 3 && view->rowItems().size() == 4;
    })) << "participants: "
        << CGlobalInstance::getUserList().size();

    // The moderator's layout as the service keeps it: everybody in tiles.
    const std::string own = CGlobalInstance::sessionText(&user_session::userJid);
    tavro_test::FocusStage layout;
    layout.splitScreen = SplitScreenTiles;
    demo.focus->setStage(videotest::kDemoRoomJid, layout);
    ASSERT_TRUE(pumpUntil([&] { return placedTiles(view).size() == 4; }));
    const auto tiles = placedTiles(view);

    for (const auto &entry : tiles) {
        SubVideoWidget *tile = entry.second;
        SCOPED_TRACE(entry.first + " " + tile->getLabel());
        ASSERT_NE(tile->getRenderId(), 0u);
        // Drawn, and on screen where the tile is, in the label's colour.
        ASSERT_TRUE(pumpUntil([&] { return tavro_webrtc_render_frames(tile->getRenderId()) > 1; }));
        const QPoint origin = tile->mapToGlobal(QPoint(0, 0));
        ASSERT_TRUE(pumpUntil([&] {
            const auto window = x.renderNamed(renderName(tile));
            const auto geometry = window ? x.rootGeometry(*window) : std::nullopt;
            return geometry && geometry->first == std::make_pair(origin.x(), origin.y()) &&
                   geometry->second == std::make_pair(tile->width(), tile->height());
        })) << "the render window does not cover the tile at "
            << origin.x() << "," << origin.y() << " " << tile->width() << "x" << tile->height();
        const auto expected = tavro_webrtc_media::patternColour(tile->getLabel());
        videotest::Rgb seen;
        EXPECT_TRUE(pumpUntil([&] {
            seen = x.pixel(origin.x() + tile->width() / 2, origin.y() + tile->height() / 2);
            return seen.red == expected.red && seen.green == expected.green && seen.blue == expected.blue;
        })) << "centre "
            << seen.red << "," << seen.green << "," << seen.blue << " expected " << int(expected.red) << ","
            << int(expected.green) << "," << int(expected.blue);
    }

    // The service mutes the own camera: its tile shows the placeholder and
    // the render window is no longer on screen.
    SubVideoWidget *ownTile = tiles.at(own);
    const auto ownWindow = x.renderNamed(renderName(ownTile));
    ASSERT_TRUE(ownWindow.has_value());
    ASSERT_TRUE(
        demo.service->push(connection, "<iq xmlns=\"jabber:client\" type=\"set\" id=\"mv1\" to=\"" + own +
                                           "\"><mute xmlns=\"http://jitsi.org/jitmeet/video\">true</mute></iq>"));
    ASSERT_TRUE(pumpUntil([&] { return ownTile->isVideoMuted(); }));
    QLabel *placeholder = nullptr;
    for (QLabel *label : ownTile->findChildren<QLabel *>()) {
        if (!label->pixmap(Qt::ReturnByValue).isNull()) {
            placeholder = label;
        }
    }
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_TRUE(pumpUntil([&] { return !x.isViewable(*ownWindow); }));

    // Leave: the window closes and no render window is left anywhere.
    QPointer<VideoWidget> watched = view;
    CGlobalInstance::getInterface()->LeaveConference();
    ASSERT_TRUE(pumpUntil([&] { return watched.isNull(); }));
    EXPECT_TRUE(pumpUntil([&] { return x.renders().empty(); })) << x.renders().size() << " render windows left";
    CGlobalInstance::getInterface()->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
}

// The demo participants whose tile shows their camera in a render window
// that is mapped on the X server, by resource.
std::set<std::string> demoParticipantsOnScreen(VideoWidget *view, videotest::XView &x)
{
    std::set<std::string> seen;
    for (const auto &entry : placedTiles(view)) {
        const SubVideoWidget *tile = entry.second;
        const size_t at = entry.first.find("/ep-demo-");
        if (at == std::string::npos || tile->getRenderId() == 0) {
            continue;
        }
        const auto window = x.renderNamed(renderName(tile));
        if (window && x.isViewable(*window)) {
            seen.insert(entry.first.substr(at + 1));
        }
    }
    return seen;
}

TEST(ConferenceWindowOnX, DemoShowsEveryParticipant)
{
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "no Xvfb to draw on";
    }
    videotest::XView x;
    ASSERT_TRUE(x.ok());
    // The demo program as scripts/run starts it; its last participant comes
    // and goes every 6 s instead of 20, and nobody shares a screen (which
    // would take the first participant's place on the stage).
    QTemporaryDir dir;
    tavro_test::DemoProgram service(TAVRO_DEMO_PROGRAM, dir.filePath("demo-service.log").toStdString());
    ASSERT_TRUE(service.start({"--demo-rejoin", "6", "--demo-share", "0"})) << service.output();
    qputenv("TAVRO_CA_FILE", QByteArray::fromStdString(service.caFile()));

    videotest::ConferenceHost host;
    ASSERT_TRUE(videotest::signInAndJoin(host, service.server())) << service.output();
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);

    // Nothing is pushed here: the tiles come from the focus's own stage
    // notification.
    const std::set<std::string> everyone = {"ep-demo-grace", "ep-demo-omar", "ep-demo-ines"};
    const std::set<std::string> withoutInes = {"ep-demo-grace", "ep-demo-omar"};
    std::set<std::string> seen;
    auto showing = [&](const std::set<std::string> &expected) {
        return pumpUntil(
            [&] {
                seen = demoParticipantsOnScreen(view, x);
                return seen == expected;
            },
            std::chrono::seconds(40));
    };
    auto names = [&] {
        std::string text;
        for (const std::string &resource : seen) {
            text += resource + " ";
        }
        return text;
    };
    ASSERT_TRUE(showing(everyone)) << "on screen: " << names();
    // Ines leaves and returns.
    EXPECT_TRUE(showing(withoutInes)) << "on screen: " << names();
    EXPECT_TRUE(showing(everyone)) << "on screen: " << names();

    QPointer<VideoWidget> watched = view;
    CGlobalInstance::getInterface()->LeaveConference();
    EXPECT_TRUE(pumpUntil([&] { return watched.isNull(); }));
    CGlobalInstance::getInterface()->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
}

// The text of the message box on screen, or "" when none is.
std::string messageBoxText()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            return widget->findChild<QLabel *>(QStringLiteral("lblMsgText"))->text().toStdString();
        }
    }
    return std::string();
}

void closeMessageBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            widget->close();
        }
    }
}

void pressReturn(QWidget *target)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
}

// The service drops the signalling connection in a meeting. Until the
// program's network-loss handling ends the meeting, the facade refuses what
// the user sends: a chat message and a whiteboard text stay where they were
// typed, marked, and a message box says so; strokes stay drawn and mark the
// board. What went before the loss is as it was.
TEST(ConferenceWindowOnX, WhatTheLostLinkDidNotTakeStaysWhereItWasTyped)
{
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "no Xvfb to draw on";
    }
    videotest::DemoService demo(1);
    videotest::ConferenceHost host;
    int connection = 0;
    ASSERT_TRUE(videotest::signInAndJoin(host, demo, &connection));
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(pumpUntil([] { return CGlobalInstance::getInterface()->IsModerator(); }));

    // Before the loss: a chat message goes, the room sends it back.
    view->slotShowChatWidget(true);
    QTextEdit *input = view->chatPanel()->input();
    input->setPlainText("before the loss");
    pressReturn(input);
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_TRUE(pumpUntil([&] { return view->chatPanel()->browser()->toPlainText().contains("before the loss"); }));
    // The moderator's board opens and a stroke goes.
    view->controlBar()->findChild<QToolButton *>("m_btnWhiteboard")->click();
    auto *board = qobject_cast<WhiteboardWidget *>(view->controlBar()->whiteboard());
    ASSERT_NE(board, nullptr);
    board->slotMousePress({10, 10});
    board->slotMouseMove({60, 60});
    board->slotMouseRelease({60, 60});
    EXPECT_FALSE(TypedText::isMarked(board->form()->graphicsView));

    demo.service->drop(connection);
    ASSERT_TRUE(pumpUntil([&] { return host.networkErrors.load() > 0; }));

    // A stroke: drawn, the board marked, no message box.
    board->slotMousePress({60, 60});
    board->slotMouseMove({120, 60});
    board->slotMouseRelease({120, 60});
    EXPECT_EQ(board->items().size(), 2u);
    EXPECT_TRUE(TypedText::isMarked(board->form()->graphicsView));
    EXPECT_EQ(messageBoxText(), "");
    // A text: kept in the entry, marked, told, not drawn.
    board->form()->btnText->click();
    board->slotMousePress({40, 200});
    board->slotMouseRelease({40, 200});
    board->entry()->setText("board text");
    pressReturn(board);
    EXPECT_EQ(board->entry()->text().toStdString(), "board text");
    EXPECT_TRUE(TypedText::isMarked(board->entry()));
    EXPECT_EQ(messageBoxText(), TypedText::notSentMessage().toStdString());
    EXPECT_EQ(board->items().size(), 2u);
    closeMessageBoxes();

    // The chat, shown again: kept in the input, marked, told, not shown.
    view->slotShowWidget(true);
    ASSERT_TRUE(pumpUntil([&] { return view->chatPanel()->isVisible(); }));
    input->setPlainText("after the loss");
    pressReturn(input);
    EXPECT_EQ(input->toPlainText().toStdString(), "after the loss");
    EXPECT_TRUE(TypedText::isMarked(input));
    EXPECT_EQ(messageBoxText(), TypedText::notSentMessage().toStdString());
    EXPECT_FALSE(view->chatPanel()->browser()->toPlainText().contains("after the loss"));
    closeMessageBoxes();

    QPointer<VideoWidget> watched = view;
    CGlobalInstance::getInterface()->LeaveConference();
    EXPECT_TRUE(pumpUntil([&] { return watched.isNull(); }));
    CGlobalInstance::getInterface()->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
}

// The service reads the signalling connection slowly in a meeting (its
// buffers fill, and the client's) while the user chats and draws, more than
// the sockets hold. Every message and stroke is taken at once, nothing is
// marked, and the link, which moves, is not taken as lost however long the
// sends take; once the service reads at full speed, everything arrives,
// in order. Then the service stops reading and goes: the loss is reported,
// and what the user types after it stays where it was typed. (A link that
// does not move at all for 30 s is lost, so a service stalled while the
// user draws would make this test a race with the machine's speed; the
// link tests cover sends to a stalled service.)
TEST(ConferenceWindowOnX, AStalledServiceFreezesNothingAndLosesNothingAndItsEndIsReported)
{
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "no Xvfb to draw on";
    }
    using PeerMode = tavro_test::ConferenceService::PeerMode;
    videotest::DemoService demo(1, false, 32 * 1024);
    videotest::ConferenceHost host;
    int connection = 0;
    ASSERT_TRUE(videotest::signInAndJoin(host, demo, &connection));
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(pumpUntil([] { return CGlobalInstance::getInterface()->IsModerator(); }));
    // The stage notification that the join brings is taken first: the
    // demo participant is in a tile. Taken only after the sends below have
    // kept the signalling thread busy, its hand-over from that thread can
    // no longer be traced to Qt's event queue by the thread checker.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto &entry : placedTiles(view)) {
            if (entry.first.find("ep-demo") != std::string::npos) {
                return true;
            }
        }
        return false;
    }));
    view->slotShowChatWidget(true);
    QTextEdit *input = view->chatPanel()->input();

    const size_t from = demo.service->frames(connection).size();
    demo.service->setPeerMode(PeerMode::Slow, 8 * 1024);
    constexpr int kChats = 50;
    for (int i = 0; i < kChats; ++i) {
        input->setPlainText(QString("[stalled chat %1] ").arg(i) + QString(200, QLatin1Char('c')));
        pressReturn(input);
        ASSERT_TRUE(input->toPlainText().isEmpty()) << i;
    }
    view->controlBar()->findChild<QToolButton *>("m_btnWhiteboard")->click();
    auto *board = qobject_cast<WhiteboardWidget *>(view->controlBar()->whiteboard());
    ASSERT_NE(board, nullptr);
    // Three thousand segments: over a megabyte, more than the sockets'
    // buffers take (the service's 32 KiB, the program's 256 KiB) and than
    // the service reads meanwhile.
    constexpr int kStrokes = 30, kSegments = 100;
    for (int s = 0; s < kStrokes; ++s) {
        board->slotMousePress({s, 0});
        for (int k = 1; k <= kSegments; ++k) {
            board->slotMouseMove({s, k});
        }
        board->slotMouseRelease({s, kSegments});
    }
    EXPECT_FALSE(TypedText::isMarked(board->form()->graphicsView));
    EXPECT_FALSE(TypedText::isMarked(input));
    EXPECT_EQ(messageBoxText(), "");
    EXPECT_EQ(host.networkErrors.load(), 0);

    // The service reads at full speed: every chat message and every segment
    // arrives, in the order sent.
    demo.service->setPeerMode(PeerMode::Normal);
    std::vector<int> chats;
    size_t segments = 0;
    auto count = [&] {
        const std::vector<std::string> frames = demo.service->frames(connection);
        chats.clear();
        segments = 0;
        for (size_t i = from; i < frames.size(); ++i) {
            const size_t at = frames[i].find("[stalled chat ");
            if (at != std::string::npos) {
                chats.push_back(std::atoi(frames[i].c_str() + at + 14));
            } else if (frames[i].find("mouse") != std::string::npos) {
                ++segments;
            }
        }
        return chats.size() == static_cast<size_t>(kChats) && segments == kStrokes * kSegments;
    };
    EXPECT_TRUE(pumpUntil(count, std::chrono::seconds(120)))
        << chats.size() << " chat messages and " << segments << " segments arrived";
    for (int i = 0; i < static_cast<int>(chats.size()); ++i) {
        EXPECT_EQ(chats[i], i);
    }
    EXPECT_EQ(host.networkErrors.load(), 0);

    // Stalled, a message goes; then the service drops the connection.
    demo.service->setPeerMode(PeerMode::Stalled);
    view->slotShowWidget(true);
    ASSERT_TRUE(pumpUntil([&] { return view->chatPanel()->isVisible(); }));
    input->setPlainText("before the end");
    pressReturn(input);
    EXPECT_TRUE(input->toPlainText().isEmpty());
    demo.service->drop(connection);
    ASSERT_TRUE(pumpUntil([&] { return host.networkErrors.load() > 0; }));
    input->setPlainText("after the end");
    pressReturn(input);
    EXPECT_EQ(input->toPlainText().toStdString(), "after the end");
    EXPECT_TRUE(TypedText::isMarked(input));
    EXPECT_EQ(messageBoxText(), TypedText::notSentMessage().toStdString());
    closeMessageBoxes();

    demo.service->setPeerMode(PeerMode::Normal);
    QPointer<VideoWidget> watched = view;
    CGlobalInstance::getInterface()->LeaveConference();
    EXPECT_TRUE(pumpUntil([&] { return watched.isNull(); }));
    CGlobalInstance::getInterface()->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
}

} // namespace
