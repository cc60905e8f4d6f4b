#pragma once

#include "runtime/current_error.h"

#include <algorithm>
#include <functional>
#include <QString>
#include <QStringView>
#include <type_traits>
#include <vector>

namespace rt {

// An in-memory queue of fixed-layout entries. Rows are numbered from 1, as
// the program counts them. Every operation sets the current error.
template <class T> class Queue
{
public:
    int records() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }

    void free()
    {
        rows_.clear();
        clearError();
    }

    void append(T entry)
    {
        rows_.push_back(std::move(entry));
        clearError();
    }

    // Adds in ascending order of key(entry); an entry equal to others goes
    // after them, so equal keys keep their arrival order. Returns its row.
    template <class Key> int add(T entry, Key key)
    {
        const auto& k = key(entry);
        auto at =
            std::upper_bound(rows_.begin(), rows_.end(), k,
                             [&](const auto& value, const T& row) { return value < key(row); });
        at = rows_.insert(at, std::move(entry));
        clearError();
        return static_cast<int>(at - rows_.begin()) + 1;
    }

    // Stable sort by key(entry): for bulk loads, append then sort once.
    template <class Key> void sort(Key key)
    {
        using K = std::decay_t<std::invoke_result_t<Key, const T&>>;
        if constexpr (std::is_same_v<K, QString>)
            sortByText(key);
        else
            std::stable_sort(rows_.begin(), rows_.end(),
                             [&](const T& a, const T& b) { return key(a) < key(b); });
        clearError();
    }
    // The entry at a row, or nullptr (error 30) when there is none.
    const T* get(int row) const
    {
        if (row < 1 || row > records()) {
            setError(EntryNotFoundErr);
            return nullptr;
        }
        clearError();
        return &rows_[static_cast<size_t>(row - 1)];
    }
    T* get(int row) { return const_cast<T*>(static_cast<const Queue&>(*this).get(row)); }

    bool remove(int row)
    {
        if (row < 1 || row > records()) {
            setError(EntryNotFoundErr);
            return false;
        }
        rows_.erase(rows_.begin() + (row - 1));
        clearError();
        return true;
    }

    // The first row for which pred(entry) holds, or 0 (error 30).
    template <class Pred> int find(Pred pred) const
    {
        const auto it = std::find_if(rows_.begin(), rows_.end(), pred);
        if (it == rows_.end()) {
            setError(EntryNotFoundErr);
            return 0;
        }
        clearError();
        return static_cast<int>(it - rows_.begin()) + 1;
    }

    const std::vector<T>& rows() const { return rows_; }
    std::vector<T>& rows() { return rows_; }

private:
    // The first four code units of a text as one number, in the texts' order
    // (a shorter text pads with zeros and so comes first, as with operator<).
    static quint64 textPrefix(const QString& text)
    {
        quint64 prefix = 0;
        for (qsizetype i = 0; i < 4; ++i)
            prefix = (prefix << 16) | (i < text.size() ? text.at(i).unicode() : 0u);
        return prefix;
    }

    // The order of operator< on the texts, equal texts in their rows' order:
    // most comparisons are settled by the prefixes, and rows move once.
    template <class Key> void sortByText(Key key)
    {
        struct Slot
        {
            quint64 prefix;
            size_t row;
        };
        std::vector<Slot> order;
        order.reserve(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            order.push_back({textPrefix(key(rows_[i])), i});
        std::sort(order.begin(), order.end(), [&](const Slot& a, const Slot& b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            if (const int c = QStringView(key(rows_[a.row])).compare(key(rows_[b.row])))
                return c < 0;
            return a.row < b.row;
        });
        std::vector<T> sorted;
        sorted.reserve(rows_.size());
        for (const Slot& slot : order)
            sorted.push_back(std::move(rows_[slot.row]));
        rows_.swap(sorted);
    }

    std::vector<T> rows_;
};

} // namespace rt
