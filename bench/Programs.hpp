#pragma once
// The programs the table measures, as the build found them. A path that is
// empty, or names no executable file, is a program not built yet: its rows
// say so instead of a figure.
#include <unistd.h>

#include <string>

namespace herd::bench {

struct Programs {
  std::string herdan = HERD_BENCH_herdan;
  std::string herdnote = HERD_BENCH_herdnote;
  // The demo main-menu module's executable, run directly.
  std::string demoModule = HERD_BENCH_DEMO_MODULE;
  // Where the front-ends find their module files.
  std::string runDirectory = HERD_BENCH_RUN_DIRECTORY;
  std::string ttyOneByte = HERD_BENCH_TTY_ONE_BYTE;
  std::string rawEcho = HERD_BENCH_RAW_ECHO;
};

inline bool built(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

inline bool fileThere(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

}  // namespace herd::bench
