// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace rt {

// For tests: the number usableCores() gives instead of the affinity mask's
// (0, the default: the mask's), so that the parts of a job can be had on a
// machine of one core.
inline std::atomic<unsigned>& coresForTests()
{
    static std::atomic<unsigned> cores{0};
    return cores;
}

// For tests: what every job's grain is divided by (0 or 1, the default: the
// grain as given), so that a small collection is cut into the parts a large
// one would be.
inline std::atomic<std::size_t>& grainDivisorForTests()
{
    static std::atomic<std::size_t> divisor{0};
    return divisor;
}

// The processors this process may run on (its affinity mask: taskset, a
// container's share), at least one.
inline unsigned usableCores()
{
    if (const unsigned forced = coresForTests().load(std::memory_order_relaxed))
        return forced;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// How many parts a job over n items is worth: one per `grain` items, at most
// one per usable core and never more than eight.
inline int partsFor(std::size_t n, std::size_t grain)
{
    if (const std::size_t divisor = grainDivisorForTests().load(std::memory_order_relaxed))
        grain /= divisor;
    return int(std::clamp<std::size_t>(n / std::max<std::size_t>(grain, 1), 1,
                                       std::min<std::size_t>(usableCores(), 8)));
}

// Runs job(part) for every part from 0 to parts - 1 and waits for all of
// them: the last on the calling thread, the others on threads of their own.
// A thread that cannot be started leaves its part to the caller.
//
// What a job may do, since it runs beside the others and beside nothing
// else of the program:
// - read what the caller set up before the call, and write only what is its
//   part's own (its slice of a result, its own element of a vector);
// - never touch the runtime's current error (rt::setError and its kin are
//   the calling thread's), Qt objects with a thread affinity, or the
//   caller's store connection unless it is the only part;
// - not rely on exceptions: one that leaves a job is caught, every thread is
//   joined, and the first one caught (by part) is thrown again afterwards.
template <class Job> void runParts(int parts, const Job& job)
{
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(parts, 0)));
    auto runCaught = [&job, &failures](int part) {
        try {
            job(part);
        } catch (...) {
            failures[static_cast<std::size_t>(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<int> leftOver;
    for (int part = 0; part + 1 < parts; ++part) {
        try {
            threads.emplace_back(runCaught, part);
        } catch (const std::system_error&) {
            leftOver.push_back(part);
        }
    }
    if (parts > 0)
        runCaught(parts - 1);
    for (int part : leftOver)
        runCaught(part);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

// The start of part `part` of `parts` near-equal parts of n items.
inline std::size_t partStart(std::size_t n, int parts, int part)
{
    return n / std::size_t(parts) * std::size_t(part) +
           std::min(std::size_t(part), n % std::size_t(parts));
}

} // namespace rt
