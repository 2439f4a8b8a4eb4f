#include "platform/protocol/CursorQuery.hpp"

#include <algorithm>

#include "console/Cell.hpp"

namespace herd {

bool CursorQuery::take(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::CursorReport:
      if (reportExpected()) {
        reported_ = true;
        reportedPosition_ = {event.row, event.column};
      }
      return true;
    case InputEvent::Type::DeviceAttributes:
      attributesSeen_ = true;
      return true;
    case InputEvent::Type::KeyPress:
      break;
  }
  return false;
}

CursorQuery::Position CursorQuery::position(int terminalRows) const {
  if (reported_) return reportedPosition_;
  const int lastRow = terminalRows > 0 ? std::min(terminalRows, kRows) : kRows;
  return {lastRow, 1};
}

}  // namespace herd
