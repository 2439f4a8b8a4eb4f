// A program that dies of a fatal signal still gives the terminal back: its
// modes, the cursor shown, the whole terminal scrolling, auto-wrap, and the
// shell's next line at column 1 below the lowest row drawn, as after every
// other end, though the console's cursor stood higher.
#include <sys/wait.h>

#include <csignal>
#include <optional>
#include <string>

#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string S = "$ console_player abort";

class FatalSignal : public PlayerTest {};

TEST_F(FatalSignal, EndsOnAFreshLineBelowWhatWasDrawn) {
  PtyOptions options;
  options.shellText = S + "\r\n";
  play({"abort"}, options);
  const std::optional<int> status = term().waitExit();
  ASSERT_TRUE(status.has_value()) << "still running at the bound\n" << term().screenDump();
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT) << describeStatus(*status);
  EXPECT_EQ(term().currentModes(), term().launchModes());
  EXPECT_TRUE(term().cursorVisible());
  expectRows(1, {S, "line 1", "line 2", "line 3", ""});
  expectCursor(5, 1);
  expectTerminalGivenBack();
}

// A signal while the program waits for the answers to its start-up queries,
// on a terminal that answers none: the opening has hidden the cursor and
// turned auto-wrap off, and nothing is drawn yet.
TEST_F(FatalSignal, WhileTheQueriesAreAnsweredGivesBackTheCursorAndAutoWrap) {
  PtyOptions options;
  options.answers = QueryAnswers::None;
  play({"prompt"}, options);
  ASSERT_TRUE(term().pump([&] { return term().output().find("\x1b[6n") != std::string::npos; }))
      << "the queries were never sent";
  term().kill(SIGUSR1);
  const std::optional<int> status = term().waitExit();
  ASSERT_TRUE(status.has_value()) << "still running at the bound\n" << term().screenDump();
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGUSR1) << describeStatus(*status);
  EXPECT_EQ(term().currentModes(), term().launchModes());
  EXPECT_TRUE(term().cursorVisible()) << term().screenDump();
  expectTerminalGivenBack();
}

}  // namespace
}  // namespace herd::terminal
