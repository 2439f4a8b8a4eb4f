// The roads to a program's end, one row each: how the road is provoked, and
// what must hold at its end. On a terminal: the exit status the road calls
// for (0, or death by the signal that was sent), the modes exactly the
// launch modes, the cursor shown, auto-wrap on and no scroll region left.
// Everywhere: nothing left in the temporary folder. The random trials of
// the same roads (hundreds of signals and kills) are road_trials, run by hand.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "harness/DetachedRun.hpp"
#include "harness/ProcessWatch.hpp"
#include "harness/ProgramEnvironment.hpp"
#include "terminal/DemoScreens.hpp"
#include "terminal/PlayerTest.hpp"
#include "terminal/ScratchDirectory.hpp"

namespace herd::terminal {
namespace {

using Clock = std::chrono::steady_clock;

const std::string P = "Key ENTER to continue";
const std::string kPrlimit = "/usr/bin/prlimit";
const std::string kRunDirectory = HERD_RUN_DIRECTORY;
const std::string kModulePacker = HERD_MODPACK;

// A sanitizer reports these faults with a handler of its own and ends the
// process its way (exit code 1, or SIGABRT), after the terminal is given back.
bool isFault(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL; }

// How a road ends.
enum class Status { ExitCode0, KilledBySignal };
// Where it runs.
enum class Where { Terminal, NoTerminal };

class Roads;

struct Road {
  const char* name;
  friend void PrintTo(const Road& r, std::ostream* out) { *out << r.name; }
  Where where;
  // Provokes the road; returns the program's wait status, nullopt when it
  // still ran at the bound.
  std::optional<int> (*provoke)(Roads&, const Road&);
  Status status;
  // The signal sent, where the road sends one.
  int signal = 0;
  // What the screen shows at the end, where the road shows something.
  std::string shown = {};
  // Why a sanitizer build cannot take this road; nullptr: it can.
  const char* notUnderSanitizers = nullptr;
};


class Roads : public PlayerTest, public ::testing::WithParamInterface<Road> {
 public:
  using PlayerTest::awaitScreen;
  using PlayerTest::expectTerminalGivenBack;
  using PlayerTest::launch;
  using PlayerTest::play;
  using PlayerTest::term;
  PtyOptions options() {
    PtyOptions o;
    o.environment = {"TMPDIR=" + temporary_.path().string()};
    // Launch modes a new terminal does not have, so that "sane" modes put
    // back instead of these would be seen.
    o.adjustLaunchModes = [](termios& t) {
      t.c_cc[VERASE] = 8;
      t.c_iflag |= IXANY;
    };
    return o;
  }
  // The console player waiting at its prompt.
  void playToThePrompt(const std::vector<std::string>& scenario, PtyOptions o) {
    play(scenario, std::move(o));
    ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  }
  void playToThePrompt() { playToThePrompt({"prompt"}, options()); }
  std::vector<std::string> temporaryEnvironment() const { return {"TMPDIR=" + temporary_.path().string()}; }
  const std::filesystem::path& temporaryFolder() const { return temporary_.path(); }

 private:
  ScratchDirectory temporary_;
};

std::optional<int> sendAtThePrompt(Roads& t, const Road& road) {
  t.playToThePrompt();
  t.term().kill(road.signal);
  return t.term().waitExit();
}

std::optional<int> killWhileWriting(Roads& t, const Road&) {
  t.play({"pages-slow", "1000000"}, t.options());
  EXPECT_TRUE(t.term().pump([&] { return t.term().output().size() > 100000; })) << "the pages were never written";
  t.term().kill(SIGKILL);
  return t.term().waitExit();
}

// A module packed from a program that never touches the terminal.
std::optional<int> foreignModule(Roads& t, const Road&) {
  const std::filesystem::path module = t.temporaryFolder() / "TRUE.XMN";
  const std::string pack = kModulePacker + " --code /bin/true --output " + module.string() + " >/dev/null";
  EXPECT_EQ(std::system(pack.c_str()), 0) << pack;
  PtyOptions o = t.options();
  o.workingDirectory = t.temporaryFolder().string();
  t.playToThePrompt({"handover", "TRUE.XMN"}, o);
  t.term().writeKeys("1\r");
  const std::optional<int> status = t.term().waitExit();
  std::filesystem::remove(module);
  return status;
}

// SIGTSTP from outside: stopped with the terminal given back; SIGCONT: the
// terminal taken again and the screen drawn again from the model, the run
// goes on to its end.
std::optional<int> stopAndContinue(Roads& t, const Road&) {
  t.playToThePrompt();
  PtyHarness& term = t.term();
  const std::size_t before = term.output().size();
  term.kill(SIGTSTP);
  EXPECT_TRUE(term.pump([&] { return processState(term.pid()) == 'T'; })) << "the program never stopped";
  // The terminal is given back before the stop: its last bytes (auto-wrap on
  // is among them) are read before anything is looked at.
  term.pump([&] { return term.output().find("\x1b[?7h", before) != std::string::npos; });
  EXPECT_EQ(term.currentModes(), term.launchModes()) << "stopped with the terminal not given back";
  EXPECT_TRUE(term.cursorVisible()) << "stopped with the cursor hidden";
  // What the shell shows meanwhile; it also shows auto-wrap back on.
  t.expectTerminalGivenBack();
  term.kill(SIGCONT);
  EXPECT_TRUE(term.pumpUntilModesTaken()) << "the terminal was not taken again";
  EXPECT_TRUE(t.awaitScreen({P}, {1, static_cast<int>(P.size()) + 1}));
  EXPECT_TRUE(term.cursorVisible()) << term.screenDump();
  term.writeKeys("5\r");
  EXPECT_TRUE(term.pumpUntilShown("reply 5")) << term.screenDump();
  return term.waitExit();
}

// Descriptors the test run inherited (from the test driver) would reach the
// program and count against its descriptor limit: none may.
void keepInheritedDescriptorsFromPrograms() {
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

std::optional<int> underLimit(Roads& t, const std::string& limit, const std::vector<std::string>& scenario,
                              const std::string& directory) {
  keepInheritedDescriptorsFromPrograms();
  PtyOptions o = t.options();
  o.workingDirectory = directory;
  std::vector<std::string> arguments{limit, kConsolePlayer};
  arguments.insert(arguments.end(), scenario.begin(), scenario.end());
  t.launch(kPrlimit, arguments, o);
  return t.term().waitExit();
}

std::optional<int> fewDescriptorsForTheTerminal(Roads& t, const Road&) {
  return underLimit(t, "--nofile=5", {"prompt"}, "");
}

std::optional<int> fewDescriptorsForTheSelfPipe(Roads& t, const Road&) {
  return underLimit(t, "--nofile=4", {"prompt"}, "");
}

// The hand-over holds no module part in memory, so even under an address
// space of 8 MiB it gets as far as the module, which ends as usual.
std::optional<int> littleMemoryAtTheHandOver(Roads& t, const Road&) {
  PtyOptions o = t.options();
  o.workingDirectory = kRunDirectory;
  t.launch(kPrlimit, {"--as=8388608", kConsolePlayer, "handover", "HRDN40MM.XMN"}, o);
  EXPECT_TRUE(t.term().pump([&] { return t.term().cursorVisible() && t.term().screenShows(P); }))
      << t.term().screenDump();
  t.term().writeKeys("1\r");
  EXPECT_TRUE(t.term().pump([&] { return t.term().screenShows(demo::kMenuDrawn); })) << t.term().screenDump();
  t.term().writeKeys("0");
  return t.term().waitExit();
}

std::optional<int> closedStandardInput(Roads& t, const Road&) {
  DetachedRunOptions options;
  options.closeInput = true;
  options.extraEnvironment = t.temporaryEnvironment();
  return runWithoutTerminal(kConsolePlayer, {"prompt"}, options, kDefaultBound).status;
}

std::optional<int> outputIntoAClosedPipe(Roads& t, const Road&) {
  DetachedRunOptions options;
  options.closeOutputReader = true;
  options.extraEnvironment = t.temporaryEnvironment();
  return runWithoutTerminal(kConsolePlayer, {"glyphs"}, options, kDefaultBound).status;
}

std::vector<Road> roads() {
  std::vector<Road> all{
      {.name = "KillWhileWriting", .where = Where::Terminal, .provoke = killWhileWriting,
       .status = Status::KilledBySignal, .signal = SIGKILL},
      {.name = "KillAtThePrompt", .where = Where::Terminal, .provoke = sendAtThePrompt,
       .status = Status::KilledBySignal, .signal = SIGKILL},
      {.name = "ForeignModule", .where = Where::Terminal, .provoke = foreignModule, .status = Status::ExitCode0},
      {.name = "StopAndContinue", .where = Where::Terminal, .provoke = stopAndContinue, .status = Status::ExitCode0},
      {.name = "FewDescriptorsForTheTerminal", .where = Where::Terminal, .provoke = fewDescriptorsForTheTerminal,
       .status = Status::ExitCode0, .shown = "herd: cannot take the terminal: Too many open files",
       .notUnderSanitizers = "the sanitizers' check of the first call on the terminal needs a pipe, which this limit "
                             "leaves no room for once the self-pipe is made"},
      {.name = "FewDescriptorsForTheSelfPipe", .where = Where::Terminal, .provoke = fewDescriptorsForTheSelfPipe,
       .status = Status::ExitCode0, .shown = "herd: cannot install the signal handlers: Too many open files",
       .notUnderSanitizers = "the sanitizers' own memory checks need a pipe, which this limit leaves no room for"},
      {.name = "LittleMemoryAtTheHandOver", .where = Where::Terminal, .provoke = littleMemoryAtTheHandOver,
       .status = Status::ExitCode0, .shown = demo::kTookOver,
       .notUnderSanitizers = "a sanitizer's shadow memory does not fit under an address-space limit of 8 MiB"},
      {.name = "ClosedStandardInput", .where = Where::NoTerminal, .provoke = closedStandardInput,
       .status = Status::ExitCode0},
      {.name = "OutputIntoAClosedPipe", .where = Where::NoTerminal, .provoke = outputIntoAClosedPipe,
       .status = Status::ExitCode0},
  };
  // Every signal whose default action ends the process, sent while the
  // prompt waits. (Each is its own row, named after the signal.)
  static std::vector<std::string> names;
  std::vector<int> ending{SIGSEGV, SIGBUS,    SIGFPE,  SIGILL, SIGABRT, SIGTRAP, SIGSYS,   SIGXCPU, SIGXFSZ,
                          SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT};
  ending.push_back(SIGRTMIN);
  ending.push_back(SIGRTMAX);
  names.reserve(ending.size());
  for (int s : ending) {
    const char* abbreviation = sigabbrev_np(s);
    names.push_back(std::string("Signal") +
                    (s == SIGRTMIN ? "RTMIN" : s == SIGRTMAX ? "RTMAX" : abbreviation ? abbreviation : "Unknown"));
    all.push_back({.name = names.back().c_str(), .where = Where::Terminal, .provoke = sendAtThePrompt,
                   .status = Status::KilledBySignal, .signal = s});
  }
  return all;
}

TEST_P(Roads, EndWellAndGiveTheTerminalBack) {
  const Road& road = GetParam();
  if (kSanitized && road.notUnderSanitizers != nullptr) GTEST_SKIP() << road.notUnderSanitizers;
  const std::optional<int> status = road.provoke(*this, road);
  ASSERT_TRUE(status.has_value()) << "the program still ran at the bound";
  if (road.status == Status::ExitCode0) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
  } else if (!(kSanitized && isFault(road.signal))) {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == road.signal) << describeStatus(*status);
  }
  if (road.where == Where::Terminal) {
    EXPECT_EQ(term().currentModes(), term().launchModes());
    EXPECT_TRUE(term().cursorVisible()) << term().screenDump();
    if (!road.shown.empty()) {
      EXPECT_TRUE(term().screenShows(road.shown)) << term().screenDump();
    }
    expectTerminalGivenBack();
  }
  EXPECT_TRUE(std::filesystem::is_empty(temporaryFolder())) << "left in the temporary folder";
}

INSTANTIATE_TEST_SUITE_P(Table, Roads, ::testing::ValuesIn(roads()), CaseName());

}  // namespace
}  // namespace herd::terminal
