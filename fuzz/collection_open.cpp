// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection.h"
#include "data/record.h"
#include "fuzz_file.h"
#include "fuzz_targets.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"

// Opens the input twice, first read-only to walk its records, then for writing to purge it, and
// traps when a record position or the record count after the purge breaks its rule.
int fuzzCollectionOpen(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzzInputFile(".qdz", data, size);
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    if (file.open(rt::ReadOnly | rt::DenyNone)) {
        if (file.set())
            while (file.next())
                if (file.position() < 1 || file.position() > 0x7FFFFFFF)
                    __builtin_trap(); // positions were checked at open
        file.closeKeepingError();
    }
    if (file.open()) {
        const qint64 before = file.records();
        // A purge that ends with an error is not judged; otherwise three live entries must leave
        // four records, header included.
        const std::vector<LiveEntry> live = purgeAtOpen(file);
        // The purge keeps the header record and every live entry.
        if (rt::errorCode() == rt::NoError && before > 0 &&
            file.records() != qint64(live.size()) + 1)
            __builtin_trap();
        file.closeKeepingError();
    }
    return 0;
}
