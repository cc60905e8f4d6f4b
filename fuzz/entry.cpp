// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry, bound to one target's body at build time.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return QUIRLANE_FUZZ_BODY(data, size);
}
