// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/page_queue.h"

namespace rt {

namespace {
// The fastest level: pages are packed as the run makes them.
constexpr int packLevel = 1;
} // namespace

PagePicture::PagePicture(const QPicture& picture) : bounds_(picture.boundingRect())
{
    if (!picture.isNull())
        packed_ = qCompress(reinterpret_cast<const uchar*>(picture.data()),
                            qsizetype(picture.size()), packLevel);
}

PagePicture::operator QPicture() const
{
    QPicture picture;
    if (packed_.isEmpty())
        return picture;
    const QByteArray data = qUncompress(packed_);
    picture.setData(data.constData(), uint(data.size()));
    picture.setBoundingRect(bounds_);
    return picture;
}

} // namespace rt
