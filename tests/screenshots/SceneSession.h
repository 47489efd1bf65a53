// A main window for a scene, signed in to the local demo service. GUI thread.
#pragma once

#include "Screenshots.h"

#include <string>

class MainWindow;

namespace screenshots {

// A new main window (login window hidden, the SDK bridge pointed at it),
// signed in to the demo service as `login`. The session outlives scenes: a
// session of another user that an earlier scene left is signed out first,
// and a kept session of the same user is told to the new window (meeting
// info and picture). The caller places, shows and pages the window.
MainWindow *signedInMainWindow(SceneContext &ctx, const std::string &login, const std::string &password);

} // namespace screenshots
