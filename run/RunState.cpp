#include "run/RunState.hpp"

namespace herd {

RunStateValues RunState::values() const {
  return RunStateValues{breakRequest.load(), pendingNumericError, errorNumber, failingPosition,
                        startDisplayMode,    exitCode,            handOverStart};
}

void RunState::restore(const RunStateValues& values) {
  if (values.breakRequest) breakRequest.store(true);
  pendingNumericError = values.pendingNumericError;
  errorNumber = values.errorNumber;
  failingPosition = values.failingPosition;
  startDisplayMode = values.startDisplayMode;
  exitCode = values.exitCode;
  handOverStart = values.handOverStart;
}

}  // namespace herd
