#pragma once
// The programs the table measures and the anchors it holds them against,
// as the build made them.
#include <string>

namespace herd::bench {

struct Programs {
  std::string herdan = HERD_BENCH_herdan;
  std::string herdnote = HERD_BENCH_herdnote;
  // The demo main-menu module's executable, and the module tools.
  std::string demoModule = HERD_BENCH_DEMO_MODULE;
  std::string modulePacker = HERD_BENCH_MODPACK;
  std::string moduleChecker = HERD_BENCH_MODCHECK;
  // Where the front-ends find their module files.
  std::string runDirectory = HERD_BENCH_RUN_DIRECTORY;
  // The anchors (anchors/) and the system-call watch (trace.c).
  // The page program linked and laid out as the front-ends are, and linked
  // dynamically.
  std::string pageC = HERD_BENCH_PAGE_C;
  std::string pageCDynamic = HERD_BENCH_PAGE_C_DYNAMIC;
  std::string pageCxx = HERD_BENCH_PAGE_CXX;
  std::string drain = HERD_BENCH_DRAIN;
  std::string rawEcho = HERD_BENCH_RAW_ECHO;
  std::string tracer = HERD_BENCH_TRACE;
  // The slow link (harness/delay_relay): every byte held a fixed time each way.
  std::string delayRelay = HERD_BENCH_DELAY_RELAY;
};

}  // namespace herd::bench
