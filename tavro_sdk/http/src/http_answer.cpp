/*
 * Turns the service's JSON answer bodies into the SDK's records. readAnswer parses a body once and
 * takes its status; callers then pass the root or a nested member to the readers, and each reader
 * fills a new record field by field through the small helpers here. Every lookup goes through
 * member, so an absent or null parent yields empty fields instead of an error. A parent that is
 * not an object, or an object with members where a list belongs, throws WrongShape and abandons
 * the whole record. Names and titles pass through tavro_text::Name, and counts taken from text use
 * leadingInt.
 */
#include "http_answer.h"

#include "tavro_text/outside_text.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace tavro_http {

namespace {

// Calls f for each element of a list member. Arrays are walked in order; an
// absent member, null, text, a number or a flag holds no elements; an object
// with members where a list belongs is a wrong shape.
template <typename F>
void forEachElement(const Json::Value &list, const char *what, F f)
{
    // Elements are visited in index order. An empty object ({}) counts as an empty list, so
    // "rbwc": {} adds nothing, while {"a": 1} throws.
    if (list.isArray()) {
        for (Json::ArrayIndex i = 0; i < list.size(); ++i)
            f(list[i]);
    } else if (list.isObject() && list.size() > 0) {
        throw WrongShape(std::string(what) + " is an object, not a list");
    }
}

std::string text(const Json::Value &obj, const char *key)
{
    // By JsonCpp's asString, an absent or null member reads as "" and a number reads as its
    // decimal text.
    return member(obj, key).asString();
}
// A nickname or a title: without bidirectional controls, cut to the length
// that the client keeps.
std::string name(const Json::Value &obj, const char *key)
{
    return tavro_text::Name(text(obj, key));
}
int integer(const Json::Value &obj, const char *key)
{
    // A null member reads 0. A text value or a number outside the int range makes JsonCpp throw,
    // which abandons the record.
    return member(obj, key).asInt();
}
unsigned int unsignedInt(const Json::Value &obj, const char *key)
{
    // A negative number makes asUInt throw, for example "lengthTime": -5.
    return member(obj, key).asUInt();
}
bool flag(const Json::Value &obj, const char *key)
{
    return member(obj, key).asBool();
}

// withAudio / withVideo: false only when the member reads as the text "false".
bool notFalse(const Json::Value &obj, const char *key)
{
    // The check is made on the text, so a JSON false also matches, because asString gives "false".
    // An absent member reads "" and so counts as true.
    return text(obj, key) != "false";
}

int resolutionNumber(const Json::Value &entry, const char *key)
{
    // The text form lets the service send numbers or digit strings alike.
    std::string value = text(entry, key);
    try {
        // std::stoi takes only the leading digits, so "720p" gives 720. Text with no digits, such
        // as "" or "abc", or a value too large for int throws.
        return std::stoi(value, nullptr, 10);
    } catch (const std::exception &) {
        // Both stoi failures become WrongShape, and the message carries the offending text.
        throw WrongShape(std::string("resolution ") + key + " is no number: " + value);
    }
}

} // namespace

const Json::Value &member(const Json::Value &value, const char *key)
{
    // Treating a null parent as memberless lets readers chain lookups such as member(member(obj,
    // "turn"), "iceServers") without first checking that "turn" exists.
    if (value.isNull())
        return Json::Value::nullSingleton();
    if (!value.isObject())
        throw WrongShape(std::string("member \"") + key + "\" looked up in a value that is no object");
    // The const operator[] returns null for a missing key and adds nothing to the tree.
    return value[key];
}

Answer readAnswer(const std::string &body)
{
    Answer answer;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        // Only the reader's errors text is kept. Its collectComments and similar settings stay at
        // CharReaderBuilder defaults.
        answer.parsed = reader->parse(body.data(), body.data() + body.size(), &answer.root, &errors);
    } catch (const std::exception &e) {
        // Exceptions from the reader are caught here so that readAnswer keeps its promise never to
        // throw; their message goes into the problem text.
        answer.parsed = false;
        errors = e.what();
    }
    if (!answer.parsed) {
        // The root is reset so that callers never see a partly built tree from a failed parse.
        answer.root = Json::Value();
        answer.problem = body.empty() ? "empty answer" : "answer is not JSON: " + errors;
        return answer;
    }
    try {
        // When a root is not an object, such as an array, member throws here, and the status falls
        // to 0 with the reason recorded.
        const Json::Value &mcode = member(answer.root, "mcode");
        // "mcode" wins when present and not null: {"mcode":200,"code":0} gives 200. Otherwise
        // "code" is read, and a text value like "ok" makes asInt throw.
        answer.status = !mcode.isNull() ? mcode.asInt() : member(answer.root, "code").asInt();
    } catch (const std::exception &e) {
        answer.status = 0;
        answer.problem = std::string("status unreadable: ") + e.what();
    }
    return answer;
}

login_info readLoginInfo(const Json::Value &obj)
{
    login_info info;
    info.currentTimeMillis = text(obj, "currentTimeMillis");
    info.mUserId = text(obj, "mUserId");
    info.mUserName = name(obj, "mUserName");
    info.messageServer = text(obj, "messageServer");
    info.messageServerPort = text(obj, "messageServerPort");
    info.phone = text(obj, "phone");
    info.email = text(obj, "email");
    info.endpoint = text(obj, "endpoint");
    info.hasRecord = flag(obj, "hasRecord");
    info.cNumber = text(obj, "cNumber");
    info.photo = text(obj, "photo");
    info.logo = text(obj, "logo");
    info.mainLogo = text(obj, "mainLogo");
    info.meetLogo = text(obj, "meetLogo");
    info.copyright = text(obj, "copyright");
    info.videoNum = integer(obj, "videoNum");
    // When "turn" or its "iceServers" is missing, the chain reads null and no ICE servers are
    // added.
    forEachElement(member(member(obj, "turn"), "iceServers"), "iceServers", [&](const Json::Value &e) {
        info.iceServers.push_back({text(e, "url"), text(e, "username"), text(e, "credential")});
    });
    return info;
}

conference_info readConferenceInfo(const Json::Value &obj)
{
    conference_info info;
    info.videoBandwidth = text(obj, "videoBandwidth");
    info.op = text(obj, "op");
    info.moderatorJid = text(obj, "moderatorJid");
    info.vb = text(obj, "vb");
    info.focusJid = text(obj, "focusJid");
    info.title = name(obj, "title");
    info.resolution = text(obj, "resolution");
    info.gw = text(obj, "gw");
    info.withAudio = notFalse(obj, "withAudio");
    info.r = text(obj, "r");
    info.withVideo = notFalse(obj, "withVideo");
    info.videoEncoding = text(obj, "videoEncoding");
    info.audioEncoding = text(obj, "audioEncoding");
    info.md5MeetPass = text(obj, "md5MeetPass");
    info.stageJid = text(obj, "stageJid");
    info.maxViewNum = text(obj, "maxViewNum");
    info.conferenceType = text(obj, "conferenceType");
    info.record = text(obj, "record");
    // "autoRecord" sits inside the nested "rules" object. When "rules" is absent, the field reads
    // "".
    info.autoRecord = text(member(obj, "rules"), "autoRecord");
    forEachElement(member(obj, "rbwc"), "rbwc", [&](const Json::Value &e) {
        resolution_info r;
        r.width = resolutionNumber(e, "width");
        r.height = resolutionNumber(e, "height");
        r.bandwidth = resolutionNumber(e, "bandwidth");
        info.rbwc.push_back(r);
    });
    return info;
}

conference_item readConferenceItem(const Json::Value &obj)
{
    conference_item item;
    item.mConferenceId = text(obj, "mConferenceId");
    item.cNumber = text(obj, "cNumber");
    item.status = text(obj, "status");
    item.title = name(obj, "title");
    item.startTime = text(obj, "startTime");
    item.lengthTime = unsignedInt(obj, "lengthTime");
    item.number = unsignedInt(obj, "number");
    item.meetPassword = text(obj, "meetPassword");
    item.ownerPassword = text(obj, "ownerPassword");
    item.cycle = unsignedInt(obj, "cycle");
    item.cycleDmy = unsignedInt(obj, "cycleDmy");
    item.cycleStartPre = text(obj, "cycleStartPre");
    item.cycleEndDay = text(obj, "cycleEndDay");
    item.layout = unsignedInt(obj, "layout");
    item.createTime = text(obj, "createTime");
    item.updateTime = text(obj, "updateTime");
    item.type = text(obj, "type");
    item.notice = unsignedInt(obj, "notice");
    item.ownerUserId = text(obj, "ownerUserId");
    forEachElement(member(obj, "mConferenceUsers"), "mConferenceUsers", [&](const Json::Value &e) {
        item.mConferenceUsers.push_back(
            {text(e, "mUserId"), text(e, "mConferenceId"), text(e, "owner"), name(e, "userName")});
    });
    return item;
}

conferences readConferences(const Json::Value &root)
{
    conferences list;
    // The total count arrives as text: "msg": "12" gives 12, and text without leading digits gives
    // 0.
    list.total = leadingInt(text(root, "msg"));
    const Json::Value &obj = member(root, "obj");
    // An absent or null "obj" gives an empty item list. Any item of the wrong shape throws and
    // discards the whole list.
    forEachElement(obj, "obj", [&](const Json::Value &e) { list.items.push_back(readConferenceItem(e)); });
    return list;
}

conference_contacts readContacts(const Json::Value &obj)
{
    conference_contacts list;
    // Here obj is the list itself, not a record holding an "obj" member. The name "obj" appears
    // only in the WrongShape message.
    forEachElement(obj, "obj", [&](const Json::Value &e) {
        contact_item c;
        c.mUserId = text(e, "mUserId");
        c.userName = name(e, "userName");
        c.nickName = name(e, "nickName");
        c.onLine = flag(e, "onLine");
        c.tel = text(e, "tel");
        c.photo = text(e, "photo");
        c.email = text(e, "email");
        c.clientType = text(e, "clientType");
        list.push_back(c);
    });
    return list;
}

account_info readAccountInfo(const Json::Value &obj)
{
    account_info a;
    a.mUserId = text(obj, "mUserId");
    a.userName = name(obj, "userName");
    a.loginName = text(obj, "loginName");
    a.loginPassword = text(obj, "loginPassword");
    a.status = text(obj, "status");
    a.accessToken = text(obj, "accessToken");
    a.createTime = text(obj, "createTime");
    a.lastTime = text(obj, "lastTime");
    a.email = text(obj, "email");
    a.phone = text(obj, "phone");
    a.tel = text(obj, "tel");
    a.level = text(obj, "level");
    a.attribution = text(obj, "attribution");
    a.type = text(obj, "type");
    a.ipSip = text(obj, "ipSip");
    a.protocol = text(obj, "protocol");
    a.creator = text(obj, "creator");
    a.info = text(obj, "info");
    a.meetPassword = text(obj, "meetPassword");
    a.ownerPassword = text(obj, "ownerPassword");
    return a;
}

recording_info readRecordingInfo(const Json::Value &obj)
{
    recording_info r;
    r.id = text(obj, "id");
    r.resourceId = text(obj, "resourceId");
    r.userId = text(obj, "userId");
    r.conferenceId = text(obj, "conferenceId");
    r.conferenceNum = text(obj, "conferenceNum");
    r.conferenceTitle = name(obj, "conferenceTitle");
    r.rule = text(obj, "rule");
    r.fileDir = text(obj, "fileDir");
    r.fileUrl = text(obj, "fileUrl");
    r.pngUrl = text(obj, "pngUrl");
    r.liveUrl = text(obj, "liveUrl");
    r.publicLiveUrl = text(obj, "publicLiveUrl");
    r.status = text(obj, "status");
    r.startAt = unsignedInt(obj, "startAt");
    r.endAt = unsignedInt(obj, "endAt");
    return r;
}

int leadingInt(const std::string &value)
{
    // strtoll skips leading blanks, takes one sign and stops at the first non-digit. On overflow
    // it saturates at the long long limits, which the clamps below then reduce: "3000000000" gives
    // INT_MAX.
    long long n = std::strtoll(value.c_str(), nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

} // namespace tavro_http
