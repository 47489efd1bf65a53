#pragma once

// The conference view's shared pieces for its controls: the on and off look
// of a toggle button, the moderator check, and the message boxes that refuse an action or ask to
// confirm it. GUI thread only.

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace ConferenceActions {

// Style sheets of a toggle button of the control bar and the panels.
extern const char *const kToggleOn;  // "background:#57d3be;"
extern const char *const kToggleOff; // "background:transparent;"
inline QString toggleStyle(bool on)
{
    return QString::fromLatin1(on ? kToggleOn : kToggleOff);
}

// Whether the user holds the moderator role at this moment, asked of the
// facade at every call (false without one): a role can be lost between two
// clicks, so no caller keeps it.
bool userIsModerator();

// How a refusal looks: with the important icon (no Cancel either way), or as
// the box is built.
enum class RefusalLook { Important, Plain };

// Shows the message of `code` with OK only; nothing follows it.
void showRefusal(int code, RefusalLook look);

// Asks the question of `code` with OK and Cancel. `onOk` runs when the user
// answers OK, and only while `context` still exists; Cancel, closing the box
// or a destroyed context run nothing.
void askConfirmation(int code, QObject *context, std::function<void()> onOk);

} // namespace ConferenceActions
