#pragma once

// The sound that the device check and the preferences play to test a
// speaker: raw PCM in the resources, its format, and the device that feeds
// it to an output. GUI thread.

#include <QAudioFormat>
#include <QAudioOutput>
#include <QFile>
#include <QIODevice>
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

// The test sound as an output reads it: the file, then whatever silence has
// been asked for after it (see `endsOnIdle`). Opening it opens the file from
// its start and forgets that silence.
class Source : public QIODevice {
public:
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    // Adds silence after the sound, so that at least `bytes` are left to read.
    void keepAtLeast(qint64 bytes);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    qint64 leftInFile() const;

    QFile m_file;
    qint64 m_silence = 0; // bytes of silence left after the file
};

// Whether the sound that `output` plays from `source` has ended: the output is
// idle now and the whole sound has been read.
inline bool playedToItsEnd(const QAudioOutput &output, const Source &source)
{
    return output.state() == QAudio::IdleState && (!source.isOpen() || source.atEnd());
}

// Takes the output's notice that it went idle; returns whether the sound has
// played to its end. Otherwise the output ran dry for want of data (a busy
// machine fed it late). That notice comes from the sound server's thread and
// can arrive after the output has been fed again and plays on; neither is the
// end. After running dry, the sound server plays again only once it holds a
// buffer's worth of data, so a rest of the sound shorter than that would never
// be played and its end never reported: the source gets that much silence
// after its end.
bool endsOnIdle(const QAudioOutput &output, Source &source);

} // namespace TestSound
