#pragma once

#include "runtime/keyed_file.h"
#include "runtime/record_layout.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace rt {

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

// A comma-delimited text file over any record layout: one record per line,
// the layout's fields in order, texts quoted with their quotation marks
// doubled and trailing blanks removed, numbers plain, amounts with two
// decimals, CR LF after every line; no header line, no end-of-file mark.
// Written in UTF-8 without a byte order mark. Every operation sets the
// current error. Only regular files are opened: a device or pipe is refused
// at once (a stream would read as an empty file).
//
// Reading never fails on content: a missing value is blank, a long text is
// cut to its field's width in characters, a quoted or non-numeric number is
// zero, a whole number keeps the low bits its field holds (8 or 32), a third
// fraction digit rounds to the nearest cent, and Ctrl-Z ends the data.
// Besides CR LF, a bare LF ends a line too; a UTF-8 byte order mark at the
// very start of the file is passed over (one inside a value is kept); a file that is not valid
// UTF-8 is taken as Windows-1252, as older programs wrote it. An amount beyond seven digits is read
// as zero and recorded as a ReadIssue (line, field, value as written) rather than wrapped or
// refused, so that one bad value does not stop a whole import; takeIssues() hands them to the
// caller.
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
    void create();
    // The access part of the mode chooses reading and writing; a denying
    // sharing part holds an advisory lock on the file while it is open.
    void open(quint8 mode = defaultOpenMode);
    void close();

    // Positions before the first record; next() reads the following one into
    // the buffer (error 33 at the end of the data).
    void set();
    void next();
    // Writes the buffer as a new last line.
    void append();
    // Buffered bulk mode: appends collect in memory until flush().
    void stream();
    void flush();

    // Whether the data being read was taken as Windows-1252.
    bool isWindows1252() const { return windows1252_; }
    // The physical line on which the record last read began, from 1.
    qint64 recordLine();
    // What the reads so far could not take as it stood; empties the list.
    std::vector<ReadIssue> takeIssues();

    // One record as a line, CR LF included, from a buffer of this layout.
    static void formatRecord(const FileLayout& layout, const RecordBuffer& buffer,
                             std::string& out);

private:
    bool loadData();
    void unloadData();
    bool writePending();
    qint64 lineOf(qsizetype offset);
    void addIssue(qsizetype offset, int field, QString value, QString reason);

    const FileLayout& layout_;
    RecordBuffer& buffer_;
    QString name_;
    int fd_ = -1;
    quint8 mode_ = 0;
    bool streaming_ = false;
    std::string pending_;

    // Reading: the whole file, and in it the data up to the first Ctrl-Z.
    std::string content_;
    const char* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype at_ = 0;
    bool loaded_ = false;
    bool windows1252_ = false;
    qsizetype recordStart_ = 0;
    qsizetype countedTo_ = 0;
    qint64 countedLines_ = 1;
    std::string scratch_;
    std::vector<ReadIssue> issues_;
};

} // namespace rt
