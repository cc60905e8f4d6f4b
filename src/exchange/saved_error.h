#pragma once

#include "runtime/current_error.h"

#include <QString>

// The current error at construction, put back by restore(): closing files
// clears the error that made a conversion stop.
class SavedError
{
public:
    SavedError()
        : code_(rt::errorCode()), text_(rt::fileErrorText()), driverCode_(rt::fileErrorCode())
    {
    }

    int code() const { return code_; }

    void restore() const
    {
        if (code_ == rt::FileSystemErr)
            rt::setFileError(text_, driverCode_);
        else
            rt::setError(code_);
    }

private:
    int code_;
    QString text_;
    QString driverCode_;
};
