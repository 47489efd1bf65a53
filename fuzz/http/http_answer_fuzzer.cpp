// Feeds arbitrary bytes to the REST client's inbound path: the log redaction
// that every request and answer goes through, the answer reader (status rule)
// and one payload reader, picked by the first byte, on the parsed answer
// just as the client reads it. A wrong shape is an ordinary outcome (the
// client turns it into a failure); anything else that escapes, or a
// sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "http_answer.h"
#include "http_redact.h"

namespace {

using namespace tavro_http;

enum class Reader : uint8_t {
    Login,
    Conference,
    ConferenceItem,
    Conferences,
    Contacts,
    Account,
    Recording,
    Resources, // getConferenceResources: obj.gw and obj.record as text
    Text,      // phone: obj as text
    Count
};

void readPayload(Reader reader, const Json::Value &root)
{
    switch (reader) {
    case Reader::Login:
        (void)readLoginInfo(member(root, "obj"));
        break;
    case Reader::Conference:
        (void)readConferenceInfo(member(root, "obj"));
        break;
    case Reader::ConferenceItem:
        (void)readConferenceItem(member(root, "obj"));
        break;
    case Reader::Conferences:
        (void)readConferences(root);
        break;
    case Reader::Contacts:
        (void)readContacts(member(root, "obj"));
        break;
    case Reader::Account:
        (void)readAccountInfo(member(root, "obj"));
        break;
    case Reader::Recording:
        (void)readRecordingInfo(member(root, "obj"));
        break;
    case Reader::Resources: {
        const Json::Value &obj = member(root, "obj");
        (void)member(obj, "gw").asString();
        (void)member(obj, "record").asString();
        break;
    }
    case Reader::Text:
        (void)member(root, "obj").asString();
        break;
    case Reader::Count:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto reader = static_cast<Reader>(data[0] % static_cast<uint8_t>(Reader::Count));
    const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);

    (void)redactForLog(body);

    Answer answer = readAnswer(body); // never throws
    if (!answer.parsed && (answer.status != 0 || answer.problem.empty() || !answer.root.isNull()))
        std::abort();
    if (answer.status != 0 && !answer.problem.empty())
        std::abort();
    if (!answer.parsed)
        return 0;

    try {
        readPayload(reader, answer.root);
    } catch (const std::exception &) {
        // a wrong shape: the client reports it as a failure
    }
    return 0;
}
