// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/delimited_file.h"

#include "runtime/current_error.h"
#include "runtime/os_file.h"
#include "runtime/record_scan.h"
#include "runtime/text.h"

#include <algorithm>
#include <bit>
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
// Reading goes in stretches of this size.
constexpr qsizetype defaultReadChunk = qsizetype(256) * 1024;
qsizetype readChunk = defaultReadChunk;
// Of a value, no more is kept than a text's field can take in UTF-8; a
// number keeps this much, which no number written by a program comes near.
constexpr qsizetype numberBytes = qsizetype(64) * 1024;
// What byteAfter() gives instead of a byte.
constexpr int dataEnd = -1;
constexpr int readFailed = -2;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five bytes it
// leaves undefined keep their C1 control code, as browsers decode them.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Whether the bytes are UTF-8; with `cut`, they are the start of a longer
// value, and a character cut short at their end is no fault.
bool isValidUtf8(const unsigned char* p, qsizetype n, bool cut)
{
    const unsigned char* end = p + n;
    while (p < end) {
        // Most of a file is ASCII: take it eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (const quint64 high = word & 0x8080808080808080ULL) {
                // On to the first byte that is no ASCII, not byte by byte.
                p += (std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                 : std::countl_zero(high)) /
                     8;
                break;
            }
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
        if (end - p <= more) {
            if (!cut)
                return false;
            for (const unsigned char* k = p + 1; k < end; ++k)
                if ((*k & 0xC0) != 0x80)
                    return false;
            return true;
        }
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

// A stored text as a record buffer keeps it (cut to `width` characters,
// trailing blanks dropped) and appendQuotedUtf8 writes it. Bytes that are
// UTF-8 would come back unchanged from that round trip and are copied.
void appendStoredText(std::string& out, std::string_view bytes, int width)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    // isValidUtf8 passes over runs of ASCII eight bytes at a time.
    if (!isValidUtf8(p, qsizetype(n), false)) {
        const QString value = utf8Text(bytes.data(), qsizetype(n));
        appendQuotedUtf8(out, trimRight(cutToWidth(value, width)));
        return;
    }
    if (n > size_t(std::max(width, 0))) {
        // Each character begins with a byte that is no continuation byte.
        size_t end = 0;
        for (int chars = 0; end < n; ++end) {
            if ((p[end] & 0xC0) != 0x80 && chars++ == width)
                break;
        }
        n = end;
    }
    while (n > 0 && p[n - 1] == ' ')
        --n;
    const char* from = bytes.data();
    const char* const end = from + n;
    size_t marks = 0;
    for (const char* m = from; (m = static_cast<const char*>(std::memchr(m, '"', size_t(end - m))));
         ++m)
        ++marks;
    const size_t at = out.size();
    out.resize(at + n + marks + 2);
    char* to = out.data() + at;
    *to++ = '"';
    while (marks > 0) {
        const auto* m = static_cast<const char*>(std::memchr(from, '"', size_t(end - from)));
        std::memcpy(to, from, size_t(m + 1 - from));
        to += m + 1 - from;
        *to++ = '"';
        from = m + 1;
        --marks;
    }
    std::memcpy(to, from, size_t(end - from));
    to[end - from] = '"';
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

void DelimitedFile::setReadStretch(qsizetype bytes)
{
    readChunk = bytes > 0 ? bytes : defaultReadChunk;
}

DelimitedFile::DelimitedFile(const FileLayout& layout, RecordBuffer& buffer)
    : layout_(layout), buffer_(buffer)
{
}

DelimitedFile::~DelimitedFile()
{
    const SavedError saved;
    // Nobody is left to hear of a failed last write: a writer closes the file
    // itself to learn how it went.
    static_cast<void>(close());
    if (saved.code() != NoError)
        saved.restore();
}

Result DelimitedFile::create()
{
    if (isOpen()) {
        setError(IsOpenErr);
        return Result::current();
    }
    // Another opener that denies writing keeps its file.
    if (!checkReplaceable(name_))
        return Result::current();
    const QByteArray path = nativePath(writeTarget(name_));
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        setErrnoError(errno);
        return Result::current();
    }
    ::close(fd);
    clearError();
    return {};
}

Result DelimitedFile::open(quint8 mode)
{
    if (isOpen()) {
        setError(IsOpenErr);
        return Result::current();
    }
    if (!checkExisting(name_))
        return Result::current();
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
        return Result::current();
    if ((mode & 0xF0) != DenyNone && ::flock(fd, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        setErrnoError(err);
        return Result::current();
    }
    fd_ = fd;
    mode_ = mode;
    streaming_ = false;
    pending_.clear();
    issues_.clear();
    unloadData();
    recordLine_ = 0;
    clearError();
    return {};
}

Result DelimitedFile::close()
{
    if (!isOpen()) {
        clearError();
        return {};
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
    return Result::current();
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

Result DelimitedFile::stream()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return Result::current();
    }
    streaming_ = true;
    clearError();
    return {};
}

Result DelimitedFile::flush()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return Result::current();
    }
    streaming_ = false;
    if (writePending())
        clearError();
    return Result::current();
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

void DelimitedFile::formatStored(const FileLayout& layout, const StoredRecord& record,
                                 const std::vector<bool>& blank, std::string& out)
{
    const auto& fields = layout.fields;
    for (int i = 0; i < int(fields.size()); ++i) {
        if (i > 0)
            out.push_back(',');
        const bool stored = !blank[size_t(i)];
        switch (fields[i].kind) {
        case FieldKind::Text: {
            const std::string_view bytes = stored ? record.bytes(i) : std::string_view();
            if (bytes.empty())
                out.append("\"\"");
            else
                appendStoredText(out, bytes, fields[i].width);
            break;
        }
        case FieldKind::Decimal:
            appendAmount(out, stored ? record.number(i) : 0);
            break;
        case FieldKind::Byte:
        case FieldKind::Long:
            appendNumber(out, stored ? record.number(i) : 0);
            break;
        }
    }
    out.append("\r\n");
}

bool DelimitedFile::startAppend()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return false;
    }
    if ((mode_ & 0x0F) == ReadOnly) {
        setError(AccessDeniedErr);
        return false;
    }
    // What was read no longer shows the whole file.
    if (loaded_)
        unloadData();
    return true;
}

Result DelimitedFile::endAppend()
{
    if (streaming_ && pending_.size() < writeChunk) {
        clearError();
        return {};
    }
    if (!writePending())
        return Result::current();
    // What bulk mode wrote goes to the disk meanwhile, so that a sync at the
    // end finds little left to write.
    if (streaming_)
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    clearError();
    return {};
}

Result DelimitedFile::append()
{
    if (!startAppend())
        return Result::current();
    formatRecord(layout_, buffer_, pending_);
    return endAppend();
}

Result DelimitedFile::appendLine(std::string_view line)
{
    if (!startAppend())
        return Result::current();
    pending_.append(line);
    return endAppend();
}

void DelimitedFile::unloadData()
{
    std::string().swap(window_);
    std::string().swap(scratch_);
    length_ = 0;
    at_ = 0;
    windowOffset_ = 0;
    readTo_ = 0;
    dataEnded_ = false;
    loaded_ = false;
    valueFrom_ = -1;
}

bool DelimitedFile::startReading()
{
    unloadData();
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        setErrnoError(errno);
        return false;
    }
    fileSize_ = st.st_size;
    fileChanged_ = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    window_.resize(std::size_t(readChunk) * 2);
    loaded_ = true;
    windows1252_ = false;
    lineEnds_ = LineEnds::Unknown;
    unsplitLines_ = 0;
    recordLine_ = 0;
    countedTo_ = 0;
    countedLines_ = 1;
    for (Fill fill = Fill::More; fill == Fill::More && length_ < 3;) {
        fill = refill();
        if (fill == Fill::Failed) {
            unloadData();
            return false;
        }
    }
    // Only a byte order mark at the very start of the file is not data.
    if (length_ >= 3 && std::memcmp(window_.data(), "\xEF\xBB\xBF", 3) == 0) {
        at_ = 3;
        countedTo_ = 3;
    }
    return true;
}

DelimitedFile::Fill DelimitedFile::refill()
{
    if (dataEnded_)
        return Fill::End;
    // The bytes before the current one are read: what the value being read
    // needs of them is kept, and line ends in them are counted, before they go.
    if (valueFrom_ >= 0) {
        keepValue(valueFrom_, at_);
        valueFrom_ = 0;
    }
    countLinesTo(windowOffset_ + at_);
    const qsizetype kept = length_ - at_;
    if (kept > 0 && at_ > 0)
        std::memmove(window_.data(), window_.data() + at_, std::size_t(kept));
    windowOffset_ += at_;
    length_ = kept;
    at_ = 0;
    if (qsizetype(window_.size()) < length_ + readChunk)
        window_.resize(std::size_t(length_ + readChunk));
    // Read, not mapped: a file cut short under a mapping ends the program
    // with SIGBUS; a read just comes back short, and that is reported.
    ssize_t n;
    do {
        n = ::pread(fd_, window_.data() + length_, std::size_t(readChunk), off_t(readTo_));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        setErrnoError(errno);
        return Fill::Failed;
    }
    struct stat st;
    const bool atEnd = n == 0 || readTo_ + n >= fileSize_;
    if (atEnd && (::fstat(fd_, &st) != 0 || st.st_size != fileSize_ || readTo_ + n != fileSize_ ||
                  qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec != fileChanged_)) {
        setFileError(QStringLiteral("The file changed while it was read; read it again once "
                                    "nothing else writes it"),
                     QStringLiteral("ESTALE"));
        return Fill::Failed;
    }
    const char* fresh = window_.data() + length_;
    readTo_ += n;
    length_ += n;
    // The data ends at the first Ctrl-Z.
    if (const void* z = std::memchr(fresh, ctrlZ, std::size_t(n))) {
        length_ = static_cast<const char*>(z) - window_.data();
        dataEnded_ = true;
    }
    if (atEnd)
        dataEnded_ = true;
    return n > 0 || length_ > kept ? Fill::More : Fill::End;
}

int DelimitedFile::byteAfter()
{
    while (at_ + 1 >= length_) {
        const Fill fill = refill();
        if (fill != Fill::More)
            return fill == Fill::End ? dataEnd : readFailed;
    }
    return static_cast<unsigned char>(window_[std::size_t(at_ + 1)]);
}

// At a carriage return outside quotes that no line feed follows: whether it
// ends the line. It does in a file that holds no line feed at all; in any
// other it is counted, and read as part of the line around it.
bool DelimitedFile::lineEndAtCarriageReturn()
{
    if (lineEnds_ == LineEnds::Unknown)
        decideLineEnds();
    if (lineEnds_ == LineEnds::CarriageReturn)
        return true;
    ++unsplitLines_;
    return false;
}

void DelimitedFile::decideLineEnds()
{
    // No line end has been met before this one, so the whole data is looked
    // through for a line feed, once.
    std::string stretch(std::size_t(readChunk), '\0');
    lineEnds_ = LineEnds::CarriageReturn;
    for (qint64 from = 0;;) {
        const ssize_t n = ::pread(fd_, stretch.data(), stretch.size(), off_t(from));
        if (n <= 0)
            break;
        const auto* z =
            static_cast<const char*>(std::memchr(stretch.data(), ctrlZ, std::size_t(n)));
        const std::size_t upTo = z ? std::size_t(z - stretch.data()) : std::size_t(n);
        if (std::memchr(stretch.data(), '\n', upTo)) {
            lineEnds_ = LineEnds::LineFeed;
            return;
        }
        if (z)
            return;
        from += n;
    }
}

Result DelimitedFile::set()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return Result::current();
    }
    if (!pending_.empty() && !writePending())
        return Result::current();
    unloadData();
    recordLine_ = 0;
    countedTo_ = 0;
    countedLines_ = 1;
    clearError();
    return {};
}

void DelimitedFile::countLinesTo(qint64 offset)
{
    if (offset <= countedTo_)
        return;
    const char* p = window_.data() + (countedTo_ - windowOffset_);
    const char* end = window_.data() + (offset - windowOffset_);
    const char eol = lineEnd();
    while (p < end) {
        const void* nl = std::memchr(p, eol, std::size_t(end - p));
        if (!nl)
            break;
        ++countedLines_;
        p = static_cast<const char*>(nl) + 1;
    }
    countedTo_ = offset;
}

std::vector<ReadIssue> DelimitedFile::takeIssues()
{
    return std::exchange(issues_, {});
}

void DelimitedFile::addIssue(qint64 offset, int field, QString value, QString reason)
{
    countLinesTo(std::max(offset, countedTo_));
    ReadIssue issue;
    issue.line = countedLines_;
    issue.field = field;
    issue.fieldName = layout_.fields.at(field).name;
    issue.value = std::move(value);
    issue.reason = std::move(reason);
    issues_.push_back(std::move(issue));
}

void DelimitedFile::keepValue(qsizetype from, qsizetype to)
{
    if (keepAtMost_ == 0)
        return;
    inScratch_ = true;
    valueBytes_ += to - from;
    const qsizetype room = keepAtMost_ - qsizetype(scratch_.size());
    if (room > 0)
        scratch_.append(window_.data() + from, std::size_t(std::min(room, to - from)));
}

QString windows1252Text(const char* s, qsizetype n)
{
    QString text(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype k = 0; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        d[k] = (b >= 0x80 && b < 0xA0) ? cp1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

QString DelimitedFile::decode(const char* s, qsizetype n, qsizetype width)
{
    // A character takes at most four bytes of UTF-8.
    const bool cut = n > width * 4;
    if (cut)
        n = width * 4;
    if (isValidUtf8(reinterpret_cast<const unsigned char*>(s), n, cut))
        return utf8Text(s, n);
    windows1252_ = true;
    return windows1252Text(s, std::min(n, width));
}

Result DelimitedFile::next()
{
    if (!isOpen()) {
        setError(NotOpenErr);
        return Result::current();
    }
    if ((mode_ & 0x0F) == WriteOnly) {
        setError(AccessDeniedErr);
        return Result::current();
    }
    try {
        readRecord();
    } catch (const std::bad_alloc&) {
        unloadData();
        setFileError(QStringLiteral("Not enough memory to read the file"),
                     QStringLiteral("ENOMEM"));
    }
    return Result::current();
}

void DelimitedFile::readRecord()
{
    if (!loaded_ && !startReading())
        return;

    // Blanks left after the last line are not a record.
    for (;;) {
        qsizetype q = at_;
        while (q < length_ && (isBlank(window_[q]) || window_[q] == '\r'))
            ++q;
        if (q < length_)
            break;
        // The last of them stays: a carriage return may end a line.
        if (q > at_ + 1)
            at_ = q - 1;
        const Fill fill = refill();
        if (fill == Fill::Failed)
            return;
        if (fill == Fill::End) {
            at_ = length_;
            setError(NoRecordErr);
            return;
        }
    }
    countLinesTo(windowOffset_ + at_);
    recordLine_ = countedLines_;
    buffer_.clear();

    const auto& fields = layout_.fields;
    const int count = int(fields.size());
    bool lineOpen = true;
    for (int i = 0; lineOpen; ++i) {
        const bool wanted = i < count;
        const FieldDef* field = wanted ? &fields[i] : nullptr;
        const bool text = wanted && field->kind == FieldKind::Text;

        // Blanks, tabs and carriage returns before the value are skipped.
        for (;;) {
            if (at_ >= length_) {
                const Fill fill = refill();
                if (fill == Fill::Failed)
                    return;
                if (fill == Fill::End)
                    break;
            }
            const char c = window_[at_];
            if (isBlank(c)) {
                ++at_;
                continue;
            }
            if (c != '\r' || lineEnds_ == LineEnds::CarriageReturn)
                break;
            const int after = byteAfter();
            if (after == readFailed)
                return;
            if (after != '\n' && after != dataEnd && lineEndAtCarriageReturn())
                break;
            ++at_;
        }

        const qint64 valueOffset = windowOffset_ + at_;
        const bool quoted = at_ < length_ && window_[at_] == '"';
        if (quoted)
            ++at_;
        scratch_.clear();
        inScratch_ = false;
        valueBytes_ = 0;
        keepAtMost_ = !wanted  ? 0
                      : text   ? qsizetype(field->width) * 4
                      : quoted ? 0 // a quoted number is zero
                               : numberBytes;
        valueFrom_ = at_;
        const char* s = nullptr;
        qsizetype n = 0;
        qsizetype all = 0; // the value's length, what was not kept included
        // The value as it stands: in the window, or kept in scratch_.
        auto take = [&](qsizetype to) {
            if (inScratch_) {
                keepValue(valueFrom_, to);
                s = scratch_.data();
                n = qsizetype(scratch_.size());
                all = valueBytes_;
            } else {
                s = window_.data() + valueFrom_;
                all = to - valueFrom_;
                n = std::min(all, keepAtMost_);
            }
            valueFrom_ = -1;
        };

        if (quoted) {
            for (;;) {
                const void* q = std::memchr(window_.data() + at_, '"', std::size_t(length_ - at_));
                if (!q) {
                    at_ = length_;
                    const Fill fill = refill();
                    if (fill == Fill::Failed)
                        return;
                    if (fill == Fill::End) {
                        take(at_);
                        break;
                    }
                    continue;
                }
                at_ = static_cast<const char*>(q) - window_.data();
                const int after = byteAfter();
                if (after == readFailed)
                    return;
                if (after == '"') {
                    // Two marks stand for one.
                    keepValue(valueFrom_, at_ + 1);
                    at_ += 2;
                    valueFrom_ = at_;
                    continue;
                }
                take(at_);
                ++at_;
                break;
            }
        } else {
            bool carriageReturnLast = false;
            for (;;) {
                if (at_ >= length_) {
                    const Fill fill = refill();
                    if (fill == Fill::Failed)
                        return;
                    if (fill == Fill::End)
                        break;
                    continue;
                }
                const char c = window_[at_];
                if (c == ',' || c == lineEnd())
                    break;
                carriageReturnLast = false;
                if (c == '\r') {
                    const int after = byteAfter();
                    if (after == readFailed)
                        return;
                    if (after == '\n')
                        carriageReturnLast = true;
                    else if (after != dataEnd && lineEndAtCarriageReturn())
                        break;
                }
                ++at_;
            }
            take(at_);
            // The CR of CR LF is no part of the value.
            if (carriageReturnLast && all > 0 && all <= keepAtMost_)
                --n;
        }

        if (wanted) {
            switch (field->kind) {
            case FieldKind::Text: {
                if (n == 0)
                    break;
                QString value = decode(s, n, field->width);
                if (value.size() > field->width)
                    value = cutToWidth(value, field->width);
                buffer_.setText(i, value);
                break;
            }
            case FieldKind::Decimal: {
                if (quoted)
                    break;
                const ParsedNumber number = parseNumber(s, s + n, true);
                if (number.overflow) {
                    addIssue(valueOffset, i, decode(s, n, n),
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
                const qint64 value = parseNumber(s, s + n, false).value;
                if (field->kind == FieldKind::Byte)
                    buffer_.setNumber(i, value & 0xFF);
                else
                    buffer_.setNumber(i, qint32(quint32(quint64(value) & 0xFFFFFFFFu)));
                break;
            }
            }
        }

        // Whatever follows the closing mark up to the comma is passed over.
        while (quoted) {
            if (at_ >= length_) {
                const Fill fill = refill();
                if (fill == Fill::Failed)
                    return;
                if (fill == Fill::End)
                    break;
                continue;
            }
            const char c = window_[at_];
            if (c == ',' || c == lineEnd())
                break;
            if (c == '\r') {
                const int after = byteAfter();
                if (after == readFailed)
                    return;
                if (after != '\n' && after != dataEnd && lineEndAtCarriageReturn())
                    break;
            }
            ++at_;
        }

        if (at_ < length_ && window_[at_] == ',') {
            ++at_;
        } else {
            if (at_ < length_) { // the line end
                if (window_[at_] == '\n')
                    lineEnds_ = LineEnds::LineFeed;
                ++at_;
            }
            lineOpen = false;
        }
    }
    clearError();
}

} // namespace rt
