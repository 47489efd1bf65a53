// A main window for a scene, signed in to the local demo service. GUI thread.
#pragma once

#include "Screenshots.h"

#include <string>

class MainWindow;
class VideoWidget;

namespace screenshots {

// A new main window (login window hidden, the SDK bridge pointed at it),
// signed in to the demo service as `login`. The session outlives scenes: a
// session of another user that an earlier scene left is signed out first,
// and a kept session of the same user is told to the new window (meeting
// info and picture). The caller places, shows and pages the window.
MainWindow *signedInMainWindow(SceneContext &ctx, const std::string &login, const std::string &password);

// Signed in as alice and in the demo room with its three demo participants
// (their cameras announced), the conference window at (60, 90); nullptr when
// no conference window opened.
VideoWidget *joinedDemoRoom(SceneContext &ctx);

// A stage notification of the scene's choosing, as the focus words it (the
// focus sends its own when a session starts), pushed on the newest signalling
// connection: the stage participant's address (its camera on the stage), that
// stream's ssrc, the layout and the stream list.
void pushStage(SceneContext &ctx, const std::string &stageJid, const std::string &ssrc, int splitScreen,
               const std::string &pieces);
// A piece of the stream list: "resource_ssrc" of the listed participant with
// that resource (its camera), "resource_0" when none is listed.
std::string pieceOf(const std::string &resource);
// The own user's piece.
std::string ownPiece();

} // namespace screenshots
