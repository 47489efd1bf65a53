// The signalling client behind TavroRtcSdkInterface.
//
// Threads: the transport's I/O thread runs the whole inbound path (on_message
// and every Handle* function below) and raises the callbacks. The interface
// operations are called from the facade's threads (GUI, ping, media engine);
// their frames are queued for the I/O thread, which alone writes to the
// connection, in the order they were sent; no operation waits for that
// thread (CWebsocket.h). m_mutex guards every text, record and list field
// below (m_server ... m_openAnnotations): read them through the getters, or take m_mutex for a short copy or update.
// m_mutex is never held across a callback, a send or a call of another member that takes it. m_callback is atomic;
// m_repeats has its own lock.
//
// Source files: the client's lifecycle and transport operations are in
// TavroRtcSignal.cpp, stanza helpers in rtc_stanza.cpp (and the shared XML
// and address helpers in rtc_xml.h), the inbound dispatch
// in rtc_dispatch.cpp; room and presence in rtc_presence.cpp, Jingle in
// rtc_jingle.cpp (inbound) and rtc_jingle_local.cpp (local answer, candidates
// and sources), conference control in rtc_control.cpp, whiteboard and
// annotation in rtc_whiteboard.cpp.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <tinyxml2.h>

#include "CWebsocket.h"
#include "TavroRtcSdk/TavroRtcSdkInterface.h"
#include "tavro_text/repeated_lines.h"

class TavroRtcSignal : public TavroRtcSdkInterface {
public:
    TavroRtcSignal();
    ~TavroRtcSignal() override;
    TavroRtcSignal(const TavroRtcSignal &) = delete;
    TavroRtcSignal &operator=(const TavroRtcSignal &) = delete;

    // ---- TavroRtcSdkInterface, in its order ----
    void SetCallback(TavroRtcCallback *callback) override;
    int ConnectToServer(const std::string &server, const std::string &port, const std::string &uid,
                        const std::string &domain, const std::string &endpoint, const std::string &t) override;
    int JoinConference(const std::string &ownJid, const std::string &roomJid, const std::string &nickname,
                       const conference_info *conference) override;
    int leave() override;
    int unavailable() override;
    int Disconnect() override;
    int SendPing() override;
    size_t UnsentBytes() const override;
    int SendGroupMessage(const std::string &body, const std::string &text, const std::string &nickname) override;
    int SendSourceAdd(const std::string &label, const std::string &sdp) override;
    int SendSourceRemove(const std::string &label) override;
    int SendHardRemove(const std::string &label) override;
    int SendSessionAccept(const std::string &sdp) override;
    int presence(presence_info info, int withRecord) override;
    int SendICE(const std::string &mid, int mlineIndex, const std::string &candidate, const std::string &pwd,
                const std::string &hash, const std::string &fingerprint) override;
    int SendGrantAdmin(const std::string &jid) override;
    int sendModerator(const std::string &text) override;
    int SendSip(const std::string &gatewayJid, const std::string &number, const std::string &password) override;
    int SendEndSip(const std::string &gatewayJid, const std::string &number) override;
    int audioMute(const std::string &jid, bool mute) override;
    int videoMute(const std::string &jid, bool mute) override;
    int SendKickout(const std::string &jid) override;
    int SendRingCall(const std::string &to, const std::string &type, const std::string &roomID,
                     const std::string &nickname, int callType, int isCaller, const std::string &createTime,
                     const std::string &meetPassword) override;
    std::string GetScreenLabel() override;
    int SendWhiteboard(const std::string &action, const std::string &type, const std::string &message) override;
    int SendAnnotate(const std::string &action, const std::string &type, const std::string &message,
                     const std::string &to) override;
    int SendChatMessage(const std::string &nickname, const std::string &body) override;

    // ---- transport (TavroRtcSignal.cpp) ----
    // Installed as the transport's network-error handler.
    void onNetworkError();
    // The registered callback or null; events without one are dropped.
    TavroRtcCallback *Callback() const { return m_callback.load(); }

    // Locked copies of the shared texts.
    std::string Server() const;
    std::string Uid() const;
    std::string Endpoint() const;
    std::string OwnJid() const;
    std::string RoomJid() const;
    std::string Title() const;
    // Where the last conference request went (set by JoinConference). Jingle
    // requests are taken only from this focus.
    std::string FocusJid() const;
    // The moderator that the service named: the create-or-join answer's
    // moderatorJid, replaced by each "moderator" conference control that the
    // service sends.
    std::string ModeratorJid() const;
    std::string Initiator() const;
    std::string Sid() const;
    // The Jingle session with the focus, read as one copy: its initiator
    // (the "to" of the client's own Jingle messages) and its id.
    struct JingleSession {
        std::string initiator;
        std::string sid;
    };
    // The session that runs now: false while none does, that is before the
    // focus's session-initiate of the joined conference, and from the leave
    // (or the next JoinConference) on. The client's own Jingle messages go
    // out only in a running session, built from this one copy, so an answer
    // or a candidate that the media engine makes late never carries a
    // closed session or an empty one.
    bool RunningSession(JingleSession &out) const;
    // True from leave() until the next JoinConference: the room's Jingle is
    // refused then.
    bool RoomLeft() const;

    // ---- stanza helpers (rtc_stanza.cpp) ----
    // xmlns "jabber:client", type, to, id, from.
    static void SetIqHeader(tinyxml2::XMLElement *element, const std::string &to, const std::string &type,
                            const std::string &from);
    // xmlns "urn:xmpp:jingle:1", sid, action, then initiator and responder when not empty.
    static void SetJingleHeader(tinyxml2::XMLElement *jingle, const std::string &sid, const std::string &action,
                                const std::string &initiator, const std::string &responder);
    // name, then value.
    static void AddProperty(tinyxml2::XMLElement *element, const std::string &name, const std::string &value);
    // rand() % 100000 right after srand(time in seconds): the number of iq
    // ids ("%d:win") and of Jingle candidate ids.
    static int TimeSeededNumber();
    static std::string NewIqId();
    // The stanza text as sent: tinyxml2's default (indented) print.
    static std::string PrintStanza(const tinyxml2::XMLDocument &doc);
    // The text with passwords and ICE passwords replaced by "***", for logs.
    // One pass over the text, its cost linear in the text's length.
    static std::string RedactSecrets(const std::string &text);
    // RedactSecrets of as much of the text as a log line keeps (a long text
    // is cut, and its length is added).
    static std::string RedactForLog(const std::string &text);
    // True when informational log lines are written at all (lines that are
    // not written are not built either).
    static bool InfoLogged();
    // Whether a log line that repeats (a kind of refusal, a kind of inbound
    // stanza) about this sender is written now: once per sender, kind and
    // interval (tavro_text::kRepeatInterval), the next one with the count of
    // those left out. An occupant of the joined room is told apart by its
    // address in the room, any other sender by its bare address.
    tavro_text::RepeatedLine Repeated(const std::string &from, const std::string &kind) const;
    // How often a repeating line is written (tests).
    void SetRepeatInterval(std::chrono::steady_clock::duration interval) { m_repeats.SetInterval(interval); }
    // Hands one stanza to the transport: 0, -1 or -2. A stanza that holds
    // what XML does not allow (StanzaRefused) is refused with -1 and never
    // reaches the connection, which stays open.
    int SendStanza(const std::string &text);
    // True, with a log line, when the stanza text holds invalid UTF-8 or a
    // character outside XML's Char set, as bytes or as a character
    // reference: a service would close the user's stream for it, and the
    // WebSocket refuses a text frame that is not UTF-8.
    static bool StanzaRefused(const std::string &text, const char *operation);
    // The transport's part of SendStanza, without the check. Virtual so that
    // tests can take the frames without a connection, or send what the
    // client itself never would.
    virtual int SendFrame(const std::string &text);

    // ---- inbound dispatch (rtc_dispatch.cpp) ----
    // Installed as the transport's message handler; runs on the I/O thread.
    void on_message(const std::string &text);
    // True when the frame is the service's keep-alive answer.
    static bool IsKeepAliveAnswer(const std::string &text);
    bool HandleIq(const tinyxml2::XMLDocument &doc);
    bool HandleMessage(const tinyxml2::XMLDocument &doc);

    // The Handle* functions below are offered their stanzas by the dispatch.
    // They are virtual so that tests can watch the dispatch's order; what
    // a presence or session-initiate says is read by the pure functions of
    // rtc_inbound.h, which the tests call directly.

    // ---- room, presence and participants (rtc_presence.cpp) ----
    virtual bool HandlePresence(const tinyxml2::XMLDocument &doc);
    // A Rayo reference 301 from the service: a recorder joined (iq's from).
    void AddRecorder(const std::string &from);
    // Drops an occupant's real address once it left the room (left true),
    // and ends its open annotation with a "destroy" to the callback.
    void ForgetOccupant(const std::string &from, bool left);
    static std::string GetResource(const std::string &jid);
    bool HasUser(const std::string &jid) const;
    // Copy of the first participant with the resource of jid.
    bool FindUser(const std::string &jid, user_info &out) const;
    void AddUserList(const user_info &user);
    void UpdateUserList(user_info user);
    void SetUserScreen(const std::string &jid, const stream_info &stream);
    void RemoveUser(const std::string &jid);

    // ---- Jingle from the focus (rtc_jingle.cpp) ----
    virtual bool HandleJingle(const tinyxml2::XMLDocument &doc, const std::string &text);
    int SessionInitToSDP(const std::string &text, std::string &offer);
    int ParseSourceAdd(const std::string &text, std::vector<source_info> &sources);
    int ParseSourceRemove(const std::string &text, std::vector<source_info> &sources);
    // The same conversions of a document already parsed (the dispatch's);
    // textSize is the frame's length, a hint for the offer's size.
    int SessionInitFromDocument(const tinyxml2::XMLDocument &doc, size_t textSize, std::string &offer);
    int SourceAddFromDocument(const tinyxml2::XMLDocument &doc, std::vector<source_info> &sources);
    int SourceRemoveFromDocument(const tinyxml2::XMLDocument &doc, std::vector<source_info> &sources);

    // ---- own Jingle messages (rtc_jingle_local.cpp) ----
    // The messages of the session as it stands (whatever it is); the send
    // operations build them for the running session alone.
    int SDPToSessionAccept(const std::string &answer, std::string &message);
    int SDPToTransportInfo(const std::string &sdp, std::string &message, const std::string &mid, const std::string &pwd,
                           const std::string &hash, const std::string &fingerprint);
    int SDPToSessionAccept(const JingleSession &session, const std::string &answer, std::string &message);
    int SDPToTransportInfo(const JingleSession &session, const std::string &sdp, std::string &message,
                           const std::string &mid, const std::string &pwd, const std::string &hash,
                           const std::string &fingerprint);
    bool FindLocalSource(const std::string &label, source_info &out) const;
    static std::vector<std::string> SplitString(const std::string &text, const std::string &delimiter);

    // ---- conference control (rtc_control.cpp) ----
    // presence() with a copy of m_presence and withRecord 0.
    int ResendPresence();
    // Who sent an inbound stanza, as far as the client can vouch for it. A
    // joined room's occupant is known by the real address that the room's
    // presence gave it (RealJidOf), never by its nickname or endpoint; any
    // other sender by its own address, which the server stamps.
    // The real address of a sender: for an occupant of the joined room the
    // item jid of its room presence (empty while none arrived), otherwise the
    // address itself.
    std::string RealJidOf(const std::string &from) const;
    // The focus: the address that the conference record named (by its bare
    // address), directly or as the room occupant whose real address it is.
    bool IsFocus(const std::string &from) const;
    // The service's components: a real address without a node (the server
    // and its components), or the focus.
    bool IsService(const std::string &from) const;
    // The joined room's occupants (bare address equals the room address).
    bool IsOccupant(const std::string &from) const;
    // The moderator that the service named, matched by real address.
    bool IsNamedModerator(const std::string &from) const;
    // The same test against a given moderator address: the sender's real
    // address equals it (its bare address, when the moderator is named by a
    // bare address).
    bool IsModerator(const std::string &from, const std::string &moderator) const;
    // True when a mute, kick-out, grant, conference control or nickname
    // change from this sender may act: the service or the named moderator.
    // A role that a participant declares in its own presence counts for
    // nothing here.
    bool MayControl(const std::string &from) const;
    // This client's own address in the joined room (the room's address and
    // the own endpoint). The room hands this client's group chat, whiteboard
    // and annotation messages back from it, and those alone are the user's:
    // a second member that the room let take the same endpoint speaks from
    // it too. So the address vouches for no one (RealJidOf gives nothing for
    // it), and a message from it counts as the user's only when it is the
    // echo of a sending that this client noted (TakeOwnEcho).
    bool IsOwnOccupant(const std::string &from) const;
    // What tells an echo from another message: the kind of the message's
    // chat body, whiteboard or annotation child and that child's texts;
    // empty for any other message.
    static std::string EchoKey(const tinyxml2::XMLElement *message);
    // Sends a group chat, whiteboard or annotation message to the room,
    // noting it first as one whose echo is awaited (at most kAwaitedEchoes
    // are kept, the oldest dropped); a failed sending is forgotten again.
    int SendNotedToRoom(const std::string &text);
    // True, once per noted sending, when a group chat from the own address in
    // the room is the echo of it.
    bool TakeOwnEcho(const tinyxml2::XMLElement *message);
    static constexpr size_t kAwaitedEchoes = 256;
    // Sets each participant's isModerator to whether it is the named
    // moderator and reports those that changed.
    void RefreshModeratorMarks();
    // iq: conference type "kickout".
    virtual void HandleConferenceKickout(const tinyxml2::XMLElement *iq, const tinyxml2::XMLElement *conference);
    // iq: conferenceCtrl child.
    virtual void HandleConferenceCtrl(const tinyxml2::XMLElement *iq, const tinyxml2::XMLElement *ctrl);
    // iq: Rayo ref with a uri other than 301 (from the service).
    virtual void HandleSipRef(const tinyxml2::XMLElement *iq, int uri);
    // iq: mute child with an xmlns, meant for this endpoint.
    virtual void HandleMute(const tinyxml2::XMLElement *iq, const tinyxml2::XMLElement *mute);
    // groupchat from the focus with a "stage" body.
    virtual void HandleStage(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body);
    // groupchat or chat with a nick child and a plain body. A group chat
    // counts only from an occupant of the joined room whose presence named
    // it (or this client's own echo) and is reported under that presence's
    // nickname; a chat only from the service (under its nick) or from a
    // participant, by occupant or real address (under its nickname).
    virtual void HandleChat(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body,
                            const tinyxml2::XMLElement *nick);
    // chat with a ringing call child. An "accept" acts only from a peer
    // that this client invited, a "join" only from a peer whose invitation
    // this client accepted, a "processed" only from the own bare address.
    virtual void HandleRingCall(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *call);
    // chat bodies by namespace word.
    virtual void HandleGrantAdmin(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body);
    virtual void HandleEject(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body);
    virtual void HandleChangeNickname(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body);
    virtual void HandleHandsUp(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body);

    // ---- whiteboard and annotation (rtc_whiteboard.cpp) ----
    virtual bool HandleAppShare(const tinyxml2::XMLDocument &doc);
    // True when a whiteboard (annotation false) or annotation message from
    // this sender reaches the program: a latecomer's "getInit" from any
    // occupant; anything else from the named moderator, an annotation also
    // from the participant whose sources show a shared screen.
    // The echo of this client's own drawing (ownEcho) is judged as the
    // user's.
    bool MayDraw(const std::string &from, bool annotation, const std::string &action, const std::string &url,
                 bool ownEcho = false) const;
    // Notes that this sender's annotation opens ("create", true: false when
    // it is open already) or closes (false).
    bool NoteAnnotation(const std::string &from, bool create);
    // Ends the open annotations of the given senders as their own "destroy"
    // would (each reported through onAnnotate), so that the program drops
    // their layers whenever this library stops counting them open.
    void EndAnnotations(const std::vector<std::string> &senders);
    // The url of an action "message" (type T, message M).
    static std::string WrapDrawMessage(const std::string &element, const std::string &type, const std::string &message);

protected:
    // The participant list with its index; each needs m_mutex. Find: the
    // participant with the resource of jid, or null.
    const user_info *FindUserLocked(const std::string &jid) const;
    user_info *FindUserLocked(const std::string &jid);
    void AddUserLocked(const user_info &user);
    void EraseUserLocked(const std::string &jid);
    // RealJidOf and IsModerator for a caller that holds m_mutex.
    std::string RealJidOfLocked(const std::string &from) const;
    bool IsModeratorLocked(const std::string &from, const std::string &moderator) const;

    // Stops the transport's I/O thread. A subclass whose overrides use its own
    // members calls it in its destructor.
    void StopTransport() { m_websocket.Shutdown(); }

    std::string m_server;
    std::string m_uid;
    std::string m_endpoint;
    std::string m_ownJid;
    std::string m_roomJid;
    std::string m_title;
    std::string m_focusJid;
    std::string m_moderatorJid;
    std::string m_previousModeratorJid; // the one that the last naming replaced
    std::string m_initiator;
    std::string m_sid;
    bool m_roomLeft = false; // leave() since the last JoinConference (under m_mutex)
    mutable std::mutex m_mutex;
    std::string m_screenLabel;
    std::atomic<TavroRtcCallback *> m_callback{nullptr};
    CWebsocket m_websocket;
    presence_info m_presence;
    std::map<std::string, source_info> m_localSources;
    // Bare addresses of the peers of pending ringing calls: those this
    // client invited, and those whose invitation it accepted.
    std::set<std::string> m_invitedPeers;
    std::set<std::string> m_acceptedPeers;
    // The joined room's occupants' real addresses (their room presence's
    // item jid), by resource.
    std::unordered_map<std::string, std::string> m_occupantJids;
    std::vector<user_info> m_users; // in arrival order
    // Each participant's index in m_users, by resource (its identity).
    std::unordered_map<std::string, size_t> m_userIndex;
    std::vector<std::string> m_recorders;
    // The echo keys of this client's sendings to the room whose echo has not
    // come back yet, oldest first.
    std::deque<std::string> m_awaitedEchoes;
    // The senders whose annotation is open: from its "create" until its
    // "destroy", or until the sender leaves the room, loses the moderator
    // role, or her shared screen goes, or this client joins or leaves (each
    // of these reported as her "destroy", EndAnnotations).
    std::set<std::string> m_openAnnotations;
    mutable tavro_text::RepeatedLines m_repeats; // its own lock
};
