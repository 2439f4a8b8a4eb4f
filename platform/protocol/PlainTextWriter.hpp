#pragma once
// The console as a plain text stream, for a terminal that cannot address
// its cursor (TERM=dumb) and for standard output when there is no terminal:
// the characters in the order the console writes them, a line end wherever
// writing goes on below, and no escape sequence at all (no cursor moves, no
// colours, no clears). Glyphs go out as the locale shows them.
#include <string>
#include <string_view>

#include "console/TextConsole.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "platform/protocol/ScreenWriter.hpp"
#include "platform/protocol/TerminalOutput.hpp"

namespace herd {

class PlainTextWriter final : public ScreenWriter {
 public:
  // `lineEnd` is LF for a file or pipe, CR LF for a terminal whose output
  // post-processing is off.
  PlainTextWriter(TerminalOutput& output, GlyphSet glyphs, std::string_view lineEnd)
      : output_(output), glyphs_(glyphs), lineEnd_(lineEnd) {}
  void setGlyphs(GlyphSet glyphs) override { glyphs_ = glyphs; }
  bool placesCursor() const override { return false; }

  // Starts the stream of `console` at its cursor; it changes nothing of the
  // terminal, whatever its size, and is handed no queries.
  void open(const TextConsole& console, TerminalSize size, std::string_view queries = {}) override;
  // The same for a console handed over: the front-end's stream stood at
  // the console's cursor.
  void adopt(const TextConsole& console, TerminalSize size) override;
  // A stream has no cells to draw again, and no mode to give back.
  void resize(TerminalSize) override {}
  void setFoundModes(const FoundModes&) override {}

  // Display
  void scrolled(std::uint8_t attribute) override;
  void cleared(std::uint8_t attribute) override;
  void tone() override;
  void stored(int row, int column, int count) override;

  // Queues what was written since the last flush, the stream brought to the
  // console's cursor when that stands on the stream's line or below it: a
  // typed reply is echoed where the console puts it, and a module handed the
  // terminal goes on where the console's cursor is.
  void compose() override;
  void send() override;
  // The last flush, then a line end unless the stream's line is empty, so
  // the shell's next output starts on a fresh line.
  void finish() override;

  // The opening changed nothing: nothing to undo step by step.
  void endAutoWrapOff() override {}
  void endScrollRegion() override {}
  void endCursorHidden() override {}

  // The fresh line finish would write now.
  std::string emergencyUndoAsDrawn() const override;
  // The stream's line is its one row: 1 while it holds text the end must
  // end, 0 when it is empty.
  int endRow() const override { return column_ > 1 ? 1 : 0; }
  // Where nothing is known: a line end, at worst an empty line; no screen
  // state was changed.
  std::string undoForGuardian(const FoundModes&) const override { return lineEnd_; }
  std::string screenUndoForGuardian(const FoundModes&) const override { return {}; }

 private:
  // Continues the stream at `row`, `column` of the console: line ends down
  // to a lower row, a carriage return back to the start of this row for an
  // earlier column, then the row's cells up to `column`.
  void advanceTo(int row, int column);
  void writeCells(int row, int from, int to);

  TerminalOutput& output_;
  GlyphSet glyphs_;
  const TextConsole* console_ = nullptr;
  std::string lineEnd_;
  std::string buffer_;
  // Where the stream's next character lands, as a console row and column;
  // a scroll moves the row up with the text (to 0 and less once it is off
  // the window).
  int row_ = 1;
  int column_ = 1;
  bool wroteAny_ = false;
};

}  // namespace herd
