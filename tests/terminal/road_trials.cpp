// road_trials: the roads to the end at random moments, many times, run by
// hand (not part of make test, whose road table runs each road once):
//
//   road_trials [SEED]
//
// Signals (the break signals, every ending signal, a stop and continue) at
// random moments in the first milliseconds from the start, while the pages
// are written, in the hand-over window (from the last Enter to the module's
// prompt) and while the module waits; and SIGKILL at random moments across
// all four. Each trial is restored when
// the terminal's modes are the launch modes, the cursor is shown, auto-wrap
// is on and no scroll region is left. Prints road | trials | restored | exit
// status, and whether anything was left in the temporary folder; exits 1
// when a trial was not restored or something was left.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "harness/PtyHarness.hpp"
#include "terminal/DemoScreens.hpp"

namespace herd::terminal {
namespace {

using std::chrono::milliseconds;

const std::string kPlayer = CONSOLE_PLAYER;
const std::string kRunDirectory = HERD_RUN_DIRECTORY;
const std::string P = "Key ENTER to continue";

enum class Moment { StartUp, Pages, HandOver, Module };
const char* momentName(Moment m) {
  switch (m) {
    case Moment::StartUp: return "start-up";
    case Moment::Pages: return "pages";
    case Moment::HandOver: return "hand-over window";
    case Moment::Module: return "module";
  }
  return "";
}

struct Tally {
  int trials = 0;
  int restored = 0;
  std::map<std::string, int> statuses;
};

std::string statusText(const std::optional<int>& status) {
  if (!status) return "still running";
  if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) {
    const char* name = sigabbrev_np(WTERMSIG(*status));
    return std::string("SIG") + (name ? name : std::to_string(WTERMSIG(*status)).c_str());
  }
  return "status " + std::to_string(*status);
}

std::string describe(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

// The terminal as a shell finds it: launch modes, cursor shown, and what the
// shell writes next scrolls the whole screen and wraps.
bool restored(PtyHarness& term) {
  if (!(term.currentModes() == term.launchModes()) || !term.cursorVisible()) return false;
  const int last = term.rows();
  const auto width = static_cast<std::size_t>(term.columns());
  term.feedEmulator("\x1b[" + std::to_string(last) + ";1H\r\n" + std::string(width + 1, 'w'));
  return term.row(last - 1) == std::string(width, 'w') && term.row(last).rfind("w ", 0) == 0;
}

class Trials {
 public:
  Trials(unsigned seed, const std::filesystem::path& temporary) : random_(seed), temporary_(temporary) {}

  // One trial: start, wait for the moment, a random delay within it, the
  // signal, then the end.
  void run(Moment moment, int signal, const std::string& road) {
    PtyOptions options;
    options.workingDirectory = kRunDirectory;
    options.environment = {"TMPDIR=" + temporary_.string()};
    options.adjustLaunchModes = [](termios& t) { t.c_cc[VERASE] = 8; };
    PtyHarness term(options);
    if (moment == Moment::StartUp) {
      // From the exec on: before, while and after the terminal is taken.
      term.start(kPlayer, {"prompt"});
      wait(term, 5);
    } else if (moment == Moment::Pages) {
      term.start(kPlayer, {"pages-slow"});
      term.pumpUntilModesTaken();
      wait(term, 80);
    } else {
      term.start(kPlayer, {"handover", "HRDN40MM.XMN"});
      term.pump([&] { return term.cursorVisible() && term.screenShows(P); });
      term.writeKeys("1\r");
      if (moment == Moment::HandOver) {
        wait(term, 15);
      } else {
        term.pumpUntilShown(demo::kMenuDrawn);
        wait(term, 30);
      }
    }
    term.kill(signal);
    if (signal == SIGTSTP) {
      term.pump([] { return false; }, milliseconds(20));
      term.kill(SIGCONT);
      term.pump([] { return false; }, milliseconds(20));
      term.kill(SIGTERM);
    }
    const std::optional<int> status = term.waitExit();
    Tally& tally = tallies_[road];
    ++tally.trials;
    const bool modesBack = term.currentModes() == term.launchModes();
    const bool cursorBack = term.cursorVisible();
    if (status && restored(term)) {
      ++tally.restored;
    } else {
      std::printf("not restored: %s, %s, %s; modes %s, cursor %s\n%s\n", road.c_str(), statusText(status).c_str(),
                  describe(signal).c_str(), modesBack ? "back" : "not back", cursorBack ? "shown" : "hidden",
                  term.screenDump().c_str());
    }
    ++tally.statuses[statusText(status)];
  }

  void print() const {
    std::printf("| road | trials | restored | exit status |\n|---|---|---|---|\n");
    for (const auto& [road, tally] : tallies_) {
      std::string statuses;
      for (const auto& [text, count] : tally.statuses)
        statuses += (statuses.empty() ? "" : ", ") + text + ": " + std::to_string(count);
      std::printf("| %s | %d | %d | %s |\n", road.c_str(), tally.trials, tally.restored, statuses.c_str());
    }
  }
  bool allRestored() const {
    for (const auto& [road, tally] : tallies_)
      if (tally.restored != tally.trials) return false;
    return true;
  }
  std::mt19937& random() { return random_; }

 private:
  void wait(PtyHarness& term, int latestMs) {
    const int ms = std::uniform_int_distribution<int>(0, latestMs)(random_);
    term.pump([] { return false; }, milliseconds(ms));
  }

  std::mt19937 random_;
  std::filesystem::path temporary_;
  std::map<std::string, Tally> tallies_;
};

}  // namespace
}  // namespace herd::terminal

int main(int argc, char** argv) {
  using namespace herd::terminal;
  const unsigned seed = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 2026;
  std::string pattern = (std::filesystem::temp_directory_path() / "herd-trials-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const std::filesystem::path temporary = pattern;

  std::vector<int> signals{SIGQUIT, SIGINT,  SIGTERM, SIGHUP,  SIGTSTP, SIGSEGV,   SIGBUS,  SIGFPE,
                           SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ,   SIGUSR1, SIGUSR2,
                           SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  const Moment moments[] = {Moment::StartUp, Moment::Pages, Moment::HandOver, Moment::Module};
  constexpr int kSignalTrials = 600;
  constexpr int kKillTrials = 400;

  Trials trials(seed, temporary);
  for (int i = 0; i < kSignalTrials; ++i) {
    const Moment moment = moments[i % 4];
    const int signal = signals[std::uniform_int_distribution<std::size_t>(0, signals.size() - 1)(trials.random())];
    trials.run(moment, signal, std::string("signal, ") + momentName(moment));
  }
  for (int i = 0; i < kKillTrials; ++i) {
    const Moment moment = moments[i % 4];
    trials.run(moment, SIGKILL, std::string("SIGKILL, ") + momentName(moment));
  }
  trials.print();
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temporary)) ++left;
  std::printf("\nseed %u; files left in the temporary folder: %zu\n", seed, left);
  std::filesystem::remove_all(temporary);
  return trials.allRestored() && left == 0 ? 0 : 1;
}
