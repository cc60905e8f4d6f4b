#include "runtime/delimited_file.h"

#include "runtime/current_error.h"
#include "runtime/os_file.h"
#include "runtime/text.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

constexpr char ctrlZ = 0x1A;
constexpr std::size_t writeChunk = 1 << 20;

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five bytes it
// leaves undefined keep their C1 control code, as browsers decode them.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isValidUtf8(const unsigned char* p, qsizetype n)
{
    const unsigned char* end = p + n;
    while (p < end) {
        // Most of a file is ASCII: take it eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned min;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// Appends UTF-16 text in quotation marks as UTF-8, every mark in it doubled.
void appendQuotedUtf8(std::string& out, QStringView text)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    out.reserve(out.size() + std::size_t(n) + 2);
    out.push_back('"');
    for (qsizetype i = 0; i < n; ++i) {
        // Runs of plain ASCII, most of any text, are copied in one go.
        qsizetype run = i;
        while (run < n && s[run] < 0x80 && s[run] != u'"')
            ++run;
        if (run > i) {
            const std::size_t at = out.size();
            out.resize(at + std::size_t(run - i));
            char* d = out.data() + at;
            for (qsizetype k = i; k < run; ++k)
                *d++ = char(s[k]);
            i = run - 1;
            continue;
        }
        char32_t c = s[i];
        if (c < 0x80) {
            if (c == u'"')
                out.push_back('"');
            out.push_back(char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate cannot be written as UTF-8
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    out.push_back('"');
}

void appendNumber(std::string& out, qint64 value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendAmount(std::string& out, qint64 cents)
{
    if (cents < 0) {
        out.push_back('-');
        cents = -cents;
    }
    appendNumber(out, cents / 100);
    out.push_back('.');
    out.push_back(char('0' + (cents % 100) / 10));
    out.push_back(char('0' + cents % 10));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as the driver reads it: optional sign, digits, and for an amount
// an optional full stop and fraction rounded to two places. Anything after
// it is ignored; no digits at all is zero.
struct ParsedNumber
{
    qint64 value = 0; // cents for an amount; for whole numbers the low 64 bits
    bool overflow = false;
};

ParsedNumber parseNumber(const char* p, const char* end, bool amount)
{
    ParsedNumber result;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (!amount) {
        quint64 value = 0; // wraps: only the low bits are kept
        while (p < end && isDigit(*p))
            value = value * 10 + quint64(*p++ - '0');
        result.value = qint64(negative ? 0 - value : value);
        return result;
    }
    constexpr qint64 wholeLimit = 99'999;
    qint64 whole = 0;
    while (p < end && isDigit(*p)) {
        whole = whole * 10 + (*p++ - '0');
        if (whole > wholeLimit) {
            result.overflow = true;
            whole = wholeLimit + 1;
        }
    }
    qint64 fraction = 0;
    if (p < end && *p == '.') {
        ++p;
        int digits = 0;
        bool roundUp = false;
        while (p < end && isDigit(*p)) {
            const int d = *p++ - '0';
            if (digits < 2)
                fraction = fraction * 10 + d;
            else if (digits == 2)
                roundUp = d >= 5; // nearest, half away from zero
            if (digits < 3)
                ++digits;
        }
        if (digits == 1)
            fraction *= 10;
        if (roundUp)
            ++fraction;
    }
    qint64 cents = whole * 100 + fraction;
    if (result.overflow || cents > 9'999'999) {
        result.overflow = true;
        return result;
    }
    result.value = negative ? -cents : cents;
    return result;
}

} // namespace

DelimitedFile::DelimitedFile(const FileLayout& layout, RecordBuffer& buffer)
    : layout_(layout), buffer_(buffer)
{
}

DelimitedFile::~DelimitedFile()
{
    const SavedError saved;
    close();
    if (saved.code() != NoError)
        saved.restore();
}

void DelimitedFile::create()
{
    if (isOpen()) {
        setError(IsOpenErr);
        return;
    }
    // Another opener that denies writing keeps its file.
    if (!checkReplaceable(name_))
        return;
    const QByteArray path = nativePath(writeTarget(name_));
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        setErrnoError(errno);
        return;
    }
    ::close(fd);
    clearError();
}

void DelimitedFile::open(quint8 mode)
{
    if (isOpen()) {
        setError(IsOpenErr);
        return;
    }
    if (!checkExisting(name_))
        return;
    const int access = mode & 0x0F;
    const bool reading = access != WriteOnly;
    const bool writing = access != ReadOnly;
    int flags = 0;
    if (reading && writing)
        flags |= O_RDWR | O_APPEND;
    else if (writing)
        flags |= O_WRONLY | O_APPEND;
    else
        flags |= O_RDONLY;
    const int fd = openRegular(name_, flags);
    if (fd < 0)
        return;
    if ((mode & 0xF0) != DenyNone && ::flock(fd, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        setErrnoError(err);
        return;
    }
    fd_ = fd;
    mode_ = mode;
    streaming_ = false;
    pending_.clear();
    issues_.clear();
    at_ = 0;
    recordStart_ = 0;
    countedTo_ = 0;
    countedLines_ = 1;
    clearError();
}

void DelimitedFile::close()
{
    if (!isOpen()) {
        clearError();
        return;
    }
    const bool written = writePending();
    const SavedError saved;
    unloadData();
    ::close(fd_);
    fd_ = -1;
    mode_ = 0;
    streaming_ = false;
    if (written)
        clearError();
    else
        saved.restore();
}

bool DelimitedFile::writePending()
{
    const char* p = pending_.data();
    std::size_t left = pending_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            pending_.clear();
            setErrnoError(err);
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    pending_.clear();
    return true;
}

void DelimitedFile::stream()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return;
    }
    streaming_ = true;
    clearError();
}

void DelimitedFile::flush()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return;
    }
    streaming_ = false;
    if (writePending())
        clearError();
}

void DelimitedFile::formatRecord(const FileLayout& layout, const RecordBuffer& buffer,
                                 std::string& out)
{
    const auto& fields = layout.fields;
    for (int i = 0; i < int(fields.size()); ++i) {
        if (i > 0)
            out.push_back(',');
        switch (fields[i].kind) {
        case FieldKind::Text: {
            const QString value = buffer.text(i);
            QStringView view(value);
            while (!view.isEmpty() && view.back() == u' ')
                view.chop(1);
            appendQuotedUtf8(out, view);
            break;
        }
        case FieldKind::Decimal:
            appendAmount(out, buffer.number(i));
            break;
        case FieldKind::Byte:
        case FieldKind::Long:
            appendNumber(out, buffer.number(i));
            break;
        }
    }
    out.append("\r\n");
}

void DelimitedFile::append()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return;
    }
    if ((mode_ & 0x0F) == ReadOnly) {
        setError(AccessDeniedErr);
        return;
    }
    // What was read no longer shows the whole file.
    if (loaded_)
        unloadData();
    formatRecord(layout_, buffer_, pending_);
    if (streaming_ && pending_.size() < writeChunk) {
        clearError();
        return;
    }
    if (writePending())
        clearError();
}

void DelimitedFile::unloadData()
{
    std::string().swap(content_);
    data_ = nullptr;
    size_ = 0;
    loaded_ = false;
}

bool DelimitedFile::loadData()
{
    unloadData();
    // Read, not mapped: a file cut short under a mapping ends the program
    // with SIGBUS; a read just comes back short, and that is reported.
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        setErrnoError(errno);
        return false;
    }
    const auto expected = std::size_t(st.st_size);
    content_.resize(expected);
    std::size_t got = 0;
    while (got < expected) {
        const ssize_t n = ::pread(fd_, content_.data() + got, expected - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            unloadData();
            setErrnoError(err);
            return false;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    struct stat after;
    if (got != expected || ::fstat(fd_, &after) != 0 || after.st_size != st.st_size ||
        after.st_mtim.tv_sec != st.st_mtim.tv_sec || after.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
        unloadData();
        setFileError(QStringLiteral("The file changed while it was read; read it again once "
                                    "nothing else writes it"),
                     QStringLiteral("ESTALE"));
        return false;
    }
    data_ = content_.data();
    size_ = qsizetype(content_.size());
    // Only a byte order mark at the very start of the file is not data.
    if (size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0) {
        data_ += 3;
        size_ -= 3;
    }
    // The data ends at the first Ctrl-Z.
    if (const void* z = size_ ? std::memchr(data_, ctrlZ, std::size_t(size_)) : nullptr)
        size_ = static_cast<const char*>(z) - data_;
    windows1252_ = !isValidUtf8(reinterpret_cast<const unsigned char*>(data_), size_);
    loaded_ = true;
    return true;
}

void DelimitedFile::set()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return;
    }
    if (!pending_.empty() && !writePending())
        return;
    unloadData();
    at_ = 0;
    recordStart_ = 0;
    countedTo_ = 0;
    countedLines_ = 1;
    clearError();
}

qint64 DelimitedFile::lineOf(qsizetype offset)
{
    if (offset < countedTo_) {
        countedTo_ = 0;
        countedLines_ = 1;
    }
    const char* p = data_ + countedTo_;
    const char* end = data_ + offset;
    while (p < end) {
        const void* nl = std::memchr(p, '\n', std::size_t(end - p));
        if (!nl)
            break;
        ++countedLines_;
        p = static_cast<const char*>(nl) + 1;
    }
    countedTo_ = offset;
    return countedLines_;
}

qint64 DelimitedFile::recordLine()
{
    return loaded_ ? lineOf(recordStart_) : 0;
}

std::vector<ReadIssue> DelimitedFile::takeIssues()
{
    return std::exchange(issues_, {});
}

void DelimitedFile::addIssue(qsizetype offset, int field, QString value, QString reason)
{
    ReadIssue issue;
    issue.line = lineOf(offset);
    issue.field = field;
    issue.fieldName = layout_.fields.at(field).name;
    issue.value = std::move(value);
    issue.reason = std::move(reason);
    issues_.push_back(std::move(issue));
}

void DelimitedFile::next()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return;
    }
    if ((mode_ & 0x0F) == WriteOnly) {
        setError(AccessDeniedErr);
        return;
    }
    if (!loaded_ && !loadData())
        return;

    const char* const base = data_;
    const char* const end = data_ + size_;
    const char* p = base + at_;
    // Blanks left after the last line are not a record.
    {
        const char* q = p;
        while (q < end && (*q == ' ' || *q == '\t' || *q == '\r'))
            ++q;
        if (q == end) {
            at_ = size_;
            setError(NoRecordErr);
            return;
        }
    }
    recordStart_ = p - base;
    buffer_.clear();

    auto decode = [this](const char* s, qsizetype n) {
        if (!windows1252_)
            return utf8Text(s, n);
        QString text(n, Qt::Uninitialized);
        char16_t* d = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype k = 0; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[k]);
            d[k] = (b >= 0x80 && b < 0xA0) ? cp1252High[b - 0x80] : char16_t(b);
        }
        return text;
    };

    const auto& fields = layout_.fields;
    const int count = int(fields.size());
    bool lineOpen = true;
    for (int i = 0; lineOpen; ++i) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r'))
            ++p;
        const bool wanted = i < count;
        const FieldDef* field = wanted ? &fields[i] : nullptr;
        const char* valueStart;
        const char* valueEnd;
        bool quoted = false;
        bool unescaped = false; // doubled marks were found: the value is in scratch_
        if (p < end && *p == '"') {
            quoted = true;
            ++p;
            valueStart = p;
            scratch_.clear();
            for (;;) {
                const void* q = std::memchr(p, '"', std::size_t(end - p));
                if (!q) {
                    valueEnd = end;
                    if (unescaped)
                        scratch_.append(p, end);
                    p = end;
                    break;
                }
                const char* mark = static_cast<const char*>(q);
                if (mark + 1 < end && mark[1] == '"') {
                    if (wanted && field->kind == FieldKind::Text) {
                        if (!unescaped)
                            scratch_.assign(valueStart, mark + 1);
                        else
                            scratch_.append(p, mark + 1);
                        unescaped = true;
                    }
                    p = mark + 2;
                    continue;
                }
                valueEnd = mark;
                if (unescaped)
                    scratch_.append(p, mark);
                p = mark + 1;
                break;
            }
            // Whatever follows the closing mark up to the comma is passed over.
            while (p < end && *p != ',' && *p != '\n')
                ++p;
        } else {
            valueStart = p;
            while (p < end && *p != ',' && *p != '\n')
                ++p;
            valueEnd = p;
            if (valueEnd > valueStart && p < end && *p == '\n' && valueEnd[-1] == '\r')
                --valueEnd;
        }

        if (wanted) {
            switch (field->kind) {
            case FieldKind::Text: {
                const char* s = unescaped ? scratch_.data() : valueStart;
                qsizetype n = unescaped ? qsizetype(scratch_.size()) : valueEnd - valueStart;
                if (n == 0)
                    break;
                // A character takes at most four bytes of UTF-8, one of Windows-1252.
                const qsizetype bound = qsizetype(field->width) * (windows1252_ ? 1 : 4);
                if (n > bound)
                    n = bound;
                QString value = decode(s, n);
                if (value.size() > field->width)
                    value = cutToWidth(value, field->width);
                buffer_.setText(i, value);
                break;
            }
            case FieldKind::Decimal: {
                if (quoted)
                    break;
                const ParsedNumber number = parseNumber(valueStart, valueEnd, true);
                if (number.overflow) {
                    addIssue(valueStart - base, i, decode(valueStart, valueEnd - valueStart),
                             QStringLiteral("amount beyond seven digits, read as 0.00"));
                } else if (number.value != 0) {
                    buffer_.setNumber(i, number.value);
                }
                break;
            }
            case FieldKind::Byte:
            case FieldKind::Long: {
                if (quoted)
                    break;
                const qint64 value = parseNumber(valueStart, valueEnd, false).value;
                if (field->kind == FieldKind::Byte)
                    buffer_.setNumber(i, value & 0xFF);
                else
                    buffer_.setNumber(i, qint32(quint32(quint64(value) & 0xFFFFFFFFu)));
                break;
            }
            }
        }

        if (p < end && *p == ',') {
            ++p;
        } else {
            if (p < end) // the line feed
                ++p;
            lineOpen = false;
        }
    }
    at_ = p - base;
    clearError();
}

} // namespace rt
