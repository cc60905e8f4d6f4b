// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace rt {

// Removes trailing blanks (spaces only, as fixed-width texts are padded with them).
QString trimRight(QStringView text);

// The first `width` characters (code points) of `text`; a surrogate pair is
// never split.
QString cutToWidth(QStringView text, int width);

// Number of characters (code points) in `text`.
qsizetype characterCount(QStringView text);

// Equality of fixed-width texts: trailing blanks do not count.
bool sameText(QStringView a, QStringView b);

// A fixed-width text value: assignment cuts it to N characters, and trailing
// blanks are dropped because no comparison may see them.
template <int N> class Text
{
public:
    static constexpr int width = N;

    Text() = default;
    Text(const QString& value) : value_(normalise(value)) {} // NOLINT: implicit like a text field
    Text(const char16_t* value) : value_(normalise(QString::fromUtf16(value))) {}

    Text& operator=(const QString& value)
    {
        value_ = normalise(value);
        return *this;
    }

    const QString& str() const { return value_; }
    operator const QString&() const { return value_; } // NOLINT
    bool isBlank() const { return value_.isEmpty(); }
    void clear() { value_.clear(); }

    friend bool operator==(const Text& a, const Text& b) { return a.value_ == b.value_; }
    friend bool operator==(const Text& a, QStringView b) { return sameText(a.value_, b); }

private:
    static QString normalise(const QString& value)
    {
        // Fast path: short values need only the blank trim.
        if (value.size() <= N)
            return value.endsWith(u' ') ? trimRight(value) : value;
        return trimRight(cutToWidth(value, N));
    }

    QString value_;
};

} // namespace rt
