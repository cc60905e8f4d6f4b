#include "app/entry_list_model.h"

EntryListModel::EntryListModel(QObject* parent) : QAbstractListModel(parent) {}

void EntryListModel::setSource(const ListQueue* queue, ShownKey field)
{
    beginResetModel();
    queue_ = queue;
    field_ = field;
    endResetModel();
}

void EntryListModel::reset()
{
    beginResetModel();
    endResetModel();
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !queue_)
        return 0;
    return queue_->records();
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!queue_ || !index.isValid() || index.column() != 0 || index.row() >= queue_->records())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return shownKeyOf(queue_->rows()[static_cast<size_t>(index.row())], field_);
    return {};
}
