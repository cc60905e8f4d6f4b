// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_file.h"
#include "fuzz_targets.h"
#include "runtime/picture.h"

int fuzzPictureLoader(const std::uint8_t* data, std::size_t size)
{
    ensureGuiApplication();
    // The content alone tells the kind; the name is no picture's.
    const rt::Picture picture = rt::readPicture(fuzzInputFile(".picture", data, size));
    if (picture.image.isNull()) {
        if (picture.reason.isEmpty())
            __builtin_trap(); // no picture is always told why
        return 0;
    }
    const QSize shown = picture.image.size();
    if (shown.width() > 16384 || shown.height() > 16384 ||
        qint64(shown.width()) * shown.height() > qint64(32) * 1000 * 1000)
        __builtin_trap(); // beyond the bounds checked before decoding
    return 0;
}
