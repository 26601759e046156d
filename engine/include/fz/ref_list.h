// An ordered list that holds one reference to each element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "fz/ref.h"

namespace fz {

// Each stored slot owns one retain, so an object listed twice is retained twice. Removal takes the
// pointer out before releasing it, because the release may run a destructor that reaches back into
// the list. Copies take references of their own, while a move or swap hands existing ones over.
// Lookups and iteration lend pointers without retaining them.
template <typename T>
class RefList {
public:
    RefList() = default;
    RefList(const RefList& other) : items_(other.items_) { retainAll(); }
    RefList(RefList&& other) noexcept : items_(std::move(other.items_)) { other.items_.clear(); }
    RefList& operator=(const RefList& other) {
        if (this != &other) {
            // Retains the new elements first; the old ones end up in `copy` and are released when
            // it goes out of scope.
            RefList copy(other);
            swap(copy);
        }
        return *this;
    }
    RefList& operator=(RefList&& other) noexcept {
        if (this != &other) {
            clear();
            items_ = std::move(other.items_);
            // The references now belong to this list, so the source forgets its pointers without
            // releasing them.
            other.items_.clear();
        }
        return *this;
    }
    ~RefList() { clear(); }

    void pushBack(T* item) {
        if (!item) return;
        item->retain();
        items_.push_back(item);
    }
    // `index` may be at most size(), which appends. Null is ignored.
    void insert(std::size_t index, T* item) {
        if (!item) return;
        item->retain();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    }
    // Removes the element at `index` and drops its reference.
    void erase(std::size_t index) {
        T* item = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        item->release();
    }
    // Removes the first occurrence of `item`; returns whether it was found.
    bool eraseObject(T* item) {
        // Matches by address: removing A from [A, B, A] leaves [B, A] and drops one of A's two
        // references.
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return false;
        items_.erase(it);
        item->release();
        return true;
    }
    // The list must not be empty, or size() - 1 wraps round to a huge index.
    void popBack() { erase(items_.size() - 1); }
    // Drops every reference. Elements are detached first, so an element whose
    // destructor touches this list sees it already empty.
    void clear() {
        std::vector<T*> old;
        old.swap(items_);
        for (T* item : old) item->release();
    }
    void reserve(std::size_t n) { items_.reserve(n); }
    void swap(RefList& other) noexcept { items_.swap(other.items_); }

    // Throws std::out_of_range for a bad index, whereas operator[] does not check.
    T* at(std::size_t index) const { return items_.at(index); }
    T* operator[](std::size_t index) const { return items_[index]; }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(const T* item) const {
        return std::find(items_.begin(), items_.end(), item) != items_.end();
    }
    long indexOf(const T* item) const {
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
    }

    typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items_.end(); }
    const std::vector<T*>& items() const { return items_; }

private:
    void retainAll() {
        for (T* item : items_) item->retain();
    }
    std::vector<T*> items_;
};

}  // namespace fz
