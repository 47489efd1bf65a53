// Room, presence and participants: the focus conference request and leave,
// the own room presence, and the participant list built from the others'
// presence and from the focus's Jingle sources.
//
// Threads: the participant list, the recorders and the presence record are
// shared between the I/O thread (inbound stanzas) and the callers' threads
// (leave, presence, the control operations); each change happens under
// m_mutex, and every callback and send happens after it is released.
#include <algorithm>
#include <string_view>

#include <glog/logging.h>

#include "../http/include/TavroHttpSdkInterface.h"
#include "TavroRtcSignal.h"
#include "rtc_inbound.h"
#include "rtc_namespaces.h"
#include "rtc_xml.h"
#include "tavro_text/xml_text.h"

using namespace rtc_xml;

namespace {

// The room presence stanza: presence, then x with the
// own state, statistics and media sources, and optionally the recording child.
std::string BuildRoomPresence(const presence_info &info, const std::string &configRole,
                              const std::map<std::string, source_info> *localSources, bool withRecord,
                              const std::string &roomJid, const std::string &ownJid)
{
    // The stanza is built fresh on each call from the given record, so a change to info shows only
    // in the next presence sent. Example: audioMuted true and videoMuted false give audiomuted
    // text "true" and videomuted text "false".
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *presence = doc.NewElement("presence");
    doc.InsertEndChild(presence);
    presence->SetAttribute("xmlns", rtc_ns::kClient);
    presence->SetAttribute("to", roomJid.c_str());
    presence->SetAttribute("from", ownJid.c_str());

    tinyxml2::XMLElement *x = AddChild(presence, "x", rtc_ns::kOfmeet);
    // The user agent is fixed text, whatever the caller's platform.
    const std::string userAgent = "windows desktop";
    AddChild(x, "user-agent", rtc_ns::kUserAgent, &userAgent);
    AddChild(x, "userId", nullptr, &info.userId);
    // configRole comes from the argument rather than from info, so sendModerator can send the
    // stored record under a different role.
    AddChild(x, "configRole", nullptr, &configRole);
    AddChild(x, "nick", rtc_ns::kNick, &info.nick);
    const std::string audio = info.audioMuted ? "true" : "false";
    const std::string video = info.videoMuted ? "true" : "false";
    AddChild(x, "audiomuted", rtc_ns::kAudio, &audio);
    AddChild(x, "videomuted", rtc_ns::kVideo, &video);

    tinyxml2::XMLElement *stats = AddChild(x, "stats", rtc_ns::kStats);
    // Each entry points into info rather than holding a copy; info is a reference parameter and
    // outlives the loop. Each statistic becomes its own stat element holding one property.
    const std::pair<const char *, const std::string *> statValues[] = {
        {"bitrate_download", &info.bitrateDownload},   {"bitrate_upload", &info.bitrateUpload},
        {"packetLoss_total", &info.packetLossTotal},   {"packetLoss_download", &info.packetLossDownload},
        {"packetLoss_upload", &info.packetLossUpload},
    };
    for (const auto &stat : statValues) {
        tinyxml2::XMLElement *element = AddChild(stats, "stat");
        TavroRtcSignal::AddProperty(element, stat.first, *stat.second);
    }

    tinyxml2::XMLElement *media = AddChild(x, "media", rtc_ns::kMedia);
    // One source element per entry, in the order of info.sources.
    for (const media_source &source : info.sources) {
        tinyxml2::XMLElement *element = AddChild(media, "source");
        // An ssrc found among the local sources is announced as a screen, whatever type it
        // carries. With a null map, as sendModerator passes, every source keeps its own type.
        // Example: ssrc "1234" in the map with type "video" is sent as "screen".
        const bool localScreen = localSources && localSources->count(source.ssrc) > 0;
        element->SetAttribute("type", localScreen ? "screen" : source.type.c_str());
        element->SetAttribute("ssrc", source.ssrc.c_str());
        element->SetAttribute("direction", source.direction.c_str());
    }

    // The recording child is added to presence beside x, not inside it, and its outer element
    // carries an empty xmlns attribute.
    if (withRecord) {
        tinyxml2::XMLElement *outer = AddChild(presence, "refIqStatus");
        outer->SetAttribute("xmlns", "");
        const std::string code = "301";
        AddChild(outer, "refIqStatus", nullptr, &code);
    }
    return TavroRtcSignal::PrintStanza(doc);
}

// True when any text that BuildRoomPresence places into the stanza holds CR or LF, including every
// source's type, ssrc and direction.
bool PresenceHasLineBreak(const presence_info &info)
{
    if (HasLineBreak({&info.userId, &info.nick, &info.configRole, &info.bitrateDownload, &info.bitrateUpload,
                      &info.packetLossTotal, &info.packetLossDownload, &info.packetLossUpload})) {
        return true;
    }
    for (const media_source &source : info.sources) {
        if (HasLineBreak({&source.type, &source.ssrc, &source.direction})) {
            return true;
        }
    }
    return false;
}

} // namespace

int TavroRtcSignal::JoinConference(const std::string &ownJid, const std::string &roomJid, const std::string &nickname,
                                   const conference_info *conference)
{
    // A null conference is replaced by a default-constructed conference_info, whose fields then
    // fill the focus address, bridge and encodings.
    static const conference_info kEmpty;
    const conference_info &conf = conference ? *conference : kEmpty;
    // Every caller value that lands in an attribute or property is checked before anything is
    // built or any state changes, so a refused join leaves the previous room untouched.
    if (HasLineBreak(
            {&ownJid, &roomJid, &nickname, &conf.focusJid, &conf.vb, &conf.audioEncoding, &conf.videoEncoding})) {
        LOG(WARNING) << "RtcSDK JoinConference== refused: a value holds a line break";
        return -1;
    }

    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *iq = doc.NewElement("iq");
    doc.InsertEndChild(iq);
    // The request is addressed to the focus, not to the room; the room goes in the room attribute.
    SetIqHeader(iq, conf.focusJid, "set", ownJid);
    tinyxml2::XMLElement *request = AddChild(iq, "conference", rtc_ns::kFocus);
    request->SetAttribute("room", roomJid.c_str());
    // Eleven properties, one property element each, in this order. Only bridge, audioEncoding,
    // videoEncoding and nick come from the caller; the rest are fixed.
    const std::pair<const char *, std::string> properties[] = {
        {"bridge", conf.vb},
        {"channelLastN", "-1"},
        {"adaptiveLastN", "false"},
        {"adaptiveSimulcast", "false"},
        {"openSctp", "true"},
        {"enableFirefoxHacks", "false"},
        {"simulcastMode", "rewriting"},
        {"audioEncoding", conf.audioEncoding},
        {"videoEncoding", conf.videoEncoding},
        {"action", "join"},
        {"nick", nickname},
    };
    for (const auto &property : properties) {
        AddProperty(AddChild(request, "property"), property.first, property.second);
    }
    const std::string text = PrintStanza(doc);
    // A request that cannot be sent joins nothing: the last room is kept.
    if (StanzaRefused(text, "RtcSDK JoinConference")) {
        return -1;
    }
    // The last room's open annotations are gathered under the lock and reported only after it is
    // released, so the callback never runs while m_mutex is held.
    std::vector<std::string> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Room, focus and moderator state is replaced before the request is sent, so stanzas
        // arriving for the new room find it set; the result of the send does not roll it back.
        m_roomJid = roomJid;
        m_title = conf.title;
        m_focusJid = conf.focusJid;
        m_moderatorJid = conf.moderatorJid;
        m_previousModeratorJid.clear();
        // A new conference: a new session with its focus, a new room.
        m_initiator.clear();
        m_sid.clear();
        m_roomLeft = false;
        // Occupant addresses and awaited echoes belong to the old room. The participant list
        // itself (m_users) is not cleared here, only in leave.
        m_occupantJids.clear();
        m_awaitedEchoes.clear();
        ended.assign(m_openAnnotations.begin(), m_openAnnotations.end());
        m_openAnnotations.clear();
    }
    // The last room's annotations end with it, on screen as well.
    EndAnnotations(ended);
    LOG(INFO) << "RtcSDK JoinConference==" << text;
    // Returns SendStanza's result, or -1 when the values or the printed text were refused above.
    return SendStanza(text);
}

int TavroRtcSignal::leave()
{
    // Room and own address are copied under the lock, so the stanza is built without holding it.
    std::string roomJid;
    std::string ownJid;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        roomJid = m_roomJid;
        ownJid = m_ownJid;
        if (!roomJid.empty()) {
            // The session ends before the leave goes out: an answer or a
            // candidate that the media engine makes from now on is dropped,
            // and so is the room's Jingle until the next join.
            m_roomLeft = true;
            m_initiator.clear();
            m_sid.clear();
        }
    }
    // With no room joined, nothing is sent, -1 is returned and m_roomLeft keeps its value.
    if (roomJid.empty()) {
        LOG(WARNING) << "====RtcSDK leave==== no room joined";
        return -1;
    }
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *iq = doc.NewElement("iq");
    doc.InsertEndChild(iq);
    // The leave goes to the room address, unlike the join, which goes to the focus.
    SetIqHeader(iq, roomJid, "set", ownJid);
    tinyxml2::XMLElement *conference = AddChild(iq, "conference");
    conference->SetAttribute("type", "leave");
    conference->SetAttribute("xmlns", rtc_ns::kFocus);
    conference->SetAttribute("room", roomJid.c_str());
    const std::string text = PrintStanza(doc);
    // The list and room state below are cleared whatever this send returns.
    const int ret = SendStanza(text);
    LOG(INFO) << "====RtcSDK leave====" << text << ",ret = " << ret;
    std::vector<std::string> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_users and m_userIndex are cleared together, because the index holds positions into
        // m_users.
        m_users.clear();
        m_userIndex.clear();
        m_occupantJids.clear();
        m_awaitedEchoes.clear();
        ended.assign(m_openAnnotations.begin(), m_openAnnotations.end());
        m_openAnnotations.clear();
    }
    EndAnnotations(ended);
    return ret;
}

int TavroRtcSignal::unavailable()
{
    const std::string ownJid = OwnJid();
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *presence = doc.NewElement("presence");
    doc.InsertEndChild(presence);
    presence->SetAttribute("xmlns", rtc_ns::kClient);
    // The presence goes to the own address cut at its last slash. Example: "a@host/res" gives
    // to="a@host"; an address with no slash is used whole.
    const size_t slash = ownJid.rfind('/');
    presence->SetAttribute("to", (slash == std::string::npos ? ownJid : ownJid.substr(0, slash)).c_str());
    presence->SetAttribute("from", ownJid.c_str());
    presence->SetAttribute("type", "unavailable");
    const std::string text = PrintStanza(doc);
    LOG(INFO) << "RtcSDK unavailable==" << text;
    return SendStanza(text);
}

int TavroRtcSignal::presence(presence_info info, int withRecord)
{
    // The record is checked before the lock is taken; a refusal leaves the stored record
    // unchanged.
    if (PresenceHasLineBreak(info)) {
        LOG(WARNING) << "RtcSDK presence === refused: a value holds a line break";
        return -1;
    }
    std::string text;
    bool sendable = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Built under the lock because it reads m_localSources, m_roomJid and m_ownJid. The role
        // comes from the record itself, and any nonzero withRecord adds the recording child.
        text = BuildRoomPresence(info, info.configRole, &m_localSources, withRecord != 0, m_roomJid, m_ownJid);
        // A record that cannot be sent is not kept: every later presence
        // (the answers to mute requests too) would be refused with it.
        sendable = tavro_text::IsXmlStanzaText(text);
        if (sendable) {
            // The record moves into m_presence only after its text passes; sendModerator resends
            // this stored record later.
            m_presence = std::move(info);
        }
    }
    if (!sendable) {
        // Gives the already refused text to the same refusal report that JoinConference uses.
        StanzaRefused(text, "RtcSDK presence");
        return -1;
    }
    const int ret = SendStanza(text);
    LOG(INFO) << "RtcSDK presence ===" << text << ",ret = " << ret;
    return ret;
}

int TavroRtcSignal::sendModerator(const std::string &)
{
    // The argument is unused. The record stored by the last accepted presence() is resent with
    // role "CRUO" and no recording child. Since no local source map is passed, every source keeps
    // its own type.
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        text = BuildRoomPresence(m_presence, "CRUO", nullptr, false, m_roomJid, m_ownJid);
    }
    LOG(INFO) << "RtcSDK sendModerator == " << text;
    return SendStanza(text);
}

bool TavroRtcSignal::HandlePresence(const tinyxml2::XMLDocument &doc)
{
    using Kind = rtc_inbound::PresenceRecord::Kind;
    // Read the whole stanza, then apply it.
    rtc_inbound::PresenceRecord record = rtc_inbound::ReadPresence(doc);
    // Returns false only when nothing was read, or further down when the kind is not one handled
    // here. True means the stanza was consumed, even when it was ignored.
    if (record.kind == Kind::None) {
        return false;
    }
    const std::string &from = record.from;
    TavroRtcCallback *callback = Callback();
    // An unavailable presence passes even with conflicting items, since taking a leave needs no
    // identity.
    if (record.conflictingItems && record.kind != Kind::Unavailable) {
        // Who the occupant is cannot be told; only its leaving is taken.
        if (const auto line = Repeated(from, "presence with conflicting items refused")) {
            LOG(WARNING) << "HandlePresence: presence from \"" << Clip(from)
                         << "\" whose room items name different addresses, ignored" << line;
        }
        return true;
    }
    const bool occupant = IsOccupant(from);

    bool listedRecorder = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorder membership is matched against the full sender address, exactly as it was
        // stored.
        listedRecorder = std::find(m_recorders.begin(), m_recorders.end(), from) != m_recorders.end();
        // The room vouches for the occupant's real address; the occupant is
        // known by it until it leaves.
        if (occupant && !record.realJid.empty()) {
            // Keyed by the sender's ParticipantKey, the same key the participant index uses, so
            // ForgetOccupant can erase it on leave.
            m_occupantJids[std::string(ParticipantKey(from))] = record.realJid;
        }
    }
    // Senders that are neither occupants nor listed recorders only feed onPresence. The user id is
    // the text before the first @, or the whole address when there is none; "bob@host/x" gives
    // "bob".
    if (!occupant && !listedRecorder) {
        // A contact's presence reports only whether that user is on line;
        // nothing from outside the joined room changes a participant.
        if (record.kind == Kind::Unavailable || record.kind == Kind::Available) {
            if (callback) {
                callback->onPresence(from.substr(0, from.find('@')), record.kind == Kind::Available);
            }
        } else if (const auto line = Repeated(from, "presence outside the room refused")) {
            LOG(WARNING) << "HandlePresence: presence from \"" << Clip(from) << "\", outside the joined room, ignored"
                         << line;
        }
        return true;
    }

    // Recording state comes from the service only: a recorder that it runs
    // announces itself with the recording child.
    if (record.kind == Kind::Recording) {
        if (!IsService(from)) {
            if (const auto line = Repeated(from, "recording presence refused")) {
                LOG(WARNING) << "HandlePresence: recording presence from \"" << Clip(from)
                             << "\", which is not the service, ignored" << line;
            }
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Listed once, so a repeated recording presence from the same address adds no
            // duplicate, yet onNotifyRecord fires again each time.
            if (!listedRecorder) {
                m_recorders.push_back(from);
            }
        }
        if (callback) {
            callback->onNotifyRecord(from, true);
        }
        return true;
    }

    // A recorder never becomes a participant; it may only say that it left.
    if (listedRecorder || Contains(from, "recorder")) {
        // Only a leave counts here, and only from a listed recorder or from the service.
        if (record.kind == Kind::Unavailable && (listedRecorder || IsService(from))) {
            const std::string resource = GetResource(from);
            bool nowEmpty = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // A listed sender is matched exactly. Otherwise the first stored recorder whose
                // address contains the sender's resource is removed. Example: unlisted
                // "room@conf/rec1" has resource "rec1", so it removes the first entry containing
                // "rec1".
                auto it = listedRecorder
                              ? std::find(m_recorders.begin(), m_recorders.end(), from)
                              : std::find_if(m_recorders.begin(), m_recorders.end(),
                                             [&](const std::string &r) { return Contains(r, resource.c_str()); });
                if (it != m_recorders.end()) {
                    m_recorders.erase(it);
                    // Recording is reported off only when the last recorder leaves; with two
                    // running, the first to leave stays silent.
                    nowEmpty = m_recorders.empty();
                }
            }
            if (nowEmpty && callback) {
                callback->onNotifyRecord(from, false);
            }
        }
        // Runs for every presence in this branch, but only the leave of an occupant forgets
        // anything.
        ForgetOccupant(from, record.kind == Kind::Unavailable);
        return true;
    }

    const std::string userId = from.substr(0, from.find('@'));
    if (record.kind == Kind::Unavailable) {
        // The list entry is removed only when present. The occupant record is dropped and
        // onPresence(false) fires in either case.
        if (HasUser(from)) {
            RemoveUser(from);
        }
        ForgetOccupant(from, true);
        if (callback) {
            callback->onPresence(userId, false);
        }
        return true;
    }
    if (record.kind == Kind::Available) {
        if (callback) {
            callback->onPresence(userId, true);
        }
        return true;
    }
    // Any other kind reaching this point is left unhandled and the stanza is not consumed.
    if (record.kind != Kind::Participant) {
        return false;
    }

    // Statistics are reported on each participant presence that carries them, before the list
    // merge and whether or not anything changed. Example: a download of -5 is sent as 0; the three
    // loss values pass unchanged.
    if (record.hasStats && callback) {
        // A negative bit rate is nonsense; it counts as none.
        const unsigned down = record.stats[0] > 0 ? static_cast<unsigned>(record.stats[0]) : 0u;
        const unsigned up = record.stats[1] > 0 ? static_cast<unsigned>(record.stats[1]) : 0u;
        callback->onStat(from, down, up, record.stats[2], record.stats[3], record.stats[4]);
    }

    // The moderator mark is the service's word, not the role that the
    // occupant declares.
    user_info &incoming = record.user;
    incoming.isModerator = IsNamedModerator(from);
    bool known = false;
    bool changed = false;
    user_info merged;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // For a known participant only these four fields are compared and copied; its streams stay
        // as they are, and an unchanged presence reports nothing.
        if (user_info *it = FindUserLocked(from)) {
            known = true;
            if (it->nickname != incoming.nickname || it->isModerator != incoming.isModerator ||
                it->audioMuted != incoming.audioMuted || it->videoMuted != incoming.videoMuted) {
                it->nickname = incoming.nickname;
                it->isModerator = incoming.isModerator;
                it->audioMuted = incoming.audioMuted;
                it->videoMuted = incoming.videoMuted;
                changed = true;
                merged = *it;
            }
        }
    }
    if (!known) {
        if (const auto line = Repeated(from, "participant added")) {
            LOG(INFO) << "====precense====AddUserList" << line;
        }
        // AddUserList takes the lock again. If another thread listed the sender in the meantime,
        // it merges instead of adding.
        AddUserList(incoming);
    } else if (changed) {
        if (const auto line = Repeated(from, "participant changed")) {
            LOG(INFO) << "====precense====UpdateUserList" << line;
        }
        // merged is a copy taken under the lock, so the callback runs on a snapshot after release.
        UpdateUserList(merged);
    }
    return true;
}

void TavroRtcSignal::ForgetOccupant(const std::string &from, bool left)
{
    // Does nothing unless the sender left and is a room occupant.
    if (!left || !IsOccupant(from)) {
        return;
    }
    bool annotating = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_occupantJids.erase(std::string(ParticipantKey(from)));
        // erase returns the count it removed, so annotating is true only when this sender had an
        // annotation open.
        annotating = m_openAnnotations.erase(from) > 0;
    }
    // Its open annotation ends with it: reported as its own "destroy" would
    // be, in order with its other annotation messages, so that the receiver
    // closes exactly the annotations counted open here.
    if (annotating) {
        if (TavroRtcCallback *callback = Callback()) {
            callback->onAnnotate("destroy", "", from);
        }
    }
}

void TavroRtcSignal::AddRecorder(const std::string &from)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Adds once, but reports on every call, like the recording branch of HandlePresence.
        if (std::find(m_recorders.begin(), m_recorders.end(), from) == m_recorders.end()) {
            m_recorders.push_back(from);
        }
    }
    if (TavroRtcCallback *callback = Callback()) {
        callback->onNotifyRecord(from, true);
    }
}

std::string TavroRtcSignal::GetResource(const std::string &jid)
{
    // The text after the last slash, or the whole address when it has none. Example: "r@c/a/b"
    // gives "b".
    const size_t slash = jid.rfind('/');
    return slash == std::string::npos ? jid : jid.substr(slash + 1);
}

bool TavroRtcSignal::HasUser(const std::string &jid) const
{
    // The entry is copied into a throwaway value only to learn whether it exists. FindUser takes
    // m_mutex, which is not recursive, so this must not be called while the mutex is held.
    user_info ignored;
    return FindUser(jid, ignored);
}

bool TavroRtcSignal::FindUser(const std::string &jid, user_info &out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const user_info *found = FindUserLocked(jid);
    if (!found) {
        return false;
    }
    // A copy is returned rather than a pointer, because the entry can move or vanish once the lock
    // is released.
    out = *found;
    return true;
}

const user_info *TavroRtcSignal::FindUserLocked(const std::string &jid) const
{
    // The caller must hold m_mutex. The index maps a ParticipantKey to a position in m_users, so
    // addresses with the same key find the same entry.
    const auto found = m_userIndex.find(std::string(ParticipantKey(jid)));
    return found == m_userIndex.end() ? nullptr : &m_users[found->second];
}

user_info *TavroRtcSignal::FindUserLocked(const std::string &jid)
{
    // The non-const form reuses the const lookup; the cast strips only the constness that the
    // static_cast added.
    return const_cast<user_info *>(static_cast<const TavroRtcSignal *>(this)->FindUserLocked(jid));
}

void TavroRtcSignal::AddUserLocked(const user_info &user)
{
    // The new position is the current size, taken before push_back appends at exactly that index.
    // emplace leaves an existing key untouched, so callers look the key up first.
    m_userIndex.emplace(std::string(ParticipantKey(user.userJid)), m_users.size());
    m_users.push_back(user);
}

void TavroRtcSignal::EraseUserLocked(const std::string &jid)
{
    const auto found = m_userIndex.find(std::string(ParticipantKey(jid)));
    if (found == m_userIndex.end()) {
        return;
    }
    const size_t index = found->second;
    m_userIndex.erase(found);
    // Erasing shifts every later entry down by one, so their positions are rewritten from the
    // erased slot on. Example: erasing position 1 of four moves entries 2 and 3 to positions 1 and
    // 2.
    m_users.erase(m_users.begin() + static_cast<std::ptrdiff_t>(index));
    for (size_t i = index; i < m_users.size(); ++i) {
        m_userIndex[std::string(ParticipantKey(m_users[i].userJid))] = i;
    }
}

void TavroRtcSignal::AddUserList(const user_info &user)
{
    user_info report;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        user_info *it = FindUserLocked(user.userJid);
        if (!it) {
            AddUserLocked(user);
            report = user;
        } else {
            // A merge keeps known values. A stream replaces the stored one only when its label is
            // non-empty, and the nickname and three flags only when the nickname is non-empty.
            if (!user.video.label.empty()) {
                it->video = user.video;
            }
            if (!user.screen.label.empty()) {
                it->screen = user.screen;
            }
            if (!user.nickname.empty()) {
                it->nickname = user.nickname;
                it->isModerator = user.isModerator;
                it->audioMuted = user.audioMuted;
                it->videoMuted = user.videoMuted;
            }
            // The whole merged entry is reported, so that a stream that
            // arrives after the presence keeps the nickname and flags.
            report = *it;
        }
    }
    if (const auto line = Repeated(user.userJid, "participant listed")) {
        LOG(INFO) << "AddUserList====" << Clip(user.userJid) << ",name==" << Clip(user.nickname)
                  << ",label==" << Clip(report.video.label) << line;
    }
    UpdateUserList(report);
}

void TavroRtcSignal::UpdateUserList(user_info user)
{
    // Applied to the reported copy only, so the stored entry keeps its nickname. Either prefix has
    // its first six characters replaced by "tel:". Example: "sip:6812" becomes "tel:12".
    if (StartsWith(user.nickname, "sip:68") || StartsWith(user.nickname, "sip:69")) {
        user.nickname.replace(0, 6, "tel:");
    }
    if (TavroRtcCallback *callback = Callback()) {
        callback->onUpdateUserList(user);
    }
}

void TavroRtcSignal::SetUserScreen(const std::string &jid, const stream_info &stream)
{
    user_info report;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        user_info *it = FindUserLocked(jid);
        // An address not yet listed is ignored: its screen is neither stored nor reported.
        if (!it) {
            return;
        }
        it->screen = stream;
        report = *it;
    }
    UpdateUserList(report);
}

void TavroRtcSignal::RemoveUser(const std::string &jid)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        EraseUserLocked(jid);
    }
    // onRemoveUserList fires even when no entry was found to erase.
    if (TavroRtcCallback *callback = Callback()) {
        callback->onRemoveUserList(jid);
    }
}
