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

// The current error as it stood at construction; restore() puts it back, for
// clean-up steps (closing, rolling back) that would otherwise clear it.
class SavedError
{
public:
    SavedError()
        : code_(errorCode()), text_(fileErrorText()), driverCode_(fileErrorCode()),
          happened_(errorHappened())
    {
    }

    int code() const { return code_; }
    void restore() const
    {
        if (code_ == FileSystemErr)
            setFileError(text_, driverCode_, happened_);
        else
            setError(code_, happened_);
    }

private:
    int code_;
    QString text_;
    QString driverCode_;
    QString happened_;
};

} // namespace rt
