#pragma once
// What the console's screen is written to a terminal device with: the
// full-screen writer (DisplayWriter) or the plain text stream
// (PlainTextWriter), one of them chosen when the terminal opens and used
// through this face alone from then on. A writer queues what the console
// changed and sends it in one write; the undo of what goes out is known
// before it goes out: compose, arm that undo, then send.
#include <string>
#include <string_view>

#include "console/Display.hpp"
#include "console/TextConsole.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "platform/protocol/TerminalSequences.hpp"
#include "platform/protocol/TerminalSize.hpp"

namespace herd {

class ScreenWriter : public Display {
 public:
  // The glyphs are chosen once, before anything is drawn.
  virtual void setGlyphs(GlyphSet glyphs) = 0;
  // True for a writer that places what it draws on the terminal's cells,
  // and so needs to learn where the console starts; a stream goes on from
  // wherever it stands, and is never sent a query.
  virtual bool placesCursor() const = 0;

  // Starts showing `console` on a terminal of `size` that shows something
  // else; what the opening changes is queued after `queries` (so that a mode
  // query finds the modes as they were), for the next send, so that its
  // undo can be armed before it goes out.
  virtual void open(const TextConsole& console, TerminalSize size, std::string_view queries = {}) = 0;
  // Takes over a terminal that already shows `console` as a front-end left
  // it (a hand-over): nothing is sent.
  virtual void adopt(const TextConsole& console, TerminalSize size) = 0;
  // The terminal changed size, or was taken again after a stop.
  virtual void resize(TerminalSize size) = 0;
  // The modes the terminal had when the console opened: the end gives them
  // back.
  virtual void setFoundModes(const FoundModes& found) = 0;

  // Queues what changed since the last compose. From then on endRow() and
  // emergencyUndoAsDrawn() tell the terminal as it is once the queue is
  // sent.
  virtual void compose() = 0;
  // Writes what is queued, in one write.
  virtual void send() = 0;
  void flush() {
    compose();
    send();
  }
  // The last flush of a run, which leaves the terminal ready for the
  // shell's next output below what was drawn.
  virtual void finish() = 0;

  // The undo steps of what open changed, each written at once; the modes
  // come back as found.
  virtual void endAutoWrapOff() = 0;
  // Resets the scroll region, which moves the cursor, and places it at the
  // start of a fresh line below what was drawn.
  virtual void endScrollRegion() = 0;
  virtual void endCursorHidden() = 0;

  // The bytes of the fatal-signal and stop roads, as the last compose left
  // the terminal. Nothing before open or adopt: nothing was changed.
  virtual std::string emergencyUndoAsDrawn() const = 0;
  // The row the end's fresh line starts from, as of the last compose that
  // queued anything (0: the end writes no line end); emergencyUndoAsDrawn()
  // changes with it alone, the found modes aside.
  virtual int endRow() const = 0;
  // What a guardian writes where it knows nothing of what was drawn, for
  // the modes `found`; and the same without the fresh line, the screen's
  // state alone, where a shell has taken the terminal back.
  virtual std::string undoForGuardian(const FoundModes& found) const = 0;
  virtual std::string screenUndoForGuardian(const FoundModes& found) const = 0;
};

}  // namespace herd
