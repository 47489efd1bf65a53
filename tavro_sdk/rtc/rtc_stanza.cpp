// Helpers shared by every stanza builder: headers, ids, printing, sending and
// the redaction of secrets in logged stanza text.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "TavroRtcSignal.h"
#include "rtc_namespaces.h"

namespace {

// srand() and rand() are one process-wide generator; the pair is taken under
// one lock so that each number is the first after its own seeding.
std::mutex g_randLock;

const char kRedacted[] = "***";

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '.';
}

// Replaces the quoted value of every attribute named `name` in the text.
void RedactAttribute(std::string &text, const std::string &name)
{
    size_t pos = 0;
    while ((pos = text.find(name, pos)) != std::string::npos) {
        size_t end = pos + name.size();
        bool wholeName = (pos == 0 || !IsNameChar(text[pos - 1])) && end < text.size() && !IsNameChar(text[end]);
        size_t i = end;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
            ++i;
        }
        if (!wholeName || i >= text.size() || text[i] != '=') {
            pos = end;
            continue;
        }
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
            ++i;
        }
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
            pos = end;
            continue;
        }
        char quote = text[i];
        size_t close = text.find(quote, i + 1);
        if (close == std::string::npos) {
            close = text.size();
        }
        text.replace(i + 1, close - (i + 1), kRedacted);
        pos = i + 1 + sizeof(kRedacted) - 1;
    }
}

// Replaces the value of the element's `value` attribute for every element
// whose `name` attribute is `headerName` (name then value, as sent).
void RedactNamedValue(std::string &text, const std::string &headerName)
{
    for (const char quote : {'"', '\''}) {
        const std::string marker = std::string("=") + quote + headerName + quote;
        size_t pos = 0;
        while ((pos = text.find(marker, pos)) != std::string::npos) {
            size_t tagEnd = text.find('>', pos);
            std::string tail = text.substr(pos + marker.size(), tagEnd == std::string::npos
                                                                    ? std::string::npos
                                                                    : tagEnd - pos - marker.size());
            RedactAttribute(tail, "value");
            text.replace(pos + marker.size(),
                         tagEnd == std::string::npos ? std::string::npos : tagEnd - pos - marker.size(), tail);
            pos += marker.size();
        }
    }
}

// Replaces the rest of every line that starts with `prefix` (SDP attributes).
void RedactLineValue(std::string &text, const std::string &prefix)
{
    size_t pos = 0;
    while ((pos = text.find(prefix, pos)) != std::string::npos) {
        size_t start = pos + prefix.size();
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        text.replace(start, end - start, kRedacted);
        pos = start + sizeof(kRedacted) - 1;
    }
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

std::string TavroRtcSignal::RedactSecrets(const std::string &text)
{
    std::string out = text;
    for (const char *name : {"pwd", "password", "meetPassword", "credential"}) {
        RedactAttribute(out, name);
    }
    RedactNamedValue(out, "JvbRoomPassword");
    RedactLineValue(out, "a=ice-pwd:");
    return out;
}

int TavroRtcSignal::SendStanza(const std::string &text)
{
    return m_websocket.Send(text);
}
