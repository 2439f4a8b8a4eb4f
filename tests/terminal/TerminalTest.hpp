#pragma once
// The fixture of the terminal tests: starts a program on a PtyHarness and
// states what the terminal shows the way the screen reads:
//   expectRow(4, "  ▓▓▓…");  expectCursor(23, 76);
// A row is compared without its trailing blanks, so "abc" means "abc" and
// blanks up to the right edge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CaseNames.hpp"
#include "harness/PtyHarness.hpp"

namespace herd::terminal {

class TerminalTest : public ::testing::Test {
 protected:
  // Starts `program` with `arguments` on a new terminal made from `options`.
  PtyHarness& launch(const std::string& program, const std::vector<std::string>& arguments,
                     PtyOptions options = {});
  PtyHarness& term() { return *harness_; }

  void expectRow(int row, std::string_view text, const char* file = __builtin_FILE(), int line = __builtin_LINE());
  // Rows firstRow, firstRow + 1, ... as given.
  void expectRows(int firstRow, const std::vector<std::string>& rows, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE());
  // Every row from `from` to the last one is blank.
  void expectBlankFrom(int from, const char* file = __builtin_FILE(), int line = __builtin_LINE());
  void expectCursor(int row, int column, const char* file = __builtin_FILE(), int line = __builtin_LINE());
  // Pumps until the screen is `rows` (from row 1; every row after them
  // blank) with the cursor at `cursor`; fails with the screen if it never is.
  bool awaitScreen(const std::vector<std::string>& rows, ScreenPosition cursor, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE());
  // Pumps until some row shows `text`; fails (with the screen) if none does.
  bool waitShown(std::string_view text, const char* file = __builtin_FILE(), int line = __builtin_LINE());
  // The program ends within the bound with exit code 0, the terminal's modes
  // as they were at launch and the cursor visible. Returns whether it ended.
  bool expectCleanEnd(std::chrono::milliseconds bound = kDefaultBound, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE());

  // What the shell writes after the program behaves as on a fresh terminal:
  // a line end on the last row scrolls the whole screen (no scroll region
  // left), a row too long wraps (auto-wrap back on), text comes in the
  // default colours. Writes on the screen: call it after the screen checks.
  void expectTerminalGivenBack(const char* file = __builtin_FILE(), int line = __builtin_LINE());

  std::unique_ptr<PtyHarness> harness_;
};

// Whether the tests and the programs they run are built with the sanitizers,
// whose own checks need descriptors and memory of their own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Names each case of a parameterised test by its `name` field, as
// CaseNamedBy does.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return test::testName(param.param.name);
  }
};

// Text without its trailing blanks.
std::string_view withoutTrailingBlanks(std::string_view text);
// "exit code 0", "killed by signal 15", ...
std::string describeStatus(int status);

}  // namespace herd::terminal
