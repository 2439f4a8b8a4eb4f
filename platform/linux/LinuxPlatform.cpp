#include "platform/linux/LinuxPlatform.hpp"

#include "platform/protocol/DisplayWriter.hpp"
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/linux/EmergencyRestore.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "platform/linux/Guardian.hpp"
#include "platform/linux/InheritedDescriptors.hpp"
#include "platform/linux/KeyReader.hpp"
#include "platform/linux/Locale.hpp"
#include "platform/protocol/LaunchState.hpp"
#include "platform/protocol/PlainTextWriter.hpp"
#include "platform/protocol/ScreenWriter.hpp"
#include "platform/linux/ModuleExec.hpp"
#include "platform/linux/ModuleFile.hpp"
#include "platform/linux/ProcessServices.hpp"
#include "platform/linux/Signals.hpp"
#include "platform/linux/Terminal.hpp"
#include "platform/protocol/TerminalModes.hpp"

namespace herd {
namespace {

// A terminal that says it cannot address its cursor.
bool dumbTerminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

// The undo bytes for a terminal the program has not opened, where nothing is
// known of what was drawn or of the modes found: for a dumb terminal a line
// end, at worst an empty line; for any other the display writer's.
std::string undoOfAnUnknownScreen() {
  return dumbTerminal() ? std::string("\r\n") : DisplayWriter::emergencyUndo(FoundModes{});
}

}  // namespace

struct LinuxPlatform::Impl {
  // First: the standard descriptors are open before anything else opens one.
  ProcessServices process;
  Signals signals;
  Terminal terminal;
  // The terminal's writer, chosen when it opens: the full-screen one, or the
  // plain text stream on a dumb terminal and with no terminal at all. The
  // locale's glyphs come later: takeLocale().
  std::unique_ptr<ScreenWriter> writer;
  // The fatal-signal road's bytes as last armed.
  std::string emergencyUndo;
  // The writer's end row those bytes were made from; nullopt: made before
  // the writer knew its console, or not known.
  std::optional<int> armedEndRow;
  // Before a wait for a key that may block, the screen is brought up to date.
  KeyReader keys{terminal, signals, [this] { flush(); }};
  // The module file the hand-over loads, the one opened ahead of it, the
  // executable copied ahead from that one, and the empty state descriptor
  // made with it.
  PosixModuleFile moduleFile;
  PosixModuleFile moduleFileAhead;
  FileDescriptor preparedExecutable;
  FileDescriptor preparedState;
  Guardian guardian;
  LaunchState launch;
  // The modes the console runs in, once the terminal is taken.
  termios taken{};
  bool screenOpen = false;
  // A module's own descriptor of the terminal from its first step until the
  // screen is adopted, for the restore armed before the handed state is read.
  int earlyFd = -1;
  // The start-up query was sent: its mode answers may still come in late.
  bool queried = false;
  // The console opened on the terminal, whose start position each flush
  // settles first.
  TextConsole* console = nullptr;
  // From the keys taken for a hand-over until the exec, a stop waits for the
  // module: one taken here would read keys into a stash no state carries.
  std::optional<SignalsHeld> stopHeldForTheModule;

  // A module takes over a terminal in the front-end's modes: from its first
  // step, before the memory reservation and the state read, a fatal signal
  // already gives the terminal back. The launch modes come with the state,
  // and replace what is armed here when the screen is adopted. Until then a
  // front-end's guardian puts them back once the process has ended (the
  // modes must stay as the front-end set them for it to act); without one,
  // line modes made from the present ones are the best there is.
  void armBeforeTheStateIsRead() {
    earlyFd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios now{};
    if (earlyFd >= 0 && ::tcgetattr(earlyFd, &now) != 0) {
      ::close(earlyFd);
      earlyFd = -1;
    }
    if (earlyFd < 0) return;
    const termios cooked = cookedModesFrom(now);
    armEmergencyRestore(earlyFd, guardian.watching() ? nullptr : &cooked, &now, undoOfAnUnknownScreen());
  }

  // Takes the user's locale for what the screen shows and what keys are
  // typed in, before anything is drawn or read. At the start it comes
  // after the queries are sent: the terminal answers meanwhile.
  void takeLocale() {
    const LocaleCharset charset = charsetForLocale();
    writer->setGlyphs(charset.glyphs);
    keys.setInputCharset(charset.input);
  }

  // The repaints the signals asked for: after a resize, and after a stop
  // (the shell may have drawn over the screen meanwhile, and the size may
  // have changed): every cell is drawn again at the next flush.
  void applyResize() {
    if (!screenOpen) return;
    const bool takenAgain = signals.takeTakenAgain();
    if (signals.takeResize() || takenAgain) writer->resize(terminal.size());
  }
  // What a flush sends is composed first and its undo armed, then sent.
  // Before the terminal is opened nothing is shown.
  void flush() {
    if (!writer) return;
    if (console != nullptr) console->settleStartPosition();
    takeFoundModes();
    applyResize();
    writer->compose();
    updateEmergencyUndo();
    writer->send();
  }

  // Opens the terminal and chooses the writer for it, once: `console` is
  // shown on it from now on.
  int openTerminal(bool useTerminal, TextConsole& shown) {
    if (const int error = terminal.open(useTerminal); error != 0) return error;
    if (!terminal.isTerminal() || dumbTerminal()) {
      // A terminal in raw mode returns to column 1 only on a carriage return.
      writer = std::make_unique<PlainTextWriter>(terminal, GlyphSet::Ascii, terminal.isTerminal() ? "\r\n" : "\n");
      // Taken again after a stop, a dumb terminal is sent no escape sequence.
      takeAgainWithModesOnly();
    } else {
      writer = std::make_unique<DisplayWriter>(terminal, GlyphSet::Ascii);
    }
    shown.showOn(*writer);
    screenOpen = true;
    return 0;
  }

  // The undo steps of the writer's changes, after the modes' own step, so
  // they run first at the end: cursor shown, scroll region reset and the
  // cursor placed again, auto-wrap on, then the modes. The plain stream's
  // steps do nothing: its fresh line comes with its last flush.
  void addWriterUndoSteps() {
    terminal.addUndo([this] { writer->endAutoWrapOff(); });
    terminal.addUndo([this] { writer->endScrollRegion(); });
    terminal.addUndo([this] { writer->endCursorHidden(); });
  }

  // The first undo step gives back the modes of `launch`; until the end, a
  // fatal signal or a stop gives them back too, and `toTake` (the modes
  // about to be set), or else the modes the terminal has now, are the ones
  // taken again after a stop. A failing tcsetattr at the end has no road
  // left to report on, so the step does not look at it.
  void keepLaunchModes(const termios* toTake = nullptr) {
    if (restoreModes()) terminal.addUndo([this] { terminal.setModes(launch.modes); });
    armRestore(toTake);
    if (earlyFd >= 0) ::close(earlyFd);
    earlyFd = -1;
  }
  bool restoreModes() const { return terminal.isTerminal() && launch.hadTerminal; }
  void armRestore(const termios* toTake = nullptr) {
    const std::optional<termios> now = toTake != nullptr ? std::optional(*toTake) : terminal.currentModes();
    if (now) taken = *now;
    emergencyUndo = writer->emergencyUndoAsDrawn();
    armedEndRow.reset();
    armEmergencyRestore(terminal.outputFd(), restoreModes() ? &launch.modes : nullptr, now ? &taken : nullptr,
                        emergencyUndo);
  }
  // The fatal-signal and stop roads' bytes (the writer's undo as the last
  // flush left the terminal) follow what the flushes drew; rebuilt only when
  // the row the end starts from has moved.
  void updateEmergencyUndo() {
    if (writer->endRow() == armedEndRow) return;
    armedEndRow = writer->endRow();
    std::string undo = writer->emergencyUndoAsDrawn();
    if (undo == emergencyUndo) return;
    emergencyUndo = std::move(undo);
    herd::updateEmergencyUndo(emergencyUndo);
  }
  // What the mode queries found, as far as their answers have come.
  void takeFoundModes() {
    if (!queried || launch.found == keys.foundModes()) return;
    launch.found = keys.foundModes();
    writer->setFoundModes(launch.found);
    armRestore();
  }
};

LinuxPlatform::LinuxPlatform() : impl_(std::make_unique<Impl>()) {
  // The state's descriptor and the code copied ahead are more than the
  // hand-over holds without them while it opens the file: under a limit of
  // descriptors they make way (an exec whose copy is gone copies the code
  // from the file opened at Enter).
  impl_->moduleFile.giveUpWhenNoneIsLeft({&impl_->preparedState, &impl_->preparedExecutable});
  // Only a module started by a hand-over has a front-end's guardian.
  if (std::getenv(kInheritedStateVariable) == nullptr) return;
  impl_->guardian.adoptFromEnvironment();
  impl_->armBeforeTheStateIsRead();
  // The hand-over held back every signal the restore meets until now.
  const sigset_t restoring = restoringSignalSet();
  ::sigprocmask(SIG_UNBLOCK, &restoring, nullptr);
}

LinuxPlatform::~LinuxPlatform() {
  if (impl_->screenOpen) closeScreen();
}

int LinuxPlatform::systemMajorVersion() { return impl_->process.systemMajorVersion(); }

std::uint64_t LinuxPlatform::takeMemory(std::uint64_t largest) { return impl_->process.takeMemory(largest); }

std::span<const char* const> LinuxPlatform::environment() { return impl_->process.environment(); }

void LinuxPlatform::writeStandardOutput(Text text) { impl_->process.writeStandardOutput(text); }

void LinuxPlatform::writeStandardError(std::string_view text) { impl_->process.writeStandardError(text); }

int LinuxPlatform::installHandlers(std::atomic<bool>& breakRequest, std::atomic<bool>& endRequest) {
  return impl_->signals.install(breakRequest, endRequest);
}

void LinuxPlatform::removeHandlers() { impl_->signals.remove(); }

void LinuxPlatform::holdBreakSignals() { impl_->signals.hold(); }

void LinuxPlatform::releaseBreakSignals() { impl_->signals.release(); }

void LinuxPlatform::exitProcess(int code) { impl_->process.exitProcess(code); }

ScreenGeometry LinuxPlatform::openScreen(TextConsole& console) {
  Impl& p = *impl_;
  ScreenGeometry geometry;
  if ((geometry.error = p.openTerminal(true, console)) != 0) return geometry;
  const std::optional<termios> found = p.terminal.currentModes();
  p.launch = LaunchState{found.has_value(), found.value_or(termios{})};
  const std::optional<termios> raw = found ? std::optional(rawModesFrom(*found)) : std::nullopt;
  // A stop from now on takes the raw modes again, set or not yet.
  p.keepLaunchModes(raw ? &*raw : nullptr);
  // The guardian runs before the modes change, so no moment of raw modes
  // is left to a fatal signal's handler alone. One that cannot be had (no
  // guardian program, no process or descriptor left) leaves the run as safe
  // as it was without one: it goes on. It gives back what most terminals
  // start with: the modes the terminal's answers report come later.
  if (raw)
    p.guardian.start(p.terminal.outputFd(), p.launch.modes, *raw, p.writer->undoForGuardian(p.launch.found),
                     p.writer->screenUndoForGuardian(p.launch.found));
  if (raw) {
    if ((geometry.error = p.terminal.setModes(*raw)) != 0) {
      p.terminal.close();
      disarmEmergencyRestore();
      p.screenOpen = false;
      return geometry;
    }
    // The modes as the terminal took them (a driver may refuse a flag).
    p.armRestore();
    p.guardian.taken(p.taken);
  }

  const TerminalSize size = p.terminal.size();
  // Without a terminal nobody answers a query, and a dumb terminal is sent
  // no escape sequence: their screen starts at the top-left corner. Only a
  // writer that places what it draws needs to know where it starts.
  const bool query = p.writer->placesCursor();
  p.writer->open(console, size, query ? CursorQuery::kQueries : std::string_view());
  p.addWriterUndoSteps();
  // The opening hides the cursor and turns auto-wrap off: a fatal signal
  // gives them back from before they go out.
  p.updateEmergencyUndo();
  p.writer->send();
  // The locale is taken while the terminal answers the queries just sent.
  p.takeLocale();

  geometry.width = consoleWidthFor(size.columns);
  // The answers are taken whenever they come: the first page clears the
  // screen before it shows anything, so only output before a clear waits.
  if (query) {
    p.keys.sendStartUpQuery(size.rows, true);
    p.queried = true;
    p.console = &console;
    geometry.startPosition = &p.keys;
  }
  p.updateEmergencyUndo();
  return geometry;
}

int LinuxPlatform::adoptScreen(TextConsole& console, const std::vector<std::uint8_t>& launchState,
                               const KeyboardState& keys) {
  Impl& p = *impl_;
  nameProcessAfterModule();
  const std::optional<LaunchState> handed = decodeLaunchState(launchState);
  // The terminal keeps the front-end's modes. The launch modes handed on are
  // given back at the end; without them, ordinary line modes made from the
  // present ones are, so the terminal is never left raw.
  const bool useTerminal = !handed || handed->hadTerminal;
  if (const int error = p.openTerminal(useTerminal, console); error != 0) return error;
  p.takeLocale();
  if (handed) p.launch = *handed;
  if (const std::optional<termios> now = p.terminal.currentModes()) {
    p.launch.hadTerminal = true;
    p.launch.modes = modesToGiveBack(handed && handed->hadTerminal ? std::optional(handed->modes) : std::nullopt, *now);
  }
  // The writer takes the console as the front-end left it (the cursor
  // hidden, auto-wrap off) before the restore is armed again, so the undo
  // armed from the module's first step is replaced by its own, never by
  // nothing.
  p.writer->setFoundModes(p.launch.found);
  p.writer->adopt(console, p.terminal.size());
  p.keepLaunchModes();
  p.addWriterUndoSteps();
  p.keys.adoptKeys(keys);
  return 0;
}

void LinuxPlatform::giveBackRefusedTerminal() {
  Terminal terminal;
  // Nothing more can be done for a terminal that cannot be opened.
  if (terminal.open(true) != 0) return;
  if (const std::optional<termios> now = terminal.currentModes()) {
    // The front-end left the cursor hidden and auto-wrap off, too.
    terminal.write(undoOfAnUnknownScreen());
    terminal.setModes(cookedModesFrom(*now));
  }
}

Keyboard& LinuxPlatform::keyboard() { return impl_->keys; }

void LinuxPlatform::flush() { impl_->flush(); }

void LinuxPlatform::closeScreen() {
  Impl& p = *impl_;
  // The run ends: no hand-over comes for what was prepared. The file's
  // lease goes before the handler that hears of its break.
  p.keys.dropWorkAtTheNextWait();
  p.moduleFileAhead.close();
  p.preparedExecutable.close();
  p.preparedState.close();
  if (!p.screenOpen) return;
  // The end places the cursor where the console says: it must be known.
  if (p.console != nullptr) p.console->settleStartPosition();
  p.applyResize();
  // Still in raw mode, so an answer that comes meanwhile is not echoed; the
  // modes it reports are given back like those that came in time.
  p.keys.takeLateQueryAnswers();
  p.takeFoundModes();
  // The end gives back what is armed, step by step; a signal that comes
  // meanwhile is taken after it, once nothing is armed, so nothing is given
  // back twice.
  runHeld([&] {
    p.writer->finish();
    p.terminal.close();
    disarmEmergencyRestore();
    p.guardian.dismiss();
  });
  p.screenOpen = false;
}

std::vector<std::uint8_t> LinuxPlatform::launchState() {
  impl_->takeFoundModes();
  return encodeLaunchState(impl_->launch);
}

KeyboardState LinuxPlatform::takeKeyboardState() {
  impl_->stopHeldForTheModule.emplace(stopSignalSet());
  return impl_->keys.takeKeys();
}

void LinuxPlatform::beforeTheNextWait(std::function<void()> work) { impl_->keys.doAtTheNextWait(std::move(work)); }

ModuleFileAccess& LinuxPlatform::moduleFile() { return impl_->moduleFile; }

ModuleFileAccess& LinuxPlatform::moduleFileAhead() { return impl_->moduleFileAhead; }

bool LinuxPlatform::prepareExecutable(const ModuleStart& start) {
  impl_->preparedExecutable = herd::prepareExecutable(impl_->moduleFileAhead, start);
  // Only a module built on the runtime is handed a state.
  if (impl_->preparedExecutable.valid() && start.kind == CodeKind::RuntimeModule)
    impl_->preparedState = prepareStateDescriptor();
  return impl_->preparedExecutable.valid();
}

void LinuxPlatform::dropPreparedExecutable() {
  impl_->preparedExecutable.close();
  impl_->preparedState.close();
}

HandedState LinuxPlatform::takeInheritedState() { return takeInheritedStateFromEnvironment(); }

std::uint16_t LinuxPlatform::execModule(const ModuleStart& start, bool startPrepared) {
  FileDescriptor prepared = std::move(impl_->preparedExecutable);
  // A copy this start does not take is closed before the exec makes its own
  // descriptors.
  if (!startPrepared) prepared.close();
  // A module not built on the runtime is handed no state, nor a stop held.
  if (start.kind != CodeKind::RuntimeModule) impl_->stopHeldForTheModule.reset();
  // The module's process is this one: the guardian watches it on.
  impl_->guardian.handOn(start.kind == CodeKind::RuntimeModule);
  // The state descriptor made ahead is empty; it is used with the code
  // copied ahead, and given up with it.
  const std::uint16_t error = execModuleImage(impl_->moduleFile, start, ExecutableRoute::Memfd, std::move(prepared),
                                              std::move(impl_->preparedState));
  impl_->guardian.keep();
  // The run goes on here: a stop held meanwhile is taken now.
  impl_->stopHeldForTheModule.reset();
  return error;
}

}  // namespace herd
