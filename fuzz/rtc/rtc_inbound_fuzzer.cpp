// Feeds arbitrary frames to the signalling client's inbound path, as the
// transport would hand them over, with every handler that the library has.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "TavroRtcSignal.h"
#include "null_rtc_callback.h"

namespace {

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
        m_focusJid = "focus@auth.example.org/focus"; // Jingle is taken from it only
    }
};

TavroRtcSignal &Client()
{
    static NullRtcCallback callback;
    static FuzzSignal *client = [] {
        FLAGS_minloglevel = 3; // only fatal lines: keep the run fast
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
