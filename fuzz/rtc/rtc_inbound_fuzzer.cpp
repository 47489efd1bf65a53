// Feeds arbitrary frames to the signalling client's inbound path, as the
// transport would hand them over, with every handler that the library has.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "TavroRtcSignal.h"

namespace {

class QuietCallback : public TavroRtcCallback {
public:
    void onSessionInitiate(const std::string &, const std::string &, const std::string &) override {}
    void onTransportInfo(const std::string &, const std::string &, const std::string &) override {}
    void onSourceAdd(const std::string &, const std::string &, const std::vector<source_info> &) override {}
    void onSourceRemove(const std::string &, const std::string &, const std::vector<source_info> &) override {}
    void onStat(const std::string &, unsigned, unsigned, int, int, int) override {}
    void onSipRef(int) override {}
    void onGrantAdmin() override {}
    void onKickout() override {}
    void onMuteAudio(bool) override {}
    void onMuteVideo(bool) override {}
    void onControlMsg(const std::string &, const std::string &) override {}
    void onUpdateUserList(const user_info &) override {}
    void onRemoveUserList(const std::string &) override {}
    void onWhiteBoard(const std::string &, const std::string &, const std::string &) override {}
    void onAnnotate(const std::string &, const std::string &, const std::string &) override {}
    void onNotifyRecord(const std::string &, bool) override {}
    void onChangeNickname(const std::string &) override {}
    void onChat(const std::string &, const std::string &) override {}
    void onRingCall(const std::string &, const std::string &, const std::string &, const std::string &, int, int,
                    const std::string &) override {}
    void onPresence(const std::string &, bool) override {}
    void onConferencePartipants(const std::string &, bool, const std::string &, int, const std::string &) override {}
    void onHandsUp(const std::string &, const std::string &, const std::string &) override {}
    void onNetworkError() override {}
};

// A client that believes it is endpoint "ep1" of user u1 without connecting.
class FuzzSignal : public TavroRtcSignal {
public:
    FuzzSignal()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = "example.org";
        m_uid = "u1";
        m_endpoint = "ep1";
        m_ownJid = "u1@example.org/ep1";
        m_roomJid = "100@conference.example.org";
        m_focusJid = "focus@auth.example.org/focus";  // Jingle is taken from it only
    }
};

TavroRtcSignal &Client()
{
    static QuietCallback callback;
    static FuzzSignal *client = [] {
        FLAGS_minloglevel = 3;  // only fatal lines: keep the run fast
        auto *c = new FuzzSignal();
        c->SetCallback(&callback);
        return c;
    }();
    return *client;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Client().on_message(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
