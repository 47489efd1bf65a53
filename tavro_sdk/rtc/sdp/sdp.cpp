/*
 * Parses session description text into a tree of line records. parse cuts the text into lines with
 * forEachLine, refills one LineReader for each line and passes it to parseLine. parseLine picks a
 * reader by the line's first letter, and that reader moves the reader's cursor field by field
 * through nextToken. The numeric and enum helpers throw ParseException; readLine and readAttribute
 * catch it, so a bad line is logged and dropped and the parse goes on. A media record goes under
 * the root and opens a section, and each other record goes under the current section, which is the
 * root until the first media line.
 */
#include "sdp/sdp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include <glog/logging.h>

namespace sdp {

namespace {

constexpr size_t kNpos = std::string::npos;

// Position of the first c in line at or after from, or the line's size.
// Tokens are short, so a plain loop beats a library search here.
size_t findFrom(const std::string &line, size_t from, char c)
{
    const char *const data = line.data();
    const size_t size = line.size();
    // Stops at size when c is absent, so callers compare the result with size to tell "found" from
    // "ran off the end".
    while (from < size && data[from] != c)
        ++from;
    return from;
}

// The next token as a view into the reader's line; same rules as readToken.
std::string_view nextToken(LineReader &reader, char delimiter)
{
    const std::string &line = reader.line;
    const size_t size = line.size();
    // An exhausted line yields empty tokens on every further call rather than an error; only
    // nonEmptyToken turns that into a throw.
    if (reader.cursor >= size) {
        reader.cursor = size;
        return {};
    }
    const size_t start = reader.cursor;
    const size_t stop = findFrom(line, start, delimiter);
    // Steps past the delimiter. Example: line "a b", cursor 0, delimiter ' ' gives stop 1, token
    // "a", cursor 2; the next call gives stop 3 (size), token "b", cursor 3.
    reader.cursor = stop < size ? stop + 1 : size;
    // The view points into reader.line and is valid only until parse assigns the next line, so
    // every caller copies or compares it at once.
    return std::string_view(line.data() + start, stop - start);
}

std::string_view nonEmptyToken(LineReader &reader)
{
    // Two spaces in a row give an empty token here, and the field is refused.
    const std::string_view token = nextToken(reader, ' ');
    if (token.empty())
        throw ParseException("Token is empty");
    return token;
}

// Decimal value of the next token, at most max. Numbers that do not fit are
// refused rather than wrapped.
uint64_t readNumber(LineReader &reader, uint64_t max, const char *readerName)
{
    const std::string_view token = nonEmptyToken(reader);
    if (!isNumeric(token)) {
        VLOG(1) << readerName << " " << token;
        throw ParseException("Token is not numeric.");
    }
    uint64_t value = 0;
    for (const char c : token) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // value*10+digit fits in max exactly when value <= (max-digit)/10 in integer division.
        // With max 65535: value 6553 and digit 5 give 65530/10 = 6553, so 65535 is accepted; digit
        // 6 gives 65529/10 = 6552, so 65536 is refused.
        if (value > (max - digit) / 10)
            throw ParseException("Number out of range");
        value = value * 10 + digit;
    }
    return value;
}

// Ports are kept in 16 bits; a larger number is refused, not cut down.
uint16_t readPort(LineReader &reader)
{
    return static_cast<uint16_t>(readNumber(reader, std::numeric_limits<uint16_t>::max(), "readInt"));
}

// Checks the line letter and moves the cursor just past the first "=".
bool startLine(LineReader &reader, char letter)
{
    if (reader.line.empty() || reader.line[0] != letter)
        return false;
    // Without an "=" the cursor goes to the end, so every field reads as empty and any required
    // field throws.
    const size_t equals = findFrom(reader.line, 0, '=');
    reader.cursor = equals < reader.line.size() ? equals + 1 : reader.line.size();
    return true;
}

void logDropped(const std::exception &error)
{
    LOG(WARNING) << "Error: " << error.what();
}

// Common frame of the line readers: letter check, record, fields; a line
// whose fields do not read is logged and dropped.
template <typename Record, typename Make, typename Fill>
std::unique_ptr<Record> readLine(LineReader &reader, char letter, Make make, Fill fill)
{
    if (!startLine(reader, letter))
        return nullptr;
    try {
        // make sits inside the try, so a throw while building the record also drops only this
        // line.
        std::unique_ptr<Record> record = make();
        fill(*record);
        return record;
    } catch (const std::exception &error) {
        logDropped(error);
        return nullptr;
    }
}

template <typename Record, typename Fill>
std::unique_ptr<Record> readSimple(LineReader &reader, char letter, Fill fill)
{
    return readLine<Record>(
        reader, letter, [] { return std::make_unique<Record>(); }, fill);
}

std::unique_ptr<TextLine> readText(LineReader &reader, char letter, LineType type)
{
    return readLine<TextLine>(
        reader, letter, [type] { return std::make_unique<TextLine>(type); },
        [&reader](TextLine &record) { record.text = readToken(reader, ' '); });
}

void skipBlanks(LineReader &reader)
{
    while (reader.cursor < reader.line.size() && reader.line[reader.cursor] == ' ')
        ++reader.cursor;
}

std::unique_ptr<AttributeLine> readAttributeFields(LineReader &reader)
{
    // The name ends at the first ":". A line such as "a=sendrecv" has no colon, so the whole rest
    // becomes the name, the cursor reaches the end, and the line falls through to Other with an
    // empty value.
    const std::string_view name = nextToken(reader, ':');
    skipBlanks(reader);

    if (name == "rtcp") {
        auto record = std::make_unique<RtcpAttribute>();
        record->port = readPort(reader);
        record->netType = readNetType(reader);
        record->addrType = readAddrType(reader);
        record->address = readToken(reader, ' ');
        return record;
    }
    if (name == "candidate") {
        auto record = std::make_unique<CandidateAttribute>();
        record->foundation = readToken(reader, ' ');
        record->component = readInt(reader);
        record->transport = readToken(reader, ' ');
        record->priority = readU64(reader);
        record->address = readToken(reader, ' ');
        record->port = readInt(reader);
        // These keyed fields are searched for in the whole line, not from the cursor, so their
        // order on the line does not matter. A key that is missing gives an empty string, not an
        // error.
        record->candidateType = readKeyValue(reader, "typ");
        record->generation = readKeyValue(reader, "generation");
        record->ufrag = readKeyValue(reader, "ufrag");
        record->networkId = readKeyValue(reader, "network-id");
        return record;
    }
    if (name == "ssrc") {
        auto record = std::make_unique<SsrcAttribute>();
        record->ssrc = readToken(reader, ' ');
        record->paramName = readToken(reader, ':');
        // Line feeds were removed by forEachLine, so this delimiter is never found and the value
        // is the rest of the line, spaces included.
        record->paramValue = readToken(reader, '\n');
        return record;
    }
    if (name == "rtcp-fb") {
        auto record = std::make_unique<RtcpFbAttribute>();
        record->payload = readToken(reader, ' ');
        record->feedbackType = readToken(reader, ' ');
        record->feedbackSubtype = readToken(reader, ' ');
        return record;
    }
    if (name == "extmap") {
        auto record = std::make_unique<ExtmapAttribute>();
        record->id = readToken(reader, ' ');
        record->uri = readToken(reader, ' ');
        return record;
    }
    if (name == "rtpmap") {
        auto record = std::make_unique<RtpmapAttribute>();
        record->payloadType = readToken(reader, ' ');
        // With "111 opus/48000/2" this gives payloadType "111" and encodingName "opus". clockRate
        // then reads up to a space, so it becomes "48000/2".
        record->encodingName = readToken(reader, '/');
        record->clockRate = readToken(reader, ' ');
        return record;
    }
    if (name == "ice-ufrag" || name == "ice-pwd") {
        auto record = std::make_unique<AttributeLine>(name == "ice-ufrag" ? AttributeKind::IceUfrag
                                                                          : AttributeKind::IcePwd);
        record->name = std::string(name);
        record->value = readToken(reader, ' ');
        return record;
    }
    auto record = std::make_unique<AttributeLine>(AttributeKind::Other);
    record->name = std::string(name);
    // Unknown attributes keep the rest of the line verbatim, spaces included, and an empty value
    // when nothing follows the name.
    if (reader.cursor < reader.line.size()) {
        record->value.assign(reader.line, reader.cursor, kNpos);
        reader.cursor = reader.line.size();
    }
    return record;
}

// An unread line for the log; the value of a key line ("k=") is a secret.
std::string_view loggable(const std::string &line)
{
    // Only the first letter is checked, so every line that starts with "k" is masked in the log.
    if (!line.empty() && line[0] == 'k')
        return "k=<redacted>";
    return line;
}

// Calls visit(start, length) for every line of text: a line ends at a line
// feed, which is not part of it, and loses one carriage return at its end; a
// last piece without a line feed is a line when it is not empty. Returns the
// number of lines.
template <typename Visit>
size_t forEachLine(const std::string &text, Visit &&visit)
{
    size_t count = 0;
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *stop = newline ? newline : end;
        size_t length = static_cast<size_t>(stop - p);
        // Removes one CR, so "v=0\r\n" yields "v=0". An empty line inside the text, as in
        // "a\n\nb", is still visited with length 0 and counted, giving 3 lines.
        if (length > 0 && p[length - 1] == '\r')
            --length;
        visit(p, length);
        ++count;
        // A text that ends with a line feed stops here, because p then reaches end, so no empty
        // last line is produced.
        if (!newline)
            break;
        p = newline + 1;
    }
    return count;
}

} // namespace

bool isNumeric(std::string_view text)
{
    if (text.empty())
        return false;
    // Only ASCII digits count; a sign or a blank makes the token non-numeric.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string readToken(LineReader &reader, char delimiter)
{
    return std::string(nextToken(reader, delimiter));
}

int32_t readInt(LineReader &reader)
{
    // The cap at the int32 maximum keeps the cast from ever giving a negative value.
    return static_cast<int32_t>(readNumber(reader, std::numeric_limits<int32_t>::max(), "readInt"));
}

uint64_t readU64(LineReader &reader)
{
    return readNumber(reader, std::numeric_limits<uint64_t>::max(), "readU64");
}

NetType readNetType(LineReader &reader)
{
    const std::string_view word = nonEmptyToken(reader);
    if (word == "IN")
        return NetType::In;
    throw ParseException("Invalid nettype");
}

AddrType readAddrType(LineReader &reader)
{
    const std::string_view word = nonEmptyToken(reader);
    if (word == "IP4")
        return AddrType::Ip4;
    if (word == "IP6")
        return AddrType::Ip6;
    throw ParseException("Invalid address type");
}

MediaType readMediaType(LineReader &reader)
{
    const std::string_view word = nonEmptyToken(reader);
    if (word == "video")
        return MediaType::Video;
    if (word == "audio")
        return MediaType::Audio;
    if (word == "text")
        return MediaType::Text;
    if (word == "application")
        return MediaType::Application;
    if (word == "message")
        return MediaType::Message;
    throw ParseException("Invalid media type");
}

MediaProto readMediaProto(LineReader &reader)
{
    const std::string_view word = nonEmptyToken(reader);
    if (word == "udp")
        return MediaProto::Udp;
    if (word == "RTP/AVP")
        return MediaProto::RtpAvp;
    if (word == "RTP/SAVP")
        return MediaProto::RtpSavp;
    if (word == "RTP/SAVPF")
        return MediaProto::RtpSavpf;
    if (word == "DTLS/SCTP")
        return MediaProto::DtlsSctp;
    throw ParseException("Invalid media proto");
}

std::string readKeyValue(const LineReader &reader, std::string_view key)
{
    const std::string &line = reader.line;
    // Finds the first occurrence of key anywhere in the line, even inside another token.
    const size_t at = line.find(key.data(), 0, key.size());
    if (at == kNpos)
        return {};
    // Skips the key and one separator character. The value runs to the next space or to the end of
    // the line, so "typ host generation 0" gives "host" for key "typ".
    const size_t start = at + key.size() + 1;
    if (start >= line.size())
        return {};
    const size_t stop = line.find(' ', start);
    std::string value = line.substr(start, stop == kNpos ? kNpos : stop - start);
    if (!value.empty())
        VLOG(1) << "f:" << value;
    return value;
}

std::unique_ptr<VersionLine> readVersion(LineReader &reader)
{
    return readSimple<VersionLine>(reader, 'v', [&reader](VersionLine &record) { record.version = readInt(reader); });
}

std::unique_ptr<OriginLine> readOrigin(LineReader &reader)
{
    return readSimple<OriginLine>(reader, 'o', [&reader](OriginLine &record) {
        record.userName = readToken(reader, ' ');
        record.sessionId = readToken(reader, ' ');
        // sessionId stays text while sessionVersion must be a decimal number that fits in 64 bits.
        record.sessionVersion = readU64(reader);
        record.netType = readNetType(reader);
        record.addrType = readAddrType(reader);
        record.unicastAddress = readToken(reader, ' ');
    });
}

std::unique_ptr<TextLine> readSessionName(LineReader &reader)
{
    return readText(reader, 's', LineType::SessionName);
}

std::unique_ptr<TextLine> readInformation(LineReader &reader)
{
    return readText(reader, 'i', LineType::Information);
}

std::unique_ptr<TextLine> readUri(LineReader &reader)
{
    return readText(reader, 'u', LineType::Uri);
}

std::unique_ptr<TextLine> readEmail(LineReader &reader)
{
    return readText(reader, 'e', LineType::Email);
}

std::unique_ptr<TextLine> readPhone(LineReader &reader)
{
    return readText(reader, 'p', LineType::Phone);
}

std::unique_ptr<ConnectionLine> readConnection(LineReader &reader)
{
    return readSimple<ConnectionLine>(reader, 'c', [&reader](ConnectionLine &record) {
        record.netType = readNetType(reader);
        record.addrType = readAddrType(reader);
        record.connectionAddress = readToken(reader, ' ');
    });
}

std::unique_ptr<TimingLine> readTiming(LineReader &reader)
{
    return readSimple<TimingLine>(reader, 't', [&reader](TimingLine &record) {
        record.startTime = readU64(reader);
        record.stopTime = readU64(reader);
    });
}

std::unique_ptr<MediaLine> readMedia(LineReader &reader)
{
    return readSimple<MediaLine>(reader, 'm', [&reader](MediaLine &record) {
        record.media = readMediaType(reader);
        record.port = readPort(reader);
        record.proto = readMediaProto(reader);
        // Only the first format number is read; any formats after it stay unread on the line.
        record.format = readInt(reader);
    });
}

std::unique_ptr<AttributeLine> readAttribute(LineReader &reader)
{
    // Attributes do not use readLine, because readAttributeFields picks the record type from the
    // attribute name.
    if (!startLine(reader, 'a'))
        return nullptr;
    try {
        return readAttributeFields(reader);
    } catch (const std::exception &error) {
        logDropped(error);
        return nullptr;
    }
}

std::unique_ptr<Line> parseLine(LineReader &reader)
{
    if (reader.line.empty())
        return nullptr; // a blank line between two line ends
    switch (reader.line[0]) {
    case 'v':
        return readVersion(reader);
    case 'o':
        return readOrigin(reader);
    case 's':
        return readSessionName(reader);
    case 'i':
        return readInformation(reader);
    case 'u':
        return readUri(reader);
    case 'e':
        return readEmail(reader);
    case 'p':
        return readPhone(reader);
    case 'c':
        return readConnection(reader);
    case 't':
        return readTiming(reader);
    case 'm':
        return readMedia(reader);
    case 'a':
        return readAttribute(reader);
    default:
        // Lines with any other letter are dropped, and a key line is masked before it is logged.
        VLOG(1) << "unhandled line: " << loggable(reader.line);
        return nullptr;
    }
}

int splitLines(const std::string &text, std::vector<std::string> &out)
{
    const size_t produced = forEachLine(text,
                                        [&out](const char *start, size_t length) { out.emplace_back(start, length); });
    // Returns -1 only for empty text. Lines are appended to out, which is not cleared first.
    return produced > 0 ? 0 : -1;
}

int parse(std::string text, Line &root)
{
    if (text.empty())
        return -1;

    // One reader serves every line in turn, so its buffer is reused.
    LineReader reader;
    // section points at a record owned through root.children. Moving a unique_ptr into the vector
    // leaves the record where it is, so the pointer stays valid even when the vector grows.
    Line *section = &root;
    const size_t lines = forEachLine(text, [&](const char *start, size_t length) {
        reader.line.assign(start, length);
        reader.cursor = 0;
        std::unique_ptr<Line> record = parseLine(reader);
        if (!record)
            return;
        // A media record goes under the root, never under an earlier media section, and the lines
        // after it attach to it.
        if (record->type == LineType::Media) {
            section = record.get();
            root.children.push_back(std::move(record));
        } else {
            section->children.push_back(std::move(record));
        }
    });
    if (lines == 0)
        return -2;
    // The count includes blank and dropped lines, not only the records that were stored.
    VLOG(1) << "handled lines: " << lines << " lines";
    return 0;
}

} // namespace sdp
