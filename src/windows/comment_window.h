// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// An editor for one long text field of the record buffer, under the entry's
// title key, with a single OK button. The history and story windows are the
// same window over different fields. What was typed reaches the field when
// the text box loses the focus and when the window closes, however it
// closes: there is no way to discard an edit here.
class CommentWindow final : public QDialog
{
    Q_OBJECT

public:
    struct Description
    {
        QString name; // the procedure's name, as the window's object name
        QString caption;
        QString fieldName; // the text box's object name
        int width;         // characters the field holds
        QString (*read)();
        void (*write)(const QString& value);
    };

    explicit CommentWindow(const Description& description, QWidget* parent = nullptr);

    // "Comic Book History" over MOV.CONTENTS.
    static const Description& history();
    // "Comic Story and Characters Window" over MOV.SONGS.
    static const Description& story();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void acceptText();

    Description description_;
    QPlainTextEdit* text_ = nullptr;
};

// The history window over the record buffer; true, as the window is always
// shown (the caller saves the entry afterwards).
bool COMMENTWINDOW();
// The story window over the record buffer; true, as COMMENTWINDOW.
bool SONGSWINDOW();
