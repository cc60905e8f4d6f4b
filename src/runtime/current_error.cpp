// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/current_error.h"

namespace rt {
namespace {

struct CurrentError
{
    int code = NoError;
    QString driverText;
    QString driverCode;
    QString happened;
};

CurrentError& current()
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
        return QStringLiteral("Error %1").arg(code);
    }
}

void setError(int code, const QString& happened)
{
    CurrentError& e = current();
    e.code = code;
    e.driverText.clear();
    e.driverCode.clear();
    e.happened = code == NoError ? QString() : happened;
}

void setFileError(const QString& driverText, const QString& driverCode, const QString& happened)
{
    CurrentError& e = current();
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
    return current().code;
}

QString errorText()
{
    return errorTextFor(current().code);
}

QString fileErrorText()
{
    return current().driverText;
}

QString fileErrorCode()
{
    return current().driverCode;
}

QString errorHappened()
{
    return current().happened;
}

QString failureText()
{
    const CurrentError& e = current();
    QString text = errorText();
    if (!e.happened.isEmpty())
        text += QStringLiteral(": ") + e.happened;
    else if (e.code == FileSystemErr && !e.driverText.isEmpty())
        text += QStringLiteral(": ") + e.driverText;
    return text;
}

} // namespace rt
