#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace rt {

// How many parts a job over n items is worth: one per `grain` items, at most
// one per core and never more than eight.
inline int partsFor(std::size_t n, std::size_t grain)
{
    const auto cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::clamp<std::size_t>(n / std::max<std::size_t>(grain, 1), 1,
                                       std::min<std::size_t>(cores, 8)));
}

// Runs job(part) for every part from 0 to parts - 1 and waits for all of
// them: the last on the calling thread, the others on threads of their own.
// A thread that cannot be started leaves its part to the caller.
template <class Job> void runParts(int parts, const Job& job)
{
    std::vector<std::thread> threads;
    std::vector<int> leftOver;
    for (int part = 0; part + 1 < parts; ++part) {
        try {
            threads.emplace_back([&job, part] { job(part); });
        } catch (const std::system_error&) {
            leftOver.push_back(part);
        }
    }
    if (parts > 0)
        job(parts - 1);
    for (int part : leftOver)
        job(part);
    for (std::thread& thread : threads)
        thread.join();
}

// The start of part `part` of `parts` near-equal parts of n items.
inline std::size_t partStart(std::size_t n, int parts, int part)
{
    return n / std::size_t(parts) * std::size_t(part) +
           std::min(std::size_t(part), n % std::size_t(parts));
}

} // namespace rt
