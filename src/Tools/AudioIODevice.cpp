/*
 * Implements the write-only level sink. writeData emits one level per whole four-byte group from
 * that group's first byte, and readData always fails with -1.
 */
#include "AudioIODevice.h"

#include <cstdlib>

AudioIODevice::AudioIODevice(QObject *parent) : QIODevice(parent) {}

qint64 AudioIODevice::readData(char *data, qint64 maxSize)
{
    Q_UNUSED(data);
    Q_UNUSED(maxSize);
    return -1;
}

qint64 AudioIODevice::writeData(const char *data, qint64 len)
{
    if (data == nullptr || len <= 0) {
        return len < 0 ? -1 : 0;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (qint64 i = 0; i + 4 <= len; i += 4) {
        emit sigDBdata(std::abs(static_cast<int>(bytes[i]) - 128));
    }
    return len;
}
