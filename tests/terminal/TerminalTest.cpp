/*
 * Runs one program at a time on a pseudo-terminal harness and compares the screen, cursor and
 * modes it leaves with what a test expects. A launch comes first, since the checks all go through
 * the harness it creates. Some checks look at the screen as it stands, while others pump or wait
 * until a condition holds or the wait gives up. Mismatches are reported as non-fatal failures at
 * the caller's file and line, usually with a dump of the screen.
 */
#include "terminal/TerminalTest.hpp"

#include <sys/wait.h>

namespace herd::terminal {

// The result is a view into the caller's text, so that text must outlive it. "ab  " gives "ab"; an
// empty or all-blank text gives an empty view.
std::string_view withoutTrailingBlanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

PtyHarness& TerminalTest::launch(const std::string& program, const std::vector<std::string>& arguments,
                                 PtyOptions options) {
  // Replaces the harness of an earlier launch, so references to that one, from here or from
  // term(), dangle afterwards.
  harness_ = std::make_unique<PtyHarness>(std::move(options));
  harness_->start(program, arguments);
  return *harness_;
}

void TerminalTest::expectRow(int row, std::string_view text, const char* file, int line) {
  const std::string actual = harness_->row(row);
  if (withoutTrailingBlanks(actual) != withoutTrailingBlanks(text))
    ADD_FAILURE_AT(file, line) << "row " << row << "\n  expected |" << withoutTrailingBlanks(text) << "|\n  actual   |"
                               << withoutTrailingBlanks(actual) << "|\n"
                               << harness_->screenDump();
}

void TerminalTest::expectRows(int firstRow, const std::vector<std::string>& rows, const char* file, int line) {
  // A mismatch does not stop the loop, so each wrong row gets its own failure.
  for (std::size_t i = 0; i < rows.size(); ++i) expectRow(firstRow + static_cast<int>(i), rows[i], file, line);
}

void TerminalTest::expectBlankFrom(int from, const char* file, int line) {
  for (int r = from; r <= harness_->rows(); ++r) expectRow(r, "", file, line);
}

void TerminalTest::expectCursor(int row, int column, const char* file, int line) {
  const ScreenPosition expected{row, column};
  if (harness_->cursor() != expected)
    ADD_FAILURE_AT(file, line) << "cursor expected at " << expected << "\n" << harness_->screenDump();
}

bool TerminalTest::awaitScreen(const std::vector<std::string>& rows, ScreenPosition cursor, const char* file,
                               int line) {
  auto matches = [&] {
    for (int r = 1; r <= harness_->rows(); ++r) {
      const auto i = static_cast<std::size_t>(r - 1);
      // Screen rows count from 1 and the list from 0; a row past the list's end must be blank.
      const std::string_view expected = i < rows.size() ? std::string_view(rows[i]) : std::string_view();
      if (withoutTrailingBlanks(harness_->row(r)) != withoutTrailingBlanks(expected)) return false;
    }
    return harness_->cursor() == cursor;
  };
  if (harness_->pump(matches)) return true;
  std::string expected;
  for (std::size_t i = 0; i < rows.size(); ++i) expected += std::to_string(i + 1) + " |" + rows[i] + "|\n";
  ADD_FAILURE_AT(file, line) << "expected the screen\n" << expected << "with the cursor at " << cursor << ", but\n"
                             << harness_->screenDump();
  return false;
}

bool TerminalTest::waitShown(std::string_view text, const char* file, int line) {
  if (harness_->pumpUntilShown(text)) return true;
  ADD_FAILURE_AT(file, line) << "never shown: |" << text << "|\n" << harness_->screenDump();
  return false;
}

bool TerminalTest::expectCleanEnd(std::chrono::milliseconds bound, const char* file, int line) {
  const std::optional<int> status = harness_->waitExit(bound);
  if (!status) {
    ADD_FAILURE_AT(file, line) << "the program still runs after " << bound.count() << " ms\n"
                               << harness_->screenDump();
    return false;
  }
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    ADD_FAILURE_AT(file, line) << "ended with " << describeStatus(*status) << "\n" << harness_->screenDump();
  if (harness_->currentModes() != harness_->launchModes())
    ADD_FAILURE_AT(file, line) << "terminal modes not given back\n  launch " << harness_->launchModes()
                               << "\n  after  " << harness_->currentModes();
  if (!harness_->cursorVisible()) ADD_FAILURE_AT(file, line) << "the cursor is left hidden";
  // True even when a check above failed: ASSERT_TRUE on the result stops a test only if the
  // program still runs.
  return true;
}

void TerminalTest::expectTerminalGivenBack(const char* file, int line) {
  const int last = harness_->rows();
  const auto width = static_cast<std::size_t>(harness_->columns());
  // On 80 columns, the line end on the last row scrolls, 80 letters fill that row, and the 81st
  // wraps and scrolls them up one. With a leftover scroll region or no auto-wrap, the full row
  // does not end up above a single "w".
  harness_->feedEmulator("\x1b[" + std::to_string(last) + ";1H\r\n" + std::string(width + 1, 'w'));
  if (harness_->row(last - 1) != std::string(width, 'w') || withoutTrailingBlanks(harness_->row(last)) != "w")
    ADD_FAILURE_AT(file, line) << "a scroll region or auto-wrap off is left behind\n" << harness_->screenDump();
  // Looks at the wrapped "w" just written, which would carry any colour still set.
  if (!harness_->plainCell(last, 1)) ADD_FAILURE_AT(file, line) << "colours or attributes are left behind";
}

}  // namespace herd::terminal
