// XML namespaces of the stanzas. Outbound stanzas carry them in full; inbound
// matching of the service's own extensions looks for words inside them.
#pragma once

namespace rtc_ns {

// Default namespace set on the root of outbound presence stanzas, both the room presence and the
// unavailable presence.
inline constexpr const char kClient[] = "jabber:client";

// Namespace of the conference child, both in the join request sent to the focus and in the leave
// request sent to the room.
inline constexpr const char kFocus[] = "http://jitsi.org/protocol/focus";
// The room presence's user-agent, audiomuted, videomuted and stats children take these four
// namespaces, one each.
inline constexpr const char kUserAgent[] = "http://jitsi.org/jitmeet/user-agent";
inline constexpr const char kAudio[] = "http://jitsi.org/jitmeet/audio";
inline constexpr const char kVideo[] = "http://jitsi.org/jitmeet/video";
inline constexpr const char kStats[] = "http://jitsi.org/jitmeet/stats";

// Namespace of the x wrapper that holds the whole own state in the room presence.
inline constexpr const char kOfmeet[] = "http://igniterealtime.org/protocol/ofmeet";
inline constexpr const char kAppshare[] = "http://igniterealtime.org/protocol/appshare";
inline constexpr const char kAnnotate[] = "http://igniterealtime.org/protocol/annotate";
inline constexpr const char kHardremove[] = "http://igniterealtime.org/protocol/hardremove";
inline constexpr const char kEndpoint[] = "http://igniterealtime.org/protocol/endpoint";
inline constexpr const char kStreamssrc[] = "http://igniterealtime.org/protocol/streamssrc";
inline constexpr const char kGrantAdmin[] = "http://igniterealtime.org/protocol/grantAdmin";
inline constexpr const char kEject[] = "http://igniterealtime.org/protocol/eject";
inline constexpr const char kRinging[] = "http://igniterealtime.org/protocol/ringing";

// Namespace of the nick child inside the room presence's x element.
inline constexpr const char kNick[] = "http://jabber.org/protocol/nick";
// The room's own record of an occupant (its real address in the item's jid).
inline constexpr const char kMucUser[] = "http://jabber.org/protocol/muc#user";
// Namespace of the media child that lists the own sources by type, ssrc and direction.
inline constexpr const char kMedia[] = "http://estos.de/ns/mjs";

// Jingle session namespaces: the core first, then its RTP application, grouping, DTLS, feedback,
// header extension and transport sub-namespaces.
inline constexpr const char kJingle[] = "urn:xmpp:jingle:1";
inline constexpr const char kJingleRtp[] = "urn:xmpp:jingle:apps:rtp:1";
inline constexpr const char kJingleSsma[] = "urn:xmpp:jingle:apps:rtp:ssma:0";
inline constexpr const char kJingleGrouping[] = "urn:xmpp:jingle:apps:grouping:0";
inline constexpr const char kJingleDtls[] = "urn:xmpp:jingle:apps:dtls:0";
inline constexpr const char kJingleRtcpFb[] = "urn:xmpp:jingle:apps:rtp:rtcp-fb:0";
inline constexpr const char kJingleRtpHdrext[] = "urn:xmpp:jingle:apps:rtp:rtp-hdrext:0";
inline constexpr const char kJingleIceUdp[] = "urn:xmpp:jingle:transports:ice-udp:1";
inline constexpr const char kJingleDtlsSctp[] = "urn:xmpp:jingle:transports:dtls-sctp:1";

inline constexpr const char kRayo[] = "urn:xmpp:rayo:1";

} // namespace rtc_ns
