#pragma once

// What the contact and recent-call rows share: the device check of a call
// button, the invitation it sends, and the peer's picture in colour or grey.
// GUI thread only.

#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace UserCalls {

// What a press on a call button leads to.
struct Decision {
    int message = 0;        // a message code to show instead of calling; 0 to call
    int sentCallType = 0;   // the callType of the invitation
    int signalCallType = 0; // the callType that the row reports
};

// deviceCode: CGlobalInstance::checkDevices(). An audio call needs a
// microphone and a speaker; a video call also a camera. A video call made
// during a conference invites with callType 2 but is reported as 0.
Decision decide(bool video, int deviceCode, bool inConference);

// The meeting password an invitation carries: the callee needs it only to
// join the conference the caller is in (callType 2).
std::string invitePassword(int callType, const std::string &meetPassword);

// Asked before an invitation goes out: true when a call with `userId` is
// already going (ringing either way, or accepted), and then no invitation is
// sent; the gate answers that user's call ringing here, or shows the call's
// window. The main window sets it for its lifetime; while none is set every
// invitation goes out.
using CallGate = std::function<bool(const std::string &userId)>;
void setCallGate(CallGate gate);

// Sends the "invite" to `userId`; true when the facade took it, false also
// when the call gate held it back. `time` receives the invitation's time
// (seconds since 1970).
bool ring(const std::string &userId, const std::string &nickname, int callType, int64_t &time);

// The picture at `path`: unchanged for an online peer, grey for an offline
// one. A null pixmap when the file cannot be read.
QPixmap peerPicture(const QString &path, bool online);

} // namespace UserCalls
