/*
 * Returns the system time unless setFixed() has pinned one shared instant. Both readings then
 * report that instant, now() as local time, until reset() clears the flag.
 */
#include "Clock.h"

namespace {

bool g_fixed = false;
qint64 g_fixedSeconds = 0;

} // namespace

qint64 Clock::nowSeconds()
{
    return g_fixed ? g_fixedSeconds : QDateTime::currentSecsSinceEpoch();
}

QDateTime Clock::now()
{
    return g_fixed ? QDateTime::fromSecsSinceEpoch(g_fixedSeconds, Qt::LocalTime) : QDateTime::currentDateTime();
}

void Clock::setFixed(qint64 secondsSinceEpoch)
{
    g_fixed = true;
    g_fixedSeconds = secondsSinceEpoch;
}

void Clock::reset()
{
    g_fixed = false;
}
