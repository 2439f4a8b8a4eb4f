#pragma once
// The console's grid on the terminal: what changed since the last flush,
// turned into escape sequences and written with one write per flush. A
// shadow grid holds what the terminal shows, so only changed cells are sent,
// and a row that a scroll already moved is never sent again. A terminal of
// fewer than 24 rows shows the rows around the console's cursor: a view that
// follows it, moved by scrolling the terminal.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "console/Cell.hpp"
#include "console/TextConsole.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "platform/protocol/ScreenWriter.hpp"
#include "platform/protocol/TerminalOutput.hpp"
#include "platform/protocol/TerminalSequences.hpp"
#include "platform/protocol/TerminalSize.hpp"

namespace herd {

class DisplayWriter final : public ScreenWriter {
 public:
  DisplayWriter(TerminalOutput& output, GlyphSet glyphs) : output_(output), glyphs_(glyphs) {}
  void setGlyphs(GlyphSet glyphs) override { glyphs_ = glyphs; }
  bool placesCursor() const override { return true; }

  // Auto-wrap off and the cursor hidden are what the opening changes.
  // Nothing of the terminal's text is drawn over until the console changes
  // it.
  void open(const TextConsole& console, TerminalSize size, std::string_view queries = {}) override;
  // The shadow is the console's cells, in the console's modes.
  void adopt(const TextConsole& console, TerminalSize size) override;
  // The terminal's cells may have been kept, lost or reflowed: the next
  // flush draws every cell again (auto-wrap off, the terminal cleared, then
  // only the cells that are not blank, and the cursor as the console says).
  void resize(TerminalSize size) override;
  void setFoundModes(const FoundModes& found) override { found_ = found; }
  // The undo bytes where nothing is known of what was drawn (a guardian's,
  // and a module's before its state is read), for `found`: default colours,
  // the cursor's visibility, the scroll region reset with the cursor kept in
  // place, a fresh line, auto-wrap.
  static std::string emergencyUndo(const FoundModes& found);
  // The same without the line feed: the screen's state alone.
  static std::string screenStateUndo(const FoundModes& found);
  std::string undoForGuardian(const FoundModes& found) const override { return emergencyUndo(found); }
  std::string screenUndoForGuardian(const FoundModes& found) const override { return screenStateUndo(found); }
  // Default colours, the cursor's visibility as found, the scroll region
  // reset, a fresh line below what was drawn as the end leaves it,
  // auto-wrap as found.
  std::string emergencyUndoAsDrawn() const override;
  // A terminal row; kNothingDrawn from open until the first compose that
  // queues anything, when the cursor still stands where the shell left it.
  int endRow() const override { return endRow_; }
  static constexpr int kNothingDrawn = -1;

  // Display
  void scrolled(std::uint8_t attribute) override;
  void cleared(std::uint8_t attribute) override;
  void tone() override;
  void stored(int row, int column, int count) override;

  // Queues what changed, then the cursor placed (or hidden) as the console
  // says.
  void compose() override;
  void send() override;
  // The cells, then the cursor placed at the console's cursor and the
  // terminal's default colours back.
  void finish() override;

  void endAutoWrapOff() override;
  // The cursor goes to the start of a fresh line below what was drawn, so
  // the shell's next output starts there.
  void endScrollRegion() override;
  void endCursorHidden() override;

 private:
  struct Position {
    int row = 1;
    int column = 1;
  };

  void bind(const TextConsole& console, TerminalSize size);
  int visibleRows() const;
  int visibleColumns() const;
  bool followsCursor() const;
  bool canScrollRegion() const;
  void emitRepaint();
  void emitPendingScrolls();
  // Moves the view so that the console's cursor row is on the terminal.
  void followCursor();
  void emitMove(int row, int column);
  // Brings the terminal's cursor to terminal row `row`, `column` by the
  // fewest bytes: where it is, a line feed, carriage return, backspace,
  // cursor up, down, forward, a column move, the unchanged cells between
  // written again, or a cursor placement.
  void moveTo(int row, int column);
  struct Step;
  Step horizontal(int row, int column) const;
  // The bytes of cells from..to-1 of terminal row `row` written again as
  // they are shown, or nothing when that would change what is shown or cost
  // more than `limit`.
  std::optional<std::size_t> gapBytes(int row, int from, int to, std::size_t limit) const;
  void writeGap(int row, int from, int to);
  void emitAttribute(std::uint8_t attribute);
  bool rowUnchanged(int consoleRow, int columns) const;
  void drawChangedCells();
  // The console's cursor as a terminal row and column.
  Position cursorTarget() const;
  void placeCursor();
  // The lowest terminal row that shows something the console drew or the
  // cursor stands after; 0 when there is none.
  int lowestDrawnRow() const;

  TerminalOutput& output_;
  GlyphSet glyphs_;
  const TextConsole* console_ = nullptr;
  TerminalSize size_{};
  // What the terminal shows of each console row in view.
  CellGrid shadow_{};
  // Cells that may still show the terminal's own text from before the
  // console opened (the shadow cannot say what), and those of them the
  // console has written since: drawn at the next flush whatever they hold.
  using CellFlags = std::array<std::bitset<kMaxColumns>, kRows>;
  CellFlags foreign_{};
  CellFlags coverForeign_{};
  std::string buffer_;
  int pendingScrolls_ = 0;
  bool repaintPending_ = false;
  // The console row shown on the terminal's first row.
  int top_ = 1;
  std::optional<int> terminalRow_;  // nullopt: not known
  std::optional<int> terminalColumn_;
  std::optional<std::uint8_t> terminalAttribute_;
  std::optional<bool> cursorVisible_;
  FoundModes found_{};
  int endRow_ = 0;
};

}  // namespace herd
