#include "data/record_search.h"

#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/sqlite_db.h"
#include "runtime/text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// The image is searched as UTF-8 bytes: a needle's bytes occur in the bytes
// of a text exactly when its characters occur in the characters. Texts are
// read straight from the store, never built into QStrings; only malformed
// UTF-8, and characters beyond ASCII when the case is ignored, take the
// slower road through QString, so both roads agree with QString::fromUtf8
// and QString::toUpper.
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
            latin1_[static_cast<size_t>(c)] = one.toStdString();
        }
    }

    void clear() { image_.clear(); }
    const std::string& image() const { return image_; }

    // A text field, cut to its width and without trailing blanks as a record
    // holds it, then its padding. A run of padding longer than the needle is
    // cut to the needle's length: no match can span it, and every match that
    // begins or ends in it still fits.
    void appendText(const char* p, size_t n, int width)
    {
        size_t pad = 0;
        if (isAscii(p, n)) {
            size_t len = std::min(n, size_t(width));
            while (len > 0 && p[len - 1] == ' ')
                --len;
            if (fold_) {
                for (size_t i = 0; i < len; ++i)
                    image_.push_back(upperAscii(p[i]));
            } else {
                image_.append(p, len);
            }
            pad = size_t(width) - len;
        } else if (size_t cut = 0, chars = 0; !fold_ && validPrefix(p, n, width, cut, chars)) {
            // Well-formed UTF-8 reads as QString::fromUtf8 would: cut and
            // trimmed on the bytes, characters counted as code points.
            while (cut > 0 && p[cut - 1] == ' ') {
                --cut;
                --chars;
            }
            image_.append(p, cut);
            pad = size_t(width) - chars;
        } else {
            QString value =
                rt::trimRight(rt::cutToWidth(QString::fromUtf8(p, qsizetype(n)), width));
            pad = size_t(width - rt::characterCount(value));
            if (fold_)
                value = value.toUpper();
            image_ += value.toStdString();
        }
        image_.append(std::min(pad, blankCap_), ' ');
    }

    // A number's stored bytes, low byte first, each one character.
    void appendNumber(quint64 value, int bytes)
    {
        for (int b = 0; b < bytes; ++b)
            image_ += latin1_[(value >> (8 * b)) & 0xFF];
    }

private:
    static bool isAscii(const char* p, size_t n)
    {
        unsigned char any = 0;
        for (size_t i = 0; i < n; ++i)
            any |= static_cast<unsigned char>(p[i]);
        return any < 0x80;
    }
    static char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
    // or code points past U+10FFFF); if so, `cut` is the length of their first
    // `width` code points and `chars` how many those are.
    static bool validPrefix(const char* text, size_t n, int width, size_t& cut, size_t& chars)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        chars = 0;
        cut = 0;
        for (size_t i = 0; i < n;) {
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
            if (chars < size_t(width)) {
                ++chars;
                cut = i;
            }
        }
        return true;
    }

    bool fold_ = false;
    size_t blankCap_ = 0;
    std::string image_;
    std::array<std::string, 256> latin1_;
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
    const std::string& image = test.builder.image();
    const size_t n = test.needle.size();
    const size_t from = test.searched >= n ? test.searched - n + 1 : 0;
    test.searched = image.size();
    const bool match = image.size() >= from + n &&
                       memmem(image.data() + from, image.size() - from, test.needle.data(), n);
    sqlite3_result_int(context, match);
}

constexpr char imageHasName[] = "quirlane_image_has";

// The scan's statement. With `steps` the record is tested in three steps,
// each over the image of more of its fields: the title, which most finds
// that match at all match in; the fields before the long texts, which the
// store keeps apart (its overflow pages); the rest. The store reads a field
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
    const QByteArray tests = steps ? step(0, 1) + " OR " + step(1, Record::CONTENTS_FIELD) +
                                         " OR " + step(Record::CONTENTS_FIELD, all)
                                   : step(0, all);
    return "SELECT pos, titlekey, artistkey FROM records "
           "WHERE pos > (SELECT min(pos) FROM records) AND (deleted & 255) = 0 AND (" +
           tests + ") ORDER BY pos";
}

// A key field as the record buffer holds it.
QString keyText(const rt::Statement& st, int column, int field)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), column));
    const int n = sqlite3_column_bytes(st.handle(), column);
    const int width = collectionLayout().fields[size_t(field)].width;
    // Most keys are plain ASCII that fits: one conversion, no copies.
    if (p && n <= width && (n == 0 || p[n - 1] != ' ') &&
        std::all_of(p, p + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(p, n);
    return rt::trimRight(rt::cutToWidth(st.text(column), width));
}

} // namespace

std::vector<FoundRecord> findRecords(rt::KeyedFile& file, const QString& text, bool ignoreCase)
{
    std::vector<FoundRecord> found;
    sqlite3* db = file.handle();
    ImageTest& test = imageTest();
    test.needle = rt::trimRight(text).toStdString();
    if (!db || test.needle.empty())
        return found;
    test.builder.start(ignoreCase, test.needle.size());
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
                return found;
        }
        int rc = SQLITE_ROW;
        while ((rc = st.step()) == SQLITE_ROW) {
            FoundRecord row;
            row.position = static_cast<qint32>(st.int64(0));
            row.sortKey = keyText(st, 1, Record::TITLEKEY_FIELD);
            row.keyType = 1;
            if (row.sortKey.isEmpty()) {
                row.sortKey = keyText(st, 2, Record::ARTISTKEY_FIELD);
                row.keyType = 2;
            }
            found.push_back(std::move(row));
        }
        // Should the store ever run the steps out of order, one test over the
        // whole record gives the same result.
        if (rc != SQLITE_ERROR || !steps)
            break;
    }
    rt::clearError();
    return found;
}
