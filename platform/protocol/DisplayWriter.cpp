// Every sequence this writer sends:
//   ESC [ ? 7 l          auto-wrap off while the console is open: the console
//                        wraps by itself, and a character in the bottom-right
//                        cell must not scroll the terminal
//   ESC [ ? 7 h          auto-wrap on again at the end
//   ESC [ ? 25 l         cursor hidden (from open, and whenever the console
//                        hides it)
//   ESC [ ? 25 h         cursor shown (while a reply is typed, and at the end)
//   ESC [ r ; c H        cursor to row r, column c (only where a run of
//                        changed cells does not continue the last one, and
//                        the unchanged cells between would cost more bytes)
//   CR LF                cursor to column 1 of the next row, when that row
//                        is above the terminal's last
//   ESC [ 0 m            terminal default colours: attribute 7
//   ESC [ 0 ; f ; b m    the colours of any other attribute, with ; 5 added
//                        for blink (f: 30-37 or 90-97, b: 40-47)
//   ESC [ H ESC [ 2 J    clear: the whole terminal, so no shell text is left
//                        beside or below the console
//   ESC [ 1 ; 24 r       scroll region rows 1-24, so row 25 stays; followed by
//   ESC [ 24 ; 1 H LF... one line feed per scroll at its bottom row, then
//   ESC [ r              the region reset (it homes the cursor)
//   BEL                  the tone of control byte 7
// Glyphs go out as UTF-8, as the byte itself, or as an ASCII stand-in.
#include "platform/protocol/DisplayWriter.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

namespace herd {
namespace {

constexpr std::string_view kAutoWrapOff = "\x1b[?7l";
constexpr std::string_view kAutoWrapOn = "\x1b[?7h";
constexpr std::string_view kCursorHidden = "\x1b[?25l";
constexpr std::string_view kCursorShown = "\x1b[?25h";
constexpr std::string_view kDefaultColours = "\x1b[0m";
constexpr std::string_view kClearAll = "\x1b[H\x1b[2J";
constexpr std::string_view kScrollRegion = "\x1b[1;24r";
constexpr std::string_view kScrollRegionReset = "\x1b[r";
constexpr char kLineFeed = '\n';
constexpr char kBell = '\a';

// PC colour numbers (blue = 1, red = 4) in the order of the terminal's
// colour numbers (red = 1, blue = 4).
constexpr std::array<int, 8> kTerminalColour{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t kBrightForeground = 0x08;
constexpr std::uint8_t kBlink = 0x80;

constexpr Cell kBlankCell{' ', kDefaultAttribute};

// The bytes of a cursor move: ESC [ r ; c H.
std::size_t moveLength(int row, int column) {
  auto digits = [](int n) { return n >= 10 ? std::size_t{2} : std::size_t{1}; };
  return 4 + digits(row) + digits(column);
}


void appendNumber(std::string& out, int n) {
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end);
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
  repaintAll_ = false;
  terminalCursor_.reset();
  terminalAttribute_.reset();
}

void DisplayWriter::open(const TextConsole& console, TerminalSize size) {
  bind(console, size);
  for (auto& row : foreign_) row.set();
  cursorVisible_ = false;
  buffer_.append(kAutoWrapOff);
  buffer_.append(kCursorHidden);
  send();
}

void DisplayWriter::adopt(const TextConsole& console, TerminalSize size) {
  bind(console, size);
  // The front-end's last flush left the cursor as its console said.
  cursorVisible_ = console.cursorShown();
}

void DisplayWriter::resize(TerminalSize size) {
  size_ = size;
  repaintAll_ = true;
  pendingScrolls_ = 0;
  terminalCursor_.reset();
}

int DisplayWriter::visibleRows() const { return size_.rows > 0 ? std::min(size_.rows, kRows) : kRows; }

int DisplayWriter::visibleColumns() const {
  const int width = console_ != nullptr ? console_->width() : kMaxColumns;
  return size_.columns > 0 ? std::min(size_.columns, width) : width;
}

// A terminal shorter than 24 rows has no rows 1-24 to scroll: there the
// shadow stays as it is and the flush redraws what the scroll changed.
bool DisplayWriter::canScrollRegion() const { return size_.rows <= 0 || size_.rows >= kScrollRows; }

void DisplayWriter::scrolled(std::uint8_t) {
  if (repaintAll_ || !canScrollRegion()) return;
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
  repaintAll_ = false;
  terminalCursor_ = Position{1, 1};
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

void DisplayWriter::emitPendingScrolls() {
  if (pendingScrolls_ == 0) return;
  emitAttribute(kDefaultAttribute);
  buffer_.append(kScrollRegion);
  emitMove({kScrollRows, 1});
  // More scrolls than rows leave the region blank all the same.
  buffer_.append(static_cast<std::size_t>(std::min(pendingScrolls_, kScrollRows)), kLineFeed);
  buffer_.append(kScrollRegionReset);
  pendingScrolls_ = 0;
  terminalCursor_.reset();
}

void DisplayWriter::emitMove(Position to) {
  buffer_.append("\x1b[");
  appendNumber(buffer_, to.row);
  buffer_ += ';';
  appendNumber(buffer_, to.column);
  buffer_ += 'H';
  terminalCursor_ = to;
}

bool DisplayWriter::gapCanBeRewritten(int row, int from, int to, std::size_t limit) const {
  // Only cells the terminal shows exactly as the console holds them, in the
  // colours already set, can be sent again without a change being seen.
  const auto& cells = console_->state().cells[row - 1];
  std::size_t bytes = 0;
  for (int c = from; c < to; ++c) {
    const Cell& cell = cells[c - 1];
    if (repaintAll_ || foreign_[row - 1][c - 1] || cell != shadow_[row - 1][c - 1] ||
        terminalAttribute_ != cell.attribute)
      return false;
    bytes += glyphBytes(glyphs_, cell.character).size();
    if (bytes > limit) return false;
  }
  return true;
}

void DisplayWriter::reachCell(int row, int column) {
  if (terminalCursor_ && terminalCursor_->row == row) {
    const int from = terminalCursor_->column;
    if (from == column) return;
    if (from < column && gapCanBeRewritten(row, from, column, moveLength(row, column))) {
      const auto& cells = console_->state().cells[row - 1];
      for (int c = from; c < column; ++c) buffer_.append(glyphBytes(glyphs_, cells[c - 1].character));
      terminalCursor_->column = column;
      return;
    }
  }
  // A line feed moves down without scrolling on every row above the
  // terminal's last (no scroll region is set while cells are drawn).
  if (column == 1 && terminalCursor_ && terminalCursor_->row + 1 == row && row <= size_.rows) {
    buffer_.append("\r\n");
    terminalCursor_ = Position{row, 1};
    return;
  }
  emitMove({row, column});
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
  buffer_.append("\x1b[0;");
  appendNumber(buffer_, foreground);
  buffer_ += ';';
  appendNumber(buffer_, background);
  if ((attribute & kBlink) != 0) buffer_.append(";5");
  buffer_ += 'm';
}

// A row that equals its shadow byte for byte is passed over with one
// comparison: a flush comes before every key wait, also while thousands of
// keys typed ahead are read.
static_assert(std::has_unique_object_representations_v<Cell>, "cells compare as bytes");

bool DisplayWriter::rowUnchanged(int r, int columns) const {
  if (repaintAll_ || coverForeign_[r - 1].any()) return false;
  const Cell* cells = console_->state().cells[r - 1].data();
  return std::memcmp(cells, shadow_[r - 1].data(), static_cast<std::size_t>(columns) * sizeof(Cell)) == 0;
}

void DisplayWriter::drawChangedCells() {
  const CellGrid& cells = console_->state().cells;
  const int rows = visibleRows();
  const int columns = visibleColumns();
  const int lastTerminalColumn = size_.columns > 0 ? size_.columns : columns;
  for (int r = 1; r <= rows; ++r) {
    if (rowUnchanged(r, columns)) continue;
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = cells[r - 1][c - 1];
      Cell& shown = shadow_[r - 1][c - 1];
      const bool cover = coverForeign_[r - 1][c - 1];
      if (!repaintAll_ && !cover && cell == shown) continue;
      foreign_[r - 1][c - 1] = false;
      coverForeign_[r - 1][c - 1] = false;
      reachCell(r, c);
      emitAttribute(cell.attribute);
      buffer_.append(glyphBytes(glyphs_, cell.character));
      shown = cell;
      // With auto-wrap off the cursor stays in the last column; terminals
      // differ in how they count it, so it is placed again if needed.
      if (c < lastTerminalColumn)
        terminalCursor_->column = c + 1;
      else
        terminalCursor_.reset();
    }
  }
  if (repaintAll_) {
    foreign_ = {};
    coverForeign_ = {};
  }
  repaintAll_ = false;
}

DisplayWriter::Position DisplayWriter::cursorTarget() const {
  // While a scroll is owed the cursor stands on row 24; its column counts
  // for nothing, so it stays at the end of the row just written.
  Position p = console_->deferredScroll() ? Position{kScrollRows, console_->width()}
                                          : Position{console_->row(), console_->column()};
  p.row = std::min(p.row, visibleRows());
  p.column = std::min(p.column, visibleColumns());
  return p;
}

void DisplayWriter::flush() {
  if (console_ == nullptr) return;
  emitPendingScrolls();
  drawChangedCells();
  if (console_->cursorShown()) {
    const Position target = cursorTarget();
    if (!terminalCursor_ || terminalCursor_->row != target.row || terminalCursor_->column != target.column)
      emitMove(target);
    if (!cursorVisible_) buffer_.append(kCursorShown);
    cursorVisible_ = true;
  } else if (cursorVisible_) {
    buffer_.append(kCursorHidden);
    cursorVisible_ = false;
  }
  send();
}

void DisplayWriter::finish() {
  if (console_ == nullptr) return;
  emitPendingScrolls();
  drawChangedCells();
  finalCursor_ = cursorTarget();
  if (!terminalCursor_ || terminalCursor_->row != finalCursor_.row || terminalCursor_->column != finalCursor_.column)
    emitMove(finalCursor_);
  emitAttribute(kDefaultAttribute);
  send();
}

void DisplayWriter::endAutoWrapOff() {
  buffer_.append(kAutoWrapOn);
  send();
}

void DisplayWriter::endScrollRegion() {
  buffer_.append(kScrollRegionReset);
  emitMove(finalCursor_);
  send();
}

void DisplayWriter::endCursorHidden() {
  buffer_.append(kCursorShown);
  cursorVisible_ = true;
  send();
}

void DisplayWriter::send() {
  if (buffer_.empty()) return;
  output_.write(buffer_);
  buffer_.clear();
}

}  // namespace herd
