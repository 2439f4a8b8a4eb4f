#include "platform/protocol/PlainTextWriter.hpp"

#include <algorithm>

namespace herd {
namespace {

constexpr char kBell = '\a';
constexpr char kCarriageReturn = '\r';

}  // namespace

void PlainTextWriter::open(const TextConsole& console, TerminalSize, std::string_view) {
  console_ = &console;
  buffer_.clear();
  row_ = console.row();
  column_ = console.column();
  wroteAny_ = false;
}

void PlainTextWriter::adopt(const TextConsole& console, TerminalSize size) {
  open(console, size);
  // A scroll owed leaves the cursor on the last column of the row it filled.
  if (console.deferredScroll()) column_ = console.width() + 1;
  wroteAny_ = true;
}

void PlainTextWriter::scrolled(std::uint8_t) { --row_; }

void PlainTextWriter::cleared(std::uint8_t) {
  // A clear ends the line in progress and leaves one blank line between what
  // was written before and what follows.
  if (wroteAny_) {
    if (column_ > 1) buffer_.append(lineEnd_);
    buffer_.append(lineEnd_);
  }
  row_ = 1;
  column_ = 1;
}

void PlainTextWriter::tone() { buffer_ += kBell; }

void PlainTextWriter::stored(int row, int column, int count) {
  if (console_ == nullptr || row < 1 || row > kRows) return;
  advanceTo(row, column);
  const int last = std::min(column + count, console_->width() + 1);
  writeCells(row, column, last);
  column_ = last;
}

void PlainTextWriter::advanceTo(int row, int column) {
  if (row != row_) {
    // More line ends than the window has rows would only push blank lines.
    const int ends = row > row_ ? std::min(row - row_, kScrollRows) : 1;
    for (int i = 0; i < ends; ++i) buffer_.append(lineEnd_);
    row_ = row;
    column_ = 1;
  } else if (column < column_) {
    buffer_ += kCarriageReturn;
    column_ = 1;
  }
  writeCells(row, column_, column);
  column_ = std::max(column_, column);
}

void PlainTextWriter::writeCells(int row, int from, int to) {
  const auto& cells = console_->state().cells[row - 1];
  for (int c = from; c < to; ++c) buffer_.append(glyphBytes(glyphs_, cells[c - 1].character));
  if (from < to) wroteAny_ = true;
}

void PlainTextWriter::compose() {
  if (console_ == nullptr) return;
  const int row = console_->row();
  const int column = console_->column();
  if (!console_->deferredScroll() && (row > row_ || (row == row_ && column != column_))) advanceTo(row, column);
}

void PlainTextWriter::finish() {
  if (console_ == nullptr) return;
  buffer_.append(emergencyUndoAsDrawn());
  column_ = 1;
  ++row_;
  send();
}

std::string PlainTextWriter::emergencyUndoAsDrawn() const { return column_ > 1 ? lineEnd_ : std::string(); }

void PlainTextWriter::send() {
  if (buffer_.empty()) return;
  output_.write(buffer_);
  buffer_.clear();
}

}  // namespace herd
