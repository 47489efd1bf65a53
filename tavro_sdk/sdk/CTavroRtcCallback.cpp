// The signalling client's events, routed to the facade and the program.
#include "CTavroRtcCallback.h"

#include <glog/logging.h>

#include "TavroSdk.h"

// Temporary: the routing of these events is completed with the
// event-routing work; until then they are dropped with a log line.
namespace {
void NotAvailableYet(const char *event)
{
    LOG(WARNING) << "CTavroRtcCallback " << event << " not available yet";
}
}  // namespace

CTavroRtcCallback::CTavroRtcCallback(TavroSdk *sdk) : m_sdk(sdk) {}

CTavroRtcCallback::~CTavroRtcCallback() {}

void CTavroRtcCallback::onSessionInitiate(const std::string &, const std::string &, const std::string &)
{
    NotAvailableYet("onSessionInitiate");
}

void CTavroRtcCallback::onTransportInfo(const std::string &, const std::string &, const std::string &) {}

void CTavroRtcCallback::onSourceAdd(const std::string &, const std::string &, const std::vector<source_info> &)
{
    NotAvailableYet("onSourceAdd");
}

void CTavroRtcCallback::onSourceRemove(const std::string &, const std::string &, const std::vector<source_info> &)
{
    NotAvailableYet("onSourceRemove");
}

void CTavroRtcCallback::onStat(const std::string &, unsigned, unsigned, int, int, int)
{
    NotAvailableYet("onStat");
}

void CTavroRtcCallback::onSipRef(int)
{
    NotAvailableYet("onSipRef");
}

void CTavroRtcCallback::onGrantAdmin()
{
    NotAvailableYet("onGrantAdmin");
}

void CTavroRtcCallback::onKickout()
{
    NotAvailableYet("onKickout");
}

void CTavroRtcCallback::onMuteAudio(bool)
{
    NotAvailableYet("onMuteAudio");
}

void CTavroRtcCallback::onMuteVideo(bool)
{
    NotAvailableYet("onMuteVideo");
}

void CTavroRtcCallback::onControlMsg(const std::string &, const std::string &)
{
    NotAvailableYet("onControlMsg");
}

void CTavroRtcCallback::onUpdateUserList(const user_info &)
{
    NotAvailableYet("onUpdateUserList");
}

void CTavroRtcCallback::onRemoveUserList(const std::string &)
{
    NotAvailableYet("onRemoveUserList");
}

void CTavroRtcCallback::onWhiteBoard(const std::string &, const std::string &, const std::string &)
{
    NotAvailableYet("onWhiteBoard");
}

void CTavroRtcCallback::onAnnotate(const std::string &, const std::string &, const std::string &)
{
    NotAvailableYet("onAnnotate");
}

void CTavroRtcCallback::onNotifyRecord(const std::string &, bool)
{
    NotAvailableYet("onNotifyRecord");
}

void CTavroRtcCallback::onChangeNickname(const std::string &)
{
    NotAvailableYet("onChangeNickname");
}

void CTavroRtcCallback::onChat(const std::string &, const std::string &)
{
    NotAvailableYet("onChat");
}

void CTavroRtcCallback::onRingCall(const std::string &, const std::string &, const std::string &,
                                   const std::string &, int, int, const std::string &)
{
    NotAvailableYet("onRingCall");
}

void CTavroRtcCallback::onPresence(const std::string &, bool)
{
    NotAvailableYet("onPresence");
}

void CTavroRtcCallback::onConferencePartipants(const std::string &, bool, const std::string &, int,
                                               const std::string &)
{
    NotAvailableYet("onConferencePartipants");
}

void CTavroRtcCallback::onHandsUp(const std::string &, const std::string &, const std::string &)
{
    NotAvailableYet("onHandsUp");
}

void CTavroRtcCallback::onNetworkError()
{
    NotAvailableYet("onNetworkError");
    (void)m_sdk;
}
