#pragma once

// The current time for the lobby's time rules (start window, countdown, the
// day a page shows). Lives on the GUI thread. Tests pin it to a fixed
// instant; the program never does.

#include <QDateTime>
#include <QtGlobal>

class Clock {
public:
    Clock() = delete;

    // Seconds since 1970-01-01 UTC.
    static qint64 nowSeconds();
    // The current moment as local date and time.
    static QDateTime now();

    // Makes every reading return this instant (seconds since the epoch)
    // until reset() is called.
    static void setFixed(qint64 secondsSinceEpoch);
    static void reset();
};
