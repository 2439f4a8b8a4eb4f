#pragma once
#include <optional>
#include <string>
#include <vector>

#include "console/Key.hpp"

namespace herd {

// Keys read and not yet used, as they cross a hand-over: whole keys, and the
// bytes of an escape sequence not yet complete.
struct KeyboardState {
  std::vector<Key> keys;
  std::string partialSequence;
  friend bool operator==(const KeyboardState&, const KeyboardState&) = default;
};

// The keyboard as the prompt sees it. Keys typed ahead are kept until read.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Shows what the console holds, then waits for the next key. Returns
  // nullopt when the wait was woken by something else (a break request, a
  // resize): the caller looks at the break request and asks again.
  virtual std::optional<Key> waitKey() = 0;
  // Throws away every key typed and not yet read.
  virtual void discardTypeAhead() = 0;
};

}  // namespace herd
