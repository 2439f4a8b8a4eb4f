#pragma once
// Everything the run needs from the machine, behind one interface, so that
// start-up, the error report, the end of a run and the hand-over can be
// tested with a recording fake. platform/LinuxPlatform implements it.
//
// The rule for errors, the same in every layer:
// - What the machine refuses is a result, not an exception: the I/O layer
//   returns errno values (0 for success), and the run decides what the user
//   sees. A result that cannot help anyone (a restore at the very end on a
//   terminal that is gone, sigaction on a signal that exists) is not looked
//   at, and the place says why.
// - Exceptions are only for what cannot happen in a sound run: memory that
//   runs out (std::bad_alloc) and the like.
// - Nothing escapes main: Runtime::run catches what is thrown. Every failure
//   reaches the error report (once the console is open: "Error 7" for
//   memory) or, before the console is open, one line on standard error, and
//   ends through ProgramEnd with exit code 0.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/Key.hpp"
#include "console/Keyboard.hpp"
#include "console/StartPosition.hpp"
#include "console/Text.hpp"
#include "console/TextConsole.hpp"
#include "run/ModuleHandOver.hpp"

namespace herd {

// Where the console opens: W and the cursor found on the terminal.
struct ScreenGeometry {
  int width = 80;
  int row = 1;
  int column = 1;
  // An errno value when the screen cannot be opened although a terminal may
  // be there (no descriptor or memory left); the terminal is untouched then.
  int error = 0;
  // Where the cursor is still to be learnt from the terminal, instead of
  // row and column: the console asks it once the position matters.
  StartPositionSource* startPosition = nullptr;
};

// What a program started by a hand-over finds named as its state.
struct HandedState {
  bool named = false;  // false: an ordinary start, nothing handed over
  std::vector<std::uint8_t> bytes;
  // Why a state that is named cannot be taken; empty when it was read.
  std::string refusal;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- process services
  // The kernel's major version (what the version check looks at).
  virtual int systemMajorVersion() = 0;
  // Takes the largest block the process limits give, up to `largest` bytes,
  // and returns its size (0 when none).
  virtual std::uint64_t takeMemory(std::uint64_t largest) = 0;
  // The raw "NAME=VALUE" strings of the environment.
  virtual std::span<const char* const> environment() = 0;
  virtual void writeStandardOutput(Text text) = 0;
  // For what goes wrong outside the run's own failures (a refused hand-over
  // state); the screen is not touched.
  virtual void writeStandardError(std::string_view text) = 0;
  // Installs the break watcher (Ctrl+\ and SIGINT set `breakRequest`,
  // SIGTERM and SIGHUP set `endRequest`; each wakes the key wait) and the
  // other handlers. Returns 0 or an errno value (nothing is installed then).
  virtual int installHandlers(std::atomic<bool>& breakRequest, std::atomic<bool>& endRequest) = 0;
  virtual void removeHandlers() = 0;
  // From holdBreakSignals until releaseBreakSignals (or across an exec, until
  // the module has its handlers in) a break made stays pending instead of
  // setting the break request.
  virtual void holdBreakSignals() = 0;
  virtual void releaseBreakSignals() = 0;
  [[noreturn]] virtual void exitProcess(int code) = 0;

  // --- screen and keyboard
  // Takes over the terminal (raw mode; the cursor position asked for; bytes
  // typed meanwhile kept as type-ahead) and says where the console opens.
  // `console` is what the screen shows from then on, shown on the display
  // chosen for the terminal (console.showOn); each flush settles its start
  // position first.
  virtual ScreenGeometry openScreen(TextConsole& console) = 0;
  // Takes over a terminal that a front-end left in its modes, with the
  // launch state it found and the keys it had read, for `console` as
  // adopted, shown on the terminal's display as openScreen does. Returns 0
  // or an errno value, as openScreen's error.
  virtual int adoptScreen(TextConsole& console, const std::vector<std::uint8_t>& launchState,
                          const KeyboardState& keys) = 0;
  virtual Keyboard& keyboard() = 0;
  // Writes what changed since the last flush, in one write.
  virtual void flush() = 0;
  // Final flush, then the terminal exactly as found at launch.
  virtual void closeScreen() = 0;

  // --- hand-over
  // Runs `work` once, right before the next wait for a key that may block,
  // once the screen is up to date: what the run does while the coming
  // prompt waits. A later call replaces work not yet run; closeScreen drops
  // it.
  virtual void beforeTheNextWait(std::function<void()> work) = 0;
  // The module file the hand-over loads, and the one the run opens ahead of
  // it while the last prompt waits. Both are the platform's, closed until
  // opened; closeScreen closes the one opened ahead.
  virtual ModuleFileAccess& moduleFile() = 0;
  virtual ModuleFileAccess& moduleFileAhead() = 0;
  // Copies the code part of `start` from the file opened ahead (open and
  // checked) into the executable an exec would start, ahead of it: true when
  // the copy is made. What else the exec needs and nothing until Enter
  // changes (an empty descriptor for the state) is made with it. What fails
  // here is not reported; the exec then makes its own copy. The copy stays
  // until execModule or dropPreparedExecutable, or the end of the run.
  virtual bool prepareExecutable(const ModuleStart& start) = 0;
  virtual void dropPreparedExecutable() = 0;
  // The terminal state found at launch, and the keys not yet used, to hand on.
  // The keys are taken for the exec that follows: from then on a stop waits
  // until execModule has failed, or the module has its handlers in, so no
  // key it would read is left out of what the module is handed.
  virtual std::vector<std::uint8_t> launchState() = 0;
  virtual KeyboardState takeKeyboardState() = 0;
  // The state a front-end handed over, when this program was started by one.
  // Takes it: a second call finds none named.
  virtual HandedState takeInheritedState() = 0;
  // Puts the module `start` describes in this program's place: its code part
  // as the executable, the copy prepared ahead when `startPrepared` and else
  // one made now from moduleFile(), which the loader left open; its state
  // (the head, then the data and constants parts) copied from that file.
  // The caller holds the break signals. Returns only on failure, with the
  // run-time error number, the file closed and nothing prepared left.
  virtual std::uint16_t execModule(const ModuleStart& start, bool startPrepared) = 0;
  // A handed-over state was refused: the terminal, which a front-end may have
  // left in its modes, gets ordinary line modes made from its present ones.
  virtual void giveBackRefusedTerminal() = 0;
};

}  // namespace herd
