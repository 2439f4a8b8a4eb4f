#include <stdlib.h>
#include <sys/syscall.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/Processes.hpp"
#include "bench/Samples.hpp"
#include "bench/Timing.hpp"
#include "harness/ProcessWatch.hpp"

namespace herd::bench {
namespace {

// The demo module's first line: the module has taken over once it shows.
constexpr std::string_view kModuleFirstLine = "Demo main menu: took over the screen";
// herdan's module file, looked for in its working directory.
constexpr const char* kModuleName = "HRDN40MM.XMN";
// Peak memory is the same from run to run; a few rounds show it.
constexpr int kMemoryRounds = 3;

// A plain exec takes about a millisecond, in a time that varies by a factor
// of several from one to the next; a round's floor is the median of this
// many.
constexpr int kFloorsPerRound = 5;

struct ModuleSize {
  std::string name;
  std::size_t codeBytes;  // 0: the demo module as the build packs it
  int rounds;
};

// A folder of the run's own, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "herd-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A module whose code part is the demo module's executable padded with
// zeros to `codeBytes` (an ELF runs with bytes after its segments), packed
// and checked with the module tools; returns the padded executable, kept
// beside it for the floor to exec.
std::filesystem::path packPadded(const Programs& programs, const std::filesystem::path& folder, std::size_t codeBytes) {
  if (std::filesystem::file_size(programs.demoModule) > codeBytes)
    throw std::runtime_error("the demo module's executable is larger than a code part of " +
                             std::to_string(codeBytes) + " bytes");
  const std::filesystem::path padded = folder / "padded-code";
  std::filesystem::copy_file(programs.demoModule, padded, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(padded, codeBytes);
  const std::filesystem::path module = folder / kModuleName;
  if (!outputOf({programs.modulePacker, "--code", padded.string(), "--output", module.string()}))
    throw std::runtime_error("herd-modpack refused the padded code part");
  const std::optional<std::string> report = outputOf({programs.moduleChecker, module.string()});
  if (!report || report->find("\nok\n") == std::string::npos)
    throw std::runtime_error("herd-modcheck does not accept the padded module:\n" + report.value_or(""));
  std::filesystem::permissions(padded, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  return padded;
}

// Walks herdan in `folder` to its last prompt, until it waits for the key
// there (the module's code part is copied while the prompt waits, before
// that wait); false when a page did not come.
bool atLastPrompt(terminal::PtyHarness& harness, const FrontEnd& herdan) {
  return walkPages(harness, herdan).size() == herdan.pages.size() &&
         harness.pump([&] { return harness.blockedInPoll(); }, kStepBound);
}

// Whether the page program sleeps in read(2), where it waits for its key.
bool blockedInRead(pid_t pid) { return terminal::currentSystemCall(pid) == SYS_read; }

// Enter on a waiting prompt until the module's first line shows, in ms.
std::optional<double> enterToModule(terminal::PtyHarness& harness) {
  const Clock::time_point entered = Clock::now();
  harness.writeKeys(kEnterKey);
  if (!harness.pumpUntilShown(kModuleFirstLine, kStepBound)) return std::nullopt;
  return millisecondsBetween(entered, Clock::now());
}

std::optional<double> herdanHandOver(const FrontEnd& herdan, const std::string& folder) {
  terminal::PtyOptions options;
  options.workingDirectory = folder;
  terminal::PtyHarness harness(options);
  if (!atLastPrompt(harness, herdan)) return std::nullopt;
  return enterToModule(harness);
}

std::optional<double> anchorHandOver(const std::string& anchor, const PageSignature& page,
                                     const std::vector<std::string>& arguments) {
  terminal::PtyHarness harness;
  harness.start(anchor, arguments);
  if (!harness.pump([&] { return promptWaits(harness, page); }, kStepBound)) return std::nullopt;
  // Enter is typed as at herdan's last prompt: once the page has been quiet
  // a while and the program sleeps in its wait for the key. A key typed the
  // moment the page shows finds the program still running, and a process
  // woken from sleep takes longer to go on.
  harness.pumpUntilQuiet(kDrawnQuiet, kStepBound);
  if (!harness.pump([&] { return blockedInRead(harness.pid()); }, kStepBound)) return std::nullopt;
  return enterToModule(harness);
}

// herdan's peak resident memory right before it execs the module, against
// its peak at the last prompt.
std::optional<std::pair<double, double>> herdanMemory(const Programs& programs, const FrontEnd& herdan,
                                                      const std::string& folder) {
  terminal::PtyOptions options;
  options.workingDirectory = folder;
  terminal::PtyHarness harness(options);
  if (!atLastPrompt(harness, herdan)) return std::nullopt;
  const double atPrompt = peakResidentKibibytes(harness.pid());
  SyscallWatch watch(programs.tracer, harness.pid());
  harness.writeKeys(kEnterKey);
  const std::optional<long> atExec = watch.peakAtExec();
  if (!atExec || !harness.pumpUntilShown(kModuleFirstLine, kStepBound)) return std::nullopt;
  return std::make_pair(static_cast<double>(*atExec), atPrompt);
}

}  // namespace

void measureHandOver(const Programs& programs, ResultTable& table) {
  const FrontEnd herdan = herdanFrontEnd(programs.herdan);
  const LaunchBytes bytes = launchBytesOf(herdan);
  // The demo's own code part is a little over 1 MiB, the smallest a module
  // here can have; 16 and 17 MiB: both sides of where the copy ahead once
  // stopped.
  const std::vector<ModuleSize> sizes{{"the demo module", 0, 400},       {"2 MiB code part", 2u << 20, 80},
                                      {"16 MiB code part", 16u << 20, 80}, {"17 MiB code part", 17u << 20, 80},
                                      {"64 MiB code part", 64u << 20, 80}, {"512 MiB code part", 512u << 20, 31}};

  struct SizeResult {
    Paired time;
    Paired memory;
  };
  std::vector<SizeResult> results(sizes.size());
  ScratchFolder scratch;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const ModuleSize& size = sizes[s];
    std::string folder = programs.runDirectory;
    std::filesystem::path executable = programs.demoModule;
    if (size.codeBytes > 0) {
      folder = scratch.path().string();
      executable = packPadded(programs, scratch.path(), size.codeBytes);
    }
    // The module is given the hand-over state a front-end gives, by the
    // page program built with the front-ends' runtime.
    const std::vector<std::string> anchor = pageArguments(bytes, {"state", executable.string()});
    for (int round = 0; round < size.rounds; ++round) {
      // The floors of a round: the first before the program's hand-over,
      // the rest after it; the round's floor is their median.
      std::vector<double> floors;
      auto floorOnce = [&] {
        if (const std::optional<double> a = anchorHandOver(programs.pageCxx, herdan.pages.front(), anchor))
          floors.push_back(*a);
      };
      floorOnce();
      const std::optional<double> p = herdanHandOver(herdan, folder);
      for (int i = 1; i < kFloorsPerRound; ++i) floorOnce();
      if (p && floors.size() == static_cast<std::size_t>(kFloorsPerRound))
        results[s].time.add(*p, median(floors));
    }
    for (int round = 0; round < kMemoryRounds; ++round)
      if (const auto m = herdanMemory(programs, herdan, folder)) results[s].memory.add(m->first, m->second);
    if (size.codeBytes > 0) {
      std::filesystem::remove(scratch.path() / kModuleName);
      std::filesystem::remove(executable);
    }
  }

  table.section("Hand-over: Enter at herdan's last prompt until the module's first line shows");
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const bool demo = sizes[s].codeBytes == 0;
    table.add({sizes[s].name, "Enter, then execv of the module with the state", Unit::Milliseconds,
               results[s].time, Goal{1.15},
               demo ? "floor: the C++ page program, which on Enter execs the module's executable with a hand-over "
                      "state (sealed memfd) as a front-end's; a round's floor: the median of " +
                          std::to_string(kFloorsPerRound) + " around herdan's hand-over" :
                      ""});
  }
  table.section("Front-end memory during a hand-over: herdan's peak (VmHWM) as it enters execve, by ptrace");
  for (std::size_t s = 0; s < sizes.size(); ++s)
    table.add({sizes[s].name, "its own peak at the last prompt", Unit::Kibibytes, results[s].memory, Goal{1.2},
               s == 0 ? "read by herd_bench_trace at the exec's entry, the old memory still in place" : ""});
}

}  // namespace herd::bench
