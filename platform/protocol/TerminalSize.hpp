#pragma once

namespace herd {

// The terminal's size in character cells, as the system reports it.
struct TerminalSize {
  int rows = 0;  // 0: not known
  int columns = 0;
};

}  // namespace herd
