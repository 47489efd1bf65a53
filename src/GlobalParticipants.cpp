// The participants map of the current conference and the presence map of the
// contacts.
//
// Threads: the SDK callback bridge adds and removes participants on the
// signalling thread; the GUI thread looks them up and empties the map when the
// conference is left. Each map has its own mutex, held only while the map is
// read or changed (never while logging or calling out).

#include "CGlobalInstance.h"
#include "LogHandler.h"

#include <QDebug>

#include <cctype>
#include <mutex>

namespace {

// Participants keyed by the resource of their address, in byte-wise key order.
std::mutex g_userListMutex;
// The key comes from getResource, so two addresses that share a resource collapse into one entry.
// The later add or update replaces the earlier one.
std::map<std::string, user_info> g_userList;

// Contacts' online state keyed by user id.
std::mutex g_presenceMutex;
std::map<std::string, bool> g_presenceMap;

} // namespace

void CGlobalInstance::updateUserList(const user_info &user)
{
    // The key is derived before the lock is taken, so the mutex is held only for the map work
    // itself.
    const std::string key = getResource(user.userJid);
    // Set inside the lock and read after it. This lets logging happen with the mutex released.
    bool added = false;
    {
        std::lock_guard<std::mutex> lock(g_userListMutex);
        auto it = g_userList.find(key);
        if (it == g_userList.end()) {
            g_userList.emplace(key, user);
            added = true;
        } else {
            // An update replaces the whole record, not single fields. A repeat add for a known key
            // is silent and is never logged as an add.
            it->second = user;
        }
    }
    if (added) {
        // Only a new key is logged, and only when LogHandler::repeated returns a usable value for
        // this address and tag.
        if (const auto line = LogHandler::repeated(user.userJid, "updateUserList add")) {
            qDebug().noquote() << "updateUserList add==" << LogHandler::logged(user.nickname)
                               << LogHandler::logged(user.userJid) << line;
        }
    }
}

void CGlobalInstance::removeUserFromList(const std::string &jid)
{
    bool removed;
    {
        std::lock_guard<std::mutex> lock(g_userListMutex);
        // erase returns the number of entries removed, 0 or 1. An unknown or already removed
        // address gives false and logs nothing.
        removed = g_userList.erase(getResource(jid)) > 0;
    }
    if (removed) {
        if (const auto line = LogHandler::repeated(jid, "removeUserFromList")) {
            qDebug().noquote() << "removeUserFromList remove == " + LogHandler::logged(jid) << line;
        }
    }
}

void CGlobalInstance::clearUserList()
{
    std::lock_guard<std::mutex> lock(g_userListMutex);
    // After this, isLostModerator returns true and every lookup misses until participants are
    // added again.
    g_userList.clear();
}

std::map<std::string, user_info> CGlobalInstance::getUserList()
{
    std::lock_guard<std::mutex> lock(g_userListMutex);
    // Returns the map by value, so callers get a snapshot they can iterate without holding the
    // mutex. Later adds and removes do not show in it.
    return g_userList;
}

std::string CGlobalInstance::getNicknameByJid(const std::string &jid)
{
    const std::string key = getResource(jid);
    std::lock_guard<std::mutex> lock(g_userListMutex);
    auto it = g_userList.find(key);
    // An unknown participant yields an empty nickname, not an error.
    return it == g_userList.end() ? std::string() : it->second.nickname;
}

bool CGlobalInstance::isTelUser(const std::string &jid)
{
    // Both tests must pass. An unknown participant has an empty nickname, so it is never a tel
    // user. This takes g_userListMutex through getNicknameByJid, and std::mutex is not recursive,
    // so it must not be called while that lock is held.
    return jid.find("gateway") != std::string::npos && getNicknameByJid(jid).find("tel:") != std::string::npos;
}

std::string CGlobalInstance::getVideoLabel(const std::string &resource, const std::string &ssrc, std::string &jid,
                                           std::string &nickname, bool &videoMuted)
{
    std::lock_guard<std::mutex> lock(g_userListMutex);
    // resource is used as the key directly, without getResource, so callers must pass the resource
    // form.
    auto it = g_userList.find(resource);
    // A stale SSRC counts as a miss. On a miss the output arguments are left as they were and the
    // empty label is returned.
    if (it == g_userList.end() || it->second.video.ssrc != ssrc) {
        return std::string();
    }
    jid = it->second.userJid;
    nickname = it->second.nickname;
    videoMuted = it->second.videoMuted;
    return it->second.video.label;
}

bool CGlobalInstance::getParticipant(const std::string &resource, std::string &jid, std::string &nickname,
                                     bool &videoMuted)
{
    std::lock_guard<std::mutex> lock(g_userListMutex);
    const auto it = g_userList.find(resource);
    if (it == g_userList.end()) {
        // The outputs are written only on success. A false return leaves them as they were.
        return false;
    }
    jid = it->second.userJid;
    nickname = it->second.nickname;
    videoMuted = it->second.videoMuted;
    return true;
}

int CGlobalInstance::getLabelBySsrc(const std::string &ssrc, std::string &label, std::string &nickname, bool screen)
{
    std::lock_guard<std::mutex> lock(g_userListMutex);
    // A linear scan that stops at the first participant whose chosen stream (screen or camera) has
    // this SSRC. On a miss it returns -1 and leaves label and nickname untouched.
    for (const auto &entry : g_userList) {
        const stream_info &stream = screen ? entry.second.screen : entry.second.video;
        if (stream.ssrc == ssrc) {
            nickname = entry.second.nickname;
            label = stream.label;
            return 0;
        }
    }
    return -1;
}

bool CGlobalInstance::isVideoMuted(const std::string &label)
{
    std::lock_guard<std::mutex> lock(g_userListMutex);
    for (const auto &entry : g_userList) {
        // The first participant whose camera label equals the argument decides the result. No
        // match reads as not muted.
        if (entry.second.video.label == label) {
            return entry.second.videoMuted;
        }
    }
    return false;
}

bool CGlobalInstance::isLostModerator()
{
    std::lock_guard<std::mutex> lock(g_userListMutex);
    for (const auto &entry : g_userList) {
        if (entry.second.isModerator) {
            return false;
        }
    }
    // Also true for an empty map, for example after clearUserList.
    return true;
}

// The presence map's key: the user id in lower case.
static std::string presenceKey(const std::string &userId)
{
    // Lower-casing makes lookups case-insensitive: "Alice@X" and "alice@x" share one entry.
    std::string key = userId;
    for (char &c : key) {
        // The cast to unsigned char keeps std::tolower defined for bytes above 127. Those bytes
        // are mapped by the current C locale.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

void CGlobalInstance::setUserPresence(const std::string &userId, bool online)
{
    const std::string key = presenceKey(userId);
    std::lock_guard<std::mutex> lock(g_presenceMutex);
    // Overwrites any earlier state for the user.
    g_presenceMap[key] = online;
}

void CGlobalInstance::addUserPresence(const std::string &userId, bool online)
{
    const std::string key = presenceKey(userId);
    std::lock_guard<std::mutex> lock(g_presenceMutex);
    // emplace keeps an existing entry, so this only fills in users not seen before and never
    // changes a known state.
    g_presenceMap.emplace(key, online);
}

bool CGlobalInstance::getUserPresence(const std::string &userId)
{
    const std::string key = presenceKey(userId);
    std::lock_guard<std::mutex> lock(g_presenceMutex);
    auto it = g_presenceMap.find(key);
    // A user never added reads as offline.
    return it != g_presenceMap.end() && it->second;
}
