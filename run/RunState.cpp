/*
 * Copies the run state to plain values and back, leaving endRequest out.
 */
#include "run/RunState.hpp"

namespace herd {

RunStateValues RunState::values() const {
  RunStateValues values;
  static_cast<RunStateFields&>(values) = *this;
  values.breakRequest = breakRequest.load();
  return values;
}

void RunState::restore(const RunStateValues& values) {
  if (values.breakRequest) breakRequest.store(true);
  // Assigns the base part alone, so neither atomic is touched.
  static_cast<RunStateFields&>(*this) = values;
}

}  // namespace herd
