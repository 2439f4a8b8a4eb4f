// The hand-over: the module file is completed, opened, checked and read by
// the loader; on success the module is put in this program's place with
// everything it inherits, and control never comes back.
#include <new>

#include "run/InheritedState.hpp"
#include "run/ModuleHandOver.hpp"
#include "run/ModuleName.hpp"
#include "run/Runtime.hpp"

namespace herd {

void Runtime::prepareHandOver(Text moduleName) {
  // Only a cache for the hand-over: memory that runs out here is the
  // hand-over's to meet, and to report at its own step.
  try {
    platform_.prepareModule(completeModuleName(moduleName), handOverLimits());
  } catch (const std::bad_alloc&) {
  }
}

void Runtime::handOver(Text moduleName, std::uint32_t position) {
  // Memory that runs out from here is reported at this step (Runtime::run).
  stepPosition_ = position;
  const std::unique_ptr<ModuleFileAccess> file = platform_.moduleFile();
  const HandOverLimits limits = handOverLimits();
  const std::string completedName = completeModuleName(moduleName);
  const ModuleLoad load = loadModule(*file, completedName, limits);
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

  ModuleStart start;
  start.name = completedName;
  start.code = load.layout.code;
  start.kind = load.code.kind;
  start.data = load.layout.data;
  start.constants = load.layout.constants;
  start.stateHead = encodeInheritedStateHead(handed, start.data.length, start.constants.length);

  // What the last page shows is on the terminal before the module takes it.
  platform_.flush();
  const std::uint16_t execError = platform_.execModule(*file, start);
  platform_.releaseBreakSignals();
  errorReport(execError, position);
}

}  // namespace herd
