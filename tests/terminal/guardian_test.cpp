// The guardian on a terminal, as a user meets it: under a real shell with
// job control (a run killed in the foreground is given back; one stopped and
// then killed while the shell or another run holds the terminal leaves that
// one alone), under a shell without job control and nohup (given back),
// under script (its session ends with it: left alone); a module not built
// on the runtime whose background child outlives it; what the guardian holds;
// a continue that comes while a stop's give-back waits for a slow terminal;
// and the module's own restore right after the exec, with and without a
// guardian.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/ProcessWatch.hpp"
#include "terminal/DemoScreens.hpp"
#include "terminal/PlayerTest.hpp"
#include "terminal/ScratchDirectory.hpp"

namespace herd::terminal {
namespace {

const std::string P = "Key ENTER to continue";
const std::string kShellPrompt = "shell> ";
const std::string kModulePacker = HERD_MODULE_PACKER;
const std::string kRunDirectory = HERD_RUN_DIRECTORY;
const std::string kStoppingModuleDirectory = STOPPING_MODULE_DIRECTORY;

// The console player's prompt, told apart from another run's by its indent
// and from other tests' runs (the tests run side by side) by a word that
// names this test process, which the player ignores.
std::vector<std::string> playerPrompt(int run) {
  return {kConsolePlayer, "prompt", std::to_string(run), "test-" + std::to_string(::getpid())};
}
std::string playerCommand(int run) {
  std::string command;
  for (const std::string& word : playerPrompt(run)) command += (command.empty() ? "" : " ") + word;
  return command;
}

class GuardianTest : public PlayerTest {
 protected:
  // Pumps until the process with this command line runs, and its guardian.
  pid_t awaitRun(const std::vector<std::string>& words) {
    std::optional<pid_t> pid;
    EXPECT_TRUE(term().pump([&] { return (pid = processWithCommandLine(words)) && guardianOf(*pid); }))
        << "no run with its guardian\n" << term().screenDump();
    return pid.value_or(-1);
  }
  // The guardian of `run`, once /proc shows it.
  std::optional<pid_t> awaitGuardian(pid_t run) {
    std::optional<pid_t> guardian;
    term().pump([&] { return (guardian = guardianOf(run)).has_value(); });
    return guardian;
  }
  // The run's guardian, which must end within the bound after the kill.
  void killAndAwaitTheGuardian(pid_t run, int signal = SIGKILL) {
    const std::optional<pid_t> guardian = awaitGuardian(run);
    ASSERT_TRUE(guardian.has_value()) << "the run has no guardian";
    ::kill(run, signal);
    EXPECT_TRUE(awaitEnd(*guardian, kDefaultBound)) << "the guardian still runs";
    // What it wrote is in the terminal by now: read it.
    term().pump([] { return false; }, std::chrono::milliseconds(50));
  }
};

// ---- Under bash with job control -------------------------------------------

class UnderAShell : public GuardianTest {
 protected:
  void SetUp() override {
    PtyOptions o;
    o.environment = {"PS1=" + kShellPrompt, "HISTFILE=/dev/null"};
    launch("/bin/bash", {"--norc", "--noprofile", "-i"}, o);
    ASSERT_TRUE(term().pumpUntilShown(kShellPrompt)) << term().screenDump();
  }
  void type(const std::string& line) { term().writeKeys(line + "\r"); }
  // A run started from the shell, at its prompt.
  pid_t startRun(int run) {
    const std::size_t before = term().output().size();
    type(playerCommand(run));
    const pid_t pid = awaitRun(playerPrompt(run));
    // Its prompt drawn, with the cursor shown, and the answers to its
    // queries read: the page does not wait for them, and a SIGSTOP, which
    // the program never sees, would leave them to the shell. A digit typed
    // after them and echoed shows that everything before it was read (a
    // leading 0 changes no reply).
    const std::string prompt = P + "\x1b[?25h";
    EXPECT_TRUE(term().pump([&] { return term().output().find(prompt, before) != std::string::npos; }))
        << term().screenDump();
    const std::size_t promptEnd = term().output().find(prompt, before) + prompt.size();
    term().writeKeys("0");
    EXPECT_TRUE(term().pump([&] { return term().output().find('0', promptEnd) != std::string::npos; }))
        << term().screenDump();
    return pid;
  }
  // Stopped from outside, with the shell back at its prompt.
  void stopFromOutside(pid_t run, int signal) {
    const std::size_t before = term().output().size();
    ::kill(run, signal);
    EXPECT_TRUE(term().pump([&] {
      return processState(run) == 'T' && term().output().find(kShellPrompt, before) != std::string::npos;
    })) << term().screenDump();
  }
};

TEST_F(UnderAShell, ARunKilledInTheForegroundIsGivenBack) {
  const pid_t run = startRun(1);
  const std::size_t before = term().output().size();
  killAndAwaitTheGuardian(run);
  ASSERT_TRUE(term().pumpUntilShown("Killed")) << term().screenDump();
  EXPECT_TRUE(term().cursorVisible()) << term().screenDump();
  EXPECT_NE(term().output().find("\x1b[?25h\x1b" "7\x1b[r\x1b" "8", before), std::string::npos)
      << "the cursor and the scroll region were not given back";
  EXPECT_NE(term().output().find("\x1b[?7h", before), std::string::npos) << "auto-wrap was not turned on again";
}

// A run stopped by SIGTSTP (it gives the terminal back and says so) or by
// SIGSTOP (it says nothing), another run started from the same shell, then
// the first one killed: the second one's terminal is not touched.
struct StopCase {
  const char* name;
  int signal;
  // What the guardian writes under the shell's prompt: nothing after a stop
  // that gave the terminal back, the screen's state the program left after
  // one that did not.
  std::string underThePrompt;
  friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class StoppedThenKilled : public UnderAShell, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedThenKilled, LeavesAnotherRunsTerminalAlone) {
  const pid_t first = startRun(1);
  stopFromOutside(first, GetParam().signal);
  const pid_t second = startRun(2);
  const TerminalModes secondModes = term().currentModes();
  ASSERT_FALSE(secondModes == term().launchModes()) << "the second run has not taken the terminal";
  const std::size_t before = term().output().size();

  killAndAwaitTheGuardian(first);
  EXPECT_EQ(term().currentModes(), secondModes) << "the first run's guardian changed the second run's modes";
  EXPECT_EQ(term().output().substr(before), "") << "written into the second run's screen";
  // The second run still reads keys one by one, unechoed.
  term().writeKeys("12\r");
  EXPECT_TRUE(term().pumpUntilShown("reply 12")) << term().screenDump();
  EXPECT_TRUE(awaitEnd(second, kDefaultBound));
}

TEST_P(StoppedThenKilled, LeavesTheShellsModesAlone) {
  const pid_t run = startRun(1);
  stopFromOutside(run, GetParam().signal);
  const TerminalModes shellModes = term().currentModes();
  const std::size_t before = term().output().size();
  killAndAwaitTheGuardian(run);
  EXPECT_EQ(term().currentModes(), shellModes) << "the guardian changed the shell's modes";
  EXPECT_EQ(term().output().substr(before), GetParam().underThePrompt) << "written under the shell's prompt";
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedThenKilled,
                         ::testing::Values(StopCase{"Tstp", SIGTSTP, ""},
                                           StopCase{"Sigstop", SIGSTOP, "\x1b[0m\x1b[?25h\x1b" "7\x1b[r\x1b" "8\x1b[?7h"}),
                         CaseName());

// ---- Without job control, and wrappers -------------------------------------

struct WrapperCase {
  const char* name;
  std::string program;
  std::vector<std::string> arguments;
  // Given back by the guardian; otherwise the run's session ends with it,
  // and only the wrapper's own end counts.
  bool givenBack;
  friend void PrintTo(const WrapperCase& c, std::ostream* out) { *out << c.name; }
};

class Wrapped : public GuardianTest, public ::testing::WithParamInterface<WrapperCase> {};

TEST_P(Wrapped, KilledAtThePrompt) {
  const WrapperCase& c = GetParam();
  ScratchDirectory folder;
  PtyOptions o;
  o.workingDirectory = folder.path().string();
  launch(c.program, c.arguments, o);
  const pid_t run = awaitRun(playerPrompt(1));
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  killAndAwaitTheGuardian(run);
  ASSERT_TRUE(term().waitExit().has_value()) << "the wrapper still runs";
  EXPECT_EQ(term().currentModes(), term().launchModes());
  if (c.givenBack) {
    EXPECT_TRUE(term().cursorVisible()) << term().screenDump();
    expectTerminalGivenBack();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wrappers, Wrapped,
    ::testing::Values(WrapperCase{"ShellWithoutJobControl", "/bin/sh", {"-c", playerCommand(1) + "; echo ended"}, true},
                      WrapperCase{"Nohup", "/usr/bin/nohup", playerPrompt(1), true},
                      WrapperCase{"Script", "/usr/bin/script", {"-qfec", playerCommand(1), "/dev/null"}, false}),
    CaseName());

// ---- What reaches a module, and what the guardian holds ---------------------

// A script module that leaves a background child and then waits for a
// line: the terminal stays the module's while it runs, is given back when
// it ends, and the child holds nothing of the run's.
TEST_F(GuardianTest, AScriptModulesChildKeepsNothingOfTheRun) {
  ScratchDirectory folder;
  const std::filesystem::path script = folder.path() / "script.sh";
  const std::filesystem::path childPid = folder.path() / "child";
  std::ofstream(script) << "#!/bin/sh\nsleep 300 </dev/null >/dev/null 2>&1 &\necho $! >" << childPid.string()
                        << ".new\nmv " << childPid.string() << ".new " << childPid.string() << "\nread line\nexit 0\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::string pack = kModulePacker + " --code " + script.string() + " --output " +
                           (folder.path() / "SCRIPT.XMN").string() + " >/dev/null";
  ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
  PtyOptions o;
  o.workingDirectory = folder.path().string();
  play({"handover", "SCRIPT.XMN"}, o);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  const std::optional<pid_t> guardian = awaitGuardian(term().pid());
  ASSERT_TRUE(guardian.has_value());
  const std::vector<std::pair<int, std::string>> guardians = descriptorTargets(*guardian);
  const auto pipe = std::find_if(guardians.begin(), guardians.end(), [](const auto& d) { return d.first == 5; });
  ASSERT_NE(pipe, guardians.end()) << "the guardian has no messages' pipe";
  term().writeKeys("1\r");
  ASSERT_TRUE(term().pump([&] { return std::filesystem::exists(childPid); })) << "the module's child did not start";
  EXPECT_FALSE(term().currentModes() == term().launchModes()) << "given back while the module still runs";
  term().writeKeys("\n");
  ASSERT_TRUE(term().waitExit().has_value()) << "the module, or something of the run, still runs";
  EXPECT_EQ(term().currentModes(), term().launchModes()) << "not given back while the module's child runs";
  EXPECT_TRUE(term().cursorVisible()) << term().screenDump();

  pid_t child = 0;
  std::ifstream(childPid) >> child;
  ASSERT_GT(child, 0) << "the module's child did not say who it is";
  for (const auto& [fd, target] : descriptorTargets(child)) {
    EXPECT_NE(target, pipe->second) << "descriptor " << fd << " of the child is the guardian's pipe";
    EXPECT_EQ(target.find("herd-"), std::string::npos) << "descriptor " << fd << " of the child: " << target;
  }
  for (const std::string& entry : environmentOf(child))
    EXPECT_FALSE(entry.starts_with("HERD_")) << "the child inherited " << entry;
  ::kill(child, SIGKILL);
}

// A child the program forked keeps the guardian's pipe open after the
// program is killed: the guardian watches the program itself, and gives
// the terminal back all the same.
TEST_F(GuardianTest, AForkedChildHoldingThePipeDoesNotKeepItWaiting) {
  play({"prompt-with-a-child"});
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  const pid_t group = term().pid();
  killAndAwaitTheGuardian(term().pid());
  EXPECT_TRUE(term().waitExit().has_value());
  EXPECT_EQ(term().currentModes(), term().launchModes());
  EXPECT_TRUE(term().cursorVisible()) << term().screenDump();
  ::kill(-group, SIGKILL);
}

// While a module runs: the guardian holds /dev/null as its standard
// descriptors and the three it watches with, nothing else; it is no child
// of the program's, and the program has no child left.
TEST_F(GuardianTest, HoldsOnlyWhatItWatchesWith) {
  PtyOptions o;
  o.workingDirectory = kRunDirectory;
  play({"handover", "HRDN40MM.XMN"}, o);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  term().writeKeys("1\r");
  ASSERT_TRUE(term().pumpUntilShown(demo::kMenuDrawn)) << term().screenDump();
  const std::optional<pid_t> guardian = awaitGuardian(term().pid());
  ASSERT_TRUE(guardian.has_value());
  const std::vector<std::pair<int, std::string>> targets = descriptorTargets(*guardian);
  std::map<int, std::string> held(targets.begin(), targets.end());
  std::map<int, std::string> expected{{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}, {3, "anon_inode:[pidfd]"}};
  const std::string terminal = held.count(4) != 0 ? held[4] : "";
  EXPECT_TRUE(terminal == "/dev/tty" || terminal.starts_with("/dev/pts/")) << "descriptor 4 is " << terminal;
  EXPECT_EQ(held.count(5) != 0 ? held[5].rfind("pipe:", 0) : std::string::npos, 0u);
  held.erase(4);
  held.erase(5);
  EXPECT_EQ(held, expected);

  EXPECT_NE(parentOf(*guardian), term().pid()) << "the guardian is the program's child";
  EXPECT_EQ(childrenOf(term().pid()), std::vector<pid_t>{}) << "the module's process has a child";
  term().writeKeys("0");
  EXPECT_TRUE(expectCleanEnd());
}

// The program's own path is read whatever its length: from a folder whose
// path is longer than the first read of it takes, the guardian beside the
// program is found and started.
TEST_F(GuardianTest, IsFoundBesideAProgramOfALongPath) {
  ScratchDirectory scratch;
  std::filesystem::path folder = scratch.path();
  for (const char letter : {'a', 'b', 'c'}) folder /= std::string(100, letter);
  std::filesystem::create_directories(folder);
  const std::filesystem::path built(kConsolePlayer);
  const std::filesystem::path player = folder / built.filename();
  std::filesystem::copy_file(built, player);
  std::filesystem::copy_file(built.parent_path() / "herd-guardian", folder / "herd-guardian");
  ASSERT_GT(player.string().size(), 300u);
  launch(player.string(), {"prompt", "0"});
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  EXPECT_TRUE(awaitGuardian(term().pid()).has_value()) << "no guardian for the program at " << player;
  term().writeKeys("\r");
  EXPECT_TRUE(expectCleanEnd());
}

// Where /dev/null cannot be opened (a socket bound over it in a mount
// namespace of the run's own), the guardian holds none of the program's
// standard descriptors: 0-2 are closed.
TEST_F(GuardianTest, WithoutDevNullHoldsNoStandardDescriptor) {
  if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
  // Inside a chroot the root is no mount point, and its propagation cannot
  // be changed.
  if (std::system("/usr/bin/unshare --mount --propagation private /bin/true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "a mount namespace of its own cannot be made here (unshare --mount fails, as in a chroot)";
  ScratchDirectory folder;
  const std::string socketPath = (folder.path() / "null").string();
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socketFd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  launch("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c",
                              "mount --bind " + socketPath + " /dev/null && exec " + playerCommand(1)});
  const pid_t run = awaitRun(playerPrompt(1));
  const std::optional<pid_t> guardian = awaitGuardian(run);
  ASSERT_TRUE(guardian.has_value());
  std::vector<int> held;
  for (const auto& [fd, target] : descriptorTargets(*guardian)) held.push_back(fd);
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (std::vector<int>{3, 4, 5})) << "the guardian holds a standard descriptor";
  term().writeKeys("\r");
  EXPECT_TRUE(expectCleanEnd());
  ::close(socketFd);
}

// ---- Stops and continues ----------------------------------------------------

// Waits, without reading the terminal, until `what` holds in /proc.
bool waitFor(const std::function<bool()>& what) {
  const auto deadline = std::chrono::steady_clock::now() + kDefaultBound;
  while (!what()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool blocks(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigBlk:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U;
  return false;
}

// The terminal takes no output while the stop gives it back; the continue
// that comes meanwhile is not lost: once the terminal takes the give-back,
// the run takes it again and goes on.
TEST_F(GuardianTest, AContinueDuringASlowGiveBackIsNotLost) {
  play({"prompt"});
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  const pid_t run = term().pid();
  term().holdOutput(true);
  ::kill(run, SIGTSTP);
  ASSERT_TRUE(waitFor([&] { return currentSystemCall(run) == SYS_write && blocks(run, SIGTSTP); }))
      << "the stop's give-back never waited for the terminal (state " << processState(run) << ")";
  ::kill(run, SIGCONT);
  term().holdOutput(false);
  const std::size_t before = term().output().size();
  EXPECT_TRUE(term().pump([&] {
    return term().output().find("\x1b[?25l", before) != std::string::npos && processState(run) != 'T' &&
           !(term().currentModes() == term().launchModes());
  })) << "the run stayed stopped (state " << processState(run) << ")";
  term().writeKeys("5\r");
  EXPECT_TRUE(term().pumpUntilShown("reply 5")) << term().screenDump();
  EXPECT_TRUE(expectCleanEnd());
}

// ---- The module's own restore right after the exec ---------------------------

enum class GuardianProgram {
  Beside,     // the guardian program stands beside the player
  None,       // nothing stands there
  NoProgram,  // a file stands there that the system cannot run
};

struct EarlyCase {
  const char* name;
  GuardianProgram guardian;
  friend void PrintTo(const EarlyCase& c, std::ostream* out) { *out << c.name; }
};

class RightAfterTheExec : public GuardianTest, public ::testing::WithParamInterface<EarlyCase> {};

// The module stops itself before its first step; a fatal signal comes then
// and the module goes on: it dies of the signal with the terminal given
// back, by its own restore when no guardian runs.
TEST_P(RightAfterTheExec, AFatalSignalGivesTheTerminalBack) {
  ScratchDirectory folder;
  std::string player = kConsolePlayer;
  const bool withGuardian = GetParam().guardian == GuardianProgram::Beside;
  if (!withGuardian) {
    // A copy of the player with no guardian program beside it, or one whose
    // exec fails: the run learns that none was started.
    player = (folder.path() / "console_player").string();
    std::filesystem::copy_file(kConsolePlayer, player);
  }
  if (GetParam().guardian == GuardianProgram::NoProgram) {
    const std::filesystem::path notAProgram = folder.path() / "herd-guardian";
    std::ofstream(notAProgram) << "neither a program nor a script\n";
    std::filesystem::permissions(notAProgram, std::filesystem::perms::owner_all);
  }
  PtyOptions o;
  o.workingDirectory = kStoppingModuleDirectory;
  launch(player, {"handover", "STOP.XMN"}, o);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  if (withGuardian) {
    EXPECT_TRUE(awaitGuardian(term().pid()).has_value()) << "no guardian";
  } else {
    EXPECT_FALSE(guardianOf(term().pid()).has_value()) << "a guardian runs without its program";
  }
  term().writeKeys("1\r");
  ASSERT_TRUE(term().pump([&] { return processState(term().pid()) == 'T'; })) << "the module never stopped";
  term().kill(SIGUSR1);
  term().kill(SIGCONT);
  const std::optional<int> status = term().waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGUSR1) << describeStatus(*status);
  if (withGuardian) {
    EXPECT_EQ(term().currentModes(), term().launchModes());
  } else {
    // Without a guardian the module restores before it has read the modes
    // found at launch: line modes made from the present ones.
    const termios now = term().currentModes().value;
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG}) << term().currentModes();
    EXPECT_NE(now.c_oflag & OPOST, 0u) << term().currentModes();
  }
  EXPECT_TRUE(term().cursorVisible()) << term().screenDump();
}

INSTANTIATE_TEST_SUITE_P(Guardians, RightAfterTheExec,
                         ::testing::Values(EarlyCase{"WithAGuardian", GuardianProgram::Beside},
                                           EarlyCase{"WithoutAGuardian", GuardianProgram::None},
                                           EarlyCase{"WithAGuardianThatCannotRun", GuardianProgram::NoProgram}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal
