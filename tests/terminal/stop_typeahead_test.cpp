// Keys typed ahead are never lost nor reordered by a stop that comes while
// the answers to the start-up query are still due, which reads what the
// terminal sends until they are in. Each stop comes the instant a call
// returns (signal_at_call): right after the poll that found a key, before
// its read; and during the hand-over, once the front-end has handed its keys
// to the module's state.
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "terminal/DemoScreens.hpp"
#include "terminal/PlayerTest.hpp"
#include "harness/ProcessWatch.hpp"

namespace herd::terminal {
namespace {

const std::string S = "$ console_player";
const std::string P = "Key ENTER to continue";
const std::string kSignalAtCall = HERD_SIGNAL_AT_CALL;
const std::string kRunDirectory = HERD_RUN_DIRECTORY;

class StopWhileAnswersAreDue : public PlayerTest {
 protected:
  PtyOptions heldAnswers() {
    PtyOptions options;
    options.answers = QueryAnswers::Held;
    options.shellText = S + "\r\n";
    return options;
  }
  // The program signal_at_call runs: its one child; -1 before it has one.
  pid_t watched() {
    const std::vector<pid_t> children = childrenOf(term().pid());
    return children.empty() ? -1 : children.front();
  }
};

// The key the stop read came first; the one typed while the program was
// stopped is read after the stop, and comes second.
TEST_F(StopWhileAnswersAreDue, AKeyTypedDuringTheStopComesAfterTheOneTheStopRead) {
  launch(kSignalAtCall, {"--left-stopped", std::to_string(SIGTSTP), "poll", kConsolePlayer, "key-codes"}, heldAnswers());
  // Typed before the program takes its modes, so that it is there for the
  // first poll, the wait for the start position the first line needs,
  // however slowly the program comes to it.
  term().writeKeys("x");
  ASSERT_TRUE(term().pumpUntilModesTaken());
  pid_t program = -1;
  ASSERT_TRUE(term().pump([&] {
    program = watched();
    return program > 0 && processState(program) == 'T';
  })) << "never stopped\n" << term().screenDump();
  // Stopped, the terminal is in its launch modes: the key is echoed once the
  // line discipline holds it, and is read once the program goes on.
  const std::size_t before = term().output().size();
  term().writeKeys("z");
  ASSERT_TRUE(term().pump([&] { return term().output().find('z', before) != std::string::npos; }))
      << "the key typed during the stop was never echoed";
  ASSERT_EQ(::kill(program, SIGCONT), 0);
  ASSERT_TRUE(waitShown("type now"));
  term().answerQueries();
  term().writeKeys("\r");
  ASSERT_TRUE(waitShown("codes: 120 122")) << "the keys came out of order";
  ASSERT_TRUE(expectCleanEnd());
}

// The front-end has taken its keys and the answers due into the module's
// state when the stop comes: a key the stop would read there is in no
// state, and reaches the module all the same.
TEST_F(StopWhileAnswersAreDue, AKeyTypedDuringTheHandOverReachesTheModule) {
  PtyOptions options = heldAnswers();
  options.workingDirectory = kRunDirectory;
  // The state the module is handed is sealed right after the keys were taken.
  launch(kSignalAtCall,
         {std::to_string(SIGTSTP), "seals:1", kConsolePlayer, "handover-unprepared", "HRDN40MM.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  term().writeKeys("1\r");
  // The reply is written before the hand-over; the module may have drawn
  // over it by the time the screen is looked at, so the output is.
  ASSERT_TRUE(term().pump([&] { return term().output().find("reply 1") != std::string::npos; }))
      << term().screenDump();
  term().writeKeys("a");
  term().answerQueries();
  ASSERT_TRUE(waitShown(demo::kMenuDrawn));
  ASSERT_TRUE(waitShown("No choice: key 97 a")) << "the key typed during the hand-over was lost";
  term().writeKeys("0");
  ASSERT_TRUE(expectCleanEnd());
}

}  // namespace
}  // namespace herd::terminal
