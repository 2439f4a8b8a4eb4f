// The break key and the signals that end a run from outside, at random
// moments while the program writes its pages or waits at the prompt; and a
// terminal that hangs up. Every road ends with exit code 0 and, where the
// terminal is still there, its modes exactly as they were at launch.
#include <chrono>
#include <iostream>
#include <random>
#include <regex>
#include <ostream>
#include <string>

#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

using std::chrono::milliseconds;

const std::string P = "Key ENTER to continue";

// Launch modes a shell could have left that are not a new terminal's: a
// program that restored "sane" modes instead of these would be seen.
void unusualLaunchModes(termios& t) {
  t.c_cc[VERASE] = 8;
  t.c_iflag |= IXANY;
  t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
}

struct BreakKind {
  const char* name;
  friend void PrintTo(const BreakKind& c, std::ostream* out) { *out << c.name; }
  void (*raise)(PtyHarness&);
  std::uint32_t seed;
};

constexpr int kRunsPerKind = 50;  // four kinds: 200 runs in all
// The pages take about this long to write in an optimised build, so the
// moments fall while pages are written and while the prompt waits.
constexpr int kLatestMomentMs = 80;

class BreakAtARandomMoment : public PlayerTest, public ::testing::WithParamInterface<BreakKind> {
 protected:
  // What stays is what was written: each row blank or its line of one page,
  // row 24 blank or the prompt.
  void expectOnlyWhatWasWritten() {
    static const std::regex pageLine("page ([0-9]+) line ([0-9]+) of a screen written and shown before the next one");
    std::string page;
    for (int r = 1; r <= 25; ++r) {
      const std::string row(withoutTrailingBlanks(term().row(r)));
      std::smatch match;
      if (row.empty() || (r == 24 && row == P)) continue;
      if (r <= 23 && std::regex_match(row, match, pageLine) && match[2] == std::to_string(r) &&
          (page.empty() || match[1] == page)) {
        page = match[1];
        continue;
      }
      ADD_FAILURE() << "row " << r << " was not written so\n" << term().screenDump();
      return;
    }
  }
};

TEST_P(BreakAtARandomMoment, EndsWithExitCode0AndTheTerminalAsItWas) {
  const BreakKind& kind = GetParam();
  std::cout << kind.name << ": random moments from seed " << kind.seed << "\n";
  std::mt19937 random(kind.seed);
  std::uniform_int_distribution<int> moment(0, kLatestMomentMs);
  for (int run = 1; run <= kRunsPerKind && !HasFailure(); ++run) {
    const int ms = moment(random);
    SCOPED_TRACE("seed " + std::to_string(kind.seed) + ", run " + std::to_string(run) + ", " + std::to_string(ms) +
                 " ms after the program took the terminal");
    PtyOptions options;
    options.adjustLaunchModes = unusualLaunchModes;
    play({"pages-slow"}, options);
    // From here the program's handlers are in place.
    ASSERT_TRUE(term().pumpUntilModesTaken());
    term().pump([] { return false; }, milliseconds(ms));
    kind.raise(term());
    ASSERT_TRUE(expectCleanEnd());
    expectOnlyWhatWasWritten();
    expectTerminalGivenBack();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BreakAtARandomMoment,
    ::testing::Values(BreakKind{"BreakKey", [](PtyHarness& harness) { harness.writeKeys("\x1c"); }, 1001},
                      BreakKind{"Terminate", [](PtyHarness& harness) { harness.kill(SIGTERM); }, 1002},
                      BreakKind{"HangUpSignal", [](PtyHarness& harness) { harness.kill(SIGHUP); }, 1003},
                      BreakKind{"Interrupt", [](PtyHarness& harness) { harness.kill(SIGINT); }, 1004}),
    CaseName());

struct HangUpCase {
  const char* name;
  friend void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }
  std::vector<std::string> scenario;
  // The moment of the hang-up.
  bool (*ready)(const PtyHarness&);
};

class HangUp : public PlayerTest, public ::testing::WithParamInterface<HangUpCase> {};

// How much CPU time the program may use from the hang-up to its end: its
// end's own work, far less than a loop that spins on a terminal that is gone.
constexpr milliseconds kEndCpuBudget{1000};

TEST_P(HangUp, TheProgramEndsWithExitCode0WithoutSpinning) {
  play(GetParam().scenario);
  ASSERT_TRUE(term().pump([&] { return GetParam().ready(term()); })) << term().screenDump();
  // Nothing more is read from here: a program still writing fills the
  // terminal's buffer and waits in write when the terminal goes.
  const auto cpuBefore = term().cpuTimeSoFar();
  term().closeMaster();
  const auto status = term().waitExit();
  ASSERT_TRUE(status.has_value()) << "the program still runs after the hang-up";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
  EXPECT_LT(term().cpuTimeInAll() - cpuBefore, kEndCpuBudget);
}

INSTANTIATE_TEST_SUITE_P(Moments, HangUp,
                         ::testing::Values(HangUpCase{"WhileWriting", {"pages-slow", "1000000"},
                                                      [](const PtyHarness& harness) {
                                                        // About a hundred pages shown.
                                                        return harness.output().size() > 300000;
                                                      }},
                                           HangUpCase{"WhileWaiting", {"prompt"},
                                                      [](const PtyHarness& harness) {
                                                        return harness.cursorVisible() && harness.screenShows(P);
                                                      }}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal
