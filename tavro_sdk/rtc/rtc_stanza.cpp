// Helpers shared by every stanza builder: headers, ids, printing, sending and
// the redaction of secrets in logged stanza text.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string_view>
#include <vector>

#include <glog/logging.h>

#include "TavroRtcSignal.h"
#include "rtc_namespaces.h"
#include "rtc_xml.h"
#include "tavro_text/xml_text.h"

namespace {

// srand() and rand() are one process-wide generator; the pair is taken under
// one lock so that each number is the first after its own seeding.
std::mutex g_randLock;

const char kRedacted[] = "***";
const char kIcePwdLine[] = "a=ice-pwd:";

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '.';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsSecretAttribute(std::string_view name)
{
    return name == "pwd" || name == "password" || name == "meetPassword" || name == "credential";
}

// One quoted attribute value of a tag: [begin, end) between the quotes.
struct AttributeValue {
    std::string_view name;
    size_t begin;
    size_t end;
};

// Copies the tag that starts with the "<" at `i` into `out`, with the
// values of secret attributes replaced, and the value of a header whose name
// is "JvbRoomPassword" (whatever the order of its attributes). Returns the
// index just past the tag; `passwordText` tells whether the tag opens a
// "password" element, whose text is secret too.
size_t CopyTag(const std::string &text, size_t i, std::string &out, std::vector<AttributeValue> &values,
               bool &passwordText)
{
    const size_t n = text.size();
    passwordText = false;
    size_t j = i + 1;
    const size_t nameBegin = j;
    while (j < n && IsNameChar(text[j])) {
        ++j;
    }
    const std::string_view element(text.data() + nameBegin, j - nameBegin);
    values.clear();
    bool selfClosing = false;
    bool namedSecret = false;
    while (j < n && text[j] != '>') {
        if (!IsNameChar(text[j])) {
            selfClosing = text[j] == '/';
            ++j;
            continue;
        }
        selfClosing = false;
        const size_t attrBegin = j;
        while (j < n && IsNameChar(text[j])) {
            ++j;
        }
        const std::string_view name(text.data() + attrBegin, j - attrBegin);
        size_t k = j;
        while (k < n && IsSpace(text[k])) {
            ++k;
        }
        if (k >= n || text[k] != '=') {
            continue;
        }
        ++k;
        while (k < n && IsSpace(text[k])) {
            ++k;
        }
        if (k >= n || (text[k] != '"' && text[k] != '\'')) {
            j = k;
            continue;
        }
        const char quote = text[k];
        size_t close = text.find(quote, k + 1);
        if (close == std::string::npos) {
            close = n;
        }
        values.push_back({name, k + 1, close});
        if (name == "name" && std::string_view(text.data() + k + 1, close - k - 1) == "JvbRoomPassword") {
            namedSecret = true;
        }
        j = close < n ? close + 1 : n;
    }
    const size_t tagEnd = j < n ? j + 1 : n;
    // A tag that the text cuts short cannot tell what its values are: all
    // of them are hidden.
    const bool cutShort = j >= n;
    size_t copied = i;
    for (const AttributeValue &value : values) {
        if (cutShort || IsSecretAttribute(value.name) || (namedSecret && value.name == "value")) {
            out.append(text, copied, value.begin - copied);
            out += kRedacted;
            copied = value.end;
        }
    }
    out.append(text, copied, tagEnd - copied);
    passwordText = element == "password" && !selfClosing && text[i + 1] != '/';
    return tagEnd;
}

} // namespace

void TavroRtcSignal::SetIqHeader(tinyxml2::XMLElement *element, const std::string &to, const std::string &type,
                                 const std::string &from)
{
    element->SetAttribute("xmlns", rtc_ns::kClient);
    element->SetAttribute("type", type.c_str());
    element->SetAttribute("to", to.c_str());
    element->SetAttribute("id", NewIqId().c_str());
    element->SetAttribute("from", from.c_str());
}

void TavroRtcSignal::SetJingleHeader(tinyxml2::XMLElement *jingle, const std::string &sid, const std::string &action,
                                     const std::string &initiator, const std::string &responder)
{
    jingle->SetAttribute("xmlns", rtc_ns::kJingle);
    jingle->SetAttribute("sid", sid.c_str());
    jingle->SetAttribute("action", action.c_str());
    if (!initiator.empty()) {
        jingle->SetAttribute("initiator", initiator.c_str());
    }
    if (!responder.empty()) {
        jingle->SetAttribute("responder", responder.c_str());
    }
}

void TavroRtcSignal::AddProperty(tinyxml2::XMLElement *element, const std::string &name, const std::string &value)
{
    element->SetAttribute("name", name.c_str());
    element->SetAttribute("value", value.c_str());
}

int TavroRtcSignal::TimeSeededNumber()
{
    std::lock_guard<std::mutex> lock(g_randLock);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return std::rand() % 100000;
}

std::string TavroRtcSignal::NewIqId()
{
    char id[32];
    std::snprintf(id, sizeof(id), "%d:win", TimeSeededNumber());
    return id;
}

std::string TavroRtcSignal::PrintStanza(const tinyxml2::XMLDocument &doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

std::string TavroRtcSignal::RedactForLog(const std::string &text)
{
    // glog keeps at most kMaxLogMessageLen bytes of a line: only that much
    // of a long text is redacted. A tag that the cut leaves open has all its
    // values hidden, so no secret is judged by half its tag.
    const size_t limit = google::LogMessage::kMaxLogMessageLen;
    if (text.size() <= limit) {
        return RedactSecrets(text);
    }
    return RedactSecrets(text.substr(0, limit)) + " ... (" + std::to_string(text.size()) + " bytes)";
}

bool TavroRtcSignal::InfoLogged()
{
    return FLAGS_minloglevel <= google::GLOG_INFO;
}

tavro_text::RepeatedLine TavroRtcSignal::Repeated(const std::string &from, const std::string &kind) const
{
    // A user outside the room may open many connections; an occupant is one.
    return m_repeats.Take(IsOccupant(from) ? from : rtc_xml::BareJid(from), kind);
}

std::string TavroRtcSignal::RedactSecrets(const std::string &text)
{
    // One pass into a new string: the cost grows with the text's length
    // only, whatever it holds.
    const size_t n = text.size();
    const size_t prefix = sizeof(kIcePwdLine) - 1;
    std::string out;
    out.reserve(n);
    std::vector<AttributeValue> values;
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '<') {
            bool passwordText = false;
            i = CopyTag(text, i, out, values, passwordText);
            if (passwordText) {
                size_t next = text.find('<', i);
                if (next == std::string::npos) {
                    next = n;
                }
                if (next > i) {
                    out += kRedacted;
                }
                i = next;
            }
            continue;
        }
        if (c == 'a' && text.compare(i, prefix, kIcePwdLine) == 0) {
            out.append(kIcePwdLine, prefix);
            out += kRedacted;
            i += prefix;
            while (i < n && text[i] != '\r' && text[i] != '\n') {
                ++i;
            }
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

bool TavroRtcSignal::StanzaRefused(const std::string &text, const char *operation)
{
    if (tavro_text::IsXmlStanzaText(text)) {
        return false;
    }
    LOG(WARNING) << operation << ": refused, the stanza holds invalid UTF-8 or a character that XML does not allow ("
                 << text.size() << " bytes)";
    return true;
}

int TavroRtcSignal::SendStanza(const std::string &text)
{
    if (StanzaRefused(text, "SendStanza")) {
        return -1;
    }
    return SendFrame(text);
}

int TavroRtcSignal::SendFrame(const std::string &text)
{
    return m_websocket.Send(text);
}
