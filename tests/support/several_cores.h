// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/parallel.h"

#include <cstddef>

namespace support {

// Jobs cut into parts as on a machine of four cores, whatever this one has;
// with a grain divisor, a small collection into as many parts as one that
// many times larger.
struct SeveralCores
{
    explicit SeveralCores(std::size_t grainDivisor = 0)
    {
        rt::coresForTests() = 4;
        rt::grainDivisorForTests() = grainDivisor;
    }
    ~SeveralCores()
    {
        rt::coresForTests() = 0;
        rt::grainDivisorForTests() = 0;
    }
    SeveralCores(const SeveralCores&) = delete;
    SeveralCores& operator=(const SeveralCores&) = delete;
};

} // namespace support
