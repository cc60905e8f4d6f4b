// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt_interaction.h"

#include <cstdlib>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace rt {
namespace {

// Answers the program's requests for messages, file names, sound, links and help with Qt's own
// widgets. A message request becomes a modal box whose buttons come from a fixed table, and the
// clicked widget is turned back into the program's button value. A file request has its filter
// pairs rewritten for Qt, and its file name serves as both the starting point and the result.
// Boxes and dialogs take the active window as parent.
QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Stop:
        return QMessageBox::Critical;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonText
{
    Button button;
    QMessageBox::StandardButton standard;
};

// message() walks this table and tests each value as a bit of the request, so a button without an
// entry here is never shown.
constexpr ButtonText buttonOrder[] = {
    {ButtonOk, QMessageBox::Ok},         {ButtonYes, QMessageBox::Yes},
    {ButtonNo, QMessageBox::No},         {ButtonAbort, QMessageBox::Abort},
    {ButtonRetry, QMessageBox::Retry},   {ButtonIgnore, QMessageBox::Ignore},
    {ButtonCancel, QMessageBox::Cancel}, {ButtonHelp, QMessageBox::Help},
    {ButtonSave, QMessageBox::Save},     {ButtonDiscard, QMessageBox::Discard},
};

} // namespace

QString qtNameFilters(const QString& filterPairs)
{
    // "Quirlane|*.qdz|ALL|*.*" splits into four parts and comes out as "Quirlane (*.qdz
    // *.QDZ);;ALL (*.*)".
    const QStringList parts = filterPairs.split(u'|');
    QStringList filters;
    // Parts are taken in twos; a description left over at the end without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Patterns are matched without regard to case, as the system they came from did.
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';')) {
            patterns << pattern;
            if (pattern.toLower() != pattern)
                patterns << pattern.toLower();
            if (pattern.toUpper() != pattern)
                patterns << pattern.toUpper();
        }
        // A list that already names both cases, such as "*.bmp;*.BMP", yields each form twice.
        patterns.removeDuplicates();
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

int QtInteraction::message(const MessageRequest& request)
{
    // A bar in the text stands for a line break; replace() edits in place, so it works on a copy
    // of the request's text.
    QMessageBox box(qtIcon(request.icon), request.caption,
                    QString(request.text).replace(u'|', u'\n'), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // File names and texts from a file are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    // A file name or an address in the text can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (const ButtonText& b : buttonOrder) {
        if (request.buttons & b.button) {
            QPushButton* pushed = box.addButton(b.standard);
            // Some desktop themes word these two otherwise ("Close without Saving").
            if (b.button == ButtonSave)
                pushed->setText(QStringLiteral("Save"));
            else if (b.button == ButtonDiscard)
                pushed->setText(QStringLiteral("Discard"));
            // Runs after the fixed wordings above, so the caller's own text wins.
            for (const auto& [button, text] : request.buttonTexts)
                if (button == b.button)
                    pushed->setText(text);
            buttons.emplace_back(pushed, b.button);
            if (b.button == request.defaultButton)
                box.setDefaultButton(pushed);
        }
    }
    // Only a button closes the box: Escape maps to Cancel when there is one.
    for (auto& [widget, value] : buttons)
        if (value == ButtonCancel)
            box.setEscapeButton(widget);
    box.exec();
    // clickedButton() gives a widget, so the pairs kept while adding buttons lead back to the
    // value.
    for (auto& [widget, value] : buttons)
        if (box.clickedButton() == widget)
            return value;
    // Reached when the click matches no requested button, as with the OK that Qt adds to a box
    // given none.
    return request.defaultButton;
}

void QtInteraction::halt(const QString& text, int exitCode)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Halt"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
    std::exit(exitCode); // NOLINT(concurrency-mt-unsafe): halts come from the main thread
}

bool QtInteraction::fileDialog(FileDialogRequest& request)
{
    const QString filters = qtNameFilters(request.filter);
    QString chosen;
    if (request.mode == FileDialogMode::Save)
        chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), request.title,
                                              request.fileName, filters);
    else
        chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), request.title,
                                              request.fileName, filters);
    // Cancelling gives an empty name; the request then keeps its old one.
    if (chosen.isEmpty())
        return false;
    // An absolute path still names the same file after the working directory changes.
    request.fileName = QFileInfo(chosen).absoluteFilePath();
    return true;
}

void QtInteraction::beep(Beep)
{
    QApplication::beep();
}

bool QtInteraction::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void QtInteraction::showHelp(HelpPlace place, const QString& keyword)
{
    // Until a handler is set, help requests do nothing; calling an empty std::function would
    // throw.
    if (help_)
        help_(place, keyword);
}

} // namespace rt
