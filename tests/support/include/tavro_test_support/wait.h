// Bounded waits for tests: every wait has a limit, generous enough for a
// busy two-core machine, so that a fault fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <functional>

namespace tavro_test {

// The limit a test waits for something that should happen at once: it only
// runs out when the test fails, so it leaves room for a loaded machine and a
// sanitizer's slowdown together.
constexpr std::chrono::milliseconds kWaitLimit{30000};

// Polls pred until it holds or the limit has passed; true when it held (pred
// is asked once more at the limit).
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = kWaitLimit,
               std::chrono::milliseconds poll = std::chrono::milliseconds(2));

} // namespace tavro_test
