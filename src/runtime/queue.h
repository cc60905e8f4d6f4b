#pragma once

#include "runtime/current_error.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace rt {

// An in-memory queue of fixed-layout entries. Rows are numbered from 1, as
// the program counts them. Every operation sets the current error.
template <class T>
class Queue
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
    template <class Key>
    int add(T entry, Key key)
    {
        const auto& k = key(entry);
        auto at = std::upper_bound(rows_.begin(), rows_.end(), k,
                                   [&](const auto& value, const T& row) { return value < key(row); });
        at = rows_.insert(at, std::move(entry));
        clearError();
        return static_cast<int>(at - rows_.begin()) + 1;
    }

    // Stable sort by key(entry): for bulk loads, append then sort once.
    template <class Key>
    void sort(Key key)
    {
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
    T* get(int row)
    {
        return const_cast<T*>(static_cast<const Queue&>(*this).get(row));
    }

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
    template <class Pred>
    int find(Pred pred) const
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
    std::vector<T> rows_;
};

} // namespace rt
