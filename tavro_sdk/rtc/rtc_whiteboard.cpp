// Whiteboard and annotation messages: group chat messages to the room that
// carry one appshare or annotate element with an action word and a url.
//
// Threads: the Send* operations run on the caller's thread; HandleAppShare and
// its "getInit" answers run on the I/O thread.
#include <algorithm>
#include <cstring>
#include <memory>

#include <glog/logging.h>
#include <json/json.h>

#include "TavroRtcSignal.h"
#include "rtc_namespaces.h"
#include "rtc_xml.h"

using namespace rtc_xml;

namespace {

// The text as one JSON string, written by JsonCpp in compact form. UTF-8 is
// kept as it is.
std::string JsonString(const std::string &text)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, Json::Value(text));
}

// True when the whole text is one JSON value.
bool IsJsonValue(const std::string &text)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // JsonCpp stops reading at a NUL byte, and the stanza would cut the text
    // there: such a body is never one value.
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    Json::Value value;
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const std::exception &e) {
        // JsonCpp throws past its nesting limit.
        LOG(WARNING) << "whiteboard body refused: " << e.what();
        return false;
    }
}

std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

} // namespace

std::string TavroRtcSignal::WrapDrawMessage(const std::string &, const std::string &type, const std::string &message)
{
    if (message.empty()) {
        // A kind without a body goes without its blanks: "Clear Whiteboard"
        // arrives as "ClearWhiteboard", which is what receivers look for.
        return "{\"type\":" + JsonString(WithoutBlanks(type)) + "}";
    }
    // The body is the caller's own JSON record; it goes in as written, so its
    // bytes (blanks, escapes, nested objects, key order) arrive unchanged.
    if (!IsJsonValue(message)) {
        return std::string();
    }
    return "{\"message\":" + message + ",\"type\":" + JsonString(type) + "}";
}

namespace {

// The url of a whiteboard or annotation element; false when the body cannot be
// carried.
bool BuildUrl(const char *element, const std::string &action, const std::string &type, const std::string &message,
              std::string &url)
{
    if (action != "message") {
        url = type;
        return true;
    }
    url = TavroRtcSignal::WrapDrawMessage(element, type, message);
    return !url.empty();
}

std::string BuildDrawStanza(const char *element, const char *ns, const std::string &to, const std::string &from,
                            const std::string &action, const std::string &url)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *message = NewGroupChat(doc, to, from);
    tinyxml2::XMLElement *child = AddChild(message, element, ns);
    child->SetAttribute("action", action.c_str());
    child->SetAttribute("url", url.c_str());
    return TavroRtcSignal::PrintStanza(doc);
}

} // namespace

int TavroRtcSignal::SendWhiteboard(const std::string &action, const std::string &type, const std::string &message)
{
    std::string url;
    if (HasLineBreak({&action, &type, &message}) || !BuildUrl("appshare", action, type, message, url)) {
        LOG(WARNING) << "RtcSDK SendWhiteboard== refused: the body is no JSON value or a text holds a line break";
        return -1;
    }
    return SendNotedToRoom(BuildDrawStanza("appshare", rtc_ns::kAppshare, RoomJid(), OwnJid(), action, url));
}

int TavroRtcSignal::SendAnnotate(const std::string &action, const std::string &type, const std::string &message,
                                 const std::string &to)
{
    std::string url;
    if (HasLineBreak({&action, &type, &message, &to}) || !BuildUrl("annotate", action, type, message, url)) {
        LOG(WARNING) << "====RtcSDK SendAnnotate==== refused: the body is no JSON value or a text holds a line break";
        return -1;
    }
    const std::string room = RoomJid();
    const std::string text = BuildDrawStanza("annotate", rtc_ns::kAnnotate, to.empty() ? room : to, OwnJid(), action,
                                             url);
    LOG(INFO) << "====RtcSDK SendAnnotate====" << text;
    // Only what goes to the whole room comes back.
    return to.empty() || to == room ? SendNotedToRoom(text) : SendStanza(text);
}

namespace {

// True for a latecomer's request for the drawing so far: the action
// "message" whose url is the JSON object with the type "getInit".
bool IsGetInit(const std::string &action, const std::string &url)
{
    if (action != "message") {
        return false;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    return reader->parse(url.data(), url.data() + url.size(), &value, &errors) && value.isObject() &&
           value["type"].isString() && value["type"].asString() == "getInit";
}

} // namespace

bool TavroRtcSignal::MayDraw(const std::string &from, bool annotation, const std::string &action,
                             const std::string &url, bool ownEcho) const
{
    if (IsGetInit(action, url)) {
        return IsOccupant(from);
    }
    if (ownEcho) {
        // The user's own drawing: as the user's, whose own presence is not in
        // the participant list. The end of her own annotation also once the
        // role has moved on (the facade sends it then), so that its next
        // start is taken as new.
        const bool ends = annotation && Contains(action, "destroy") && !Contains(action, "create") &&
                          !Contains(action, "message");
        return ends || IsModerator(OwnJid(), ModeratorJid());
    }
    if (IsNamedModerator(from)) {
        return true;
    }
    // An annotation also from the participant who shares the screen.
    user_info user;
    return annotation && IsOccupant(from) && FindUser(from, user) && !user.screen.label.empty();
}

namespace {

// The longest action and url, together, of a whiteboard or annotation message
// that is read at all. The largest message that the program itself sends and
// its receivers draw is a text of 1000 characters: at most about 6 KB with its
// JSON escapes and type word; a "create" carries a layer size or a page path.
constexpr size_t kMaxDrawText = 16 * 1024;

// What an action word asks, read in the order the program reads it.
enum class DrawAction { Create, Message, Destroy, Other };

DrawAction ReadDrawAction(const std::string &action)
{
    if (Contains(action, "create")) {
        return DrawAction::Create;
    }
    if (Contains(action, "message")) {
        return DrawAction::Message;
    }
    return Contains(action, "destroy") ? DrawAction::Destroy : DrawAction::Other;
}

} // namespace

bool TavroRtcSignal::NoteAnnotation(const std::string &from, bool create)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (create) {
        return m_openAnnotations.insert(from).second;
    }
    m_openAnnotations.erase(from);
    return false;
}

void TavroRtcSignal::EndAnnotations(const std::vector<std::string> &senders)
{
    TavroRtcCallback *callback = Callback();
    for (const std::string &sender : senders) {
        LOG(INFO) << "HandleAppShare: the annotation of \"" << Clip(sender) << "\" ends";
        if (callback) {
            callback->onAnnotate("destroy", "", sender);
        }
    }
}

bool TavroRtcSignal::HandleAppShare(const tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *message = doc.FirstChildElement("message");
    if (!message) {
        return false;
    }
    const std::string from = Attr(message, "from");
    TavroRtcCallback *callback = Callback();
    const tinyxml2::XMLElement *appshare = message->FirstChildElement("appshare");
    const tinyxml2::XMLElement *annotate = appshare ? nullptr : message->FirstChildElement("annotate");
    if (!appshare && !annotate) {
        return false;
    }
    const tinyxml2::XMLElement *child = appshare ? appshare : annotate;
    const char *actionText = child->Attribute("action");
    const char *urlText = child->Attribute("url");
    if ((actionText ? std::strlen(actionText) : 0) + (urlText ? std::strlen(urlText) : 0) > kMaxDrawText) {
        if (const auto line = Repeated(from, "drawing over the size bound")) {
            LOG(WARNING) << "HandleAppShare: " << (appshare ? "whiteboard" : "annotation") << " message from \""
                         << Clip(from) << "\" longer than " << kMaxDrawText << " bytes, ignored" << line;
        }
        return true;
    }
    const bool ownEcho = TakeOwnEcho(message);
    if (appshare) {
        const std::string action = Attr(appshare, "action");
        const std::string url = Attr(appshare, "url");
        if (!MayDraw(from, false, action, url, ownEcho)) {
            if (const auto line = Repeated(from, "whiteboard refused")) {
                LOG(WARNING) << "HandleAppShare: whiteboard " << Clip(action) << " from \"" << Clip(from)
                             << "\", who is no moderator, ignored" << line;
            }
            return true;
        }
        if (callback) {
            callback->onWhiteBoard(action, url, from);
        }
        if (Contains(action, "create")) {
            // Ask the room for what has been drawn so far.
            SendWhiteboard("message", "getInit", "");
        }
        return true;
    }
    const std::string action = Attr(annotate, "action");
    const std::string url = Attr(annotate, "url");
    if (!MayDraw(from, true, action, url, ownEcho)) {
        if (const auto line = Repeated(from, "annotation refused")) {
            LOG(WARNING) << "HandleAppShare: annotation " << Clip(action) << " from \"" << Clip(from)
                         << "\", who neither moderates nor shares the screen, ignored" << line;
        }
        return true;
    }
    // One annotation of a sharer at a time: a "create" while its annotation
    // is open is dropped, so the room is asked for the drawing once.
    const DrawAction kind = ReadDrawAction(action);
    if (kind == DrawAction::Create && !NoteAnnotation(from, true)) {
        if (const auto line = Repeated(from, "annotation create while open")) {
            LOG(INFO) << "HandleAppShare: annotation create from \"" << Clip(from)
                      << "\", whose annotation is open, ignored" << line;
        }
        return true;
    }
    if (kind == DrawAction::Destroy) {
        NoteAnnotation(from, false);
    }
    if (callback) {
        callback->onAnnotate(action, url, from);
    }
    if (kind == DrawAction::Create) {
        SendAnnotate("message", "getInit", "", "");
    }
    return true;
}
