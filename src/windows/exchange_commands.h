// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QDialog>

class QLabel;

// The progress window of a conversion: "Converting Record #:" and the count
// of records converted so far. It has no buttons; a conversion cannot be
// stopped.
class ConversionProgress final : public QDialog
{
    Q_OBJECT

public:
    ConversionProgress(const QString& name, const QString& caption, QWidget* parent = nullptr);

    // Shows COUNT (up to eight digits) and lets the window repaint, at most
    // once in each redrawInterval: a conversion runs at the speed of its
    // files, not of the screen.
    void setCount(qint32 count);
    // The count at the end, whatever the time.
    void showFinalCount(qint32 count);
    QString countText() const;
    // How often the window was let repaint.
    int redraws() const { return redraws_; }

    static constexpr qint64 redrawInterval = 50; // milliseconds

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void redraw(qint32 count);

    QLabel* count_ = nullptr;
    bool closing_ = false;
    int redraws_ = 0;
    qint64 shownAt_ = 0;
    friend void closeProgress(ConversionProgress&);
};

// File > "Convert From .CSV (comma-delimited) File...": an exchange file read
// into a new collection file named after it. A file whose first lines do not
// look like one is asked about before anything is written.
void FROMCSV();
// Where FROMCSV hands a chosen file that the user would rather import as a
// spreadsheet; without one, that choice is not offered.
void setSheetImportHandler(std::function<void(const QString& file)> handler);

// File > "Convert To .CSV (comma-delimited) File...": a collection file
// written into a new exchange file named after it.
void TOCSV();

// Called with the progress window once it is shown, after every redraw and
// at the end; tests watch the conversion through it.
void setConversionObserver(void (*observer)(ConversionProgress&));
// The clock in milliseconds by which the progress window spaces its redraws
// (nullptr: the steady clock); tests pin it.
void setConversionClock(qint64 (*clock)());
