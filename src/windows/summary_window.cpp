// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/summary_window.h"

#include "windows/window_layout.h"

#include <array>
#include <mutex>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <thread>

namespace {

// The object names of the figures, in the order summaryFigures gives them.
constexpr std::array<const char16_t*, 7> figureNames = {
    u"ENTRIES", u"TOTALVALUE",    u"TOTALPRICE",    u"DIFFERENCE",
    u"NOVALUE", u"OLDESTBUYDATE", u"NEWESTBUYDATE",
};

// The position in this list is also the index in the Group by box, which choice() casts straight
// to SummaryGrouping, so the order has to match the enum's values.
constexpr std::array<SummaryGrouping, 3> groupings = {
    SummaryGrouping::Category, SummaryGrouping::Publisher, SummaryGrouping::Series};

// Every caption the window shows.
QStringList captionsInForce()
{
    // An empty summary is enough here, as only the labels of the figures are used. showCaptions()
    // keeps the list and changeEvent() compares it with a fresh one to notice a renamed caption.
    QStringList captions;
    for (const rpt::SummaryTexts::Figure& f : rpt::summaryFigures(CollectionSummary()))
        captions << f.label;
    for (const SummaryGrouping by : groupings)
        captions << rpt::summaryHeadings(by);
    return captions;
}

} // namespace

// One read of the figures on a thread of its own. The thread touches only
// its connection and the summary it fills, never the current error nor a
// widget: the result reaches the window as a queued call. Stopping
// interrupts the read and joins the thread.
struct SummaryWindow::Job
{
    std::thread thread;
    std::mutex guard; // over db
    // Set before the thread starts and closed by the thread itself once the read is over, so
    // stop() may find it null.
    rt::Connection db;

    void stop()
    {
        {
            // The guard keeps the thread from closing the connection while it is being
            // interrupted. It is released before the join: the thread takes the same guard to
            // close the connection, and holding it here would leave both waiting forever.
            const std::lock_guard lock(guard);
            if (db)
                sqlite3_interrupt(db.get());
        }
        if (thread.joinable())
            thread.join();
    }
};

// The groups as rows, in the order of the column the header sorts by; the
// order is the summary's own, so the amounts sort as numbers.
class SummaryWindow::Table final : public QAbstractTableModel
{
public:
    explicit Table(QObject* parent) : QAbstractTableModel(parent) {}

    // Rebuilds the rows for a summary and grouping, keeping the current sort column and order.
    // Only the pointer is stored, so the summary must stay in place while it is shown; null
    // empties the table. Pointers handed out by group() end with the next call.
    void show(const CollectionSummary* summary, SummaryGrouping by)
    {
        beginResetModel();
        summary_ = summary;
        by_ = by;
        headings_ = rpt::summaryHeadings(by);
        groups_ = summary ? summary->groups(by, column_, order_) : std::vector<SummaryGroup>();
        endResetModel();
    }
    const SummaryGroup* group(int row) const
    {
        return row >= 0 && row < int(groups_.size()) ? &groups_[size_t(row)] : nullptr;
    }
    SummaryColumn column() const { return column_; }
    Qt::SortOrder order() const { return order_; }

    int rowCount(const QModelIndex& parent) const override
    {
        // A flat table: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : int(groups_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= headings_.size())
            return {};
        if (role == Qt::DisplayRole)
            return headings_[section];
        if (role == Qt::TextAlignmentRole)
            return int((section == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const SummaryGroup* g = group(index.row());
        if (!g)
            return {};
        if (role == Qt::TextAlignmentRole)
            return int((index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // Column numbers are cast directly to SummaryColumn here and in sort(), so the enum's
        // values must follow the table's columns from 0 to 4.
        switch (SummaryColumn(index.column())) {
        case SummaryColumn::Name:
            return rpt::summaryGroupName(g->name, by_);
        case SummaryColumn::Entries:
            return rpt::summaryCount(g->tally.entries);
        case SummaryColumn::Value:
            return rpt::summaryAmount(g->tally.value);
        case SummaryColumn::Price:
            return rpt::summaryAmount(g->tally.price);
        case SummaryColumn::Share:
            // summary_ cannot be null at this point: without a summary there are no groups, and
            // the row check above has already returned.
            return rpt::summaryShare(summary_->share(g->tally.value));
        }
        return {};
    }
    void sort(int column, Qt::SortOrder order) override
    {
        // A header without a sort column asks for -1, which keeps the order as it was.
        if (column < 0 || column > 4)
            return;
        column_ = SummaryColumn(column);
        order_ = order;
        // The groups are fetched again in the new order rather than rearranged, so nothing else
        // has to be kept in step.
        show(summary_, by_);
    }

private:
    const CollectionSummary* summary_ = nullptr;
    SummaryGrouping by_ = SummaryGrouping::Category;
    SummaryColumn column_ = SummaryColumn::Name;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    QStringList headings_;
    std::vector<SummaryGroup> groups_;
};

// Builds the widgets and fills in the captions but reads nothing: figures and table stay empty
// until compute() is called.
SummaryWindow::SummaryWindow(Commands commands, QWidget* parent)
    : QWidget(parent, Qt::Window), commands_(std::move(commands))
{
    setObjectName(QStringLiteral("SUMMARYWINDOW"));
    setWindowTitle(QStringLiteral("Collection Summary"));
    setWindowIcon(windows::windowIcon());

    auto* figures = new QGridLayout;
    for (size_t i = 0; i < figureNames.size(); ++i) {
        const QString name = QString::fromUtf16(figureNames[i]);
        auto* caption = new QLabel(this);
        caption->setObjectName(name + QStringLiteral("CAPTION"));
        caption->setTextFormat(Qt::PlainText);
        auto* value = new QLabel(this);
        value->setObjectName(name);
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        figures->addWidget(caption, int(i), 0);
        figures->addWidget(value, int(i), 1);
        figures_.emplace_back(caption, value);
    }
    // The empty third column takes the spare width, so the values stay next to their captions.
    figures->setColumnStretch(2, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("STATUS"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);

    auto* groupByLabel = new QLabel(QStringLiteral("&Group by:"), this);
    groupBy_ = new QComboBox(this);
    groupBy_->setObjectName(QStringLiteral("GROUPBY"));
    // Placeholders that showCaptions() names later. They are added before the box is connected,
    // because the first one moves the current index from -1 to 0 and regroup() would run while
    // model_ is still null.
    for (size_t i = 0; i < groupings.size(); ++i)
        groupBy_->addItem(QString());
    groupByLabel->setBuddy(groupBy_);
    auto* grouping = new QHBoxLayout;
    grouping->addWidget(groupByLabel);
    grouping->addWidget(groupBy_);
    grouping->addStretch(1);

    model_ = new Table(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("GROUPS"));
    table_->setAccessibleName(QStringLiteral("Groups"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Rows of one size, so that a table of many groups lays out at once.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Set before sorting is enabled, because setSortingEnabled(true) sorts at once by the
    // indicator. Name ascending is also what the model starts with.
    table_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    table_->setSortingEnabled(true);

    refresh_ = new QPushButton(QStringLiteral("&Refresh"), this);
    refresh_->setObjectName(QStringLiteral("REFRESH"));
    print_ = new QPushButton(QStringLiteral("&Print..."), this);
    print_->setObjectName(QStringLiteral("PRINT"));
    print_->setToolTip(QStringLiteral("Preview the summary, then print it or save it as PDF"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CLOSE"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(refresh_);
    buttons->addWidget(print_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(figures);
    layout->addWidget(status_);
    layout->addLayout(grouping);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    setTabOrder(groupBy_, table_);
    setTabOrder(table_, refresh_);
    setTabOrder(refresh_, print_);
    setTabOrder(print_, close);

    connect(groupBy_, &QComboBox::currentIndexChanged, this, [this] { regroup(); });
    // Passes on the group's own name, not the text shown for it in the table. Nothing happens on a
    // row that is out of range or before a read has finished.
    connect(table_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (const SummaryGroup* g = model_->group(index.row()); g && ready_ && commands_.showGroup)
            commands_.showGroup(choice().by, g->name);
    });
    connect(refresh_, &QPushButton::clicked, this, [this] { compute(); });
    connect(print_, &QPushButton::clicked, this, [this] {
        if (ready_ && commands_.print)
            commands_.print(choice());
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Comes after all widgets are made, as it goes on to showFigures(), which uses the labels, the
    // model and the Print button.
    showCaptions();
    resize(sizeHint().expandedTo(QSize(520, 440)));
}

// The thread uses this window and its job, so it must have ended before the members go; destroying
// a thread still joinable would end the program.
SummaryWindow::~SummaryWindow()
{
    stopJob();
}

rpt::SummaryChoice SummaryWindow::choice() const
{
    // A box without a current item reports -1, which is taken as the first grouping.
    return {SummaryGrouping(std::max(groupBy_->currentIndex(), 0)), model_->column(),
            model_->order()};
}

void SummaryWindow::stopJob()
{
    if (job_) {
        job_->stop();
        job_.reset();
    }
}

// Starts a new read: the old one is stopped, the window blanked, and a thread started whose result
// comes back through deliver(). Without a connection it ends at once, still emitting computed().
void SummaryWindow::compute()
{
    stopJob();
    // Stopping a read does not take back a result it has already queued. If read 1 has queued its
    // result when Refresh starts read 2, the number is 2 by the time that call arrives, and
    // deliver() drops it.
    ++generation_;
    ready_ = false;
    summary_ = CollectionSummary();
    rt::Connection db = commands_.connect ? commands_.connect() : rt::Connection();
    if (!db) {
        showFigures();
        status_->setText(QStringLiteral("No collection is open to summarize. Open one, then "
                                        "choose Refresh."));
        Q_EMIT computed();
        return;
    }
    status_->setText(QStringLiteral("Computing…"));
    showFigures();
    job_ = std::make_unique<Job>();
    job_->db = std::move(db);
    // The thread can use the plain pointer because job_ is released only after a join, in
    // stopJob() or deliver().
    Job* job = job_.get();
    const int generation = generation_;
    job_->thread = std::thread([this, job, generation] {
        // Shared with the queued call, which may run after the thread's own copy is gone.
        auto summary = std::make_shared<CollectionSummary>();
        const int result = summary->readConnection(job->db.get());
        {
            // Closed as soon as the read is over, not when the window gets round to the result.
            // From here on stop() finds no connection to interrupt and just joins.
            const std::lock_guard lock(job->guard);
            job->db.reset();
        }
        // The window waits for this thread before it goes: it is there to take the call.
        QMetaObject::invokeMethod(
            this, [this, generation, summary, result] { deliver(generation, summary, result); },
            Qt::QueuedConnection);
    });
}

// Runs on the window's thread and finishes the read that compute() started: it clears the job,
// takes the summary or reports the failure, then shows the outcome.
void SummaryWindow::deliver(int generation, const std::shared_ptr<CollectionSummary>& summary,
                            int result)
{
    if (generation != generation_)
        return; // a read stopped for a newer one
    // The thread may still be on its way out after queuing this call. It has no reading left to
    // do, so the wait is short, and the job cannot be destroyed while its thread is joinable.
    if (job_ && job_->thread.joinable())
        job_->thread.join();
    job_.reset();
    // SQLITE_DONE means the read went through to its last row. On another code ready_ stays false
    // from compute(), so the figures remain blank and the table empty beneath the message.
    if (result == SQLITE_DONE) {
        summary_ = std::move(*summary);
        ready_ = true;
        status_->clear();
    } else {
        status_->setText(QStringLiteral("The collection could not be read (%1). Choose Refresh "
                                        "to try again.")
                             .arg(QString::fromUtf8(sqlite3_errstr(result))));
    }
    showFigures();
    // Sent last, with the job already released, so a receiver sees computing() as false and the
    // final summary.
    Q_EMIT computed();
}

void SummaryWindow::showFigures()
{
    // Labels are set in every state, values only after a finished read; this keeps the zeros of an
    // empty summary from passing for real figures.
    const std::vector<rpt::SummaryTexts::Figure> texts = rpt::summaryFigures(summary_);
    for (size_t i = 0; i < figures_.size() && i < texts.size(); ++i) {
        figures_[i].first->setText(texts[i].label + u':');
        figures_[i].second->setText(ready_ ? texts[i].value : QString());
        // A screen reader says the figure after its caption.
        figures_[i].second->setAccessibleName(texts[i].label);
    }
    model_->show(ready_ ? &summary_ : nullptr, choice().by);
    print_->setEnabled(ready_);
}

void SummaryWindow::regroup()
{
    // Uses the summary already read, so changing the grouping needs no new read; the sort column
    // and order carry over.
    model_->show(ready_ ? &summary_ : nullptr, choice().by);
}

void SummaryWindow::showCaptions()
{
    captions_ = captionsInForce();
    // Only the texts change, so the current grouping stays selected.
    for (size_t i = 0; i < groupings.size(); ++i)
        groupBy_->setItemText(int(i), rpt::summaryGroupingCaption(groupings[i]));
    showFigures();
}

void SummaryWindow::changeEvent(QEvent* event)
{
    // The captions may have been renamed while another window was in front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        captionsInForce() != captions_)
        showCaptions();
    // Activation changes arrive on losing the front as well as on gaining it, hence the
    // isActiveWindow() test above. Comparing first avoids a needless model reset, which would drop
    // the table's selection.
    QWidget::changeEvent(event);
}

void SummaryWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Escape as a QDialog does. With a modifier held, the key
    // takes the usual path.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
