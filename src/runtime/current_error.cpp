// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/current_error.h"

namespace rt {
namespace {

// One record holds the latest error for the whole program, and both setters overwrite all four
// fields, so nothing of an earlier error survives. The plain getters read that record live.
// Result::current() copies it instead, so a caller can keep an outcome while later operations set
// their own, then put it back with restore(). Driver text and code are filled only together with
// FileSystemErr.
struct CurrentError
{
    int code = NoError;
    QString driverText;
    QString driverCode;
    QString happened;
};

CurrentError& currentError()
{
    // Never destroyed: static files close, and read it, at exit.
    static auto* const error = new CurrentError;
    return *error;
}

} // namespace

QString errorTextFor(int code)
{
    switch (code) {
    case NoError:
        return {};
    case FileNotFoundErr:
        return QStringLiteral("File Not Found");
    case PathNotFoundErr:
        return QStringLiteral("Path Not Found");
    case AccessDeniedErr:
        return QStringLiteral("Access Denied");
    case EntryNotFoundErr:
        return QStringLiteral("Entry Not Found");
    case IsLockedErr:
        return QStringLiteral("File Is Already Locked");
    case NoRecordErr:
        return QStringLiteral("Record Not Available");
    case RecordNotFoundErr:
        return QStringLiteral("Record Not Found");
    case NotOpenErr:
        return QStringLiteral("File Not Open");
    case BadKeyErr:
        return QStringLiteral("Key File Must Be Rebuilt");
    case BadRecordErr:
        return QStringLiteral("Invalid Record Declaration");
    case IsOpenErr:
        return QStringLiteral("File Already Open");
    case RecordChangedErr:
        return QStringLiteral("Record Changed By Another Station");
    case FileSystemErr:
        return QStringLiteral("File System Error");
    default:
        // A code with no case still shows its number: 7 gives "Error 7".
        return QStringLiteral("Error %1").arg(code);
    }
}

void setError(int code, const QString& happened)
{
    CurrentError& e = currentError();
    e.code = code;
    // Without this, fileErrorText() would go on giving the text of an earlier error 90 beside the
    // new code.
    e.driverText.clear();
    e.driverCode.clear();
    // Success carries no explanation, even if one is passed, so failureText() is empty after it.
    e.happened = code == NoError ? QString() : happened;
}

void setFileError(const QString& driverText, const QString& driverCode, const QString& happened)
{
    CurrentError& e = currentError();
    e.code = FileSystemErr;
    e.driverText = driverText;
    e.driverCode = driverCode;
    e.happened = happened;
}

void clearError()
{
    setError(NoError);
}

int errorCode()
{
    return currentError().code;
}

QString errorText()
{
    return errorTextFor(currentError().code);
}

QString fileErrorText()
{
    return currentError().driverText;
}

QString fileErrorCode()
{
    return currentError().driverCode;
}

QString errorHappened()
{
    return currentError().happened;
}

QString failureText()
{
    // Works on a snapshot, so the current error and a kept Result are worded by the same code.
    return Result::current().failureText();
}

Result Result::current()
{
    const CurrentError& e = currentError();
    Result result;
    result.code_ = e.code;
    result.driverText_ = e.driverText;
    result.driverCode_ = e.driverCode;
    result.happened_ = e.happened;
    return result;
}

QString Result::failureText() const
{
    QString text = errorTextFor(code_);
    // With code 90 and driver text "disk full", this gives "File System Error: disk full"; a
    // non-empty happened_ replaces the driver text.
    if (!happened_.isEmpty())
        text += QStringLiteral(": ") + happened_;
    else if (code_ == FileSystemErr && !driverText_.isEmpty())
        text += QStringLiteral(": ") + driverText_;
    return text;
}

void Result::restore() const
{
    // setError() would wipe the driver text and code, so error 90 goes back through
    // setFileError(). Restoring a success clears the current error.
    if (code_ == FileSystemErr)
        setFileError(driverText_, driverCode_, happened_);
    else
        setError(code_, happened_);
}

} // namespace rt
