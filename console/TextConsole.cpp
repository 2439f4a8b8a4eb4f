#include "console/TextConsole.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace herd {
using namespace control;
namespace {

inline constexpr std::uint8_t kSpace = ' ';
inline constexpr int kTabSpacing = 8;
// A call with an argument outside its range is run-time error 5.
inline constexpr std::uint16_t kCharTextError = 5;
inline constexpr std::uint16_t kMoveToError = 5;

// Every one-byte text lives here, so a text made by charText outlives the call.
constexpr std::array<char, 256> makeOneByteTexts() {
  std::array<char, 256> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(static_cast<unsigned char>(i));
  return bytes;
}
constexpr std::array<char, 256> kOneByteTexts = makeOneByteTexts();

// The bytes of text kept for the start position at most; past them the
// position is waited for at once, so nothing a program writes before its
// first clear is held in memory twice beyond this.
constexpr std::size_t kMostKeptBytes = 4096;

// The console works on 40 or 80 columns; anything but 40 counts as 80.
int supportedWidth(int width) { return width == kNarrowColumns ? kNarrowColumns : kMaxColumns; }

// Where a console's changes go until it is shown on a display: nowhere.
class NoDisplay final : public Display {
 public:
  void scrolled(std::uint8_t) override {}
  void cleared(std::uint8_t) override {}
  void tone() override {}
};
NoDisplay noDisplay;

}  // namespace

TextConsole::TextConsole(ConsoleHooks& hooks) : display_(&noDisplay), hooks_(hooks) {}

void TextConsole::open(int width, int cursorRow, int cursorColumn, const AdapterSettings& settings) {
  settings_ = settings;
  state_.width = supportedWidth(width);
  state_.attribute = kDefaultAttribute;
  state_.row = std::clamp(cursorRow, 1, kRows);
  state_.column = std::clamp(cursorColumn, 1, state_.width);
  state_.cursorShown = false;
  state_.deferredScroll = false;
  open_ = true;
}

void TextConsole::openAwaitingPosition(int width, StartPositionSource& source, const AdapterSettings& settings) {
  open(width, 1, 1, settings);
  startSource_ = &source;
  kept_.clear();
  keptBytes_ = 0;
}

void TextConsole::settleStartPosition() {
  if (startSource_ == nullptr) return;
  const CursorPosition at = std::exchange(startSource_, nullptr)->startPosition();
  state_.row = std::clamp(at.row, 1, kRows);
  state_.column = std::clamp(at.column, 1, state_.width);
  const std::vector<KeptStep> steps = std::move(kept_);
  kept_.clear();
  keptBytes_ = 0;
  // The attribute and the cursor display never depended on the position:
  // they are as the program last set them, and each step is carried out in
  // the attribute it was made in.
  const std::uint8_t attribute = state_.attribute;
  for (const KeptStep& step : steps) {
    state_.attribute = step.attribute;
    switch (step.kind) {
      case KeptStep::Kind::Put:
        putText(step.text);
        break;
      case KeptStep::Kind::Write:
        writeFitted(step.text);
        break;
      case KeptStep::Kind::EndLine:
        endLine();
        break;
      case KeptStep::Kind::MoveToColumn:
        moveToColumnNow(step.column);
        break;
    }
  }
  state_.attribute = attribute;
}

bool TextConsole::keepForStartPosition(KeptStep::Kind kind, Text text, std::int16_t column) {
  if (startSource_ == nullptr) return false;
  // A tone and a clear inside a text are sent to the terminal as they come,
  // so they are not left to a later clear to drop.
  const bool sendsNow = text.find(static_cast<char>(kTone)) != Text::npos ||
                        text.find(static_cast<char>(kClear)) != Text::npos;
  if (sendsNow || keptBytes_ + text.size() > kMostKeptBytes) {
    settleStartPosition();
    return false;
  }
  kept_.push_back(KeptStep{kind, state_.attribute, column, std::string(text)});
  keptBytes_ += text.size();
  return true;
}

void TextConsole::adopt(const ConsoleState& state, const AdapterSettings& settings) {
  settings_ = settings;
  state_ = state;
  // A handed-over state is trusted for its values but not for its bounds:
  // the cursor stays inside the grid, and a scroll owed stands on row 24.
  state_.width = supportedWidth(state.width);
  state_.row = std::clamp(state.row, 1, kRows);
  state_.column = std::clamp(state.column, 1, state_.width);
  if (state_.deferredScroll) {
    state_.row = kScrollRows;
    state_.column = state_.width;
  }
  for (auto& row : state_.cells)
    std::fill(row.begin() + state_.width, row.end(), Cell{});
  open_ = true;
}

const Cell& TextConsole::cell(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > state_.width)
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column) + " is outside the screen");
  return state_.cells[row - 1][column - 1];
}

void TextConsole::blankRow(int row) {
  auto& cells = state_.cells[row - 1];
  std::fill(cells.begin(), cells.begin() + state_.width, Cell{kSpace, state_.attribute});
}

void TextConsole::clearScreen() {
  // After a clear the start position no longer matters: the steps kept for
  // it are wiped before they were ever shown.
  startSource_ = nullptr;
  kept_.clear();
  keptBytes_ = 0;
  // An owed scroll is dropped: nothing scrolls during a clear.
  state_.deferredScroll = false;
  for (int row = 1; row <= kRows; ++row) blankRow(row);
  state_.row = 1;
  state_.column = 1;
  display_->cleared(state_.attribute);
}

void TextConsole::moveTo(int row, int column, std::uint32_t failingPosition) {
  if (row < 1 || row > kRows || column < 1 || column > state_.width) hooks_.raiseError(kMoveToError, failingPosition);
  // A scroll owed is dropped, as at a clear: the cursor is placed, not moved on.
  state_.deferredScroll = false;
  state_.row = row;
  state_.column = column;
}

void TextConsole::scrollWindow() {
  // Rows 2-24 move up; row 25 stays where it is.
  std::move(state_.cells.begin() + 1, state_.cells.begin() + kScrollRows, state_.cells.begin());
  blankRow(kScrollRows);
  state_.row = kScrollRows;
  state_.column = 1;
  display_->scrolled(state_.attribute);
}

void TextConsole::carryOutOwedScroll() {
  if (!state_.deferredScroll) return;
  state_.deferredScroll = false;
  scrollWindow();
}

void TextConsole::advanceRow() {
  if (state_.row < kScrollRows) {
    ++state_.row;
    state_.column = 1;
  } else {
    scrollWindow();
  }
}

void TextConsole::moveOnFromPastLastColumn(bool lastOfText) {
  if (state_.row < kScrollRows) {
    ++state_.row;
    state_.column = 1;
  } else if (lastOfText) {
    // The scroll to a fresh row waits for the next output, so a text that
    // fills row 24 does not push the screen up until something follows it.
    state_.row = kScrollRows;
    state_.column = state_.width;
    state_.deferredScroll = true;
  } else {
    scrollWindow();
  }
}

void TextConsole::putSpaces(int count) {
  auto& cells = state_.cells[state_.row - 1];
  const int first = state_.column;
  for (int i = 0; i < count && state_.column <= state_.width; ++i, ++state_.column)
    cells[state_.column - 1] = Cell{kSpace, state_.attribute};
  if (state_.column > first) display_->stored(state_.row, first, state_.column - first);
}

void TextConsole::tab() {
  putSpaces(kTabSpacing - (state_.column - 1) % kTabSpacing);
  // A run that ends in the last column moves on as a text's last byte does.
  if (state_.column > state_.width) moveOnFromPastLastColumn(true);
}

void TextConsole::putByte(std::uint8_t b, bool lastOfText) {
  carryOutOwedScroll();
  const int width = state_.width;
  switch (b) {
    case kTone:
      display_->tone();
      return;
    case kTab:
      tab();
      return;
    case kLineFeed:
    case kCarriageReturn:
      advanceRow();
      return;
    case kHome:
      state_.row = 1;
      state_.column = 1;
      return;
    case kClear:
      clearScreen();
      return;
    case kCursorRight:
      if (state_.column < width) {
        ++state_.column;
      } else if (state_.row < kScrollRows) {
        ++state_.row;
        state_.column = 1;
      }
      return;
    case kCursorLeft:
      if (state_.column > 1) {
        --state_.column;
      } else if (state_.row > 1) {
        --state_.row;
        state_.column = width;
      }
      return;
    case kCursorUp:
      if (state_.row > 1) --state_.row;
      return;
    case kCursorDown:
      if (state_.row < kScrollRows) ++state_.row;
      return;
    default:
      break;
  }
  state_.cells[state_.row - 1][state_.column - 1] = Cell{b, state_.attribute};
  display_->stored(state_.row, state_.column, 1);
  ++state_.column;
  if (state_.column > width) moveOnFromPastLastColumn(lastOfText);
}

void TextConsole::putText(Text text) {
  if (keepForStartPosition(KeptStep::Kind::Put, text)) return;
  for (std::size_t i = 0; i < text.size(); ++i) putByte(byteAt(text, i), i + 1 == text.size());
}

void TextConsole::writeText(Text text) {
  hooks_.honourBreak();
  if (keepForStartPosition(KeptStep::Kind::Write, text)) return;
  writeFitted(text);
}

void TextConsole::writeFitted(Text text) {
  // Fit rule: a text that fits on a row but not in what is left of this one
  // starts on a new row; a longer text simply wraps.
  const auto length = static_cast<long>(text.size());
  if (!state_.deferredScroll && state_.column + length - 1 > state_.width && length <= state_.width) endLine();
  putText(text);
}

void TextConsole::endLine() {
  if (keepForStartPosition(KeptStep::Kind::EndLine)) return;
  putByte(kCarriageReturn, true);
}

void TextConsole::moveToColumn(std::int16_t n) {
  if (keepForStartPosition(KeptStep::Kind::MoveToColumn, {}, n)) return;
  moveToColumnNow(n);
}

void TextConsole::moveToColumnNow(std::int16_t n) {
  const int target = (n >= 1 && n <= 256) ? (n - 1) % state_.width + 1 : 1;
  if (state_.deferredScroll) {
    carryOutOwedScroll();
  } else if (target <= state_.column) {
    endLine();
  }
  putSpaces(target - state_.column);
}

Text TextConsole::charText(std::int16_t code, std::uint32_t failingPosition) {
  if (code < 0 || code > 255) hooks_.raiseError(kCharTextError, failingPosition);
  return Text(&kOneByteTexts[static_cast<std::size_t>(code)], 1);
}

void TextConsole::setCursorShown(bool shown) { state_.cursorShown = shown; }

void TextConsole::setAttribute(std::uint8_t attribute) { state_.attribute = attribute; }

void TextConsole::close() {
  // The end places the terminal's cursor at the console's.
  settleStartPosition();
  open_ = false;
}

}  // namespace herd
