#pragma once
// The 25-row text screen both front-ends write on: a pure model of cells,
// cursor, deferred scroll and attribute. It never touches a file descriptor;
// it tells a Display about scrolls, clears and tones, and the display reads
// the cells when it flushes.
#include <cstdint>
#include <string>
#include <vector>

#include "console/Cell.hpp"
#include "console/ConsoleHooks.hpp"
#include "console/Display.hpp"
#include "console/EnvironmentSwitch.hpp"
#include "console/StartPosition.hpp"
#include "console/Text.hpp"

namespace herd {

// Everything the console holds, as it crosses a hand-over.
struct ConsoleState {
  CellGrid cells{};
  int width = kMaxColumns;  // 80, or 40 when the terminal was 40 to 79 wide
  int row = 1;
  int column = 1;
  bool deferredScroll = false;
  std::uint8_t attribute = kDefaultAttribute;
  bool cursorShown = false;
  friend bool operator==(const ConsoleState&, const ConsoleState&) = default;
};

// The position that a failing charText names.
inline constexpr std::uint32_t kCharTextPosition = 1;
// The position that a moveTo outside the screen names.
inline constexpr std::uint32_t kMoveToPosition = 2;

class TextConsole {
 public:
  explicit TextConsole(ConsoleHooks& hooks);
  // From now on `display` is told of the console's changes: the display of
  // the screen the console is shown on, named once when that screen opens.
  // Until then no display hears of them.
  void showOn(Display& display) { display_ = &display; }

  // Takes the screen as it is (nothing cleared): W, the cursor found on the
  // terminal, attribute 7, cursor hidden, no scroll owed. `width` is 40 or
  // 80; row and column are clamped into the grid.
  void open(int width, int cursorRow, int cursorColumn, const AdapterSettings& settings);
  // The same, with the cursor still to be learnt from `source`. Until then
  // the steps that depend on it are kept, not carried out: the first clear
  // drops them (what it wipes never reaches the terminal, so it needs no
  // position), and settleStartPosition carries them out at the position.
  void openAwaitingPosition(int width, StartPositionSource& source, const AdapterSettings& settings);
  // Learns the start position, if it is still to come, and carries out the
  // steps kept for it. Called before anything reads the console: a flush,
  // the end, a hand-over.
  void settleStartPosition();
  bool awaitingStartPosition() const { return startSource_ != nullptr; }
  // Continues a console handed over by a front-end: every field as it was.
  void adopt(const ConsoleState& state, const AdapterSettings& settings);

  void clearScreen();
  // Honours a pending break first, then the fit rule, then puts the text.
  void writeText(Text text);
  // Puts the text unchanged: no break check, no fit rule, no line end.
  void putText(Text text);
  void endLine();
  void moveToColumn(std::int16_t n);
  // The cursor to `row` (1-25), `column` (1-W), with no scroll owed
  // afterwards; nothing is written. Outside the screen it is run-time
  // error 5 at `failingPosition`, and the cursor stays.
  void moveTo(int row, int column, std::uint32_t failingPosition = kMoveToPosition);
  // The one-byte text of `code`; outside 0-255 it is run-time error 5 at
  // `failingPosition`. The returned view stays valid for the program's life.
  Text charText(std::int16_t code, std::uint32_t failingPosition = kCharTextPosition);
  void setCursorShown(bool shown);
  void setAttribute(std::uint8_t attribute);
  // The end of the run: the display gives the cursor back as it was found.
  void close();

  // The state, cells and cursor below count once no start position is
  // awaited.
  const ConsoleState& state() const { return state_; }
  // Row and column from 1; outside the grid this throws std::out_of_range.
  const Cell& cell(int row, int column) const;
  int width() const { return state_.width; }
  int row() const { return state_.row; }
  int column() const { return state_.column; }
  bool deferredScroll() const { return state_.deferredScroll; }
  bool cursorShown() const { return state_.cursorShown; }
  bool isOpen() const { return open_; }
  const AdapterSettings& adapterSettings() const { return settings_; }

 private:
  void putByte(std::uint8_t b, bool lastOfText);
  void scrollWindow();
  void carryOutOwedScroll();
  // The cursor to column 1 of the next row, scrolling the window at its last row.
  void advanceRow();
  void tab();
  void putSpaces(int count);
  void moveOnFromPastLastColumn(bool lastOfText);
  void blankRow(int row);

  // A step kept while the start position is awaited, with the attribute it
  // was made in.
  struct KeptStep {
    enum class Kind : std::uint8_t { Put, Write, EndLine, MoveToColumn } kind;
    std::uint8_t attribute;
    std::int16_t column;
    std::string text;
  };
  // Keeps the step for the start position; false when it is to be carried
  // out now (the position is known, or has just been settled because the
  // step makes a sound or clears, which the terminal must get in order).
  bool keepForStartPosition(KeptStep::Kind kind, Text text = {}, std::int16_t column = 0);
  void writeFitted(Text text);
  void moveToColumnNow(std::int16_t n);

  Display* display_;
  ConsoleHooks& hooks_;
  ConsoleState state_{};
  AdapterSettings settings_{};
  bool open_ = false;
  StartPositionSource* startSource_ = nullptr;
  std::vector<KeptStep> kept_;
  std::size_t keptBytes_ = 0;
};

}  // namespace herd
