#pragma once

#include "app/list_queues.h"

#include <QAbstractListModel>

// The entry list's model: one row per entry of the active queue, showing its
// designated key. The queue is owned elsewhere; whoever changes it calls
// reset().
class EntryListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit EntryListModel(QObject* parent = nullptr);

    // Designates the queue and field; the list shows them from now on.
    void setSource(const ListQueue* queue, ShownKey field);
    const ListQueue* queue() const { return queue_; }
    ShownKey field() const { return field_; }

    // The queue changed: entries added or removed, rebuilt or re-sorted.
    void reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ListQueue* queue_ = nullptr;
    ShownKey field_ = ShownKey::TitleKey;
};
