// Runtime's hand-over members (the rest of Runtime is in run/Runtime.cpp):
// prepareHandOver has the module's code part copied ahead while the last
// prompt waits; handOver completes, opens and checks the module file with
// the loader and, on success, puts the module in this program's place with
// everything it inherits, and control never comes back.
#include <new>

#include "run/InheritedState.hpp"
#include "run/ModuleHandOver.hpp"
#include "run/ModuleName.hpp"
#include "run/Runtime.hpp"

namespace herd {
namespace {

// What the exec starts of a module that passed its checks, its state's head
// not yet made.
ModuleStart startOf(const ModuleLoad& load, const std::string& completedName) {
  ModuleStart start;
  start.name = completedName;
  start.code = load.layout.code;
  start.kind = load.code.kind;
  start.data = load.layout.data;
  start.constants = load.layout.constants;
  return start;
}

}  // namespace

void Runtime::prepareHandOver(Text moduleName) {
  platform_.beforeTheNextWait([this, name = completeModuleName(moduleName)] { prepareCodeAhead(name); });
}

void Runtime::prepareCodeAhead(const std::string& completedName) {
  // What an earlier prompt prepared is for this module no more.
  preparedCode_.reset();
  platform_.dropPreparedExecutable();
  ModuleFileAccess& ahead = platform_.moduleFileAhead();
  ahead.close();
  // Only a file whose every change the system tells of is copied ahead: the
  // copy is good for exactly as long as no change is told. A time stamp
  // proves nothing (a write through a mapping, or within one tick of the
  // clock, moves none).
  if (ahead.openWatched(completedName) != 0) return;
  // Only a cache for the hand-over: memory that runs out here is the
  // hand-over's to meet, and to report at its own step.
  try {
    const ModuleLoad load = checkOpenModule(ahead, handOverLimits());
    // A failure has closed the file.
    if (load.error != 0) return;
    const ModuleStart start = startOf(load, completedName);
    if (platform_.prepareExecutable(start)) {
      preparedCode_ = PreparedCode{completedName, start.code, start.kind};
      return;
    }
  } catch (const std::bad_alloc&) {
    platform_.dropPreparedExecutable();
  }
  // Nothing of a copy not made is held.
  ahead.close();
}

bool Runtime::preparedCodeStands(const ModuleFileAccess& file, const ModuleStart& start) const {
  // The name opens the very file copied from (which the file opened ahead
  // keeps from being another's), with no change made to it since it was
  // opened ahead, and the checks found the code part where it was copied
  // from.
  const ModuleFileAccess& ahead = platform_.moduleFileAhead();
  return preparedCode_ && ahead.unchangedSinceOpened() && ahead.key() == file.key() &&
         preparedCode_->name == start.name && preparedCode_->code == start.code && preparedCode_->kind == start.kind;
}

void Runtime::handOver(Text moduleName, std::uint32_t position) {
  // Memory that runs out from here is reported at this step (Runtime::run).
  stepPosition_ = position;
  ModuleFileAccess& file = platform_.moduleFile();
  const HandOverLimits limits = handOverLimits();
  const std::string completedName = completeModuleName(moduleName);
  const ModuleLoad load = loadModule(file, completedName, limits);
  ModuleStart start = startOf(load, completedName);
  // Decided now, at Enter, for the file as it is now: once the file opened
  // ahead is closed, no change to it is told any more.
  const bool startPrepared = load.error == 0 && preparedCodeStands(file, start);
  preparedCode_.reset();
  platform_.moduleFileAhead().close();
  if (!startPrepared) platform_.dropPreparedExecutable();
  // A failure has closed the file; it ends the run with the last page still
  // on the screen.
  if (load.error != 0) errorReport(load.error, position);

  // From here a break made stays pending until the module has its handlers
  // in, so none is lost between reading the request and the exec.
  platform_.holdBreakSignals();
  // The system's request to end does not cross: it ends the front-end here.
  if (state_.endRequest.load()) programEnd();
  state_.handOverStart = true;
  InheritedState handed;
  handed.run = state_.values();
  handed.moduleFlags = load.header->flags;
  handed.memoryHeld = memoryHeld_;
  handed.coprocessorInUse = coprocessorInUse_;
  // The module goes on at the console's cursor: it must be known.
  console_.settleStartPosition();
  handed.console = console_.state();
  handed.launchTerminalState = platform_.launchState();
  handed.keys = platform_.takeKeyboardState();
  start.stateHead = encodeInheritedStateHead(handed, start.data.length, start.constants.length);

  // What the last page shows is on the terminal before the module takes it.
  platform_.flush();
  const std::uint16_t execError = platform_.execModule(start, startPrepared);
  platform_.releaseBreakSignals();
  errorReport(execError, position);
}

}  // namespace herd
