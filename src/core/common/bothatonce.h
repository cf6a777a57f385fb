// Two independent pieces of work at once, one on each core.
#pragma once

#include <future>
#include <utility>

// Runs both, the second on a thread of its own, and returns once both are done.
template <typename First, typename Second> void bothAtOnce(First &&first, Second &&second)
{
    std::future<void> other = std::async(std::launch::async, std::forward<Second>(second));
    std::forward<First>(first)();
    other.get();
}
