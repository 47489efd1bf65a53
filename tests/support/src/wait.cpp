/*
 * Polls `pred` every `poll` until it holds or `limit` passes, then asks once more, so a success
 * just after the deadline still counts.
 */
#include "tavro_test_support/wait.h"

#include <thread>

namespace tavro_test {

bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit, std::chrono::milliseconds poll)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return pred();
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

} // namespace tavro_test
