// The guardian's rows: its private memory while the demo module runs,
// against a program linked as it is that forks once and waits; and what its
// start costs the launch, herdan against the same herdan with no guardian
// program beside it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/Samples.hpp"
#include "bench/Timing.hpp"
#include "harness/ProcessWatch.hpp"

namespace herd::bench {
namespace {

constexpr std::string_view kModuleFirstLine = "Demo main menu: took over the screen";
constexpr int kMemoryRounds = 5;
constexpr int kLaunchRounds = 200;

struct PrivateMemory {
  double clean = 0;  // KiB, Private_Clean of /proc/PID/smaps_rollup
  double dirty = 0;  // KiB, Private_Dirty
};

std::optional<PrivateMemory> privateMemoryOf(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  PrivateMemory memory;
  bool clean = false;
  bool dirty = false;
  for (std::string name; rollup >> name;) {
    double kib = 0;
    if (name == "Private_Clean:" && rollup >> kib) memory.clean = kib, clean = true;
    if (name == "Private_Dirty:" && rollup >> kib) memory.dirty = kib, dirty = true;
  }
  if (!clean || !dirty) return std::nullopt;
  return memory;
}

// The guardian of a herdan run that has handed over to the demo module and
// waits at its prompt.
std::optional<PrivateMemory> guardianDuringTheModule(const Programs& programs, const FrontEnd& herdan) {
  terminal::PtyOptions options;
  options.workingDirectory = programs.runDirectory;
  terminal::PtyHarness harness(options);
  if (walkPages(harness, herdan).size() != herdan.pages.size()) return std::nullopt;
  harness.writeKeys(kEnterKey);
  if (!harness.pump([&] { return harness.screenShows(kModuleFirstLine); }, kStepBound)) return std::nullopt;
  std::optional<pid_t> guardian;
  harness.pump([&] { return (guardian = terminal::guardianOf(harness.pid())).has_value(); }, kStepBound);
  const std::optional<PrivateMemory> memory = guardian ? privateMemoryOf(*guardian) : std::nullopt;
  harness.writeKeys(kBreakKey);
  harness.waitExit(kStepBound);
  return memory;
}

// The floor: the idle program's child, waiting.
std::optional<PrivateMemory> idleChild(const std::string& idle) {
  const std::string marker = "bench-" + std::to_string(::getpid());
  std::vector<std::string> words{idle, marker};
  char* argv[] = {words[0].data(), words[1].data(), nullptr};
  char* envp[] = {nullptr};
  pid_t parent = -1;
  if (posix_spawn(&parent, idle.c_str(), nullptr, nullptr, argv, envp) != 0) return std::nullopt;
  ::waitpid(parent, nullptr, 0);
  // Measured once /proc shows it waiting in poll.
  std::optional<pid_t> child;
  const Clock::time_point deadline = Clock::now() + kStepBound;
  while (Clock::now() < deadline &&
         !((child = terminal::processWithCommandLine(words)) && terminal::processState(*child) == 'S'))
    ::usleep(1000);
  if (!child) return std::nullopt;
  const std::optional<PrivateMemory> memory = privateMemoryOf(*child);
  ::kill(*child, SIGKILL);
  return memory;
}

// Launch to page 1's prompt, in ms.
std::optional<double> launchToFirstPrompt(const std::string& program, const PageSignature& page) {
  terminal::PtyHarness harness;
  const Clock::time_point started = Clock::now();
  harness.start(program);
  if (!harness.pump([&] { return promptWaits(harness, page); }, kStepBound)) return std::nullopt;
  const double milliseconds = millisecondsBetween(started, Clock::now());
  harness.writeKeys(kBreakKey);
  harness.waitExit(kStepBound);
  return milliseconds;
}

// A program file the build has just written has its pages dirty in the
// page cache, and a process's mapping of them counts as dirty until they
// are written out: written out first, as an installed program's are.
void writtenOut(const std::string& program) {
  const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot write out " + program);
  ::close(fd);
}

}  // namespace

void measureGuardian(const Programs& programs, ResultTable& table) {
  const FrontEnd herdan = herdanFrontEnd(programs.herdan);
  writtenOut((std::filesystem::path(programs.herdan).parent_path() / "herd-guardian").string());
  writtenOut(HERD_BENCH_IDLE);
  Paired total;
  Paired dirty;
  for (int round = 0; round < kMemoryRounds; ++round) {
    const std::optional<PrivateMemory> guardian = guardianDuringTheModule(programs, herdan);
    const std::optional<PrivateMemory> floor = idleChild(HERD_BENCH_IDLE);
    if (!guardian || !floor) continue;
    total.add(guardian->clean + guardian->dirty, floor->clean + floor->dirty);
    dirty.add(guardian->dirty, floor->dirty);
  }

  // The same herdan with no guardian program beside it starts none.
  std::string pattern = (std::filesystem::temp_directory_path() / "herd-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::filesystem::path alone = std::filesystem::path(pattern) / "herdan";
  std::filesystem::copy_file(programs.herdan, alone);
  Paired launch;
  for (int round = 0; round < kLaunchRounds; ++round) {
    std::optional<double> with, without;
    if (round % 2 == 0) {
      with = launchToFirstPrompt(programs.herdan, herdan.pages.front());
      without = launchToFirstPrompt(alone.string(), herdan.pages.front());
    } else {
      without = launchToFirstPrompt(alone.string(), herdan.pages.front());
      with = launchToFirstPrompt(programs.herdan, herdan.pages.front());
    }
    if (with && without) launch.add(*with, *without);
  }
  std::filesystem::remove_all(pattern);

  table.section("The guardian (herd-guardian): its private memory while the demo module runs, its start's cost");
  table.add({"guardian, Private_Clean + Private_Dirty", "idle program, same linkage", Unit::Kibibytes, total,
             Goal{std::nullopt, 64},
             "smaps_rollup of the guardian at the module's prompt; floor: a program that forks once and waits"});
  table.add({"guardian, Private_Dirty", "idle program, same linkage", Unit::Kibibytes, dirty, std::nullopt,
             "what it wrote itself: data, stack, the C library's start"});
  table.add({"herdan, launch to page 1 with its guardian", "herdan with no guardian program", Unit::Milliseconds,
             launch, std::nullopt,
             "the guardian's start on the launch: a fork before the modes change, its exec not waited for"});
}

}  // namespace herd::bench
