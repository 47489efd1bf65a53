// Joining a meeting right after a sign-in, for tests and the programs they
// run. Header only; for suites that link the facade (TavroSdk), whose
// TavroInterface.h it needs.
#pragma once

#include <TavroInterface.h>

#include <functional>
#include <string>

namespace tavro_test {

// One join of `room` through `sdk`: -2 while the signalling connection is
// still opening, and such a join is left again.
inline int tryJoin(TavroInterface &sdk, const std::string &room)
{
    const int joined = sdk.JoinConference(room, "");
    if (joined == -2) {
        sdk.LeaveConference();
    }
    return joined;
}

// Joins `room` through `sdk` and returns what the last try gave: right
// after a sign-in the signalling connection may still be opening (-2), and
// such a join is left and tried again. `wait` asks its predicate until it
// holds, within its own limit (a Qt test pumps its events meanwhile).
inline int joinWhenOpen(TavroInterface &sdk, const std::string &room,
                        const std::function<bool(const std::function<bool()> &)> &wait)
{
    int joined = -2;
    wait([&] { return (joined = tryJoin(sdk, room)) != -2; });
    return joined;
}

} // namespace tavro_test
