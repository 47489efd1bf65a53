// The pointer of the X server that DISPLAY names, driven from outside the
// program as a user's hand would drive it: through xdotool, a child process
// waited for (bounded) and ended by its own id when it overruns.
//
// A move never waits for a motion that cannot come: where the pointer already
// rests it is not moved, and a move is done once the server reports the
// pointer at its target, or, for a target off the screen, at the nearest
// point of the screen, where the server keeps it (xdotool's own --sync waits
// out its 15 s for a move to the place where the pointer is).
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tavro_test {

using RootPoint = std::pair<int, int>; // x, y on the root window

// Runs xdotool with `arguments`; true when it ended with 0 within `limit`.
bool xdotool(const std::vector<std::string> &arguments, std::chrono::milliseconds limit = std::chrono::seconds(20));
// Moves the pointer to `to` and waits (bounded) until the server has it
// there (or at the screen's edge nearest to it); true at once when it
// already rests there.
bool movePointer(RootPoint to);
// A left click at `at`.
bool click(RootPoint at);
// Presses the left button at the first point, moves through the others,
// pausing `pause` at each, and releases it at the last.
bool drag(const std::vector<RootPoint> &points, std::chrono::milliseconds pause = std::chrono::milliseconds(50));

} // namespace tavro_test
