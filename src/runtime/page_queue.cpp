// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/page_queue.h"

#include <zstd.h>

namespace rt {

namespace {
// The fastest level: a page packs in about a thirtieth of the time it
// takes to lay out, and to a tenth of its size.
constexpr int packLevel = 1;
} // namespace

PagePicture::PagePicture(const QPicture& picture) : bounds_(picture.boundingRect())
{
    if (picture.isNull())
        return;
    packed_.resize(qsizetype(ZSTD_compressBound(picture.size())));
    const size_t packed = ZSTD_compress(packed_.data(), size_t(packed_.size()), picture.data(),
                                        picture.size(), packLevel);
    // Packing into its bound does not fail; should it, the page stays whole.
    if (ZSTD_isError(packed)) {
        packed_ = QByteArray(picture.data(), qsizetype(picture.size()));
        whole_ = true;
        return;
    }
    packed_.resize(qsizetype(packed));
    packed_.squeeze(); // the bound was room for the worst case
}

PagePicture::operator QPicture() const
{
    QPicture picture;
    if (packed_.isEmpty())
        return picture;
    if (whole_) {
        picture.setData(packed_.constData(), uint(packed_.size()));
    } else {
        const unsigned long long size =
            ZSTD_getFrameContentSize(packed_.constData(), size_t(packed_.size()));
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        ZSTD_decompress(data.data(), size_t(size), packed_.constData(), size_t(packed_.size()));
        picture.setData(data.constData(), uint(data.size()));
    }
    picture.setBoundingRect(bounds_);
    return picture;
}

} // namespace rt
