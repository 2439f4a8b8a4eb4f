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

}  // namespace
}  // namespace herd::terminal
