#pragma once
// The console's grid on the terminal: what changed since the last flush,
// turned into escape sequences and written with one write per flush. A
// shadow grid holds what the terminal shows, so only changed cells are sent,
// and a row that a scroll already moved is never sent again.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "console/Cell.hpp"
#include "console/Display.hpp"
#include "console/TextConsole.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "platform/protocol/TerminalOutput.hpp"
#include "platform/protocol/TerminalSize.hpp"

namespace herd {

class DisplayWriter final : public Display {
 public:
  DisplayWriter(TerminalOutput& output, GlyphSet glyphs) : output_(output), glyphs_(glyphs) {}

  // Starts showing `console` on a terminal of `size` that shows something
  // else: auto-wrap off and the cursor hidden, at once. Nothing of the
  // terminal's text is drawn over until the console changes it.
  void open(const TextConsole& console, TerminalSize size);
  // Takes over a terminal that already shows `console` in the console's
  // modes (a hand-over): nothing is sent, the shadow is the console's cells.
  void adopt(const TextConsole& console, TerminalSize size);
  // The terminal changed size: the next flush draws every cell again.
  void resize(TerminalSize size);

  // Display
  void scrolled(std::uint8_t attribute) override;
  void cleared(std::uint8_t attribute) override;
  void tone() override;
  void stored(int row, int column, int count) override;

  // Sends what changed, then places (or hides) the cursor as the console
  // says, in one write.
  void flush();
  // The last flush of a run: the cells, then the cursor placed at the
  // console's cursor and the terminal's default colours back.
  void finish();

  // The undo steps of what open changed, each written at once.
  void endAutoWrapOff();
  // Resets the scroll region, which moves the cursor, and places it again
  // where finish left it.
  void endScrollRegion();
  void endCursorHidden();

 private:
  struct Position {
    int row = 1;
    int column = 1;
  };

  void bind(const TextConsole& console, TerminalSize size);
  int visibleRows() const;
  int visibleColumns() const;
  bool canScrollRegion() const;
  void emitPendingScrolls();
  void emitMove(Position to);
  // Brings the terminal's cursor to a cell about to be drawn by the
  // shortest way: where it already is, over the unchanged cells between
  // (written again as they are), a carriage return and line feed, or a move.
  void reachCell(int row, int column);
  bool gapCanBeRewritten(int row, int from, int to, std::size_t limit) const;
  void emitAttribute(std::uint8_t attribute);
  bool rowUnchanged(int row, int columns) const;
  void drawChangedCells();
  Position cursorTarget() const;
  void send();

  TerminalOutput& output_;
  GlyphSet glyphs_;
  const TextConsole* console_ = nullptr;
  TerminalSize size_{};
  CellGrid shadow_{};
  // Cells that may still show the terminal's own text from before the
  // console opened (the shadow cannot say what), and those of them the
  // console has written since: drawn at the next flush whatever they hold.
  using CellFlags = std::array<std::bitset<kMaxColumns>, kRows>;
  CellFlags foreign_{};
  CellFlags coverForeign_{};
  std::string buffer_;
  int pendingScrolls_ = 0;
  bool repaintAll_ = false;
  std::optional<Position> terminalCursor_;  // nullopt: not known
  std::optional<std::uint8_t> terminalAttribute_;
  bool cursorVisible_ = false;
  Position finalCursor_{};
};

}  // namespace herd
