// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/check_error.h"

#include "runtime/current_error.h"
#include "runtime/interaction.h"

using namespace Qt::StringLiterals;

// Both overloads do nothing when there is no current error and otherwise show its text in a box
// with an OK button; the one returning int reads the code again after the box closes.
void CHECKERROR(const QString& CAPTION)
{
    if (rt::errorCode() == rt::NoError)
        return;
    rt::message(QString(10, u' ') + rt::failureText(), CAPTION, rt::Icon::Exclamation, rt::ButtonOk,
                rt::ButtonOk);
}

int CHECKERROR()
{
    if (rt::errorCode() == rt::NoError)
        return 0;
    rt::message(u"Error: "_s + rt::failureText(), QString(), rt::Icon::None, rt::ButtonOk,
                rt::ButtonOk);
    return rt::errorCode();
}
