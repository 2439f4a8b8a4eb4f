#pragma once
// The console's rows and columns.

namespace herd {

inline constexpr int kRows = 25;
inline constexpr int kMaxColumns = 80;
// The width of the console opened on a terminal 40 to 79 columns wide.
inline constexpr int kNarrowColumns = 40;
// Rows 1 to 24 scroll; row 25 never does.
inline constexpr int kScrollRows = 24;

}  // namespace herd
