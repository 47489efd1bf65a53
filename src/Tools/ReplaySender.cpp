// Paced, coalesced replays of a drawing (see ReplaySender.h). GUI thread only.
#include "ReplaySender.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

ReplaySender::ReplaySender(Hooks hooks, Timing timing, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_timing(timing)
{
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ReplaySender::step);
}

bool ReplaySender::idle() const
{
    return !m_isRunning && m_waiting.empty();
}

void ReplaySender::request(const std::string &requester)
{
    if (m_isRunning && m_running == requester) {
        // She may have missed what went before her request (a replay to the
        // room): one more after this one, however often she asks.
        m_runningAgain = true;
        return;
    }
    if (std::find(m_waiting.begin(), m_waiting.end(), requester) != m_waiting.end()) {
        return;
    }
    if (idle()) {
        m_gatherUntil = m_clock.elapsed() + m_timing.gatherMs;
    }
    m_waiting.push_back(requester);
    if (!m_isRunning && !m_timer->isActive()) {
        schedule(m_timing.gatherMs);
    }
}

void ReplaySender::removed(std::size_t index)
{
    if (!m_isRunning) {
        return;
    }
    if (index < m_end) {
        --m_end;
    }
    if (index < m_next) {
        --m_next;
    }
}

void ReplaySender::cleared()
{
    if (m_isRunning) {
        m_next = m_end = 0;
    }
}

void ReplaySender::forget(const std::string &requester)
{
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), requester), m_waiting.end());
    if (m_isRunning && m_running == requester) {
        // The next step finds it done.
        m_next = m_end;
        m_runningAgain = false;
    }
}

void ReplaySender::schedule(int ms)
{
    m_timer->start(std::max(0, ms));
}

void ReplaySender::finishRunning()
{
    const qint64 now = m_clock.elapsed();
    // Forget requesters whose pause has passed: the map holds only recent ones.
    for (auto it = m_lastEnded.begin(); it != m_lastEnded.end();) {
        it = now - it->second >= m_timing.repeatPauseMs ? m_lastEnded.erase(it) : std::next(it);
    }
    m_lastEnded[m_running] = now;
    if (m_runningAgain) {
        m_waiting.push_back(m_running);
    }
    m_isRunning = false;
    m_runningAgain = false;
    m_running.clear();
}

void ReplaySender::startNext()
{
    const qint64 now = m_clock.elapsed();
    if (now < m_gatherUntil) {
        schedule(static_cast<int>(m_gatherUntil - now));
        return;
    }
    // The first waiting requester whose pause has passed; otherwise wait for
    // the earliest one.
    qint64 soonest = -1;
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        const auto ended = m_lastEnded.find(*it);
        const qint64 readyAt = ended == m_lastEnded.end() ? now : ended->second + m_timing.repeatPauseMs;
        if (readyAt <= now) {
            m_running = *it;
            m_waiting.erase(it);
            m_isRunning = true;
            m_runningAgain = false;
            m_next = 0;
            m_end = m_hooks.itemCount();
            schedule(0);
            return;
        }
        soonest = soonest < 0 ? readyAt : std::min(soonest, readyAt);
    }
    if (soonest >= 0) {
        schedule(static_cast<int>(soonest - now));
    }
}

void ReplaySender::step()
{
    if (!m_isRunning) {
        startNext();
        return;
    }
    for (int sent = 0; sent < kItemsPerTurn && m_next < m_end; ++sent) {
        if (m_hooks.unsentBytes() >= kUnsentHighWater) {
            schedule(kDrainPauseMs);
            return;
        }
        const int result = m_hooks.sendItem(m_next, m_running);
        if (result == 0) {
            ++m_next;
            continue;
        }
        if (result == -1 && m_hooks.unsentBytes() >= kUnsentHighWater) {
            // The connection is full (other traffic filled it): this entry
            // again once it has taken some.
            schedule(kDrainPauseMs);
            return;
        }
        // Not connected, or refused for what it is (the role has gone):
        // this replay ends, and the ones waiting are tried in their turn.
        qInfo() << "replay ended after" << m_next << "of" << m_end << "entries: send result" << result;
        m_runningAgain = false;
        m_next = m_end;
        break;
    }
    if (m_next >= m_end) {
        finishRunning();
    }
    if (m_isRunning || !m_waiting.empty()) {
        schedule(0);
    }
}
