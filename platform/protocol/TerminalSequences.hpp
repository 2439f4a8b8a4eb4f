#pragma once
// The control sequences the console sends to a terminal, named once: the
// display writer draws with them and the fatal-signal restore undoes with
// them. Each is the standard form every terminal of this century knows.
#include <optional>
#include <string_view>

namespace herd::sequence {

// The control sequence introducer (CSI): the sequences made of numbers are
// it, the numbers and their final byte.
inline constexpr std::string_view kControlSequence = "\x1b[";
// Their final bytes: the cursor to row ; column (both left out where 1), up,
// down and forward by n (left out where 1), to column n; and the colours.
inline constexpr char kCursorPlacement = 'H';
inline constexpr char kCursorUp = 'A';
inline constexpr char kCursorDown = 'B';
inline constexpr char kCursorForward = 'C';
inline constexpr char kCursorColumn = 'G';
inline constexpr char kGraphicRendition = 'm';
// The colours' numbers after the default colours: "0;" then foreground ;
// background, and ";5" for blink.
inline constexpr std::string_view kColoursFromDefault = "0;";
inline constexpr std::string_view kBlinkOn = ";5";
inline constexpr std::string_view kAutoWrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutoWrapOn = "\x1b[?7h";
inline constexpr std::string_view kCursorHidden = "\x1b[?25l";
inline constexpr std::string_view kCursorShown = "\x1b[?25h";
inline constexpr std::string_view kDefaultColours = "\x1b[0m";
// Home, then erase the whole display.
inline constexpr std::string_view kClearAll = "\x1b[H\x1b[2J";
// Rows 1-24 scroll, row 25 stays.
inline constexpr std::string_view kScrollRegion = "\x1b[1;24r";
// The whole terminal scrolls again; the cursor goes home.
inline constexpr std::string_view kScrollRegionReset = "\x1b[r";
// The cursor saved and put back (DECSC, DECRC).
inline constexpr std::string_view kSaveCursor = "\x1b" "7";
inline constexpr std::string_view kRestoreCursor = "\x1b" "8";
// Reverse index: at the top row the terminal scrolls down one row.
inline constexpr std::string_view kReverseIndex = "\x1bM";

}  // namespace herd::sequence

namespace herd {

// The two modes the console changes, as the terminal had them when the
// console opened, when it answered the mode query; nullopt where it did not
// (then the end gives back what most terminals start with: both on).
struct FoundModes {
  std::optional<bool> cursorVisible;
  std::optional<bool> autoWrap;
  friend bool operator==(const FoundModes&, const FoundModes&) = default;
};

}  // namespace herd
