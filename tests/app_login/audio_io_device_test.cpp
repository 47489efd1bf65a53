// The meter's sink: every fourth byte of a written block becomes one level,
// its distance from the midpoint 128.
#include "AudioIODevice.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

namespace {

// Each call opens a fresh sink, so levels from one block never mix with another's. The levels are
// collected from sigDBdata and returned right after write() with no event loop in between, so the
// test counts on the signal being emitted inside write().
std::vector<int> levelsOf(const QByteArray &block, qint64 *written = nullptr)
{
    AudioIODevice sink;
    EXPECT_TRUE(sink.open(QIODevice::WriteOnly));
    std::vector<int> levels;
    QObject::connect(&sink, &AudioIODevice::sigDBdata, [&levels](int db) { levels.push_back(db); });
    const qint64 result = sink.write(block);
    if (written != nullptr) {
        *written = result;
    }
    return levels;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        out.append(static_cast<char>(static_cast<unsigned char>(v)));
    }
    return out;
}

TEST(AudioIODevice, LevelsFromEveryFourthSampleOfWholeGroups)
{
    struct Case {
        const char *name;
        QByteArray block;
        std::vector<int> levels;
    };
    // Worked case: the eight-byte block gives |10-128| = 118 from byte 0 and |255-128| = 127 from
    // byte 4. In the seven-byte block, byte 4 starts a partial group and is dropped. Full scale is
    // asymmetric: 0 gives 128 but 255 gives only 127.
    const std::vector<Case> cases = {
        {"empty block", QByteArray(), {}},
        {"shorter than a group", bytes({0, 0, 0}), {}},
        {"seven bytes: byte 0 only", bytes({10, 0, 0, 0, 255, 0, 0}), {118}},
        {"eight bytes: bytes 0 and 4", bytes({10, 0, 0, 0, 255, 1, 2, 3}), {118, 127}},
        {"silence", bytes({128, 0, 0, 0, 128, 255, 255, 255}), {0, 0}},
        {"full scale both ways", bytes({0, 128, 128, 128, 255, 128, 128, 128}), {128, 127}},
        {"just off the midpoint", bytes({127, 9, 9, 9, 129, 9, 9, 9}), {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -2 so that a call which never stores its result still fails the size check,
        // even for the empty block whose size is 0.
        qint64 written = -2;
        EXPECT_EQ(levelsOf(c.block, &written), c.levels);
        EXPECT_EQ(written, c.block.size()) << "the whole block counts as written";
    }
}

TEST(AudioIODevice, IsWriteOnly)
{
    AudioIODevice sink;
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    char buffer[4];
    // A device opened WriteOnly refuses reads, and QIODevice::read reports that as -1.
    EXPECT_EQ(sink.read(buffer, sizeof(buffer)), -1);
}

} // namespace
