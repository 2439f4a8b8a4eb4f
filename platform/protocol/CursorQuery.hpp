#pragma once
// Learning where the terminal's cursor stands when the console opens: the
// position report (ESC [ 6 n) is asked for with the device attributes query
// (ESC [ c) right behind it as a sentinel. Every terminal answers the second;
// one whose attributes answer comes without a position report will never
// report, and is taken to stand at column 1 of its last row. Between them,
// the mode queries (DECRQM) ask whether the cursor is visible and auto-wrap
// on, so that the end gives them back as they were; a terminal that does
// not answer them leaves them not known. This is the pure part: it is told
// the decoder's events and says what they mean.
#include <cstdint>
#include <string_view>

#include "platform/protocol/KeyDecoder.hpp"
#include "platform/protocol/TerminalSequences.hpp"

namespace herd {

class CursorQuery {
 public:
  // The queries, sent together in one write, the sentinel last.
  static constexpr std::string_view kQueries = "\x1b[6n\x1b[?25$p\x1b[?7$p\x1b[c";
  // How long the answers are waited for, in all.
  static constexpr int kAnswerTimeoutMs = 200;

  // Takes the query's answers from the decoder's events; returns false for
  // an event that is not one (a key typed ahead, kept for the prompt).
  bool take(const InputEvent& event);
  // Both answers are in, or the attributes answer came without a report.
  bool finished() const { return attributesSeen_; }
  // The position is known: reported, or never to be.
  bool positionKnown() const { return reported_ || attributesSeen_; }
  // A position report still counts: only while the query is outstanding
  // (Shift+F3 sends the same bytes).
  bool reportExpected() const { return !reported_ && !attributesSeen_; }

  // The answers still to come, as bits: what a hand-over carries, so that
  // the module goes on with the query its front-end sent.
  static constexpr std::uint8_t kReportDue = 1;
  static constexpr std::uint8_t kAttributesDue = 2;
  std::uint8_t answersDue() const;
  // The query a front-end sent, with `answersDue` still to come.
  static CursorQuery resumed(std::uint8_t answersDue);

  struct Position {
    int row;
    int column;
  };
  // The position reported, or column 1 of the last row of a terminal of
  // `terminalRows` rows (the console has 25 at most) when none came.
  Position position(int terminalRows) const;
  // The cursor's visibility and auto-wrap, where the terminal answered.
  const FoundModes& foundModes() const { return found_; }

 private:
  bool reported_ = false;
  bool attributesSeen_ = false;
  Position reportedPosition_{1, 1};
  FoundModes found_{};
};

}  // namespace herd
