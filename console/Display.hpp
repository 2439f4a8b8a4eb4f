#pragma once
#include <cstdint>

namespace herd {

// What the console tells the display about changes that a cell-by-cell
// comparison cannot see. Everything else (cells, cursor, its visibility) the
// display reads from the console itself when it flushes, so events arrive in
// the order the console made them and cells are compared afterwards.
class Display {
 public:
  virtual ~Display() = default;
  // Rows 2-24 moved up to rows 1-23; row 24 is blank in `attribute`; row 25 kept.
  virtual void scrolled(std::uint8_t attribute) = 0;
  // All 25 rows blank in `attribute`.
  virtual void cleared(std::uint8_t attribute) = 0;
  // Control byte 7: an 800 Hz tone of about a quarter second.
  virtual void tone() = 0;
  // A byte or a blank was put into `count` cells of `row` from `column` on
  // (both from 1). Until the first clear the screen may show text the
  // console's cells know nothing of, and a blank put over it must still
  // cover it, though the cell held a blank before.
  virtual void stored(int /*row*/, int /*column*/, int /*count*/) {}
};

}  // namespace herd
