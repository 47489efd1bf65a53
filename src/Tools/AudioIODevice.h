#pragma once

// The device check's microphone meter sink: a write-only QIODevice that turns
// 8-bit unsigned mono samples into level values. Lives on the GUI thread (the
// audio input writes into it from there in push mode).

#include <QIODevice>

class AudioIODevice : public QIODevice {
    Q_OBJECT

public:
    explicit AudioIODevice(QObject *parent = nullptr);

signals:
    // One level per value: the distance of a sample from the midpoint 128
    // (0 silence to 128 full scale).
    void sigDBdata(int db);

protected:
    // Reading is not supported.
    qint64 readData(char *data, qint64 maxSize) override;
    // Takes every fourth byte (0, 4, 8, ...; one per whole group of four) and
    // emits its level; reports the whole block as written.
    qint64 writeData(const char *data, qint64 len) override;
};
