#include "data/record_search.h"

#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/sqlite_db.h"
#include "runtime/text.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// The image is searched as UTF-8 bytes: a needle's bytes occur in the bytes
// of a text exactly when its characters occur in the characters. Texts are
// read straight from the store, never built into QStrings; only fields that
// hold characters beyond ASCII take the slower road through Qt's own case
// mapping, so both roads agree with QString::toUpper.
class ImageBuilder
{
public:
    ImageBuilder(bool fold, size_t blankCap) : fold_(fold), blankCap_(blankCap)
    {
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

    bool fold_;
    size_t blankCap_;
    std::string image_;
    std::array<std::string, 256> latin1_;
};

// A key field as the record buffer holds it.
QString keyText(const rt::Statement& st, int field)
{
    return rt::trimRight(
        rt::cutToWidth(st.text(field + 1), collectionLayout().fields[size_t(field)].width));
}

} // namespace

std::vector<FoundRecord> findRecords(rt::KeyedFile& file, const QString& text, bool ignoreCase)
{
    std::vector<FoundRecord> found;
    sqlite3* db = file.handle();
    const std::string needle = rt::trimRight(text).toStdString();
    if (!db || needle.empty())
        return found;
    const auto& fields = collectionLayout().fields;
    QByteArray sql = "SELECT pos";
    for (const rt::FieldDef& f : fields)
        sql += ", \"" + f.name.toUtf8() + '"';
    sql += " FROM records WHERE pos > (SELECT min(pos) FROM records) ORDER BY pos";
    rt::Statement st(db, sql.constData());
    if (!st.isValid())
        return found;

    // Values pass through a record so that they read as the buffer reads them.
    Record scratch;
    ImageBuilder builder(ignoreCase, needle.size());
    const int deletedColumn = Record::DELETED_FIELD + 1;
    while (st.step() == SQLITE_ROW) {
        scratch.setNumber(Record::DELETED_FIELD, st.int64(deletedColumn));
        if (scratch.DELETED)
            continue;
        builder.clear();
        size_t searched = 0;
        bool match = false;
        // Field by field, so that a record matched early is not read further.
        for (int i = 0; i < int(fields.size()) && !match; ++i) {
            const rt::FieldDef& f = fields[static_cast<size_t>(i)];
            if (f.kind == rt::FieldKind::Text) {
                const auto* p =
                    reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), i + 1));
                const auto n = static_cast<size_t>(sqlite3_column_bytes(st.handle(), i + 1));
                builder.appendText(p ? p : "", p ? n : 0, f.width);
            } else {
                scratch.setNumber(i, st.int64(i + 1));
                builder.appendNumber(static_cast<quint64>(scratch.number(i)),
                                     f.kind == rt::FieldKind::Byte ? 1 : 4);
            }
            const std::string& image = builder.image();
            const size_t from = searched >= needle.size() ? searched - needle.size() + 1 : 0;
            if (image.size() >= from + needle.size())
                match = memmem(image.data() + from, image.size() - from, needle.data(),
                               needle.size()) != nullptr;
            searched = image.size();
        }
        if (!match)
            continue;
        FoundRecord row;
        row.position = static_cast<qint32>(st.int64(0));
        row.sortKey = keyText(st, Record::TITLEKEY_FIELD);
        row.keyType = 1;
        if (row.sortKey.isEmpty()) {
            row.sortKey = keyText(st, Record::ARTISTKEY_FIELD);
            row.keyType = 2;
        }
        found.push_back(std::move(row));
    }
    rt::clearError();
    return found;
}
