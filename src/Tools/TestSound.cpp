/*
 * Feeds the test sound to an audio output as a sequential, read-only device: the resource file's
 * bytes first, then zero bytes of silence on request. When the output reports going idle,
 * endsOnIdle either confirms the end or pads the source with silence so the server resumes and
 * drains the rest.
 */
#include "TestSound.h"

#include <algorithm>
#include <cstring>

namespace TestSound {

bool Source::open(OpenMode mode)
{
    if (isOpen()) {
        close();
    }
    m_silence = 0;
    m_file.setFileName(path());
    if (!m_file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Unbuffered makes every read go straight to readData, so no internal buffer hides file or
    // silence bytes from bytesAvailable.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void Source::close()
{
    m_file.close();
    m_silence = 0;
    QIODevice::close();
}

bool Source::atEnd() const
{
    return !isOpen() || (m_file.atEnd() && m_silence == 0);
}

qint64 Source::leftInFile() const
{
    return m_file.isOpen() ? m_file.size() - m_file.pos() : 0;
}

qint64 Source::bytesAvailable() const
{
    return leftInFile() + m_silence + QIODevice::bytesAvailable();
}

void Source::keepAtLeast(qint64 bytes)
{
    if (!isOpen()) {
        return;
    }
    // Silence only grows: with 1000 bytes left in the file and 4096 asked for, it becomes 3096;
    // asking for less later keeps 3096.
    m_silence = std::max(m_silence, bytes - leftInFile());
}

qint64 Source::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    if (!m_file.atEnd()) {
        done = m_file.read(data, maxSize);
        if (done < 0) {
            return -1;
        }
    }
    // Silence fills the rest after the file data: with maxSize 4096, 1000 file bytes and 5000
    // silence left, 3096 zeros are written and 1904 remain.
    const qint64 silence = std::min(maxSize - done, m_silence);
    std::memset(data + done, 0, static_cast<std::size_t>(silence));
    m_silence -= silence;
    return done + silence;
}

qint64 Source::writeData(const char *, qint64)
{
    return -1;
}

bool endsOnIdle(const QAudioOutput &output, Source &source)
{
    if (playedToItsEnd(output, source)) {
        return true;
    }
    // Twice the output's buffer, in case the server holds a little more than
    // the output reports.
    source.keepAtLeast(2 * static_cast<qint64>(output.bufferSize()));
    return false;
}

} // namespace TestSound
