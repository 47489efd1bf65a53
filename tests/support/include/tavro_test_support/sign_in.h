#pragma once

// Signing a client in on a loaded machine, where its signalling handshake can
// outlast the client's own limit for it: the client then reports a network
// error, and the sign-in is made again.

#include <functional>

namespace tavro_test {

// Calls `signIn` (false: refused) until `open` holds, at most `attempts`
// times. `networkErrors` counts the losses the client has reported, and
// `wait(pred)` waits until pred holds or its limit passes. Another attempt
// is made only after a loss. True once open.
inline bool signInUntilOpen(const std::function<bool()> &signIn, const std::function<bool()> &open,
                            const std::function<int()> &networkErrors,
                            const std::function<void(const std::function<bool()> &)> &wait, int attempts = 3)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int failures = networkErrors();
        if (!signIn()) {
            return false;
        }
        bool opened = false;
        wait([&] {
            opened = open();
            return opened || networkErrors() > failures;
        });
        if (opened) {
            return true;
        }
        if (networkErrors() == failures) {
            return false; // neither opened nor failed
        }
    }
    return false;
}

} // namespace tavro_test
