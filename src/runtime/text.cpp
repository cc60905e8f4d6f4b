// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/text.h"

namespace rt {

// Works on texts padded with spaces, which are dropped or ignored at the end, and measures them in
// code points instead of UTF-16 units. A high surrogate followed by a low one counts as one
// character; a surrogate without its partner counts as one by itself.
QString trimRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.first(end).toString();
}

QString cutToWidth(QStringView text, int width)
{
    if (width <= 0)
        return {};
    // There are never more code points than UTF-16 units, so a text this short fits without a
    // scan.
    if (text.size() <= width)
        return text.toString();
    qsizetype i = 0;
    int chars = 0;
    while (i < text.size() && chars < width) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            i += 2;
        else
            ++i;
        ++chars;
    }
    return text.first(i).toString();
}

qsizetype characterCount(QStringView text)
{
    qsizetype chars = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++chars;
    }
    return chars;
}

bool sameText(QStringView a, QStringView b)
{
    while (!a.isEmpty() && a.back() == u' ')
        a.chop(1);
    while (!b.isEmpty() && b.back() == u' ')
        b.chop(1);
    return a == b;
}

} // namespace rt
