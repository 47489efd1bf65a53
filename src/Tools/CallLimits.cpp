/*
 * Bounds what callers can make this client do by counting each allowed action in sliding windows,
 * one per caller and one overall per party. Each public admit method reads the injected clock,
 * prunes idle callers, checks the windows, and records the action only when every window allows
 * it. A shared map of callers and the overall windows persist between calls.
 */
#include "CallLimits.h"

#include "Clock.h"

#include <algorithm>

// Without an injected clock the limits read Clock::nowSeconds.
CallLimits::CallLimits(ClockFunction clock) : m_clock(clock ? std::move(clock) : ClockFunction(&Clock::nowSeconds)) {}

bool CallLimits::Window::allows(int64_t now, int max, int64_t span)
{
    // A clock that went back counts as now: the window forgets nothing early.
    while (!times.empty() && now - times.front() >= span) {
        times.pop_front();
    }
    // With max 3, times {10, 40} and now 75: 75 - 10 = 65 is at least 60, so 10 is dropped; one
    // time is left, which is under 3, so the action is allowed.
    return static_cast<int>(times.size()) < max;
}

void CallLimits::prune(int64_t now)
{
    if (now < m_nextPrune) {
        return;
    }
    // The map is walked at most once per window length, however many invites arrive.
    m_nextPrune = now + kWindowSeconds;
    for (auto it = m_callers.begin(); it != m_callers.end();) {
        Caller &c = it->second;
        // allows(now, 1) holds only for a window left empty after expired times are dropped, so a
        // caller is erased only when every window is empty.
        const bool idle = c.popups.allows(now, 1) && c.busy.allows(now, 1) && c.missed.allows(now, 1) &&
                          c.contactRows.allows(now, 1, kContactRowsSeconds);
        it = idle ? m_callers.erase(it) : std::next(it);
    }
}

bool CallLimits::admit(const std::string &peer, Window Caller::*kind, int perCaller, Window &overall, int overallMax)
{
    const int64_t now = m_clock();
    prune(now);
    auto found = m_callers.find(peer);
    // A caller without an entry has empty windows and passes. A refusal by either window returns
    // before anything is taken, so neither window counts it.
    if (found != m_callers.end() && !(found->second.*kind).allows(now, perCaller)) {
        return false;
    }
    if (!overall.allows(now, overallMax)) {
        return false;
    }
    overall.take(now);
    (m_callers[peer].*kind).take(now);
    return true;
}

int CallLimits::strangerPlaces(int places)
{
    // With 2 places this gives 1, and with 4 or more it gives 3. With 0 or 1 places it gives 0, so
    // strangers never ring there.
    return std::clamp(places - 1, 0, kPopupsOnScreen);
}

CallLimits::Invite CallLimits::admitPopup(const std::string &peer, Party party, int pending, int places)
{
    const int p = static_cast<int>(party);
    if (party == Party::Contact) {
        return admit(peer, &Caller::popups, kContactCallsPerCaller, m_popups[p], kContactCallsOverall) ? Invite::Popup
                                                                                                       : Invite::Drop;
    }
    // When the strangers' places are full, admit is skipped, so no pop-up is counted before the
    // busy path.
    if (pending < strangerPlaces(places) &&
        admit(peer, &Caller::popups, kPopupsPerCaller, m_popups[p], kPopupsOverall)) {
        return Invite::Popup;
    }
    return admitBusy(peer, party);
}

CallLimits::Invite CallLimits::admitBusy(const std::string &peer, Party party)
{
    const int p = static_cast<int>(party);
    const bool contact = party == Party::Contact;
    const bool admitted = admit(peer, &Caller::busy, contact ? kContactCallsPerCaller : kBusyPerCaller, m_busy[p],
                                contact ? kContactCallsOverall : kBusyOverall);
    return admitted ? Invite::Busy : Invite::Drop;
}

bool CallLimits::admitMissedRow(const std::string &peer, Party party)
{
    if (party == Party::Contact) {
        const int64_t now = m_clock();
        prune(now);
        // A contact's rows have only this per-caller bound, kept over kContactRowsSeconds, and no
        // overall window.
        Window &rows = m_callers[peer].contactRows;
        if (!rows.allows(now, kContactRowsPerCaller, kContactRowsSeconds)) {
            return false;
        }
        rows.take(now);
        return true;
    }
    return admit(peer, &Caller::missed, kMissedPerCaller, m_strangerRows, kMissedOverall);
}

int CallLimits::noteDropped()
{
    ++m_dropped;
    const int64_t now = m_clock();
    // With drops at 100, 130 and 170, the calls return 1, then 0, then 2. A clock earlier than the
    // last report ends the wait at once.
    if (m_lastReport != 0 && now - m_lastReport < kWindowSeconds && now >= m_lastReport) {
        return 0;
    }
    m_lastReport = now;
    const int report = m_dropped;
    m_dropped = 0;
    return report;
}
