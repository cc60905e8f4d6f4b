// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/gui_helpers.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace support {

// Drives windows for tests: triggers actions by name and works modal windows while the call that
// opened them is blocked. answerModals and answerModal start a timer and run `opens`; the event
// loop of the modal window keeps that timer firing, and each tick looks for the active modal
// window. Failures come back as text, empty for success, and only the first one is kept. A window
// that breaks the rules is closed, as `opens` could not return otherwise.
QString triggerAction(const QObject* window, const QString& name)
{
    QAction* action = window ? window->findChild<QAction*>(name) : nullptr;
    if (!action)
        return QStringLiteral("there is no action %1").arg(name);
    if (!action->isEnabled())
        return QStringLiteral("the action %1 is disabled").arg(name);
    action->trigger();
    return {};
}

namespace {

// Rejecting ends a dialog's exec() with the result Rejected; any other window gets an ordinary
// close request.
void closeWindow(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

} // namespace

QString answerModals(const std::function<void()>& opens, const std::vector<ModalAnswer>& answers)
{
    QString failure;
    auto fail = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
    };
    // The windows whose answers are waiting or running, and those left up
    // after their answer.
    QList<QPointer<QWidget>> answering;
    // The answers refer to locals of this call, so none may run after it has returned.
    QObject scope; // answers not yet run when `opens` returns are dropped
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        // The pointer turns null when the window is deleted, which an answer may bring about.
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || answering.contains(modal))
            return;
        // The first match wins, so an answer with an empty name hides all those listed after it.
        const auto found = std::find_if(answers.begin(), answers.end(), [&](const ModalAnswer& a) {
            return a.window.isEmpty() || a.window == modal->objectName();
        });
        if (found == answers.end()) {
            fail(QStringLiteral("the window %1 came up, which the test does not answer")
                     .arg(modal->objectName()));
            closeWindow(modal);
            return;
        }
        // Noted before the answer is queued, or the next tick, 5 ms later, could queue a second
        // one for the same window.
        answering.append(modal);
        // Answered from an event of its own: the windows an answer opens come
        // up inside it, and this timer, which does not run inside itself,
        // answers them.
        QTimer::singleShot(0, &scope, [&, modal, found] {
            // `modal` and `found` are copies, as the tick that set them is over by now. The window
            // may have gone in the meantime.
            if (modal)
                found->answer(modal);
            // Once off the list, a window that comes up again is answered again; one that stays
            // open remains listed and is passed over.
            if (!found->staysOpen)
                answering.removeAll(modal);
            if (modal && modal->isVisible() && !found->staysOpen) {
                fail(QStringLiteral("the window %1 was still open after its answer")
                         .arg(modal->objectName()));
                closeWindow(modal);
            }
        });
    });
    poll.start();
    opens();
    poll.stop();
    return failure;
}

QString answerModal(const std::function<void()>& opens, const QString& expected,
                    const std::function<void(QWidget*)>& answer)
{
    QString failure;
    bool answered = false;
    bool answering = false; // the answer may wait, and so run this timer again
    auto fail = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
    };
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (answering || !modal || !modal->isVisible())
            return;
        if (answered) {
            // Whatever modal window comes up after the answer is one too many.
            fail(QStringLiteral("the window %1 came up after the answer").arg(modal->objectName()));
            closeWindow(modal);
            return;
        }
        // Set before the name is checked, so a wrong window uses up the single answer too, and any
        // later one counts as one too many.
        answered = true;
        if (!expected.isEmpty() && modal->objectName() != expected) {
            fail(QStringLiteral("the window %1 came up instead of %2")
                     .arg(modal->objectName(), expected));
            closeWindow(modal);
            return;
        }
        answering = true;
        answer(modal);
        answering = false;
        if (modal && modal->isVisible()) {
            fail(QStringLiteral("the window %1 was still open after its answer")
                     .arg(modal->objectName()));
            closeWindow(modal);
        }
    });
    poll.start();
    opens();
    poll.stop();
    // Without this check a test whose window never came up would pass.
    if (!answered)
        fail(expected.isEmpty() ? QStringLiteral("no modal window came up")
                                : QStringLiteral("the window %1 did not come up").arg(expected));
    return failure;
}

} // namespace support
