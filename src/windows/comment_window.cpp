#include "windows/comment_window.h"

#include "data/collection.h"
#include "runtime/dialog_units.h"
#include "runtime/text.h"
#include "windows/window_layout.h"

#include <algorithm>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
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
    windows::setTextColor(heading, QColor(0, 0, 128));

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    windows::place(panel, units, Place{5, 20, 220, 105});

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(description.fieldName);
    text_->setTabChangesFocus(true);
    text_->setPlainText(shownText(description.read()));
    kept_ = text_->toPlainText();
    windows::place(text_, units, Place{10, 25, 210, 95});
    text_->installEventFilter(this);
    connect(text_, &QPlainTextEdit::textChanged, this, &CommentWindow::keepWithinWidth);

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

// The box takes no more characters than the field holds: of what was just
// typed or pasted, only the part that fits stays.
void CommentWindow::keepWithinWidth()
{
    if (trimming_)
        return;
    const QString now = text_->toPlainText();
    const qsizetype count = rt::characterCount(now);
    if (count <= description_.width) {
        kept_ = now;
        return;
    }
    // The inserted run is what lies between the parts shared with the last
    // allowed text; a surrogate pair stays whole on either side.
    const qsizetype shorter = std::min(now.size(), kept_.size());
    qsizetype prefix = 0;
    while (prefix < shorter && now[prefix] == kept_[prefix])
        ++prefix;
    if (prefix > 0 && now[prefix - 1].isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           now[now.size() - 1 - suffix] == kept_[kept_.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && now[now.size() - suffix].isLowSurrogate())
        --suffix;
    const QStringView inserted = QStringView(now).mid(prefix, now.size() - prefix - suffix);
    const qsizetype outside = count - rt::characterCount(inserted);
    const int room = static_cast<int>(std::max<qsizetype>(0, description_.width - outside));
    const qsizetype fits = rt::cutToWidth(inserted, room).size();

    QTextCursor cursor(text_->document());
    cursor.setPosition(static_cast<int>(prefix + fits));
    cursor.setPosition(static_cast<int>(prefix + inserted.size()), QTextCursor::KeepAnchor);
    trimming_ = true;
    cursor.removeSelectedText();
    trimming_ = false;
    text_->setTextCursor(cursor);
    kept_ = text_->toPlainText();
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
