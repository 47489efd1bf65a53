/*
 * Implements the signalling client's lifecycle and transport side. The constructor routes the
 * WebSocket's message and network-error handlers to this object, and the destructor shuts the
 * transport down before the fields it reads are destroyed. ConnectToServer records the identity
 * texts under m_mutex, builds a wss address with percent-encoded query values, checks the host and
 * port, and tries to connect a few times. The getters return copies taken under m_mutex, so
 * callers on other threads never read a text while the I/O thread changes it.
 */
#include "TavroRtcSignal.h"

#include <cctype>
#include <chrono>
#include <thread>

#include <glog/logging.h>

namespace {

constexpr int kConnectTries = 3;
constexpr auto kConnectPause = std::chrono::milliseconds(500);

// Query values: everything but the unreserved characters is percent-encoded.
std::string PercentEncode(const std::string &value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first, in uppercase hex: a space (0x20) becomes "%20", and a UTF-8 byte
            // 0xC3 becomes "%C3".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// A host name, an IPv4 address or a bracketed IPv6 address.
bool IsUsableHost(const std::string &host)
{
    if (host.empty()) {
        return false;
    }
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            return false;
        }
        // Only the characters between the brackets are checked; "[]" is already refused by the
        // size test, while "[:]" passes.
        for (size_t i = 1; i + 1 < host.size(); ++i) {
            unsigned char c = host[i];
            if (!std::isxdigit(c) && c != ':' && c != '.') {
                return false;
            }
        }
        return true;
    }
    for (unsigned char c : host) {
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

bool IsUsablePort(const std::string &port)
{
    // Five digits cannot overflow value. "65536" passes this test but fails the range check, "0"
    // is refused, and "00080" is accepted as 80.
    if (port.empty() || port.size() > 5) {
        return false;
    }
    long value = 0;
    for (unsigned char c : port) {
        if (!std::isdigit(c)) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

} // namespace

TavroRtcSdkInterface *TavroRtcSdkInterface::CreateNew()
{
    return new TavroRtcSignal();
}

TavroRtcSignal::TavroRtcSignal()
{
    // Both lambdas capture this, so the transport must stop calling them before the object dies,
    // which the destructor ensures.
    m_websocket.m_messageHandler = [this](const std::string &text) { on_message(text); };
    m_websocket.m_networkErrorHandler = [this]() { onNetworkError(); };
}

TavroRtcSignal::~TavroRtcSignal()
{
    // The transport's thread uses the fields below; end it first.
    m_websocket.Shutdown();
}

void TavroRtcSignal::SetCallback(TavroRtcCallback *callback)
{
    m_callback.store(callback);
}

int TavroRtcSignal::ConnectToServer(const std::string &server, const std::string &port, const std::string &uid,
                                    const std::string &domain, const std::string &endpoint, const std::string &t)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = server;
        m_uid = uid;
        m_endpoint = endpoint;
        // With uid "u1", server "h" and endpoint "e", the own JID is "u1@h/e".
        m_ownJid = uid + "@" + server + "/" + endpoint;
    }
    std::string address = "wss://" + server + ":" + port + "/websocket?uid=" + PercentEncode(uid) +
                          "&domain=" + PercentEncode(domain) + "&endpoint=" + PercentEncode(endpoint) +
                          "&t=" + PercentEncode(t);
    // The log shows the address without the token that makes the service
    // trust the connection.
    const std::string logged = address.substr(0, address.rfind("&t=")) + (t.empty() ? "&t=" : "&t=***");
    bool usable = IsUsableHost(server) && IsUsablePort(port);
    if (!usable) {
        LOG(WARNING) << "RtcSDK ConnectToServer== the server address cannot be used: host \"" << server << "\", port \""
                     << port << "\"";
    }
    int ret = -1;
    for (int i = 0; i < kConnectTries; ++i) {
        // An unusable address still runs the whole loop: each try yields -1 and pauses, so the
        // caller waits just as long before getting -1.
        ret = usable ? m_websocket.Connect(address) : -1;
        LOG(INFO) << "RtcSDK ConnectToServer== " << logged << ", ret = " << ret;
        if (ret == 0) {
            break;
        }
        // The pause follows every failed try, including the last, so total failure blocks the
        // caller for at least 1.5 s plus the connect attempts.
        std::this_thread::sleep_for(kConnectPause);
    }
    return ret;
}

int TavroRtcSignal::Disconnect()
{
    m_websocket.Close();
    // The result is 0 whatever Close does.
    return 0;
}

int TavroRtcSignal::SendPing()
{
    return m_websocket.Ping();
}

size_t TavroRtcSignal::UnsentBytes() const
{
    return m_websocket.Unsent();
}

void TavroRtcSignal::onNetworkError()
{
    LOG(INFO) << "======onNetworkError=======";
    // The pointer is loaded once, so a concurrent SetCallback cannot clear it between the test and
    // the call.
    if (TavroRtcCallback *callback = Callback()) {
        callback->onNetworkError();
    }
}

std::string TavroRtcSignal::GetScreenLabel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_screenLabel;
}

std::string TavroRtcSignal::Server() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_server;
}

std::string TavroRtcSignal::Uid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uid;
}

std::string TavroRtcSignal::Endpoint() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_endpoint;
}

std::string TavroRtcSignal::OwnJid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownJid;
}

std::string TavroRtcSignal::RoomJid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_roomJid;
}

std::string TavroRtcSignal::Title() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_title;
}

std::string TavroRtcSignal::Initiator() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initiator;
}

std::string TavroRtcSignal::Sid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sid;
}

bool TavroRtcSignal::RunningSession(JingleSession &out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Initiator and sid are copied under one lock, so the pair always belongs to the same session.
    if (m_roomLeft || m_initiator.empty() || m_sid.empty()) {
        return false;
    }
    out.initiator = m_initiator;
    out.sid = m_sid;
    return true;
}

bool TavroRtcSignal::RoomLeft() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_roomLeft;
}
