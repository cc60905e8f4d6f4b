// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/keyed_file.h"
#include "runtime/record_layout.h"

#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

class StoredRecord;

// Something in a line that could not be taken as it stands; the line was
// still read, with the field cleared.
struct ReadIssue
{
    qint64 line = 0; // physical line of the file, from 1
    int field = -1;  // index into the layout's fields
    QString fieldName;
    QString value; // the value as it stood in the file
    QString reason;
};

// Bytes of Windows-1252 as text.
QString windows1252Text(const char* s, qsizetype n);

// A comma-delimited text file over any record layout: one record per line,
// the layout's fields in order, texts quoted with their quotation marks
// doubled and trailing blanks removed, numbers plain, amounts with two
// decimals, CR LF after every line; no header line, no end-of-file mark.
// Written in UTF-8 without a byte order mark. Every operation sets the
// current error and answers with its Result. Only regular files are opened:
// a device or pipe is refused at once (a stream would read as an empty file).
//
// Reading never fails on content: a missing value is blank, a long text is
// cut to its field's width in characters, a quoted or non-numeric number is
// zero, a whole number keeps the low bits its field holds (8 or 32), a third
// fraction digit rounds to the nearest cent, and Ctrl-Z ends the data.
// Besides CR LF, a bare LF ends a line too; in a file that holds no LF at
// all, a CR outside quotes ends the line, and in one that does, a CR alone
// outside quotes cannot end it and is counted (unsplitLines()). A UTF-8 byte
// order mark at the very start of the file is passed over (one inside a
// value is kept). Each value that is not valid UTF-8 is taken as
// Windows-1252, as older programs wrote it, so that one stray byte changes
// only its own value. An amount beyond seven digits is read as zero and
// recorded as a ReadIssue (line, field, value as written) rather than wrapped
// or refused, so that one bad value does not stop a whole import;
// takeIssues() hands them to the caller.
//
// The file is read in stretches, never whole: memory stays the same at any
// size. Running out of memory all the same is reported as an error
// (code ENOMEM).
class DelimitedFile
{
public:
    DelimitedFile(const FileLayout& layout, RecordBuffer& buffer);
    ~DelimitedFile();
    DelimitedFile(const DelimitedFile&) = delete;
    DelimitedFile& operator=(const DelimitedFile&) = delete;

    const FileLayout& layout() const { return layout_; }
    RecordBuffer& buffer() { return buffer_; }
    void setName(const QString& name) { name_ = name; }
    const QString& name() const { return name_; }
    bool isOpen() const { return fd_ >= 0; }

    // Creates an empty file, replacing one of that name; leaves this file closed.
    Result create();
    // The access part of the mode chooses reading and writing; a denying
    // sharing part holds an advisory lock on the file while it is open.
    Result open(quint8 mode = defaultOpenMode);
    Result close();

    // Positions before the first record; next() reads the following one into
    // the buffer (error 33 at the end of the data).
    Result set();
    Result next();
    // Writes the buffer as a new last line.
    Result append();
    // Writes bytes made by formatStored (or formatRecord) as a new last line.
    Result appendLine(std::string_view line);
    // Buffered bulk mode: appends collect in memory until flush().
    Result stream();
    Result flush();

    // Whether a value read so far was taken as Windows-1252.
    bool isWindows1252() const { return windows1252_; }
    // The physical line on which the record last read began, from 1.
    qint64 recordLine() const { return loaded_ ? recordLine_ : 0; }
    // Carriage returns alone outside quotes in a file that also holds line
    // feeds, passed over as the line around them, so far.
    qint64 unsplitLines() const { return unsplitLines_; }
    // What the reads so far could not take as it stood; empties the list.
    std::vector<ReadIssue> takeIssues();

    // For tests: the size of the stretches reads take (0: the usual one).
    static void setReadStretch(qsizetype bytes);

    // One record as a line, CR LF included, from a buffer of this layout.
    static void formatRecord(const FileLayout& layout, const RecordBuffer& buffer,
                             std::string& out);
    // The same line, byte for byte, from a stored record a record buffer of
    // this layout would have read (its texts cut to their width, trailing
    // blanks dropped); texts that are UTF-8 are copied as they stand. The
    // fields `blank` marks go out blank or zero.
    static void formatStored(const FileLayout& layout, const StoredRecord& record,
                             const std::vector<bool>& blank, std::string& out);

private:
    enum class LineEnds
    {
        Unknown, // no line end met yet
        LineFeed,
        CarriageReturn, // the file holds no line feed at all
    };
    enum class Fill
    {
        More,
        End,
        Failed, // the error is current
    };

    bool startReading();
    void unloadData();
    bool writePending();
    // Around an append: the checks before, and the write once enough is pending.
    bool startAppend();
    Result endAppend();
    void readRecord();
    Fill refill();
    // The byte after the current one, or dataEnd or readFailed.
    int byteAfter();
    bool lineEndAtCarriageReturn();
    void decideLineEnds();
    char lineEnd() const { return lineEnds_ == LineEnds::CarriageReturn ? '\r' : '\n'; }
    void keepValue(qsizetype from, qsizetype to);
    QString decode(const char* s, qsizetype n, qsizetype width);
    void countLinesTo(qint64 offset);
    void addIssue(qint64 offset, int field, QString value, QString reason);

    const FileLayout& layout_;
    RecordBuffer& buffer_;
    QString name_;
    int fd_ = -1;
    quint8 mode_ = 0;
    bool streaming_ = false;
    std::string pending_;

    // Reading: a window on the data (up to the first Ctrl-Z), from the
    // current position on, refilled as the records are read.
    std::string window_;
    qsizetype length_ = 0;    // bytes of window_ that hold data
    qsizetype at_ = 0;        // the next byte to read, in window_
    qint64 windowOffset_ = 0; // where window_ starts in the file
    qint64 readTo_ = 0;       // where the next stretch is read from
    qint64 fileSize_ = 0;     // size and change time when reading began
    qint64 fileChanged_ = 0;
    bool dataEnded_ = false; // a Ctrl-Z or the end of the file is in the window
    bool loaded_ = false;
    bool windows1252_ = false;
    LineEnds lineEnds_ = LineEnds::Unknown;
    qint64 unsplitLines_ = 0;
    qint64 recordLine_ = 0;
    qint64 countedTo_ = 0; // line ends counted up to this offset of the file
    qint64 countedLines_ = 1;
    // The value being read: kept in scratch_ where it does not stand whole
    // in the window (doubled quotation marks, or a refill within it).
    std::string scratch_;
    bool inScratch_ = false;
    qsizetype keepAtMost_ = 0;
    qsizetype valueFrom_ = -1; // its bytes in the window not yet kept; -1 when none
    qsizetype valueBytes_ = 0; // its bytes moved to scratch_, those beyond keepAtMost_ too
    std::vector<ReadIssue> issues_;
};

} // namespace rt
