// The hand-over: the module file is completed, opened, checked and read by
// the loader; on success the module is put in this program's place with
// everything it inherits, and control never comes back.
#include "run/InheritedState.hpp"
#include "run/ModuleHandOver.hpp"
#include "run/ModuleName.hpp"
#include "run/Runtime.hpp"

namespace herd {

void Runtime::handOver(Text moduleName, std::uint32_t position) {
  ModuleLoad load;
  {
    const std::unique_ptr<ModuleFileAccess> file = platform_.moduleFile();
    const HandOverLimits limits{memoryHeld_, coprocessorInUse_, identity_.compatibilityStamp};
    load = loadModule(*file, completeModuleName(moduleName), limits);
  }
  // The file is closed by now, whatever happened; a failure ends the run
  // with the last page still on the screen.
  if (load.error != 0) errorReport(load.error, position);

  // From here a break made stays pending until the module has its handlers
  // in, so none is lost between reading the request and the exec.
  platform_.holdBreakSignals();
  state_.handOverStart = true;
  InheritedState handed;
  handed.run = state_.values();
  handed.moduleFlags = load.header->flags;
  handed.memoryHeld = memoryHeld_;
  handed.coprocessorInUse = coprocessorInUse_;
  handed.console = console_.state();
  handed.launchTerminalState = platform_.launchState();
  handed.keys = platform_.takeKeyboardState();
  handed.parts = std::move(load.image.parts);

  // What the last page shows is on the terminal before the module takes it.
  platform_.flush();
  const int execError = platform_.execModule(load.image.code, encodeInheritedState(handed));
  platform_.releaseBreakSignals();
  errorReport(fileErrorNumber(execError), position);
}

}  // namespace herd
