// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/process_view.h"

#include "data/collection.h"
#include "runtime/current_error.h"
#include "runtime/text.h"

namespace rpt {

namespace {

// An embedded quote is doubled, as SQL asks: a"b becomes "a""b". The copy is needed because
// replace() changes the string it is called on.
QString quoted(const QString& identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

ProcessView::~ProcessView() = default;

// Takes effect at the next open(), which builds the statement; one already running keeps its
// order.
rt::Result ProcessView::setOrder(const QString& keyName)
{
    // Cleared before the search, so that a refused name does not leave the previous key in force.
    key_ = nullptr;
    if (keyName.isEmpty()) {
        rt::clearError();
        return {};
    }
    for (const rt::KeyDef& key : file_.layout().keys)
        if (key.name.compare(keyName, Qt::CaseInsensitive) == 0) {
            // Points into the file's layout, which must stay in place while the view uses the key.
            key_ = &key;
            rt::clearError();
            return {};
        }
    rt::setError(rt::EntryNotFoundErr);
    return rt::Result::current();
}

void ProcessView::setFilter(const Filter& filter)
{
    filter_ = filter;
    rt::clearError();
}

// Builds the text from the key, the record choice and the filter. With an optional, case-blind key
// on text field A and a condition on B it ends: WHERE ("A" <> '') AND "B" = ?1 ORDER BY "A"
// COLLATE NOCASE, "pos" unquoted last.
QString ProcessView::sql() const
{
    const rt::FileLayout& layout = file_.layout();
    QStringList columns;
    for (const rt::FieldDef& f : layout.fields)
        columns << quoted(f.name);
    QStringList where;
    QStringList order;
    if (key_) {
        QStringList present;
        for (int c : key_->components) {
            const rt::FieldDef& f = layout.fields.at(std::size_t(c));
            const bool text = f.kind == rt::FieldKind::Text;
            present << quoted(f.name) + (text ? QStringLiteral(" <> ''") : QStringLiteral(" <> 0"));
            order << quoted(f.name) +
                         (text && key_->nocase ? QStringLiteral(" COLLATE NOCASE") : QString());
        }
        // The same condition as the key's, so the store reads through it.
        if (key_->opt)
            where << u'(' + present.join(QStringLiteral(" OR ")) + u')';
    }
    if (records_ == AsOpened) {
        // The first record is the header record, which the purge never deletes.
        where << QStringLiteral("(pos = (SELECT MIN(pos) FROM records) OR NOT %1)")
                     .arg(QLatin1String(leftOutCondition));
    }
    // The position settles the order of records with equal keys, and is the whole order when no
    // key is set.
    order << QStringLiteral("pos");
    // Parameters are numbered over the store's conditions alone. open() walks the same list with
    // the same test, so both loops must change together or values would be bound to the wrong
    // conditions.
    int parameter = 0;
    for (const Condition& c : filter_.conditions()) {
        if (!Filter::storeDecides(c))
            continue;
        where << QStringLiteral("%1 %2 ?%3")
                     .arg(quoted(layout.fields.at(std::size_t(c.field)).name),
                          QLatin1String(operatorText(c.compare)))
                     .arg(++parameter);
    }
    // The position is column 0 and the fields start at column 1, the number next() hands to
    // loadBuffer().
    QString sql =
        QStringLiteral("SELECT pos, %1 FROM records").arg(columns.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

rt::Result ProcessView::open()
{
    // Dropped first, so a failed open leaves the view closed and next() answers NotOpenErr instead
    // of reading on with an old statement.
    statement_.reset();
    checked_.clear();
    if (!file_.isOpen()) {
        rt::setError(rt::NotOpenErr);
        return rt::Result::current();
    }
    auto statement = std::make_unique<rt::Statement>(file_.handle(), sql().toUtf8().constData());
    if (!statement->isValid()) {
        file_.setResultError(statement->prepareResult());
        return rt::Result::current();
    }
    int parameter = 0;
    for (const Condition& c : filter_.conditions()) {
        if (!Filter::storeDecides(c)) {
            // Kept for next() to test. It takes no parameter number, just as sql() gives it none.
            checked_.push_back(c);
            continue;
        }
        const bool text =
            file_.layout().fields.at(std::size_t(c.field)).kind == rt::FieldKind::Text;
        if (text)
            statement->bind(++parameter, rt::trimRight(c.value));
        else
            statement->bind(++parameter, numberOperand(c.field, c.value));
    }
    // Handed over only once prepared and bound, so statement_ is never half ready.
    statement_ = std::move(statement);
    rt::clearError();
    return {};
}

// Steps until a record passes the conditions in checked_. Rejected records are loaded into the
// file's buffer too, so after the end the buffer may hold one that was not accepted.
rt::Result ProcessView::next()
{
    if (!statement_) {
        rt::setError(rt::NotOpenErr);
        return rt::Result::current();
    }
    auto& record = dynamic_cast<Record&>(file_.buffer());
    for (;;) {
        const int result = statement_->step();
        if (result == SQLITE_DONE) {
            rt::setError(rt::NoRecordErr);
            return rt::Result::current();
        }
        if (result != SQLITE_ROW) {
            file_.setResultError(result);
            return rt::Result::current();
        }
        if (!file_.loadBuffer(*statement_, 1))
            return rt::Result::current(); // a damaged record: its error stays
        bool accepted = true;
        for (const Condition& c : checked_)
            if (!Filter::holds(c, record)) {
                accepted = false;
                break;
            }
        if (accepted) {
            rt::clearError();
            return {};
        }
    }
}

void ProcessView::close()
{
    // Clearing the pointer is what marks the view as closed; order and filter stay for another
    // open().
    statement_.reset();
}

} // namespace rpt
