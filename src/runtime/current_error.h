// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace rt {

// The runtime's error numbering, shared by every file, view, queue and
// property operation. Each operation sets the current error; callers read it.
enum ErrorCode : int
{
    NoError = 0,
    FileNotFoundErr = 2,
    PathNotFoundErr = 3,
    AccessDeniedErr = 5,
    EntryNotFoundErr = 30,
    IsLockedErr = 32,
    NoRecordErr = 33,
    RecordNotFoundErr = 35,
    NotOpenErr = 37,
    BadKeyErr = 46,
    BadRecordErr = 47,
    IsOpenErr = 52,
    RecordChangedErr = 89,
    FileSystemErr = 90,
};

// The text the runtime gives for an error code ("File Not Found" for 2).
QString errorTextFor(int code);

// `happened`: what went wrong in plain words, shown after the error's text.
void setError(int code, const QString& happened = {});
// Error 90: carries the store's own message and code.
void setFileError(const QString& driverText, const QString& driverCode,
                  const QString& happened = {});
void clearError();

int errorCode();
QString errorText();
// The store's own error text and code for error 90; empty otherwise.
QString fileErrorText();
QString fileErrorCode();
// What went wrong in plain words, when the operation said; empty otherwise.
QString errorHappened();
// What went wrong, for a message: the error's text followed by what
// happened ("File System Error: the disk is full (no space left on
// device)"), or by the store's own text for error 90 when nothing more was
// said; the error's text alone when there is nothing to add.
QString failureText();

// The outcome of a runtime operation: the error it set as the current error
// (which stays set, for the checks that read it), carried back to the caller.
// True when the operation succeeded; a failure carries the error's code, the
// store's or system's own text and code for error 90, and what happened.
class [[nodiscard]] Result
{
public:
    // Success.
    Result() = default;
    // The current error as it stands, as an operation's outcome.
    static Result current();

    explicit operator bool() const { return code_ == NoError; }
    int code() const { return code_; }
    // The store's or system's own text and code for error 90; empty otherwise.
    const QString& driverText() const { return driverText_; }
    const QString& driverCode() const { return driverCode_; }
    const QString& happened() const { return happened_; }
    // As failureText() says it of the current error.
    QString failureText() const;
    // Makes this the current error again.
    void restore() const;

private:
    int code_ = NoError;
    QString driverText_;
    QString driverCode_;
    QString happened_;
};

// The current error as it stood at construction; restore() puts it back, for
// clean-up steps (closing, rolling back) that would otherwise clear it.
class SavedError : public Result
{
public:
    SavedError() : Result(current()) {}
};

} // namespace rt
