// The undo of every change of the terminal is armed before the change goes
// out: a signal taken the instant a change has reached the terminal (sent
// by signal_at_call as the call that made it returns) finds its undo armed
// already. And the orderly end gives nothing back twice.
#include <sys/wait.h>
#include <termios.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string S = "$ console_player prompt";
const std::string P = "Key ENTER to continue";
const std::string kSignalAtCall = HERD_SIGNAL_AT_CALL;

class ArmedUndo : public PlayerTest {
 protected:
  // The console player on `scenario`, sent `signal` as the first call that
  // `when` names returns.
  void playWithSignalAt(int signal, const std::string& when, PtyOptions options = {}) {
    // The shell's line stands on the terminal's last row but two.
    options.shellText = std::string(static_cast<std::size_t>(options.rows - 3), '\n') + S + "\r\n" + options.shellText;
    launch(kSignalAtCall, {std::to_string(signal), when, kConsolePlayer, "prompt"}, std::move(options));
  }
  void expectEndedBy(int signal) {
    const std::optional<int> status = term().waitExit();
    ASSERT_TRUE(status.has_value()) << "still running at the bound\n" << term().screenDump();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << describeStatus(*status);
    EXPECT_EQ(term().currentModes(), term().launchModes());
    EXPECT_TRUE(term().cursorVisible()) << term().screenDump();
  }
};

// The opening write hides the cursor and turns auto-wrap off.
TEST_F(ArmedUndo, ASignalRightAfterTheOpeningGivesBackTheCursorAndAutoWrap) {
  PtyOptions options;
  options.answers = QueryAnswers::None;
  playWithSignalAt(SIGUSR1, "write:\x1b[?25l", options);
  expectEndedBy(SIGUSR1);
  expectTerminalGivenBack();
}

// The first drawing moves the end's fresh line below what it drew.
TEST_F(ArmedUndo, ASignalRightAfterTheFirstDrawingEndsOnTheLineBelowIt) {
  playWithSignalAt(SIGUSR1, "write:" + P);
  expectEndedBy(SIGUSR1);
  expectRows(23, {S, P, ""});
  expectCursor(25, 1);
  expectTerminalGivenBack();
}

// A stop just after the raw modes are set, and the taking again after it,
// bring back the raw modes, not the ones found at launch.
TEST_F(ArmedUndo, AStopRightAfterTheRawModesTakesThemAgain) {
  playWithSignalAt(SIGTSTP, "tcsets:1");
  ASSERT_TRUE(waitShown(P));
  const termios now = term().currentModes().value;
  EXPECT_EQ(now.c_lflag & (ECHO | ICANON), 0u) << "the line discipline edits and echoes again";
  term().writeKeys("7\r");
  ASSERT_TRUE(expectCleanEnd());
  // Taken again, the screen is drawn anew from the console: the shell's
  // line was never the console's.
  expectRows(22, {"", P + "7", "reply 7", ""});
  expectCursor(25, 1);
}

// A stop while the answers to the start-up query are still on their way
// (the first page does not wait for them) takes them first: none is echoed
// while the program is stopped, and the modes they report are still given
// back at the end (here the cursor, hidden at launch).
TEST_F(ArmedUndo, AStopBeforeTheAnswersCameTakesThemFirst) {
  PtyOptions options;
  options.answers = QueryAnswers::Held;
  options.shellText = "\x1b[?25l";
  playWithSignalAt(SIGTSTP, "write:" + P, options);
  ASSERT_TRUE(term().pump([&] { return term().screenShows(P); })) << term().screenDump();
  // The terminal answers only now, while the stop waits for it.
  term().answerQueries();
  // Taken again, the screen is drawn anew (the first clear of this run).
  ASSERT_TRUE(term().pump([&] { return term().output().find("\x1b[2J") != std::string::npos; }))
      << "never taken again\n" << term().screenDump();
  EXPECT_EQ(term().output().find("^["), std::string::npos) << "an answer was echoed\n" << term().output();
  term().writeKeys("7\r");
  ASSERT_TRUE(term().waitExit().has_value());
  EXPECT_EQ(term().currentModes(), term().launchModes());
  EXPECT_FALSE(term().cursorVisible()) << "the cursor hidden at launch came back shown";
}

// A signal the instant the restore's own handler is put in for it, before
// the restore knows what it replaced, is taken once the restore is armed:
// the program ends by it, the terminal as it was at launch.
TEST_F(ArmedUndo, ASignalWhileTheRestoreIsArmedEndsTheProgramByIt) {
  playWithSignalAt(SIGUSR1, "handler:" + std::to_string(SIGUSR1));
  expectEndedBy(SIGUSR1);
  expectTerminalGivenBack();
}

// A signal while the end gives the terminal back is taken after it: the
// end's fresh line, which scrolls a terminal whose last row was drawn, is
// not made twice.
TEST_F(ArmedUndo, ASignalDuringTheEndGivesNothingBackTwice) {
  PtyOptions options;
  options.rows = 24;
  playWithSignalAt(SIGUSR1, "write:\x1b[r", options);
  ASSERT_TRUE(waitShown(P));
  term().writeKeys("7\r");
  expectEndedBy(SIGUSR1);
  expectRows(21, {S, P + "7", "reply 7", ""});
  expectCursor(24, 1);
  expectTerminalGivenBack();
}

// A request to end (the break key's signal, SIGTERM, a hang-up a shell
// passes on) that comes while the run ends on its own asks for what is under
// way: even taken the instant the end has put that signal's own action back,
// it leaves the exit code the end's own.
struct EndRequestCase {
  const char* name;
  int signal;
  friend void PrintTo(const EndRequestCase& c, std::ostream* out) { *out << c.name; }
};

class EndRequestDuringTheEnd : public ArmedUndo, public ::testing::WithParamInterface<EndRequestCase> {};

TEST_P(EndRequestDuringTheEnd, LeavesTheExitCodeTheEndsOwn) {
  const int signal = GetParam().signal;
  playWithSignalAt(signal, "default:" + std::to_string(signal));
  ASSERT_TRUE(waitShown(P));
  term().writeKeys("7\r");
  ASSERT_TRUE(expectCleanEnd());
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Ends, EndRequestDuringTheEnd,
                         ::testing::Values(EndRequestCase{"HangUp", SIGHUP}, EndRequestCase{"Terminate", SIGTERM},
                                           EndRequestCase{"Interrupt", SIGINT}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal
