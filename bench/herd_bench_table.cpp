// The benchmark run: every measurement once, in one process, and one table.
// Each figure stands beside an anchor measured in the same run (interleaved
// with it), with their ratio and the number of samples behind each median.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/Measurements.hpp"
#include "bench/Timing.hpp"

namespace {

// The machine's load (the 1-minute load average), printed with the table:
// the times depend on it, and the anchors run interleaved so that a ratio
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
  measureOutputBytes(programs, table);
  measureLaunchTime(programs, table);
  measureKeyEcho(programs, table);
  measureHandOver(programs, table);
  measurePeakMemory(programs, table);
  table.print(std::cout);
  std::printf("\nFigures are medians; samples = program / anchor. Whole run: %.1f s on %ld processors, "
              "load average %s before, %s after.\n",
              millisecondsBetween(began, Clock::now()) / 1000, sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(),
              loadAverage().c_str());
  return 0;
}
