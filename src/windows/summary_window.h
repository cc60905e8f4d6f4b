// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/collection_summary.h"
#include "reports/summary_report.h"
#include "runtime/sqlite_db.h"

#include <functional>
#include <memory>
#include <QStringList>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// The collection at a glance: the figures of the whole collection and a
// table of its groups by category, publisher or series, under the captions
// in force. The figures are read on a thread of their own over a store
// connection of the window's own, so that the program stays responsive
// meanwhile; the window may be closed at any time.
class SummaryWindow final : public QWidget
{
    Q_OBJECT

public:
    // What the window asks of the program.
    struct Commands
    {
        // A connection of its own to the collection shown; null when none is open.
        std::function<rt::Connection()> connect;
        // Shows the entries of a group in the main window.
        std::function<void(SummaryGrouping by, const QString& name)> showGroup;
        // Prints the summary as the window shows it, through the preview.
        std::function<void(const rpt::SummaryChoice& choice)> print;
    };

    explicit SummaryWindow(Commands commands, QWidget* parent = nullptr);
    ~SummaryWindow() override;

    // Reads the figures anew; the window shows "Computing…" until they
    // arrive. A read under way is stopped first.
    void compute();
    bool computing() const { return job_ != nullptr; }
    const CollectionSummary& summary() const { return summary_; }
    // The grouping and the table's order.
    rpt::SummaryChoice choice() const;
    // Every caption taken again from the captions in force.
    void showCaptions();

Q_SIGNALS:
    // The read ended: the figures are shown, or why there are none.
    void computed();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Job;
    class Table;

    void stopJob();
    void deliver(int generation, const std::shared_ptr<CollectionSummary>& summary, int result);
    void showFigures();
    void regroup();

    Commands commands_;
    CollectionSummary summary_;
    std::unique_ptr<Job> job_;
    int generation_ = 0;
    bool ready_ = false;   // the figures shown are those of a finished read
    QStringList captions_; // as shown
    QLabel* status_ = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> figures_; // caption, value
    QComboBox* groupBy_ = nullptr;
    QTableView* table_ = nullptr;
    Table* model_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* print_ = nullptr;
};
