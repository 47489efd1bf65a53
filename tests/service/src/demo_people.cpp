/*
 * Fills the demo data set with extra accounts, meetings owned by the demo user and contact links,
 * and serves generated profile pictures over HTTP. addDemoPeople appends to whatever DemoData
 * already holds. installDemoPictures walks all accounts and registers one route for each account
 * that should have a picture. Each picture is a 96-pixel avatar drawn in memory and written as a
 * PNG with stored deflate blocks, a CRC-32 per chunk and an Adler-32 trailer.
 */
#include "tavro_test/demo_people.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tavro_test {

void addDemoPeople(DemoData &data)
{
    using Picture = DemoAccount::Picture;
    struct Person {
        const char *id, *login, *nickname;
        bool online;
        const char *clientType;
        Picture picture;
    };
    // The demo user first, then the colleagues in the demo user's contacts:
    // one of each client type, an id with letters, a CJK name, one without a
    // picture, one whose picture is missing and one whose picture is no image.
    const Person people[] = {
        {"10009", "demo", "Demo User", false, "pc-win", Picture::Png},
        {"10003", "carol", "Carol", true, "pc-win", Picture::Png},
        {"10004", "dave", "Dave", true, "web", Picture::Png},
        {"10005", "erin", "Erin", false, "pc-win", Picture::Png},
        {"10006", "frank", "Frank", true, "ios", Picture::Png},
        {"10007", "joanna", "Joanna", false, "pc-win", Picture::Png},
        {"10008", "hannah", "Hannah", true, "android", Picture::Png},
        {"Lee2A", "lee", "\xe6\x9d\x8e\xe6\x98\x8e", true, "pc-win", Picture::Png},
        {"10010", "nina", "Nina", false, "pc-win", Picture::None},
        {"10011", "oscar", "Oscar", true, "web", Picture::Missing},
        {"10012", "paula", "Paula", true, "android", Picture::NotImage},
    };
    // The first entry is the demo user; its id owns the meetings and anchors the contacts below.
    const std::string demoUser = people[0].id;
    for (const Person &p : people) {
        const std::string id = p.id;
        DemoAccount account;
        account.userId = id;
        account.userName = p.login;
        account.password = std::string(p.login) + "-demo";
        account.nickname = p.nickname;
        account.email = std::string(p.login) + "@example.com";
        // Phone and meeting number drop the id's first character, e.g. 10003 gives 1380000003 and
        // 8000003.
        account.phone = "138000" + id.substr(1);
        account.meetingNumber = "800" + id.substr(1);
        account.alwaysOnline = p.online;
        account.clientType = p.clientType;
        account.picture = p.picture;
        data.accounts.push_back(account);
    }
    // The demo user's own meetings: later today, tomorrow with a password,
    // and a weekly one.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int64_t hour = 3600, day = 24 * hour;
    // Starts are epoch seconds rounded up to the next hour boundary, e.g. 10:17:05 UTC gives
    // 11:00:00 UTC.
    const int64_t nextHour = (now / hour + 1) * hour;
    auto meeting = [&](const char *id, const char *number, const char *title, const char *password, int64_t start,
                       int minutes, unsigned cycle) {
        DemoMeeting m;
        m.meetingId = id;
        m.number = number;
        m.title = title;
        m.ownerId = demoUser;
        m.password = password;
        m.startTime = start;
        m.lengthMinutes = minutes;
        m.cycle = cycle;
        m.cycleDmy = 1;
        // Any recurring meeting here is weekly and ends 12 weeks after its start, in milliseconds;
        // a single meeting has end 0.
        m.cycleEndDay = cycle != 0 ? (start + 12 * 7 * day) * 1000 : 0;
        data.meetings.push_back(m);
    };
    meeting("m-demo-1", "9000091", "Product sync", "", nextHour + 2 * hour, 45, 0);
    meeting("m-demo-2", "9000092", "Team lunch talk", "", nextHour + 3 * hour, 60, 1);
    meeting("m-demo-3", "9000093", "Design critique", "1357", nextHour + day, 90, 0);

    // The accounts already in the data set keep their own lists.
    for (const DemoAccount &a : data.accounts) {
        if (a.userId == demoUser)
            continue;
        // The demo user gets every other account as a contact, earlier ones included; the reverse
        // link is added only for the accounts listed above.
        data.contacts.push_back({demoUser, a.userId});
        for (const Person &p : people)
            if (a.userId == p.id)
                data.contacts.push_back({a.userId, demoUser});
    }
}

namespace {

// Bitwise CRC-32 as PNG uses it; the mask is all ones when the low bit is set, which applies the
// polynomial without a branch. Passing an earlier result as crc continues that checksum.
uint32_t crc32(const unsigned char *bytes, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Big-endian, as PNG stores its integers.
void put32(std::string &out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The length counts only the data, while the CRC covers the four-byte type and the data; type must
// hold at least four characters.
void chunk(std::string &png, const char *type, const std::string &data)
{
    put32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, crc32(reinterpret_cast<const unsigned char *>(body.data()), body.size()));
}

// An RGB PNG of `pixels` (rows of width * 3 bytes), compressed with stored
// deflate blocks: no compression library needed.
std::string encodePng(int width, int height, const std::vector<unsigned char> &pixels)
{
    std::string raw;
    // A 96 by 96 image gives 96 rows of 1 + 288 bytes, 27744 in all, which fits in one stored
    // block.
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0'); // filter: none
        raw.append(reinterpret_cast<const char *>(&pixels[static_cast<size_t>(y * width * 3)]),
                   static_cast<size_t>(width * 3));
    }
    std::string zlib = "\x78\x01";
    // Each stored block holds at most 65535 bytes and only the last carries the final flag; its
    // length and the length's one's complement follow, both little-endian.
    for (size_t pos = 0; pos < raw.size(); pos += 65535) {
        const size_t len = std::min<size_t>(65535, raw.size() - pos);
        zlib.push_back(pos + len == raw.size() ? '\x01' : '\x00');
        zlib.push_back(static_cast<char>(len & 0xff));
        zlib.push_back(static_cast<char>(len >> 8));
        zlib.push_back(static_cast<char>(~len & 0xff));
        zlib.push_back(static_cast<char>((~len >> 8) & 0xff));
        zlib.append(raw, pos, len);
    }
    // Adler-32 of the uncompressed bytes, appended big-endian as zlib requires.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(zlib, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", "");
    return png;
}

} // namespace

std::string demoPicture(const std::string &userId)
{
    // A soft colour from the id; a lighter head and shoulders on it.
    const std::array<std::array<unsigned char, 3>, 6> palette{{
        {{92, 160, 220}},
        {{113, 196, 170}},
        {{230, 150, 90}},
        {{170, 130, 210}},
        {{220, 110, 130}},
        {{120, 170, 90}},
    }};
    // The colour depends only on the id's bytes, so a given id always gets the same colour.
    uint32_t hash = 0;
    for (char c : userId)
        hash = hash * 31u + static_cast<unsigned char>(c);
    const auto &base = palette[hash % palette.size()];
    const int size = 96;
    std::vector<unsigned char> pixels(static_cast<size_t>(size * size * 3));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // A circle of radius 18 at (48, 38) forms the head; one of radius 38 centred at row
            // 100, below the bottom edge, shows only its top as shoulders.
            const int dx = x - size / 2, headY = y - 38, bodyY = y - 100;
            const bool head = dx * dx + headY * headY < 18 * 18;
            const bool body = dx * dx + bodyY * bodyY < 38 * 38;
            unsigned char *p = &pixels[static_cast<size_t>((y * size + x) * 3)];
            // Inside either shape each channel moves two thirds of the way to white, e.g. 92
            // becomes 255 - 163 / 3 = 201.
            for (int k = 0; k < 3; ++k)
                p[k] = head || body ? static_cast<unsigned char>(255 - (255 - base[static_cast<size_t>(k)]) / 3)
                                    : base[static_cast<size_t>(k)];
        }
    }
    return encodePng(size, size, pixels);
}

void installDemoPictures(ConferenceService &service, const DemoData &data)
{
    for (const DemoAccount &a : data.accounts) {
        if (a.picture == DemoAccount::Picture::None || a.picture == DemoAccount::Picture::Missing)
            continue; // no address, or an address that answers 404
        // The route and the colour hash both use the upper-cased id, e.g. Lee2A is served at
        // /photos/LEE2A.png.
        std::string id = a.userId;
        std::transform(id.begin(), id.end(), id.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // A NotImage account gets plain text under the same image/png content type.
        const std::string picture = a.picture == DemoAccount::Picture::NotImage ? std::string("this is not a picture\n")
                                                                                : demoPicture(id);
        // The picture is built once here and captured by the handler, which returns it on every
        // request.
        service.route("GET", "/photos/" + id + ".png", [picture](const HttpRequest &) {
            HttpResponse response;
            response.contentType = "image/png";
            response.body = picture;
            return response;
        });
    }
}

} // namespace tavro_test
