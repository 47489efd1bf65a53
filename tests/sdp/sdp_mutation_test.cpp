// Bounded, deterministic mutation run over realistic texts. Meant to be run
// under AddressSanitizer and UndefinedBehaviorSanitizer as well: every
// mutant must parse without a throw, a crash or undefined behaviour, and
// leave a tree that keeps its structural promises.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdp/sdp.h"
#include "sdp_test_support.h"

namespace {

constexpr uint32_t kSeed = 0x5d9a11u;
constexpr int kRounds = 8000;

// Pieces that steer mutants toward the parser's edges: separators, line
// ends, NUL and high bytes, numbers at and past their limits, key words and
// line starts.
const std::vector<std::string> &fragments()
{
    static const std::vector<std::string> pieces = {
        " ",
        ":",
        "=",
        "/",
        "\r",
        "\n",
        "\r\n",
        "\n\n",
        std::string(1, '\0'),
        "\xff",
        "\x80",
        "0",
        "-1",
        "+7",
        "65535",
        "65536",
        "2147483647",
        "2147483648",
        "4294967296",
        "18446744073709551615",
        "18446744073709551616",
        "999999999999999999999999999999",
        "typ",
        "typ ",
        "generation",
        "ufrag ",
        "network-id",
        " network-id ",
        "IN",
        "IP4",
        "IP6",
        "IP5",
        "RTP/SAVPF",
        "DTLS/SCTP",
        "UDP/TLS/RTP/SAVPF",
        "audio",
        "video",
        "application",
        "a=",
        "m=",
        "v=",
        "o=",
        "c=",
        "t=",
        "k=",
        "b=AS:30",
        "\r\nm=video 1 RTP/SAVPF 100\r\n",
        "\r\nm=audio 65536 RTP/AVP 0\r\n",
        "\r\na=candidate:",
        "\r\na=ssrc:",
        "\r\na=rtcp:",
        "\r\na=rtpmap:",
        "\r\na=extmap:",
        "\r\na=rtcp-fb:",
        "\r\na=ice-pwd:",
        "\r\na=ice-ufrag",
        "\r\na=\r\n",
        "\r\nm=\r\n",
    };
    return pieces;
}

size_t pick(std::mt19937 &rng, size_t bound)
{
    return bound == 0 ? 0 : rng() % bound;
}

void mutate(std::string &text, const std::vector<std::string> &seeds, std::mt19937 &rng)
{
    const size_t at = pick(rng, text.size() + 1);
    switch (rng() % 7) {
    case 0: // overwrite one byte with a separator or line end
        if (!text.empty())
            text[pick(rng, text.size())] = " :=/\r\n\0"[pick(rng, 7)];
        break;
    case 1: // any byte value
        if (!text.empty())
            text[pick(rng, text.size())] = static_cast<char>(rng() & 0xff);
        break;
    case 2: {
        const auto &pieces = fragments();
        text.insert(at, pieces[pick(rng, pieces.size())]);
        break;
    }
    case 3: // cut out a stretch
        text.erase(at, 1 + pick(rng, 48));
        break;
    case 4: { // repeat a stretch somewhere else
        const size_t from = pick(rng, text.size() + 1);
        const std::string stretch = text.substr(from, 1 + pick(rng, 200));
        text.insert(pick(rng, text.size() + 1), stretch);
        break;
    }
    case 5: { // splice in a stretch of another text
        const std::string &other = seeds[pick(rng, seeds.size())];
        const size_t from = pick(rng, other.size() + 1);
        text.insert(at, other.substr(from, 1 + pick(rng, 300)));
        break;
    }
    default: // truncate
        text.resize(at);
        break;
    }
}

TEST(SdpMutation, MutatedTextsParseSafelyIntoSoundTrees)
{
    std::vector<std::string> seeds = {sdp_test::kConferenceOffer, sdp_test::kEngineAnswer};
    for (size_t i = 0; i < sdp_test::kEngineCandidateCount; ++i)
        seeds.push_back(std::string("m=audio 1 RTP/SAVPF 0\r\na=") + sdp_test::kEngineCandidates[i]);

    std::mt19937 rng(kSeed);
    size_t recordsSeen = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::string text = seeds[pick(rng, seeds.size())];
        const size_t steps = 1 + pick(rng, 8);
        for (size_t step = 0; step < steps; ++step)
            mutate(text, seeds, rng);

        sdp::Line root(sdp::LineType::Session);
        int result = 1;
        ASSERT_NO_THROW(result = sdp::parse(text, root)) << "round " << round;
        ASSERT_EQ(result, text.empty() ? -1 : 0) << "round " << round;
        const std::string problem = sdp_test::checkTree(root);
        ASSERT_EQ(problem, "") << "round " << round << "\n" << text;

        std::vector<std::string> lines;
        sdp::splitLines(text, lines);
        const size_t records = sdp_test::countRecords(root);
        ASSERT_LE(records, lines.size()) << "round " << round;
        recordsSeen += records;
    }
    // The mutants stay close enough to SDP that most lines still read.
    EXPECT_GT(recordsSeen, static_cast<size_t>(kRounds) * 10);
}

} // namespace
