// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/comment_window.h"

#include "data/collection.h"
#include "runtime/dialog_units.h"
#include "runtime/text.h"
#include "windows/window_layout.h"

#include <algorithm>
#include <QEvent>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

// The text box breaks lines at "\n" only; a stored "\r\n" would otherwise
// show as two breaks.
QString shownText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// A text box that takes no more characters than its field holds: of what is
// typed, pasted, dropped or composed, only the part that fits goes in.
// Refusing the input rather than cutting the text afterwards keeps undo
// working step by step.
class FieldTextBox final : public QPlainTextEdit
{
public:
    FieldTextBox(int width, QWidget* parent) : QPlainTextEdit(parent), width_(width) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString typed = event->text();
        const bool input = lineBreak || (!typed.isEmpty() && typed.front().isPrint());
        if (!input) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        const int room = this->room();
        const int count = lineBreak ? 1 : static_cast<int>(rt::characterCount(typed));
        if (count <= room) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        // Taken here, so that a refused line break does not reach the OK button.
        if (!lineBreak && room > 0)
            insertPlainText(rt::cutToWidth(typed, room));
        event->accept();
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source->hasText() || rt::characterCount(source->text()) <= room()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        QMimeData fitting;
        fitting.setText(rt::cutToWidth(source->text(), room()));
        QPlainTextEdit::insertFromMimeData(&fitting);
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        const int room = this->room();
        if (rt::characterCount(event->commitString()) <= room) {
            QPlainTextEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent fitting(event->preeditString(), event->attributes());
        fitting.setCommitString(rt::cutToWidth(event->commitString(), room),
                                event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&fitting);
    }

private:
    // Characters that may still go in; a selection is replaced by the input.
    int room() const
    {
        const qsizetype used =
            rt::characterCount(toPlainText()) - rt::characterCount(textCursor().selectedText());
        return static_cast<int>(std::max<qsizetype>(0, width_ - used));
    }

    int width_;
};

} // namespace

CommentWindow::CommentWindow(const Description& description, QWidget* parent)
    : QDialog(parent), description_(description)
{
    using windows::Place;
    setObjectName(description.name);
    setWindowTitle(description.caption);
    setWindowIcon(windows::windowIcon());
    setFont(rt::DialogUnits::windowFont());
    const rt::DialogUnits units(font());
    setFixedSize(units.toPixels(QSizeF(230, 147)));

    QLabel* heading =
        windows::addText(this, units, rt::cutToWidth(MOV.TITLEKEY.str(), 80), Place{10, 5},
                         QStringLiteral("MOV:TITLEKEY"),
                         windows::textFont(QStringLiteral("MS Sans Serif"), 10, true));
    windows::setTextColor(heading, Qt::darkBlue);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    windows::place(panel, units, Place{5, 20, 220, 105});

    text_ = new FieldTextBox(description.width, this);
    text_->setObjectName(description.fieldName);
    text_->setTabChangesFocus(true);
    text_->setPlainText(shownText(description.read()));
    windows::place(text_, units, Place{10, 25, 210, 95});
    text_->installEventFilter(this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    windows::place(ok, units, Place{100, 129});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    text_->setFocus();
}

const CommentWindow::Description& CommentWindow::history()
{
    static const Description description{
        QStringLiteral("COMMENTWINDOW"),   QStringLiteral("Comic Book History"),
        QStringLiteral("MOV:CONTENTS"),    decltype(MOV.CONTENTS)::width,
        [] { return MOV.CONTENTS.str(); }, [](const QString& value) { MOV.CONTENTS = value; },
    };
    return description;
}

const CommentWindow::Description& CommentWindow::story()
{
    static const Description description{
        QStringLiteral("SONGSWINDOW"),  QStringLiteral("Comic Story and Characters Window"),
        QStringLiteral("MOV:SONGS"),    decltype(MOV.SONGS)::width,
        [] { return MOV.SONGS.str(); }, [](const QString& value) { MOV.SONGS = value; },
    };
    return description;
}

// OK, Escape and a close request from the frame all end here.
void CommentWindow::done(int result)
{
    acceptText();
    QDialog::done(result);
}

bool CommentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text_ && event->type() == QEvent::FocusOut)
        acceptText();
    return QDialog::eventFilter(watched, event);
}

// An untouched box leaves the field exactly as it was, line breaks included.
void CommentWindow::acceptText()
{
    if (text_->document()->isModified())
        description_.write(text_->toPlainText());
}

bool COMMENTWINDOW()
{
    CommentWindow window(CommentWindow::history());
    window.exec();
    return true;
}

bool SONGSWINDOW()
{
    CommentWindow window(CommentWindow::story());
    window.exec();
    return true;
}
