#pragma once

// The join path of the detail cards: the device check before a start, with
// its messages, and the join itself. Called on the GUI thread.

#include <QString>

#include <functional>

class QObject;

namespace MeetingJoin {

// Runs join at once when the devices are fine; asks first (message 100020,
// join on OK) when only the camera is missing; shows message 100022 or
// 100023 and does nothing else when sound devices are missing. Nothing
// while a conference runs. join runs only while context lives.
void checkDevicesThen(QObject *context, const std::function<void()> &join);

// Records the number as the meeting being joined and asks the facade to
// join it; the facade's result (0 once the room join was sent, -1 without
// a facade). The join answer reaches the main window inside the call.
int join(const QString &number, const QString &password);

} // namespace MeetingJoin
