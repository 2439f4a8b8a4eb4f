#include "platform/linux/LinuxPlatform.hpp"

#include "platform/protocol/DisplayWriter.hpp"
#include "platform/linux/EmergencyRestore.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "platform/linux/KeyReader.hpp"
#include "platform/linux/Locale.hpp"
#include "platform/protocol/LaunchState.hpp"
#include "platform/linux/ModuleExec.hpp"
#include "platform/linux/ModuleFile.hpp"
#include "platform/linux/ProcessServices.hpp"
#include "platform/linux/Signals.hpp"
#include "platform/linux/Terminal.hpp"
#include "platform/protocol/TerminalModes.hpp"

namespace herd {

struct LinuxPlatform::Impl {
  ProcessServices process;
  Signals signals;
  Terminal terminal;
  DisplayWriter writer{terminal, glyphSetForLocale()};
  KeyReader keys{terminal, signals, [this] { flush(); }};
  LaunchState launch;
  bool screenOpen = false;
  // The start-up query was sent: its mode answers may still come in late.
  bool queried = false;

  void applyResize() {
    if (signals.takeResize()) writer.resize(terminal.size());
  }
  void flush() {
    applyResize();
    writer.flush();
  }

  // The undo steps of the writer's changes, after the modes' own step, so
  // they run first at the end: cursor shown, scroll region reset and the
  // cursor placed again, auto-wrap on, then the modes.
  void addWriterUndoSteps() {
    terminal.addUndo([this] { writer.endAutoWrapOff(); });
    terminal.addUndo([this] { writer.endScrollRegion(); });
    terminal.addUndo([this] { writer.endCursorHidden(); });
  }

  void openTerminal(bool useTerminal) {
    terminal.open(useTerminal);
    screenOpen = true;
  }

  // The first undo step gives back the modes of `launch`; until the end, a
  // fatal signal gives them back too.
  void keepLaunchModes() {
    if (restoreModes()) terminal.addUndo([this] { terminal.setModes(launch.modes); });
    armRestore();
  }
  bool restoreModes() const { return terminal.isTerminal() && launch.hadTerminal; }
  void armRestore() {
    armEmergencyRestore(terminal.outputFd(), restoreModes() ? &launch.modes : nullptr,
                        DisplayWriter::emergencyUndo(launch.found));
  }
  // What the mode queries found, as far as their answers have come.
  void takeFoundModes() {
    if (!queried || launch.found == keys.foundModes()) return;
    launch.found = keys.foundModes();
    writer.setFoundModes(launch.found);
    armRestore();
  }
};

LinuxPlatform::LinuxPlatform() : impl_(std::make_unique<Impl>()) {}

LinuxPlatform::~LinuxPlatform() {
  if (impl_->screenOpen) closeScreen();
}

int LinuxPlatform::systemMajorVersion() { return impl_->process.systemMajorVersion(); }

std::uint64_t LinuxPlatform::takeMemory(std::uint64_t largest) { return impl_->process.takeMemory(largest); }

std::span<const char* const> LinuxPlatform::environment() { return impl_->process.environment(); }

void LinuxPlatform::writeStandardOutput(Text text) { impl_->process.writeStandardOutput(text); }

void LinuxPlatform::writeStandardError(std::string_view text) { impl_->process.writeStandardError(text); }

void LinuxPlatform::installHandlers(std::atomic<bool>& breakRequest) {
  impl_->terminal.setBreakRequest(&breakRequest);
  impl_->signals.install(breakRequest);
}

void LinuxPlatform::removeHandlers() { impl_->signals.remove(); }

void LinuxPlatform::holdBreakSignals() { impl_->signals.hold(); }

void LinuxPlatform::releaseBreakSignals() { impl_->signals.release(); }

void LinuxPlatform::exitProcess(int code) { impl_->process.exitProcess(code); }

ScreenGeometry LinuxPlatform::openScreen(const TextConsole& console) {
  Impl& p = *impl_;
  p.openTerminal(true);
  const std::optional<termios> found = p.terminal.currentModes();
  p.launch = LaunchState{found.has_value(), found.value_or(termios{})};
  p.keepLaunchModes();
  if (found) p.terminal.setModes(rawModesFrom(*found));

  const TerminalSize size = p.terminal.size();
  // Without a terminal nobody answers a query: a script's screen starts at
  // the top-left corner.
  const bool query = p.terminal.isTerminal();
  p.writer.open(console, size, query ? CursorQuery::kQueries : std::string_view{});
  p.addWriterUndoSteps();

  ScreenGeometry geometry;
  geometry.width = consoleWidthFor(size.columns);
  if (query) {
    const CursorQuery::Position at = p.keys.queryStartPosition(size.rows, true);
    geometry.row = at.row;
    geometry.column = at.column;
    p.queried = true;
    p.takeFoundModes();
  }
  return geometry;
}

void LinuxPlatform::adoptScreen(const TextConsole& console, const std::vector<std::uint8_t>& launchState,
                                const KeyboardState& keys) {
  Impl& p = *impl_;
  const std::optional<LaunchState> handed = decodeLaunchState(launchState);
  // The terminal keeps the front-end's modes. Its launch modes are given
  // back at the end; when they cannot be read, ordinary line modes made
  // from the present ones are, so the terminal is never left raw.
  const bool useTerminal = !handed || handed->hadTerminal;
  p.openTerminal(useTerminal);
  if (handed) {
    p.launch = *handed;
  } else {
    const std::optional<termios> now = p.terminal.currentModes();
    p.launch = LaunchState{now.has_value(), now ? cookedModesFrom(*now) : termios{}};
  }
  p.keepLaunchModes();

  p.writer.setFoundModes(p.launch.found);
  p.writer.adopt(console, p.terminal.size());
  p.addWriterUndoSteps();
  p.keys.adoptKeys(keys);
}

Display& LinuxPlatform::display() { return impl_->writer; }

Keyboard& LinuxPlatform::keyboard() { return impl_->keys; }

void LinuxPlatform::flush() { impl_->flush(); }

void LinuxPlatform::closeScreen() {
  Impl& p = *impl_;
  if (!p.screenOpen) return;
  p.applyResize();
  p.takeFoundModes();
  p.writer.finish();
  p.terminal.close();
  disarmEmergencyRestore();
  p.screenOpen = false;
}

std::vector<std::uint8_t> LinuxPlatform::launchState() {
  impl_->takeFoundModes();
  return encodeLaunchState(impl_->launch);
}

KeyboardState LinuxPlatform::takeKeyboardState() { return impl_->keys.takeKeys(); }

std::unique_ptr<ModuleFileAccess> LinuxPlatform::moduleFile() { return std::make_unique<PosixModuleFile>(); }

std::optional<std::vector<std::uint8_t>> LinuxPlatform::takeInheritedState() {
  return takeInheritedStateFromEnvironment();
}

int LinuxPlatform::execModule(const std::vector<std::uint8_t>& executable, const std::vector<std::uint8_t>& state) {
  return execModuleImage(executable, state);
}

}  // namespace herd
