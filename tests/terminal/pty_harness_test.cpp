// The harness itself, driven with ordinary system programs: what they write
// shows on the emulator's screen, the emulator answers their queries (or
// not), modes, sizes, keys and the ways a program ends reach the test as on
// a real terminal.
#include <sys/wait.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "harness/DetachedRun.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kShell = "/bin/sh";

// Each test starts a program through shell() or launch(), then waits for its end with
// expectExitCode() before it looks at the screen, the modes or the leftover keys, so it judges
// what the finished program left and not a half-drawn screen.
class PtyHarnessTest : public TerminalTest {
 protected:
  PtyHarness& shell(const std::string& script, PtyOptions options = {}) {
    return launch(kShell, {"-c", script}, std::move(options));
  }
  // The ASSERT leaves only this helper, not the test that called it: when no status comes, the
  // failure and the screen are recorded and the caller's later expectations still run.
  void expectExitCode(int code) {
    const auto status = term().waitExit();
    ASSERT_TRUE(status.has_value()) << term().screenDump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == code) << describeStatus(*status);
  }
};

// The raw string passes the backslashes on untouched, so it is the shell's printf that makes the
// bytes. The cursor goes to row 3, column 5; a, b and the three-byte ▓ fill columns 5 to 7, one
// cell each, which leaves it in column 8.
TEST_F(PtyHarnessTest, EscapeSequencesShowOnTheScreen) {
  shell(R"(printf '\033[2J\033[3;5Hab\342\226\223\033[?25l\a')");
  expectExitCode(0);
  expectRow(3, "    ab▓");
  expectCursor(3, 8);
  EXPECT_EQ(term().cursorVisibilityChanges(), std::vector<bool>{false});
  EXPECT_EQ(term().bells(), 1);
  EXPECT_TRUE(term().plainCell(3, 5));
}

// The typed keys are echoed by the terminal on row 2, below the shell text, and the Enter
// completes the line for read. The answer "[abc]" is five characters on row 3, so the cursor ends
// in column 6.
TEST_F(PtyHarnessTest, ShellTextAndTypedKeysComeBeforeTheProgram) {
  PtyOptions options;
  options.shellText = "$ reader\r\n";
  options.keysTypedBeforeStart = "abc\r";
  shell(R"(read line; printf '[%s]' "$line")", options);
  expectExitCode(0);
  expectRows(1, {"$ reader", "abc", "[abc]"});
  expectCursor(3, 6);
}

// /bin/true reads nothing, so all four bytes remain: x, y, z and the carriage return.
TEST_F(PtyHarnessTest, KeysNobodyReadStayForTheNextProgram) {
  PtyOptions options;
  options.keysTypedBeforeStart = "xyz\r";
  launch("/bin/true", {}, options);
  expectExitCode(0);
  EXPECT_EQ(term().keysLeftUnread(), 4u);
}

TEST_F(PtyHarnessTest, ModesAreReadOnTheProgramsSideAfterItEnds) {
  shell("stty -echo -icanon");
  expectExitCode(0);
  EXPECT_TRUE(term().launchModes().value.c_lflag & ECHO);
  // The mask covers both flags, so either one still set fails the test.
  EXPECT_FALSE(term().currentModes().value.c_lflag & (ECHO | ICANON));
}

TEST_F(PtyHarnessTest, LaunchModesCanBeSetBeforeStart) {
  PtyOptions options;
  // Character 8 is Ctrl+H, which stty prints as ^H.
  options.adjustLaunchModes = [](termios& t) { t.c_cc[VERASE] = 8; };
  shell("stty -a", options);
  expectExitCode(0);
  EXPECT_TRUE(term().screenShows("erase = ^H")) << term().screenDump();
}

TEST_F(PtyHarnessTest, ProgramsSeeTheirEnvironmentAndDirectory) {
  PtyOptions options;
  options.workingDirectory = "/tmp";
  options.environment = {"EXTRA=yes"};
  // The blank that ends the format keeps pwd's output apart from EXTRA on the same row.
  shell(R"(printf '%s %s %s %s ' "$TERM" "$LANG" "$LC_ALL" "$EXTRA"; pwd)", options);
  expectExitCode(0);
  expectRow(1, "xterm-256color C.UTF-8 C.UTF-8 yes /tmp");
}

struct SizeCase {
  int rows;
  int columns;
  const char* reported;
  friend void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.rows << "x" << c.columns; }
};

class TerminalSize : public PtyHarnessTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TerminalSize, ProgramsSeeTheSizeOfTheTerminal) {
  PtyOptions options;
  options.rows = GetParam().rows;
  options.columns = GetParam().columns;
  shell("stty size", options);
  expectExitCode(0);
  expectRow(1, GetParam().reported);
}

// SizeCase has no name field for CaseName() to use, so these cases get GoogleTest's index names;
// PrintTo shows the size, as 10x20.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSize,
                         ::testing::Values(SizeCase{25, 80, "25 80"}, SizeCase{10, 20, "10 20"},
                                           SizeCase{30, 100, "30 100"}));

struct AnswerCase {
  const char* name;
  friend void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }
  QueryAnswers answers;
  const char* received;  // what the program read back, ESC shown as E
};

class QueryAnswer : public PtyHarnessTest, public ::testing::WithParamInterface<AnswerCase> {};

// The shell text leaves the cursor at row 2, column 1, hence the position report 2;1. Raw mode
// lets the answers through without a line end, and -echo keeps them off the screen. With min 0
// time 10 a read that gets nothing for a second returns zero bytes, which cat takes as the end of
// input; that is how the None case finishes, with nothing after "got:".
TEST_P(QueryAnswer, TheEmulatorAnswersAsAsked) {
  PtyOptions options;
  options.shellText = "$ query\r\n";
  options.answers = GetParam().answers;
  // Reads until no byte has come for a second.
  shell(R"(stty raw -echo min 0 time 10; printf '\033[6n\033[c'; a=$(cat | tr '\033' E); printf 'got:%s' "$a")",
        options);
  expectExitCode(0);
  expectRow(2, std::string("got:") + GetParam().received);
}

INSTANTIATE_TEST_SUITE_P(Answers, QueryAnswer,
                         ::testing::Values(AnswerCase{"All", QueryAnswers::All, "E[2;1RE[?1;2c"},
                                           AnswerCase{"None", QueryAnswers::None, ""},
                                           AnswerCase{"DeviceAttributesOnly", QueryAnswers::DeviceAttributesOnly,
                                                      "E[?1;2c"}),
                         CaseName());

TEST_F(PtyHarnessTest, ALargePasteIsWrittenAsTheProgramReads) {
  shell("stty raw -echo; head -c 1048576 >/dev/null; printf done");
  // The paste must wait for raw mode. In line mode a megabyte without a line end would never reach
  // head, and the echo would fill the screen. head takes 1048576 bytes, exactly the 1 << 20
  // written below.
  ASSERT_TRUE(term().pumpUntilModesTaken());
  term().writeKeys(std::string(1 << 20, 'x'));
  expectExitCode(0);
  expectRow(1, "done");
}

struct EndCase {
  const char* name;
  friend void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
  // A plain function pointer, so the lambdas given here cannot capture anything; what they need
  // comes through the harness argument.
  void (*end)(PtyHarness&);
  int signal;
};

class ProgramEnd : public PtyHarnessTest, public ::testing::WithParamInterface<EndCase> {};

// The mode change is the sign that the script is running, so the end is not forced before that.
// exec puts sleep in the shell's own process, so the wait status is that of the process signalled
// and not a shell's exit code about a child.
TEST_P(ProgramEnd, TheWaitStatusTellsHowTheProgramEnded) {
  shell("stty -icanon; exec sleep 30");
  ASSERT_TRUE(term().pumpUntilModesTaken());
  GetParam().end(term());
  const auto status = term().waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam().signal) << describeStatus(*status);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEnd,
                         ::testing::Values(EndCase{"Terminated", [](PtyHarness& harness) { harness.kill(SIGTERM); }, SIGTERM},
                                           EndCase{"HungUp", [](PtyHarness& harness) { harness.closeMaster(); }, SIGHUP}),
                         CaseName());

struct DetachedCase {
  const char* name;
  friend void PrintTo(const DetachedCase& c, std::ostream* out) { *out << c.name; }
  // nullopt gives the program /dev/null as its input, a string gives it a pipe with that text.
  std::optional<std::string> input;
  const char* output;
};

class DetachedRun : public ::testing::TestWithParam<DetachedCase> {};

// tty reports on standard input, cat copies the input after it, and opening /dev/tty fails where
// there is no controlling terminal. The parentheses matter: a failed redirection on exec ends the
// shell that runs it, here only the subshell, so the echo still follows.
TEST_P(DetachedRun, TheProgramHasNoTerminal) {
  const auto result = runWithoutTerminal(kShell, {"-c", "tty; cat; (exec </dev/tty) 2>/dev/null || echo no tty"},
                                         GetParam().input, "C.UTF-8", kDefaultBound);
  ASSERT_TRUE(result.status.has_value());
  EXPECT_TRUE(WIFEXITED(*result.status)) << describeStatus(*result.status);
  EXPECT_NE(result.output.find(GetParam().output), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("no tty"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Inputs, DetachedRun,
                         ::testing::Values(DetachedCase{"NullInput", std::nullopt, "not a tty\n"},
                                           DetachedCase{"PipedInput", "typed\n", "not a tty\ntyped\n"}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal
