/*
 * Folds the terminal's answers into two flags, and turns those flags into bits for a hand-over and
 * back; the attributes answer alone finishes the query.
 */
#include "platform/protocol/CursorQuery.hpp"

#include <algorithm>

#include "console/Cell.hpp"

namespace herd {
namespace {

constexpr int kCursorVisibleMode = 25;
constexpr int kAutoWrapMode = 7;

}  // namespace

bool CursorQuery::take(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::CursorReport:
      // A second report, or one after the attributes answer, is swallowed without changing the
      // position.
      if (reportExpected()) {
        reported_ = true;
        reportedPosition_ = {event.row, event.column};
      }
      return true;
    case InputEvent::Type::DeviceAttributes:
      attributesSeen_ = true;
      return true;
    case InputEvent::Type::ModeReport: {
      // 1 and 3: set; 2 and 4: reset; 0: the terminal does not know the mode.
      const std::optional<bool> on =
          event.setting == 0 ? std::nullopt : std::optional<bool>(event.setting == 1 || event.setting == 3);
      if (event.mode == kCursorVisibleMode) found_.cursorVisible = on;
      if (event.mode == kAutoWrapMode) found_.autoWrap = on;
      return true;
    }
    case InputEvent::Type::KeyPress:
      break;
  }
  return false;
}

std::uint8_t CursorQuery::answersDue() const {
  // Once the attributes are in, a missing report is no longer due: the result is 0, 2 or 3, never
  // 1.
  if (finished()) return 0;
  return static_cast<std::uint8_t>((reported_ ? 0 : kReportDue) | kAttributesDue);
}

CursorQuery CursorQuery::resumed(std::uint8_t answersDue) {
  CursorQuery query;
  // The bits carry no position: without kReportDue, position() gives the initial row 1, column 1.
  query.reported_ = (answersDue & kReportDue) == 0;
  query.attributesSeen_ = (answersDue & kAttributesDue) == 0;
  return query;
}

CursorQuery::Position CursorQuery::position(int terminalRows) const {
  if (reported_) return reportedPosition_;
  // A row count of 0 or less counts as 25; 50 also gives 25, 10 gives 10.
  const int lastRow = terminalRows > 0 ? std::min(terminalRows, kRows) : kRows;
  return {lastRow, 1};
}

}  // namespace herd
