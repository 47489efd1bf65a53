/*
 * Decides what a call button press does, sends the "invite" through the facade and picks a peer
 * picture in colour or grey. ring() asks the gate stored by setCallGate() first, then stamps the
 * time and attaches the meeting password only for callType 2.
 */
#include "UserCalls.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"

#include <QDateTime>
#include <QDebug>

namespace UserCalls {

namespace {
// Shared by every ring(); empty until setCallGate(), and then no call is held back.
CallGate s_gate;
} // namespace

void setCallGate(CallGate gate)
{
    s_gate = std::move(gate);
}

Decision decide(bool video, int deviceCode, bool inConference)
{
    Decision decision;
    const bool audioMissing = deviceCode == -2 || deviceCode == -3 || deviceCode == 1 || deviceCode == 2;
    // Code -1 counts as missing only for video: an audio call with -1 gets message 0 and goes, a
    // video call gets 100017.
    if (!video) {
        decision.message = audioMissing ? 100023 : 0;
        decision.sentCallType = 1;
        decision.signalCallType = 1;
        return decision;
    }
    if (deviceCode == -1 || deviceCode == -2 || deviceCode == -3) {
        decision.message = 100017;
    } else if (deviceCode == 1 || deviceCode == 2) {
        decision.message = 100023;
    }
    decision.sentCallType = inConference ? 2 : 0;
    decision.signalCallType = 0;
    return decision;
}

std::string invitePassword(int callType, const std::string &meetPassword)
{
    return callType == 2 ? meetPassword : std::string();
}

bool ring(const std::string &userId, const std::string &nickname, int callType, int64_t &time)
{
    TavroInterface *facade = CGlobalInstance::getInterface();
    if (facade == nullptr) {
        return false;
    }
    if (s_gate && s_gate(userId)) {
        qDebug() << "UserCalls: a call with this user is going; no second invitation";
        // Held back here, `time` is left untouched.
        return false;
    }
    // Stamped before sending, so it is set even when the facade refuses; it also travels in the
    // invitation as decimal text.
    time = QDateTime::currentSecsSinceEpoch();
    const std::string password = invitePassword(callType, CGlobalInstance::meetingText(&meeting_info::meetPassword));
    return facade->RingCall(userId, "invite", "", nickname, callType, 0, std::to_string(time), password) == 0;
}

QPixmap peerPicture(const QString &path, bool online)
{
    if (online) {
        return QPixmap(path);
    }
    return QPixmap::fromImage(CommonHelper::toGrayImage(path));
}

} // namespace UserCalls
