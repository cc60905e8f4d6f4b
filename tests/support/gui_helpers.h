// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QString>
#include <QTest>

class QObject;
class QWidget;

namespace support {

// Triggers the action of `window` named `name`. Returns why it could not
// (no such action, or the action is disabled), empty when it ran.
QString triggerAction(const QObject* window, const QString& name);

// Runs `opens`, which shows a modal window and returns once it has closed,
// and has `answer` work that window once it is up. Returns what went wrong,
// empty when nothing did: no modal window came up, one not named `expected`
// did (an empty name takes any), or a window was still open after the
// answer. Such a window is closed, so that the test fails instead of waiting.
QString answerModal(const std::function<void()>& opens, const QString& expected,
                    const std::function<void(QWidget*)>& answer);

} // namespace support

// Both fail the test at the line that uses them.
#define TRIGGER_ACTION(window, name)                                                               \
    do {                                                                                           \
        const QString triggerFailure_ = ::support::triggerAction((window), (name));                \
        QVERIFY2(triggerFailure_.isEmpty(), qPrintable(triggerFailure_));                          \
    } while (false)

#define ANSWER_MODAL(opens, expected, answer)                                                      \
    do {                                                                                           \
        const QString modalFailure_ = ::support::answerModal((opens), (expected), (answer));       \
        QVERIFY2(modalFailure_.isEmpty(), qPrintable(modalFailure_));                              \
    } while (false)
