// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/entry_list_model.h"

EntryListModel::EntryListModel(QObject* parent) : QAbstractListModel(parent) {}

void EntryListModel::setSource(const ListQueue* queue, ShownKey field)
{
    beginResetModel();
    queue_ = queue;
    field_ = field;
    rows_ = queue ? queue->records() : 0;
    endResetModel();
}

void EntryListModel::reset()
{
    beginResetModel();
    rows_ = queue_ ? queue_->records() : 0;
    endResetModel();
}

bool EntryListModel::sync()
{
    if (!queue_ || queue_->records() != rows_) {
        reset();
        return true;
    }
    // A list view lays out all its rows again on dataChanged; the caller
    // repaints the rows in sight instead, which read the queue afresh.
    return false;
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !queue_)
        return 0;
    return rows_;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!queue_ || !index.isValid() || index.column() != 0 || index.row() >= queue_->records())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return shownKeyOf(queue_->rows()[static_cast<size_t>(index.row())], field_);
    return {};
}
