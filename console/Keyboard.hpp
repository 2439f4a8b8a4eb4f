#pragma once
#include <optional>

#include "console/Key.hpp"

namespace herd {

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
