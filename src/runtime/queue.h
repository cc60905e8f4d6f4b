// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/current_error.h"
#include "runtime/parallel.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <QString>
#include <QStringView>
#include <QTypeInfo>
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
        const size_t index = size_t(at - rows_.begin());
        insertAt(index, std::move(entry));
        clearError();
        return static_cast<int>(index) + 1;
    }

    // An entry put before the one at an index (from 0), or at the end. Rows
    // of a relocatable type move as bytes, not one by one.
    void insertAt(size_t index, T entry)
    {
        if constexpr (QTypeInfo<T>::isRelocatable) {
            const size_t n = rows_.size();
            rows_.emplace_back();
            T* p = rows_.data();
            std::destroy_at(p + n);
            std::memmove(static_cast<void*>(p + index + 1), static_cast<const void*>(p + index),
                         (n - index) * sizeof(T));
            std::construct_at(p + index, std::move(entry));
        } else {
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
        }
    }

    // The entry at an index (from 0) taken out.
    void eraseAt(size_t index)
    {
        if constexpr (QTypeInfo<T>::isRelocatable) {
            const size_t n = rows_.size();
            T* p = rows_.data();
            std::destroy_at(p + index);
            std::memmove(static_cast<void*>(p + index), static_cast<const void*>(p + index + 1),
                         (n - index - 1) * sizeof(T));
            std::construct_at(p + n - 1);
            rows_.pop_back();
        } else {
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    // The entry at index `from` taken out and `entry` put at index `to` of
    // the rows left: eraseAt(from) then insertAt(to), but only the rows
    // between the two places move.
    void replaceAt(size_t from, size_t to, T entry)
    {
        if constexpr (QTypeInfo<T>::isRelocatable) {
            T* p = rows_.data();
            std::destroy_at(p + from);
            if (to > from)
                std::memmove(static_cast<void*>(p + from), static_cast<const void*>(p + from + 1),
                             (to - from) * sizeof(T));
            else if (to < from)
                std::memmove(static_cast<void*>(p + to + 1), static_cast<const void*>(p + to),
                             (from - to) * sizeof(T));
            std::construct_at(p + to, std::move(entry));
        } else {
            eraseAt(from);
            insertAt(to, std::move(entry));
        }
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

    // The numbers 0 .. n - 1 in the order of operator< on text(i), equal
    // texts in the order of their numbers: what a stable sort by the texts
    // gives, for entries that are to go into a queue in that order. A large
    // sort runs on several threads, which call text(i) at the same time.
    template <class Text> static std::vector<size_t> textOrder(size_t n, const Text& text)
    {
        const int parts = partsFor(n, size_t(1) << 16);
        std::vector<Slot> slots(n);
        std::vector<char16_t> highest(size_t(parts), 0);
        runParts(parts, [&](int part) {
            for (size_t i = partStart(n, parts, part), end = partStart(n, parts, part + 1); i < end;
                 ++i) {
                const QString& t = text(i);
                for (QChar c : t)
                    highest[size_t(part)] = std::max(highest[size_t(part)], c.unicode());
                slots[i] = {{}, t.constData(), t.size(), i};
            }
        });
        const Packing packing =
            *std::max_element(highest.begin(), highest.end()) < 0xFF ? narrow : wide;
        if (parts > 1)
            sortInParts(slots, packing, parts);
        else
            sortSlots(slots.data(), slots.data() + slots.size(), 0, packing);
        std::vector<size_t> order(n);
        for (size_t k = 0; k < n; ++k)
            order[k] = slots[k].row;
        return order;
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
        eraseAt(size_t(row - 1));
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
    // Code units of a text from `from` on, as two numbers in the texts'
    // order: each unit counts one more than its code, so that the end of a
    // text (0) comes before every unit, as a shorter text comes first. Texts
    // whose units all stay below 0xFF pack sixteen units of 8 bits; others
    // six of 21 bits.
    struct Chunk
    {
        quint64 high = 0;
        quint64 low = 0;
        friend bool operator==(const Chunk&, const Chunk&) = default;
    };
    struct Packing
    {
        int bits;
        qsizetype units;
    };
    static constexpr Packing narrow{8, 16};
    static constexpr Packing wide{21, 6};

    static Chunk chunkOf(const QChar* text, qsizetype size, qsizetype from, Packing packing)
    {
        Chunk chunk;
        const qsizetype half = from + packing.units / 2;
        const qsizetype end = from + packing.units;
        for (qsizetype i = from; i < end; ++i) {
            quint64& part = i < half ? chunk.high : chunk.low;
            part = (part << packing.bits) | (i < size ? quint64(text[i].unicode()) + 1 : 0u);
        }
        return chunk;
    }

    struct Slot
    {
        Chunk chunk;
        const QChar* text;
        qsizetype size;
        size_t row;
    };

    // Sorts slots whose texts agree in their first `from` units: by the next
    // units, then each run that agrees in those too, one level deeper, until
    // the texts end; equal texts keep their rows' order.
    static void sortSlots(Slot* begin, Slot* end, qsizetype from, Packing packing)
    {
        // The texts lie anywhere in memory: each is asked for ahead of its use.
        constexpr std::ptrdiff_t ahead = 8;
        for (Slot* s = begin; s != end; ++s) {
            if (end - s > ahead)
                __builtin_prefetch(s[ahead].text + from);
            s->chunk = chunkOf(s->text, s->size, from, packing);
        }
        std::sort(begin, end, [](const Slot& a, const Slot& b) {
            if (a.chunk.high != b.chunk.high)
                return a.chunk.high < b.chunk.high;
            if (a.chunk.low != b.chunk.low)
                return a.chunk.low < b.chunk.low;
            return a.row < b.row;
        });
        const qsizetype next = from + packing.units;
        Slot* asked = begin;
        for (Slot* run = begin; run != end;) {
            Slot* after = run + 1;
            while (after != end && after->chunk == run->chunk)
                ++after;
            // The deeper level's units, asked for a few runs ahead.
            for (Slot* until = end - after > ahead ? after + ahead : end; asked < until; ++asked)
                __builtin_prefetch(asked->text + std::min(next, asked->size));
            // Texts that ended within these units are equal, and so in order.
            if (after - run > 1 && run->size >= next)
                sortSlots(run, after, next, packing);
            run = after;
        }
    }

    // A large sort on several threads: the slots are dealt out into parts
    // that follow one another in the texts' order, split at texts sampled
    // evenly from them, and each part is sorted on its own. Equal texts go
    // to the same part, so they keep their rows' order.
    static void sortInParts(std::vector<Slot>& slots, Packing packing, int parts)
    {
        const size_t n = slots.size();
        auto view = [](const Slot& s) { return QStringView(s.text, s.size); };
        constexpr size_t perPart = 64;
        std::vector<QStringView> samples;
        for (size_t k = 0; k < perPart * size_t(parts); ++k)
            samples.push_back(view(slots[k * n / (perPart * size_t(parts))]));
        std::sort(samples.begin(), samples.end());
        std::vector<QStringView> splits;
        for (int part = 1; part < parts; ++part)
            splits.push_back(samples[size_t(part) * perPart]);
        // Which part each slot goes to, and how many each stretch sends to each part.
        std::vector<quint8> partOf(n);
        std::vector<size_t> sent(size_t(parts) * size_t(parts), 0);
        auto stretch = [&](int s) {
            return std::pair(partStart(n, parts, s), partStart(n, parts, s + 1));
        };
        runParts(parts, [&](int s) {
            const auto [from, to] = stretch(s);
            for (size_t i = from; i < to; ++i) {
                const auto at = std::upper_bound(splits.begin(), splits.end(), view(slots[i]));
                partOf[i] = quint8(at - splits.begin());
                ++sent[size_t(s) * size_t(parts) + partOf[i]];
            }
        });
        // Each stretch writes its slots of a part after those of the stretches before it.
        std::vector<size_t> next(sent.size());
        std::vector<size_t> starts(size_t(parts) + 1, 0);
        for (size_t part = 0, at = 0; part < size_t(parts); ++part) {
            starts[part] = at;
            for (size_t s = 0; s < size_t(parts); ++s) {
                next[s * size_t(parts) + part] = at;
                at += sent[s * size_t(parts) + part];
            }
            starts[part + 1] = at;
        }
        std::vector<Slot> dealt(n);
        runParts(parts, [&](int s) {
            const auto [from, to] = stretch(s);
            size_t* own = next.data() + size_t(s) * size_t(parts);
            for (size_t i = from; i < to; ++i)
                dealt[own[partOf[i]]++] = slots[i];
        });
        runParts(parts, [&](int part) {
            sortSlots(dealt.data() + starts[size_t(part)], dealt.data() + starts[size_t(part) + 1],
                      0, packing);
        });
        slots.swap(dealt);
    }

    // Rows move once, into the order of their texts.
    template <class Key> void sortByText(Key key)
    {
        const std::vector<size_t> order =
            textOrder(rows_.size(), [&](size_t i) -> const QString& { return key(rows_[i]); });
        std::vector<T> sorted;
        sorted.reserve(rows_.size());
        for (size_t row : order)
            sorted.push_back(std::move(rows_[row]));
        rows_.swap(sorted);
    }

    std::vector<T> rows_;
};

} // namespace rt
