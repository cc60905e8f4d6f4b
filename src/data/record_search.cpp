// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/record_search.h"

#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/sqlite_db.h"
#include "runtime/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <QAnyStringView>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr quint64 highBits = 0x8080808080808080ULL;
quint64 word(const char* p)
{
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The first n bytes (fewer than eight) as word() would read them, the rest
// zero; no byte past the n is read.
[[gnu::always_inline]] inline quint64 shortWord(const char* p, size_t n)
{
    const auto byte = [p](size_t i) { return quint64(static_cast<unsigned char>(p[i])); };
    if constexpr (std::endian::native != std::endian::little) {
        quint64 w = 0;
        std::memcpy(&w, p, n);
        return w;
    } else if (n >= 4) {
        quint32 low, high; // overlapping halves
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return low | (quint64(high) << (8 * (n - 4)));
    } else if (n > 0) {
        return byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
    }
    return 0;
}

// Copies n bytes; up to sixteen by whole words, which a call to memcpy
// costs more than for the short texts most fields hold.
[[gnu::always_inline]] inline void copyBytes(char* to, const char* from, size_t n)
{
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        const quint64 first = word(from), last = word(from + n - 8);
        std::memcpy(to, &first, 8);
        std::memcpy(to + n - 8, &last, 8);
    } else {
        // Eight bytes written: the image keeps eight to spare.
        const quint64 w = shortWord(from, n);
        std::memcpy(to, &w, 8);
    }
}

// How many bytes from p are ASCII, up to the first other byte: 32
// bytes at a time, then 8.
[[gnu::always_inline]] inline size_t asciiRun(const char* p, size_t n)
{
    size_t k = 0;
    while (n - k >= 32 &&
           ((word(p + k) | word(p + k + 8) | word(p + k + 16) | word(p + k + 24)) & highBits) == 0)
        k += 32;
    for (; k < n; k += 8) {
        const quint64 w = n - k >= 8 ? word(p + k) : shortWord(p + k, n - k);
        if (const quint64 high = w & highBits; high != 0)
            return k + size_t(std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                         : std::countl_zero(high)) /
                           8;
    }
    return n;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points past U+10FFFF); if so, `cut` is the length of their first
// `width` code points and `chars` how many those are. Runs of ASCII go by
// whole words.
[[gnu::always_inline]] inline bool measure(const char* text, size_t n, size_t width, size_t& cut,
                                           size_t& chars)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    chars = 0;
    cut = 0;
    for (size_t i = 0; i < n;) {
        if (const size_t ascii = asciiRun(text + i, n - i); ascii > 0) {
            if (chars < width) {
                const size_t take = std::min(ascii, width - chars);
                chars += take;
                cut = i + take;
            }
            i += ascii;
            continue;
        }
        const unsigned char c = p[i];
        size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF; // what the second byte may be
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else if (c >= 0x80) {
            return false;
        }
        if (extra > 0) {
            if (n - i <= extra || p[i + 1] < low || p[i + 1] > high)
                return false;
            for (size_t k = 2; k <= extra; ++k)
                if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                    return false;
        }
        i += extra + 1;
        if (chars < width) {
            ++chars;
            cut = i;
        }
    }
    return true;
}

// The image is searched as UTF-8 bytes: a needle's bytes occur in the bytes
// of a text exactly when its characters occur in the characters. Texts are
// read straight from the store, never built into QStrings; only malformed
// UTF-8 takes the slower road through QString, so both roads agree with
// the buffer's decoding (rt::utf8Text) and QString::toUpper.
class ImageBuilder
{
public:
    void start(bool fold, size_t blankCap)
    {
        fold_ = fold;
        blankCap_ = blankCap;
        for (int c = 0; c < 256; ++c) {
            QString one(1, QChar(char16_t(c)));
            if (fold)
                one = one.toUpper();
            const std::string bytes = one.toStdString(); // up to two characters
            Q_ASSERT(bytes.size() <= 8);
            Latin1& entry = latin1_[static_cast<size_t>(c)];
            entry.bytes = 0;
            std::memcpy(&entry.bytes, bytes.data(), bytes.size());
            entry.size = quint8(bytes.size());
        }
    }

    void clear() { size_ = 0; }
    std::string_view image() const { return {image_.data(), size_}; }

    // A text field, cut to its width and without trailing blanks as a record
    // holds it, then its padding. A run of padding longer than the needle is
    // cut to the needle's length: no match can span it, and every match that
    // begins or ends in it still fits.
    void appendText(const char* p, size_t n, int width)
    {
        size_t pad = size_t(width);
        if (n == 0) {
            // Many fields are blank: padding only.
        } else if (size_t cut = 0, chars = 0; measure(p, n, size_t(width), cut, chars)) {
            // Well-formed UTF-8 reads as rt::utf8Text would: cut and
            // trimmed on the bytes, characters counted as code points.
            while (cut > 0 && p[cut - 1] == ' ') {
                --cut;
                --chars;
            }
            if (fold_)
                appendUpper(p, cut);
            else
                append(p, cut);
            pad = size_t(width) - chars;
        } else {
            // Decoded as the buffer decodes it, a leading byte order mark kept.
            QString value = rt::trimRight(rt::cutToWidth(rt::utf8Text(p, qsizetype(n)), width));
            pad = size_t(width - rt::characterCount(value));
            if (fold_)
                value = value.toUpper();
            append(value.toStdString());
        }
        // Blanks eight at a time: room() leaves eight bytes to spare.
        const size_t blanks = std::min(pad, blankCap_);
        char* out = room(blanks);
        std::memset(out, ' ', (blanks + 7) / 8 * 8);
        size_ += blanks;
    }

    // A number's stored bytes, low byte first, each one character.
    void appendNumber(quint64 value, int bytes)
    {
        for (int b = 0; b < bytes; ++b) {
            // Eight bytes written, the size kept: room() leaves eight to spare.
            const Latin1& entry = latin1_[(value >> (8 * b)) & 0xFF];
            std::memcpy(room(8), &entry.bytes, 8);
            size_ += entry.size;
        }
    }

private:
    // Room for `extra` more bytes and eight to spare, at the image's end.
    char* room(size_t extra)
    {
        if (size_ + extra + 8 > image_.size()) [[unlikely]]
            grow(extra);
        return image_.data() + size_;
    }
    [[gnu::noinline]] void grow(size_t extra)
    {
        image_.resize(std::max(2 * image_.size(), size_ + extra + 8));
    }
    void append(const char* p, size_t n)
    {
        copyBytes(room(n), p, n);
        size_ += n;
    }
    void append(const std::string& text) { append(text.data(), text.size()); }

    // Well-formed UTF-8 upper-cased as QString::toUpper does, which maps
    // each code point by itself.
    void appendUpper(const char* text, size_t n)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        for (size_t i = 0; i < n;) {
            if (const size_t ascii = asciiRun(text + i, n - i); ascii > 0) {
                char* out = room(ascii);
                for (size_t k = 0; k < ascii; k += 8) {
                    const size_t part = std::min<size_t>(8, ascii - k);
                    quint64 w = 0;
                    if (part == 8)
                        w = word(text + i + k);
                    else
                        std::memcpy(&w, text + i + k, part);
                    // Bytes 'a' to 'z' lose their 0x20; no byte carries into the next.
                    constexpr quint64 ones = 0x0101010101010101ULL;
                    const quint64 fromA = w + ones * (0x80 - 'a');
                    const quint64 pastZ = w + ones * (0x80 - 'z' - 1);
                    w ^= ((fromA & ~pastZ) & highBits) >> 2;
                    std::memcpy(out + k, &w, 8);
                }
                size_ += ascii;
                i += ascii;
                continue;
            }
            const unsigned char c = p[i];
            const size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t cp = c & (0x7F >> len);
            for (size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (p[i + k] & 0x3F);
            append(upperOf(cp));
            i += len;
        }
    }

    const std::string& upperOf(char32_t cp)
    {
        if (cp < twoByteUpper_.size()) {
            std::string& upper = twoByteUpper_[cp]; // never empty once known
            if (upper.empty())
                upper = QString::fromUcs4(&cp, 1).toUpper().toStdString();
            return upper;
        }
        auto it = upper_.find(cp);
        if (it == upper_.end())
            it = upper_.emplace(cp, QString::fromUcs4(&cp, 1).toUpper().toStdString()).first;
        return it->second;
    }

    bool fold_ = false;
    size_t blankCap_ = 0;
    std::string image_; // the image is its first size_ bytes
    size_t size_ = 0;
    struct Latin1
    {
        quint64 bytes = 0; // UTF-8, as word() reads them
        quint8 size = 0;
    };
    std::array<Latin1, 256> latin1_;
    std::array<std::string, 0x800> twoByteUpper_;     // code points below U+0800
    std::unordered_map<char32_t, std::string> upper_; // the others met so far
};

// What the image test of a scan works with. The store calls the test step
// by step with the record's fields, in record order.
struct ImageTest
{
    ImageBuilder builder;
    std::string needle;
    Record scratch;      // values pass through a record, to read as the buffer reads them
    qint64 position = 0; // the record whose image the builder holds
    int fields = 0;      // how many of its fields
    size_t searched = 0; // how much of the image was searched
};

ImageTest& imageTest()
{
    static ImageTest test;
    return test;
}

// Whether the bytes hold the needle: its first byte found by memchr, which
// goes through the bytes many at a time, then the rest compared.
bool contains(const char* p, size_t size, const std::string& needle)
{
    const size_t n = needle.size();
    const char* const end = p + size;
    while (size_t(end - p) >= n) {
        p = static_cast<const char*>(std::memchr(p, needle[0], size_t(end - p) - n + 1));
        if (!p)
            return false;
        if (std::memcmp(p + 1, needle.data() + 1, n - 1) == 0)
            return true;
        ++p;
    }
    return false;
}

// imageHas(pos, first, field first, ..., field last): whether the image of
// the record's fields up to `last` holds the needle. A step hands over only
// the fields after the ones the step before gave, so each field is read and
// searched once; steps out of order are an error.
void imageHas(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto& test = *static_cast<ImageTest*>(sqlite3_user_data(context));
    const auto& fields = collectionLayout().fields;
    const qint64 position = sqlite3_value_int64(argv[0]);
    const int first = int(sqlite3_value_int(argv[1]));
    const int end = first + argc - 2;
    if (first == 0) {
        test.builder.clear();
        test.position = position;
        test.fields = 0;
        test.searched = 0;
    }
    if (position != test.position || first != test.fields || end > int(fields.size())) {
        sqlite3_result_error(context, "record image steps out of order", -1);
        return;
    }
    for (int i = first; i < end; ++i) {
        const rt::FieldDef& f = fields[static_cast<size_t>(i)];
        sqlite3_value* value = argv[i - first + 2];
        if (f.kind == rt::FieldKind::Text) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            const auto n = static_cast<size_t>(sqlite3_value_bytes(value));
            test.builder.appendText(p ? p : "", p ? n : 0, f.width);
        } else {
            test.scratch.setNumber(i, sqlite3_value_int64(value));
            test.builder.appendNumber(static_cast<quint64>(test.scratch.number(i)),
                                      f.kind == rt::FieldKind::Byte ? 1 : 4);
        }
    }
    test.fields = end;
    // Only what the image gained is new, with what a match may need before it.
    const std::string_view image = test.builder.image();
    const size_t n = test.needle.size();
    const size_t from = test.searched >= n ? test.searched - n + 1 : 0;
    test.searched = image.size();
    const bool match = contains(image.data() + from, image.size() - from, test.needle);
    sqlite3_result_int(context, match);
}

constexpr char imageHasName[] = "quirlane_image_has";

// The scan's statement. With `steps` the record is tested in four steps,
// each over the image of more of its fields: the title, which most finds
// that match at all match in; the fields up to the publisher, the next
// most likely; those before the long texts, which the store keeps apart
// (its overflow pages); the rest. The store reads a field
// only when a step asks for it, so a record matched early is not read
// further; a match in part of the image is a match in the whole image.
// Without `steps`, one test takes the whole record.
QByteArray scanSql(bool steps)
{
    const auto& fields = collectionLayout().fields;
    const QByteArray test = imageHasName;
    auto step = [&](int first, int end) {
        QByteArrayList args{"pos", QByteArray::number(first)};
        for (int i = first; i < end; ++i)
            args << '"' + fields[static_cast<size_t>(i)].name.toUtf8() + '"';
        return test + '(' + args.join(", ") + ')';
    };
    const int all = int(fields.size());
    const int publisher = Record::ARTIST_FIELD + 1;
    const QByteArray tests = steps ? step(0, 1) + " OR " + step(1, publisher) + " OR " +
                                         step(publisher, Record::CONTENTS_FIELD) + " OR " +
                                         step(Record::CONTENTS_FIELD, all)
                                   : step(0, all);
    return "SELECT pos, titlekey, artistkey FROM records "
           "WHERE pos > ?1 AND pos <= ?2 AND (deleted & 255) = 0 AND (" +
           tests + ") ORDER BY pos";
}

// A key field as the record buffer holds it; `held`, when it is the same
// text, shared rather than copied.
QString keyText(const rt::Statement& st, int column, int field, const QString* held)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), column));
    const auto n = static_cast<size_t>(sqlite3_column_bytes(st.handle(), column));
    const int width = collectionLayout().fields[size_t(field)].width;
    // Most keys fit their field without trailing blanks: no cut, no trim.
    if (p && n <= size_t(width) && (n == 0 || p[n - 1] != ' ')) {
        if (asciiRun(p, n) == n) {
            const QLatin1StringView key(p, qsizetype(n));
            if (held && *held == key)
                return *held;
            return key;
        }
        // Well-formed UTF-8 is compared without decoding it; a leading byte
        // order mark, which the decoding keeps, goes the long way.
        size_t cut = 0, chars = 0;
        if (held && !(n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) &&
            measure(p, n, n, cut, chars) &&
            QAnyStringView::equal(QStringView(*held), QUtf8StringView(p, qsizetype(n))))
            return *held;
    }
    QString key = rt::trimRight(rt::cutToWidth(st.text(column), width));
    if (held && *held == key)
        return *held;
    return key;
}

} // namespace

namespace {

// The scan of the records after `after` up to `last` on one connection, with
// the test `test` registered on it; SQLITE_DONE when it ended well.
int scanStretch(sqlite3* db, ImageTest& test, qint64 after, qint64 last, const HeldKey& held,
                std::vector<FoundRecord>& found)
{
    for (const bool steps : {true, false}) {
        found.clear();
        test.position = 0;
        test.fields = 0;
        const QByteArray sql = scanSql(steps);
        rt::Statement st(db, sql.constData());
        if (!st.isValid()) {
            // The test lives as long as the connection; the first scan on it
            // registers it.
            sqlite3_create_function_v2(db, imageHasName, -1, SQLITE_UTF8, &test, imageHas, nullptr,
                                       nullptr, nullptr);
            st = rt::Statement(db, sql.constData());
            if (!st.isValid())
                return st.prepareResult();
        }
        st.bind(1, after);
        st.bind(2, last);
        int rc = SQLITE_ROW;
        while ((rc = st.step()) == SQLITE_ROW) {
            FoundRecord row;
            row.position = static_cast<qint32>(st.int64(0));
            auto key = [&](int column, int field) {
                return keyText(st, column, field, held ? held(row.position, field) : nullptr);
            };
            row.sortKey = key(1, Record::TITLEKEY_FIELD);
            row.keyType = 1;
            if (row.sortKey.isEmpty()) {
                row.sortKey = key(2, Record::ARTISTKEY_FIELD);
                row.keyType = 2;
            }
            found.push_back(std::move(row));
        }
        // Should the store ever run the steps out of order, one test over the
        // whole record gives the same result.
        if (rc != SQLITE_ERROR || !steps)
            return rc;
    }
    return SQLITE_ERROR;
}

} // namespace

std::vector<FoundRecord> findRecords(rt::KeyedFile& file, const QString& text, bool ignoreCase,
                                     const HeldKey& held)
{
    std::vector<FoundRecord> found;
    rt::clearError();
    sqlite3* db = file.handle();
    const std::string needle = rt::trimRight(text).toStdString();
    if (!db || needle.empty())
        return found;
    // A large file is scanned in stretches, each with an image test of its own.
    std::vector<std::vector<FoundRecord>> stretches;
    std::vector<std::unique_ptr<ImageTest>> tests;
    const rt::Result scanned = file.readInStretches(
        12'500,
        [&](int parts) {
            stretches.resize(static_cast<size_t>(parts));
            for (int part = 0; part < parts; ++part) {
                tests.push_back(parts == 1 ? nullptr : std::make_unique<ImageTest>());
                ImageTest& test = parts == 1 ? imageTest() : *tests.back();
                test.needle = needle;
                test.builder.start(ignoreCase, needle.size());
            }
        },
        [&](int part, sqlite3* connection, qint64 after, qint64 last) {
            const auto at = static_cast<size_t>(part);
            // The window's connection keeps the test it was given first.
            ImageTest& test = connection == db ? imageTest() : *tests[at];
            return scanStretch(connection, test, after, last, held, stretches[at]);
        });
    if (!scanned)
        return found;
    size_t total = 0;
    for (const auto& stretch : stretches)
        total += stretch.size();
    for (auto& stretch : stretches) {
        if (found.empty()) {
            found = std::move(stretch);
            found.reserve(total);
        } else {
            std::move(stretch.begin(), stretch.end(), std::back_inserter(found));
        }
    }
    rt::clearError();
    return found;
}
