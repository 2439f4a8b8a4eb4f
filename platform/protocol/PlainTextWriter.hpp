#pragma once
// The console as a plain text stream, for a terminal that cannot address
// its cursor (TERM=dumb) and for standard output when there is no terminal:
// the characters in the order the console writes them, a line end wherever
// writing goes on below, and no escape sequence at all (no cursor moves, no
// colours, no clears). Glyphs go out as the locale shows them.
#include <string>
#include <string_view>

#include "console/Display.hpp"
#include "console/TextConsole.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "platform/protocol/TerminalOutput.hpp"

namespace herd {

class PlainTextWriter final : public Display {
 public:
  PlainTextWriter(TerminalOutput& output, GlyphSet glyphs) : output_(output), glyphs_(glyphs) {}
  // The glyphs are chosen once, before anything is written.
  void setGlyphs(GlyphSet glyphs) { glyphs_ = glyphs; }

  // Starts the stream of `console` at its cursor. `lineEnd` is LF for a
  // file or pipe, CR LF for a terminal whose output post-processing is off.
  void open(const TextConsole& console, std::string_view lineEnd);
  // The same for a console handed over: the front-end's stream stood at
  // the console's cursor.
  void adopt(const TextConsole& console, std::string_view lineEnd);

  // Display
  void scrolled(std::uint8_t attribute) override;
  void cleared(std::uint8_t attribute) override;
  void tone() override;
  void stored(int row, int column, int count) override;

  // Queues what was written since the last flush, the stream brought to the
  // console's cursor when that stands on the stream's line or below it: a
  // typed reply is echoed where the console puts it, and a module handed the
  // terminal goes on where the console's cursor is. From then on
  // emergencyUndo() tells the stream as it is once the queue is sent.
  void compose();
  // Writes what is queued, in one write.
  void send();
  // compose() and send() at once.
  void flush() {
    compose();
    send();
  }
  // The last flush of a run, then a line end unless the stream's line is
  // empty, so the shell's next output starts on a fresh line.
  void finish();
  // The bytes a fatal signal writes now: that same fresh line.
  std::string emergencyUndo() const;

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
