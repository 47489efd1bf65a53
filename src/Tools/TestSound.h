#pragma once

// The sound that the device check and the preferences play to test a
// speaker: raw PCM in the resources, and its format. GUI thread.

#include <QAudioFormat>
#include <QAudioOutput>
#include <QFile>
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

// Whether the sound that `output` plays from `file` has ended: the output is
// idle now and the whole file has been read. An output that a busy machine
// feeds late goes idle too (an underrun), with data left in the file; and it
// reports that from the sound server's thread, so that the notice can arrive
// after the output has been fed again and plays on. Neither is the end.
inline bool playedToItsEnd(const QAudioOutput &output, const QFile &file)
{
    return output.state() == QAudio::IdleState && (!file.isOpen() || file.atEnd());
}

} // namespace TestSound
