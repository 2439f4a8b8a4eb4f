// The benchmark run: every measurement once, in one process, and one table.
// Each row holds a program against a floor measured in the same run, round
// by round interleaved with it: the median of the rounds' ratios, their
// smallest and largest, and the goal. HERD_BENCH_ONLY=launch, handover,
// typing or bytes runs that part alone.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/Measurements.hpp"
#include "bench/Timing.hpp"

namespace {

// The machine's load (the 1-minute load average), printed with the table:
// the times depend on it, and the floors run interleaved so that a ratio
// depends on it less.
std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string oneMinute;
  file >> oneMinute;
  return oneMinute.empty() ? "unknown" : oneMinute;
}

}  // namespace

int main() {
  using namespace herd::bench;
  const Programs programs;
  ResultTable table;
  const std::string loadBefore = loadAverage();
  const Clock::time_point began = Clock::now();
  try {
    const char* only = std::getenv("HERD_BENCH_ONLY");
    const std::string part = only ? only : "";
    if (!part.empty() && part != "launch" && part != "handover" && part != "typing" && part != "bytes" &&
        part != "guardian") {
      std::cerr << "herd_bench_table: HERD_BENCH_ONLY is launch, handover, typing, bytes or guardian\n";
      return 2;
    }
    if (part.empty() || part == "launch") measureLaunch(programs, table);
    if (part.empty() || part == "handover") measureHandOver(programs, table);
    if (part.empty() || part == "typing") measureTyping(programs, table);
    if (part.empty() || part == "bytes") measureOutputBytes(programs, table);
    if (part.empty() || part == "guardian") measureGuardian(programs, table);
  } catch (const std::exception& failure) {
    std::cerr << "herd_bench_table: " << failure.what() << '\n';
    return 1;
  }
  table.print(std::cout);
  std::printf("\nratio: the median of the rounds' ratios (program / floor), [smallest-largest]. "
              "Whole run: %.1f s on %ld processors, load average %s before, %s after.\n",
              millisecondsBetween(began, Clock::now()) / 1000, sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(),
              loadAverage().c_str());
  return 0;
}
