#pragma once

// The sound that the device check and the preferences play to test a
// speaker: raw PCM in the resources, and its format. GUI thread.

#include <QAudioFormat>
#include <QString>

namespace TestSound {

inline QString path()
{
    return QStringLiteral(":/music/audio_pcm");
}

// 44.1 kHz, two channels of signed 16-bit little-endian samples.
inline QAudioFormat format()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

} // namespace TestSound
