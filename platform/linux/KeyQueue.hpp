#pragma once
// The keys decoded and not yet taken, in order. A key is taken from the
// front by moving a mark; the taken front is dropped once it is the larger
// part (so a long paste, taken while more is read, holds at most twice what
// still waits) and at once when the last key is taken. A plain vector
// instead of a deque: the same order at a fraction of the code.
#include <cstddef>
#include <span>
#include <vector>

#include "console/Key.hpp"

namespace herd {

class KeyQueue {
 public:
  bool empty() const { return next_ == keys_.size(); }
  void push(Key key) { keys_.push_back(key); }
  void append(std::span<const Key> keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  // The first key waiting; the queue must not be empty.
  Key take() {
    const Key key = keys_[next_++];
    if (empty()) {
      clear();
    } else if (2 * next_ >= keys_.size()) {
      keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(next_));
      next_ = 0;
    }
    return key;
  }
  std::span<const Key> waiting() const { return std::span<const Key>(keys_).subspan(next_); }
  void clear() {
    keys_.clear();
    next_ = 0;
  }

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

}  // namespace herd
