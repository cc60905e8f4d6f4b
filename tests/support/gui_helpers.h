// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QString>
#include <QTest>
#include <vector>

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

// How a test answers one modal window of a run.
struct ModalAnswer
{
    QString window; // its object name; empty: any window
    std::function<void(QWidget*)> answer;
    // The answer may leave the window up (it closes by itself later); it is
    // answered once.
    bool staysOpen = false;
};

// Runs `opens`, during which modal windows come up, and answers each of them
// by the first answer for its name, as often as it comes up, and also while
// another answer is running (a window that answer opened). Returns what went
// wrong, empty when nothing did: a window came up that no answer is for, or
// a window was still open after an answer that should have closed it. Such
// a window is closed, so that the test fails instead of waiting. Whether a
// window came up at all is for the test to check.
QString answerModals(const std::function<void()>& opens, const std::vector<ModalAnswer>& answers);

// For a window that does its work and closes by itself (a report's
// progress): left to it.
inline ModalAnswer leftToRun(const QString& window)
{
    return {window, [](QWidget*) {}, true};
}

} // namespace support

// They fail the test at the line that uses them.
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

// ANSWER_MODALS(opens, {u"PRINTPAGES"_s, answer}, {u"PREVIEW"_s, answer}, ...)
#define ANSWER_MODALS(opens, ...)                                                                  \
    do {                                                                                           \
        const QString modalFailure_ = ::support::answerModals((opens), {__VA_ARGS__});             \
        QVERIFY2(modalFailure_.isEmpty(), qPrintable(modalFailure_));                              \
    } while (false)
