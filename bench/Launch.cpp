#include <linux/kcmp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/Timing.hpp"
#include "harness/ProcessWatch.hpp"

namespace herd::bench {
namespace {

// Launches are a few milliseconds each; this many rounds keep two runs'
// medians within a few percent of each other.
constexpr int kRounds = 400;
// Over a slow link a launch takes about one delay; fewer rounds do.
constexpr int kLinkRounds = 20;
constexpr int kLinkDelaysMs[] = {50, 150};
// A terminal that answers nothing: the end waits for the late answers, so
// each run is ended by SIGKILL (the guardian gives the terminal back).
constexpr int kSilentRounds = 40;
// Real memory per running copy: this many copies at page 1 at once, the
// program's and the floor's in turn.
constexpr int kCopies = 100;
constexpr int kCopyRounds = 6;
// The kernel stack of every thread (x86-64: four pages).
constexpr double kKernelStackKibibytes = 16;

struct Launch {
  double milliseconds;  // start (pty made, fork, exec) to page 1's prompt waiting
  double peakKibibytes; // VmHWM once the prompt waits
};

struct Subject {
  std::string program;
  std::vector<std::string> arguments;
};

std::optional<Launch> launchOnce(const Subject& subject, const PageSignature& page,
                                 const terminal::PtyOptions& options = {}) {
  terminal::PtyHarness harness(options);
  const Clock::time_point started = Clock::now();
  harness.start(subject.program, subject.arguments);
  if (!harness.pump([&] { return promptWaits(harness, page); }, kStepBound)) return std::nullopt;
  const double milliseconds = millisecondsBetween(started, Clock::now());
  const double peak = peakResidentKibibytes(harness.pid());
  if (options.answers == terminal::QueryAnswers::All) {
    harness.writeKeys(kBreakKey);
    harness.waitExit(kStepBound);
  }
  return Launch{milliseconds, peak};
}

struct PairResult {
  Paired time;
  Paired memory;
};

// One round: the program and the anchor, the first of them alternating from
// round to round so that neither always runs on the other's warm caches.
void pairOnce(const Subject& program, const Subject& anchor, const PageSignature& page, int round,
              PairResult& result) {
  std::optional<Launch> p, a;
  if (round % 2 == 0) {
    p = launchOnce(program, page);
    a = launchOnce(anchor, page);
  } else {
    a = launchOnce(anchor, page);
    p = launchOnce(program, page);
  }
  if (!p || !a) return;
  result.time.add(p->milliseconds, a->milliseconds);
  result.memory.add(p->peakKibibytes, a->peakKibibytes);
}

// Whether two processes share one memory.
bool shareMemory(pid_t a, pid_t b) { return ::syscall(SYS_kcmp, a, b, KCMP_VM, 0, 0) == 0; }

// The real memory of a running copy, KiB: `program` itself, and the
// processes it started in its terminal's session (the guardian), not the
// harness's stand-in shell that leads the session; Pss and page tables once
// for each memory they hold, and each thread's kernel stack.
struct CopyMemory {
  double own = 0;
  double started = 0;
};

CopyMemory realMemoryOf(pid_t program) {
  const pid_t session = terminal::sessionOf(program);
  if (session < 0) return {};
  std::vector<pid_t> members{program};
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    if (pid != program && pid != session && terminal::sessionOf(pid) == session) members.push_back(pid);
  }
  CopyMemory memory;
  std::vector<pid_t> counted;
  for (const pid_t pid : members) {
    const std::string proc = "/proc/" + std::to_string(pid);
    double& share = pid == program ? memory.own : memory.started;
    // A zombie (the guardian's starter, reaped at the hand-over) has given
    // back its kernel stack and its memory.
    if (terminal::processState(pid) == 'Z') continue;
    share += kKernelStackKibibytes * terminal::procField(proc + "/status", "Threads:");
    bool shared = false;
    for (const pid_t other : counted) shared = shared || shareMemory(pid, other);
    if (shared) continue;
    counted.push_back(pid);
    share += terminal::procField(proc + "/smaps_rollup", "Pss:") + terminal::procField(proc + "/status", "VmPTE:");
  }
  return memory;
}

// kCopies copies of `subject` at page 1's prompt at once: the real memory of
// one, on average; nullopt when a copy's page did not come.
std::optional<CopyMemory> memoryPerCopy(const Subject& subject, const PageSignature& page) {
  std::vector<std::unique_ptr<terminal::PtyHarness>> copies;
  for (int i = 0; i < kCopies; ++i) {
    copies.push_back(std::make_unique<terminal::PtyHarness>());
    copies.back()->start(subject.program, subject.arguments);
  }
  for (auto& copy : copies)
    if (!copy->pump([&] { return promptWaits(*copy, page); }, kStepBound)) return std::nullopt;
  CopyMemory sum;
  for (auto& copy : copies) {
    const CopyMemory one = realMemoryOf(copy->pid());
    sum.own += one.own;
    sum.started += one.started;
  }
  for (auto& copy : copies) copy->writeKeys(kBreakKey);
  for (auto& copy : copies) copy->waitExit(kStepBound);
  return CopyMemory{sum.own / kCopies, sum.started / kCopies};
}

// Page 1's prompt over a link of `delayMs` each way (harness/delay_relay),
// beyond the same launch without the link, in the same round.
void overTheLink(const Programs& programs, const FrontEnd& frontEnd, int delayMs, Paired& beyond) {
  const std::string leftover =
      (std::filesystem::temp_directory_path() / ("herd-bench-leftover-" + std::to_string(::getpid()))).string();
  for (int round = 0; round < kLinkRounds; ++round) {
    const std::optional<Launch> local = launchOnce({frontEnd.program, {}}, frontEnd.pages.front());
    const std::optional<Launch> linked = launchOnce(
        {programs.delayRelay, {std::to_string(delayMs), leftover, frontEnd.program}}, frontEnd.pages.front());
    if (local && linked) beyond.add(linked->milliseconds - local->milliseconds, delayMs);
  }
  std::filesystem::remove(leftover);
}

// Page 1's prompt on a terminal that answers no query, beyond the same
// launch on one that answers, in the same round.
void answeringNothing(const FrontEnd& frontEnd, Paired& beyond) {
  terminal::PtyOptions silent;
  silent.answers = terminal::QueryAnswers::None;
  for (int round = 0; round < kSilentRounds; ++round) {
    const std::optional<Launch> answered = launchOnce({frontEnd.program, {}}, frontEnd.pages.front());
    const std::optional<Launch> unanswered = launchOnce({frontEnd.program, {}}, frontEnd.pages.front(), silent);
    if (answered && unanswered) beyond.add(unanswered->milliseconds - answered->milliseconds, answered->milliseconds);
  }
}

}  // namespace

void measureLaunch(const Programs& programs, ResultTable& table) {
  const FrontEnd herdan = herdanFrontEnd(programs.herdan);
  const FrontEnd herdnote = herdnoteFrontEnd(programs.herdnote);
  const LaunchBytes herdanBytes = launchBytesOf(herdan);
  const LaunchBytes herdnoteBytes = launchBytesOf(herdnote);
  const Subject cHerdan{programs.pageC, pageArguments(herdanBytes)};
  const Subject cHerdnote{programs.pageC, pageArguments(herdnoteBytes)};
  const Subject dynamicHerdan{programs.pageCDynamic, pageArguments(herdanBytes)};
  const Subject cxxHerdan{programs.pageCxx, pageArguments(herdanBytes)};

  PairResult herdanPair, herdnotePair, dynamicPair, cxxPair;
  for (int round = 0; round < kRounds; ++round) {
    pairOnce({herdan.program, {}}, cHerdan, herdan.pages.front(), round, herdanPair);
    pairOnce({herdnote.program, {}}, cHerdnote, herdnote.pages.front(), round, herdnotePair);
    pairOnce(dynamicHerdan, cHerdan, herdan.pages.front(), round, dynamicPair);
    pairOnce(cxxHerdan, cHerdan, herdan.pages.front(), round, cxxPair);
  }

  // The front-end's own share, its guardian's, and the two together, each
  // against the same floor copies.
  Paired perCopy, perGuardian, perCopyWhole;
  for (int round = 0; round < kCopyRounds; ++round) {
    std::optional<CopyMemory> p, a;
    if (round % 2 == 0) {
      p = memoryPerCopy({herdan.program, {}}, herdan.pages.front());
      a = memoryPerCopy(cHerdan, herdan.pages.front());
    } else {
      a = memoryPerCopy(cHerdan, herdan.pages.front());
      p = memoryPerCopy({herdan.program, {}}, herdan.pages.front());
    }
    if (!p || !a) continue;
    const double floor = a->own + a->started;
    perCopy.add(p->own, floor);
    perGuardian.add(p->started, floor);
    perCopyWhole.add(p->own + p->started, floor);
  }

  std::vector<Paired> linked(std::size(kLinkDelaysMs));
  for (std::size_t d = 0; d < linked.size(); ++d) overTheLink(programs, herdan, kLinkDelaysMs[d], linked[d]);
  Paired silent;
  answeringNothing(herdan, silent);

  const std::string floor = "C page program";
  const Goal goal{1.10};
  table.section("Launch to page 1's prompt waiting (pty made, fork, exec, queries answered by libvterm, page drawn)");
  table.add({"herdan", floor, Unit::Milliseconds, herdanPair.time, goal,
             "floor: raw mode, the program's own query bytes, the answers read to the device attributes, "
             "its own page bytes; linked and laid out as the front-ends are"});
  table.add({"herdnote", floor, Unit::Milliseconds, herdnotePair.time, goal, ""});
  table.add({"C page program, linked dynamically", floor, Unit::Milliseconds, dynamicPair.time, std::nullopt,
             "the same floor linked against the shared C library: what loading it costs"});
  table.add({"C++ page program, front-ends' linkage", floor, Unit::Milliseconds, cxxPair.time, std::nullopt,
             "the same program in C++ with the front-ends' link options: what the language's run time costs"});
  table.section("Peak resident memory at page 1's prompt (VmHWM of /proc/PID/status while the prompt waits)");
  table.add({"herdan", floor, Unit::Kibibytes, herdanPair.memory, Goal{1.25}, ""});
  table.add({"herdnote", floor, Unit::Kibibytes, herdnotePair.memory, Goal{1.25}, ""});
  table.add({"C page program, linked dynamically", floor, Unit::Kibibytes, dynamicPair.memory, std::nullopt, ""});
  table.add({"C++ page program, front-ends' linkage", floor, Unit::Kibibytes, cxxPair.memory, std::nullopt, ""});
  table.section("Real memory per running copy, " + std::to_string(kCopies) + " copies at page 1's prompt at once");
  table.add({"herdan", floor, Unit::Kibibytes, perCopy, Goal{1.5},
             "Pss and page tables (VmPTE) once for each memory, and 16 KiB of kernel stack a thread; "
             "a round: the mean of " + std::to_string(kCopies) + " copies"});
  table.add({"its guardian", floor, Unit::Kibibytes, perGuardian, std::nullopt,
             "the processes herdan started in its session; the guardian's own goal is its row below"});
  table.add({"herdan with its guardian", floor, Unit::Kibibytes, perCopyWhole, std::nullopt, ""});
  table.section("Page 1's prompt over a slow link, beyond the same launch without it (delay_relay)");
  for (std::size_t d = 0; d < linked.size(); ++d)
    table.add({"herdan, " + std::to_string(kLinkDelaysMs[d]) + " ms each way", "the one-way delay",
               Unit::Milliseconds, linked[d], Goal{1.2},
               d == 0 ? "a round: a local launch, then one through the relay; the ratio is in one-way delays"
                      : ""});
  table.add({"herdan, a terminal that answers nothing", "the answered launch", Unit::Milliseconds, silent,
             Goal{std::nullopt, 20.0}, "time beyond the launch on a terminal that answers, in the same round"});
}

}  // namespace herd::bench
