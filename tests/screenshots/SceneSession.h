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

} // namespace screenshots
