// The console's grid drawn on a full-screen terminal, and the undo bytes of
// what that changed. Every sequence the writer makes, each built from the
// names in TerminalSequences.hpp (the start-up queries it is handed to send
// ahead of its opening are CursorQuery's):
//   ESC [ ? 7 l          auto-wrap off while the console is open: the console
//                        wraps by itself, and a character in the bottom-right
//                        cell must not scroll the terminal
//   ESC [ ? 7 h          auto-wrap on again at the end, unless it was off
//   ESC [ ? 25 l         cursor hidden (from open, and whenever the console
//                        hides it)
//   ESC [ ? 25 h         cursor shown (while a reply is typed, and at the end
//                        unless it was hidden when the console opened)
//   ESC [ r ; c H        cursor to row r, column c, in its shortest form
//                        (ESC [ H, ESC [ r H, ESC [ ; c H), or, where fewer
//                        bytes get there: CR, LF, BS, ESC [ n A (up),
//                        ESC [ n B (down), ESC [ n C (forward), ESC [ c G
//                        (column c), or the unchanged cells between written
//                        again; a line feed only above the terminal's last row
//   ESC [ 0 m            terminal default colours: attribute 7
//   ESC [ 0 ; f ; b m    the colours of any other attribute, with ; 5 added
//                        for blink (f: 30-37 or 90-97, b: 40-47)
//   ESC [ H ESC [ 2 J    clear: the whole terminal, so no shell text is left
//                        beside or below the console
//   ESC [ 1 ; 24 r       scroll region rows 1-24, so row 25 stays; followed by
//   ESC [ 24 H LF...     one line feed per scroll at its bottom row, then
//   ESC [ r              the region reset (it homes the cursor)
//   LF..., ESC M...      a view of a short terminal moved down or up: line
//                        feeds at its last row, reverse index at its first
//   ESC 7, ESC 8         the cursor saved and put back, where a guardian ends
//                        the run without knowing what was drawn
//   BEL                  the tone of control byte 7
// Glyphs go out as UTF-8, as the byte itself, or as an ASCII stand-in.
#include "platform/protocol/DisplayWriter.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace herd {
namespace {

using namespace sequence;

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kBackspace = '\b';
constexpr char kBell = '\a';

// PC colour numbers (blue = 1, red = 4) in the order of the terminal's
// colour numbers (red = 1, blue = 4).
constexpr std::array<int, 8> kTerminalColour{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t kBrightForeground = 0x08;
constexpr std::uint8_t kBlink = 0x80;

constexpr Cell kBlankCell{' ', kDefaultAttribute};

std::size_t digits(int n) { return n >= 10 ? std::size_t{2} : std::size_t{1}; }

// ESC [ n X, with n left out where it is 1 (the default).
std::size_t csiLength(int n) { return n == 1 ? 3 : 3 + digits(n); }

// The shortest cursor placement: ESC [ H, ESC [ r H, ESC [ ; c H, ESC [ r ; c H.
std::size_t placementLength(int row, int column) {
  return 3 + (row > 1 ? digits(row) : 0) + (column > 1 ? 1 + digits(column) : 0);
}


void appendNumber(std::string& out, int n) {
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end);
}

// ESC [ n X, with n left out where it is 1.
void appendControlSequence(std::string& out, int n, char finalByte) {
  out.append(kControlSequence);
  if (n > 1) appendNumber(out, n);
  out += finalByte;
}

// The cursor placement in its shortest form.
void appendPlacement(std::string& out, int row, int column) {
  out.append(kControlSequence);
  if (row > 1) appendNumber(out, row);
  if (column > 1) {
    out += ';';
    appendNumber(out, column);
  }
  out += kCursorPlacement;
}

}  // namespace

void DisplayWriter::bind(const TextConsole& console, TerminalSize size) {
  console_ = &console;
  size_ = size;
  shadow_ = console.state().cells;
  foreign_ = {};
  coverForeign_ = {};
  buffer_.clear();
  pendingScrolls_ = 0;
  repaintPending_ = false;
  top_ = 1;
  terminalRow_.reset();
  terminalColumn_.reset();
  terminalAttribute_.reset();
}

void DisplayWriter::open(const TextConsole& console, TerminalSize size, std::string_view queries) {
  bind(console, size);
  for (auto& row : foreign_) row.set();
  cursorVisible_ = false;
  buffer_.append(queries);
  buffer_.append(kAutoWrapOff);
  buffer_.append(kCursorHidden);
  endRow_ = kNothingDrawn;
}

void DisplayWriter::adopt(const TextConsole& console, TerminalSize size) {
  bind(console, size);
  // The front-end's last flush left the cursor as its console said.
  cursorVisible_ = console.cursorShown();
  // Which rows a short terminal's view shows depends on how the front-end
  // got there: they are drawn again.
  if (followsCursor()) repaintPending_ = true;
  endRow_ = lowestDrawnRow();
}

void DisplayWriter::resize(TerminalSize size) {
  size_ = size;
  repaintPending_ = true;
  pendingScrolls_ = 0;
}


int DisplayWriter::visibleRows() const { return size_.rows > 0 ? std::min(size_.rows, kRows) : kRows; }

int DisplayWriter::visibleColumns() const {
  const int width = console_ != nullptr ? console_->width() : kMaxColumns;
  return size_.columns > 0 ? std::min(size_.columns, width) : width;
}

// A terminal of 24 rows shows rows 1-24; a shorter one shows a view.
bool DisplayWriter::followsCursor() const { return size_.rows > 0 && size_.rows < kScrollRows; }

// A terminal shorter than 24 rows has no rows 1-24 to scroll: there the
// shadow stays as it is and the flush redraws what the scroll changed.
bool DisplayWriter::canScrollRegion() const { return !followsCursor(); }

void DisplayWriter::scrolled(std::uint8_t) {
  if (repaintPending_ || !canScrollRegion()) return;
  // The new bottom row is blank in the default colours; cells of another
  // attribute differ from the shadow and are drawn at the flush.
  std::move(shadow_.begin() + 1, shadow_.begin() + kScrollRows, shadow_.begin());
  shadow_[kScrollRows - 1].fill(kBlankCell);
  for (CellFlags* flags : {&foreign_, &coverForeign_}) {
    std::move(flags->begin() + 1, flags->begin() + kScrollRows, flags->begin());
    (*flags)[kScrollRows - 1].reset();
  }
  ++pendingScrolls_;
}

void DisplayWriter::cleared(std::uint8_t) {
  pendingScrolls_ = 0;
  emitAttribute(kDefaultAttribute);
  buffer_.append(kClearAll);
  for (auto& row : shadow_) row.fill(kBlankCell);
  foreign_ = {};
  coverForeign_ = {};
  repaintPending_ = false;
  terminalRow_ = 1;
  terminalColumn_ = 1;
}

void DisplayWriter::stored(int row, int column, int count) {
  if (row < 1 || row > kRows) return;
  const int first = std::max(column, 1);
  const int last = std::min(column + count - 1, kMaxColumns);
  for (int c = first; c <= last; ++c)
    if (foreign_[row - 1][c - 1]) coverForeign_[row - 1][c - 1] = true;
}

void DisplayWriter::tone() {
  emitPendingScrolls();
  buffer_ += kBell;
}

void DisplayWriter::emitRepaint() {
  // What the terminal shows is not known any more: its colours, its cursor,
  // and whether auto-wrap is still off (a stop gave the terminal back).
  terminalAttribute_.reset();
  cursorVisible_.reset();
  buffer_.append(kAutoWrapOff);
  cleared(kDefaultAttribute);
}

void DisplayWriter::emitPendingScrolls() {
  if (pendingScrolls_ == 0) return;
  emitAttribute(kDefaultAttribute);
  buffer_.append(kScrollRegion);
  emitMove(kScrollRows, 1);
  // More scrolls than rows leave the region blank all the same.
  buffer_.append(static_cast<std::size_t>(std::min(pendingScrolls_, kScrollRows)), kLineFeed);
  buffer_.append(kScrollRegionReset);
  pendingScrolls_ = 0;
  terminalRow_ = 1;
  terminalColumn_ = 1;
}

void DisplayWriter::followCursor() {
  if (!followsCursor()) {
    top_ = 1;
    return;
  }
  const int rows = size_.rows;
  const int row = console_->deferredScroll() ? kScrollRows : console_->row();
  int top = top_;
  if (row < top) top = row;
  if (row > top + rows - 1) top = row - rows + 1;
  top = std::clamp(top, 1, kRows - rows + 1);
  if (top == top_) return;
  // The terminal scrolls its own text along with the view; the rows that
  // come into view are blank.
  const int shift = std::min(std::abs(top - top_), rows);
  emitAttribute(kDefaultAttribute);
  int firstNew = top;
  if (top > top_) {
    moveTo(rows, 1);
    buffer_.append(static_cast<std::size_t>(shift), kLineFeed);
    firstNew = top + rows - shift;
  } else {
    moveTo(1, 1);
    for (int i = 0; i < shift; ++i) buffer_.append(kReverseIndex);
  }
  for (int r = firstNew; r < firstNew + shift; ++r) {
    shadow_[r - 1].fill(kBlankCell);
    foreign_[r - 1].reset();
    coverForeign_[r - 1].reset();
  }
  top_ = top;
}

void DisplayWriter::emitMove(int row, int column) {
  appendPlacement(buffer_, row, column);
  terminalRow_ = row;
  terminalColumn_ = column;
}

std::optional<std::size_t> DisplayWriter::gapBytes(int row, int from, int to, std::size_t limit) const {
  // Only cells the terminal shows exactly as the console holds them, in the
  // colours already set, can be sent again without a change being seen.
  const int r = row + top_ - 1;
  const auto& cells = console_->state().cells[r - 1];
  std::size_t bytes = 0;
  for (int c = from; c < to; ++c) {
    const Cell& cell = cells[c - 1];
    if (foreign_[r - 1][c - 1] || cell != shadow_[r - 1][c - 1] || terminalAttribute_ != cell.attribute)
      return std::nullopt;
    bytes += glyphBytes(glyphs_, cell.character).size();
    if (bytes >= limit) return std::nullopt;
  }
  return bytes;
}

void DisplayWriter::writeGap(int row, int from, int to) {
  const auto& cells = console_->state().cells[row + top_ - 2];
  for (int c = from; c < to; ++c) buffer_.append(glyphBytes(glyphs_, cells[c - 1].character));
}

enum class Horizontal : std::uint8_t { Stay, Rewrite, Forward, Back, Return, ReturnRewrite, Column };

struct DisplayWriter::Step {
  std::size_t cost;
  Horizontal how;
};

DisplayWriter::Step DisplayWriter::horizontal(int row, int column) const {
  Step best{csiLength(column), Horizontal::Column};
  auto consider = [&](std::size_t cost, Horizontal how) {
    if (cost < best.cost) best = {cost, how};
  };
  if (column == 1) {
    consider(1, Horizontal::Return);
  } else if (const auto gap = gapBytes(row, 1, column, best.cost)) {
    consider(1 + *gap, Horizontal::ReturnRewrite);
  }
  if (!terminalColumn_) return best;
  const int from = *terminalColumn_;
  if (from == column) {
    consider(0, Horizontal::Stay);
  } else if (from < column) {
    consider(csiLength(column - from), Horizontal::Forward);
    if (const auto gap = gapBytes(row, from, column, best.cost)) consider(*gap, Horizontal::Rewrite);
  } else if (from - 1 == column) {
    consider(1, Horizontal::Back);
  }
  return best;
}

void DisplayWriter::moveTo(int row, int column) {
  if (terminalRow_ && terminalColumn_ && *terminalRow_ == row && *terminalColumn_ == column) return;
  enum class Vertical : std::uint8_t { Stay, LineFeeds, Down, Up };
  Vertical vertical = Vertical::Stay;
  std::size_t verticalCost = 0;
  bool relative = terminalRow_.has_value();
  if (relative && *terminalRow_ < row) {
    const int k = row - *terminalRow_;
    // A line feed moves down without scrolling on every row above the
    // terminal's last (no scroll region is set while cells are drawn).
    const bool lineFeeds = row <= size_.rows && static_cast<std::size_t>(k) < csiLength(k);
    vertical = lineFeeds ? Vertical::LineFeeds : Vertical::Down;
    verticalCost = lineFeeds ? static_cast<std::size_t>(k) : csiLength(k);
  } else if (relative && *terminalRow_ > row) {
    vertical = Vertical::Up;
    verticalCost = csiLength(*terminalRow_ - row);
  }
  const Step step = relative ? horizontal(row, column) : Step{};
  if (!relative || verticalCost + step.cost >= placementLength(row, column)) {
    emitMove(row, column);
    return;
  }
  const int k = std::abs(row - *terminalRow_);
  // A carriage return goes before the line feeds, as a line end does.
  if (step.how == Horizontal::Return) buffer_ += kCarriageReturn;
  switch (vertical) {
    case Vertical::Stay: break;
    case Vertical::LineFeeds: buffer_.append(static_cast<std::size_t>(k), kLineFeed); break;
    case Vertical::Down:
    case Vertical::Up:
      appendControlSequence(buffer_, k, vertical == Vertical::Down ? kCursorDown : kCursorUp);
      break;
  }
  switch (step.how) {
    case Horizontal::Stay: break;
    case Horizontal::Rewrite: writeGap(row, *terminalColumn_, column); break;
    case Horizontal::Back: buffer_ += kBackspace; break;
    case Horizontal::Return: break;
    case Horizontal::ReturnRewrite:
      buffer_ += kCarriageReturn;
      writeGap(row, 1, column);
      break;
    case Horizontal::Forward:
    case Horizontal::Column: {
      const int n = step.how == Horizontal::Forward ? column - *terminalColumn_ : column;
      appendControlSequence(buffer_, n, step.how == Horizontal::Forward ? kCursorForward : kCursorColumn);
      break;
    }
  }
  terminalRow_ = row;
  terminalColumn_ = column;
}

void DisplayWriter::emitAttribute(std::uint8_t attribute) {
  if (terminalAttribute_ == attribute) return;
  terminalAttribute_ = attribute;
  if (attribute == kDefaultAttribute) {
    buffer_.append(kDefaultColours);
    return;
  }
  const int foreground = ((attribute & kBrightForeground) != 0 ? 90 : 30) + kTerminalColour[attribute & 7];
  const int background = 40 + kTerminalColour[(attribute >> 4) & 7];
  buffer_.append(kControlSequence);
  buffer_.append(kColoursFromDefault);
  appendNumber(buffer_, foreground);
  buffer_ += ';';
  appendNumber(buffer_, background);
  if ((attribute & kBlink) != 0) buffer_.append(kBlinkOn);
  buffer_ += kGraphicRendition;
}

// A row that equals its shadow byte for byte is passed over with one
// comparison: a flush comes before every key wait, also while thousands of
// keys typed ahead are read.
static_assert(std::has_unique_object_representations_v<Cell>, "cells compare as bytes");

bool DisplayWriter::rowUnchanged(int r, int columns) const {
  if (coverForeign_[r - 1].any()) return false;
  const Cell* cells = console_->state().cells[r - 1].data();
  return std::memcmp(cells, shadow_[r - 1].data(), static_cast<std::size_t>(columns) * sizeof(Cell)) == 0;
}

void DisplayWriter::drawChangedCells() {
  const CellGrid& cells = console_->state().cells;
  const int rows = visibleRows();
  const int columns = visibleColumns();
  const int lastTerminalColumn = size_.columns > 0 ? size_.columns : columns;
  for (int t = 1; t <= rows; ++t) {
    const int r = t + top_ - 1;
    if (rowUnchanged(r, columns)) continue;
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = cells[r - 1][c - 1];
      Cell& shown = shadow_[r - 1][c - 1];
      if (!coverForeign_[r - 1][c - 1] && cell == shown) continue;
      foreign_[r - 1][c - 1] = false;
      coverForeign_[r - 1][c - 1] = false;
      moveTo(t, c);
      emitAttribute(cell.attribute);
      buffer_.append(glyphBytes(glyphs_, cell.character));
      shown = cell;
      // With auto-wrap off the cursor stays in the last column; terminals
      // differ in how they count it, so only its row is known then.
      if (c < lastTerminalColumn)
        terminalColumn_ = c + 1;
      else
        terminalColumn_.reset();
    }
  }
}

DisplayWriter::Position DisplayWriter::cursorTarget() const {
  // While a scroll is owed the cursor stands on row 24; its column counts
  // for nothing, so it stays at the end of the row just written.
  Position p = console_->deferredScroll() ? Position{kScrollRows, console_->width()}
                                          : Position{console_->row(), console_->column()};
  p.row = std::clamp(p.row - top_ + 1, 1, visibleRows());
  p.column = std::min(p.column, visibleColumns());
  return p;
}

// The cursor stands where the console says also while it is hidden, after
// every flush that drew or once the writer has moved it (a line end moves
// the console's cursor without drawing), so that a module handed the
// terminal writes plain text where the console's cursor is. Until then it
// stands where the console opened.
void DisplayWriter::placeCursor() {
  const Position target = cursorTarget();
  moveTo(target.row, target.column);
}

void DisplayWriter::compose() {
  if (console_ == nullptr) return;
  if (repaintPending_) emitRepaint();
  emitPendingScrolls();
  followCursor();
  const std::size_t before = buffer_.size();
  drawChangedCells();
  const bool shown = console_->cursorShown();
  if (shown || buffer_.size() != before || terminalRow_) placeCursor();
  if (cursorVisible_ != shown) buffer_.append(shown ? kCursorShown : kCursorHidden);
  cursorVisible_ = shown;
  // What the terminal shows changed only when bytes go out; the scan for the
  // lowest row drawn is left out of the flushes that send nothing.
  if (!buffer_.empty()) endRow_ = lowestDrawnRow();
}

// A flush that sends anything looks for this row: each row is compared
// with a blank one as bytes.
int DisplayWriter::lowestDrawnRow() const {
  static const auto kBlankRow = [] {
    std::array<Cell, kMaxColumns> row;
    row.fill(kBlankCell);
    return row;
  }();
  const auto bytes = static_cast<std::size_t>(visibleColumns()) * sizeof(Cell);
  const Position cursor = cursorTarget();
  int lowest = cursor.column > 1 ? cursor.row : cursor.row - 1;
  for (int t = visibleRows(); t > lowest; --t)
    if (std::memcmp(shadow_[t + top_ - 2].data(), kBlankRow.data(), bytes) != 0) return t;
  return lowest;
}

void DisplayWriter::finish() {
  if (console_ == nullptr) return;
  if (repaintPending_) emitRepaint();
  emitPendingScrolls();
  followCursor();
  drawChangedCells();
  placeCursor();
  endRow_ = lowestDrawnRow();
  emitAttribute(kDefaultAttribute);
  send();
}

void DisplayWriter::endAutoWrapOff() {
  if (found_.autoWrap.value_or(true)) buffer_.append(kAutoWrapOn);
  send();
}

void DisplayWriter::endScrollRegion() {
  buffer_.append(kScrollRegionReset);
  if (endRow_ > 0) {
    // A line feed from the last row drawn: on the terminal's last row it
    // scrolls, as the shell's own line end would.
    emitMove(endRow_, 1);
    buffer_ += kLineFeed;
  }
  send();
}

void DisplayWriter::endCursorHidden() {
  const bool visible = found_.cursorVisible.value_or(true);
  if (cursorVisible_ != visible) buffer_.append(visible ? kCursorShown : kCursorHidden);
  cursorVisible_ = visible;
  send();
}

namespace {

std::string undoBytes(const FoundModes& found, std::string_view lineEnd) {
  std::string bytes(kDefaultColours);
  bytes.append(found.cursorVisible.value_or(true) ? kCursorShown : kCursorHidden);
  bytes.append(kSaveCursor);
  bytes.append(kScrollRegionReset);
  bytes.append(kRestoreCursor);
  bytes.append(lineEnd);
  if (found.autoWrap.value_or(true)) bytes.append(kAutoWrapOn);
  return bytes;
}

}  // namespace

std::string DisplayWriter::emergencyUndo(const FoundModes& found) { return undoBytes(found, "\r\n"); }

std::string DisplayWriter::screenStateUndo(const FoundModes& found) { return undoBytes(found, ""); }

std::string DisplayWriter::emergencyUndoAsDrawn() const {
  if (console_ == nullptr) return {};
  std::string bytes(kDefaultColours);
  bytes.append(found_.cursorVisible.value_or(true) ? kCursorShown : kCursorHidden);
  // The same end as endScrollRegion's, from the rows the last flush drew;
  // before the first, the cursor stands where the shell left it.
  if (endRow_ != kNothingDrawn) bytes.append(kScrollRegionReset);
  if (endRow_ > 0) {
    appendPlacement(bytes, endRow_, 1);
    bytes += kLineFeed;
  }
  if (found_.autoWrap.value_or(true)) bytes.append(kAutoWrapOn);
  return bytes;
}

void DisplayWriter::send() {
  if (buffer_.empty()) return;
  output_.write(buffer_);
  buffer_.clear();
}

}  // namespace herd
