// The benchmark run: every measurement once, in one process, and one table.
// Each figure stands beside an anchor measured in the same run (interleaved
// with it), with their ratio and the number of samples behind each median.
#include <cstdio>
#include <iostream>

#include "bench/Measurements.hpp"
#include "bench/Timing.hpp"

int main() {
  using namespace herd::bench;
  const Programs programs;
  ResultTable table;
  const Clock::time_point began = Clock::now();
  measureOutputBytes(programs, table);
  measureLaunchTime(programs, table);
  measureKeyEcho(programs, table);
  measureHandOver(programs, table);
  measurePeakMemory(programs, table);
  table.print(std::cout);
  std::printf("\nFigures are medians; samples = program / anchor. Whole run: %.1f s.\n",
              millisecondsBetween(began, Clock::now()) / 1000);
  return 0;
}
