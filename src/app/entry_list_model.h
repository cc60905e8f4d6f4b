// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/list_queues.h"

#include <QAbstractListModel>

// The entry list's model: one row per entry of the active queue, showing its
// designated key. The queue is owned elsewhere; whoever changes it tells the
// model through reset() or sync(). Until then the list keeps the number of
// rows it was last told of.
class EntryListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit EntryListModel(QObject* parent = nullptr);

    // Designates the queue and field; the list shows them from now on.
    void setSource(const ListQueue* queue, ShownKey field);
    const ListQueue* queue() const { return queue_; }
    ShownKey field() const { return field_; }

    // The queue was rebuilt or re-sorted.
    void reset();
    // The queue changed: with as many rows as before nothing is signalled,
    // so that a long list is not laid out again, and the view only needs
    // repainting. True when the model was reset instead.
    bool sync();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ListQueue* queue_ = nullptr;
    ShownKey field_ = ShownKey::TitleKey;
    int rows_ = 0; // as the list was last told
};
