#pragma once
// Where the terminal's cursor stood when the console opened, for a terminal
// that says so only some time after it is asked (over a slow link, a round
// trip later).

namespace herd {

struct CursorPosition {
  int row = 1;
  int column = 1;
};

class StartPositionSource {
 public:
  virtual ~StartPositionSource() = default;
  // The position; waits for the terminal's answer, a bounded time, when it
  // has not come yet.
  virtual CursorPosition startPosition() = 0;
};

}  // namespace herd
