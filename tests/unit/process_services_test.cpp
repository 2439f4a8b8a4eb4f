// The process services: the kernel version the version check reads, the
// memory the process limits allow, and the environment as it is.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/linux/ProcessServices.hpp"

namespace herd {
namespace {

struct ReleaseCase {
  const char* release;
  int major;
};

class KernelRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(KernelRelease, GivesItsLeadingNumber) { EXPECT_EQ(majorVersionOf(GetParam().release), GetParam().major); }

INSTANTIATE_TEST_SUITE_P(Releases, KernelRelease,
                         ::testing::Values(ReleaseCase{"6.1.0-18-amd64", 6}, ReleaseCase{"5.15.0", 5},
                                           ReleaseCase{"10.2-rc1", 10}, ReleaseCase{"1.2.13", 1},
                                           ReleaseCase{"2", 2}, ReleaseCase{"", 0}, ReleaseCase{"x6.1", 0}));

TEST(ProcessServices, TheRunningKernelPassesTheVersionCheck) {
  EXPECT_GE(ProcessServices{}.systemMajorVersion(), 2);
}

constexpr std::uint64_t kMiB = 1024 * 1024;

TEST(ProcessServices, TakesAllThatIsAskedWhenTheLimitsAllowIt) {
  ProcessServices process;
  EXPECT_EQ(process.takeMemory(4 * kMiB), 4 * kMiB);
  EXPECT_EQ(process.takeMemory(8 * kMiB), 4 * kMiB) << "the block is taken once, for the program's life";
  EXPECT_EQ(ProcessServices{}.takeMemory(100), 0u) << "less than a page is nothing";
}

std::uint64_t addressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// In a child whose address space may grow by only `room` bytes; the size
// taken comes back through a pipe.
std::uint64_t takenUnderAddressLimit(std::uint64_t room, std::uint64_t largest) {
  int fds[2];
  if (::pipe(fds) != 0) return UINT64_MAX;
  const std::uint64_t limit = addressSpaceInUse() + room;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    rlimit r{limit, limit};
    std::uint64_t taken = UINT64_MAX;
    if (::setrlimit(RLIMIT_AS, &r) == 0) taken = ProcessServices{}.takeMemory(largest);
    [[maybe_unused]] const ssize_t n = ::write(fds[1], &taken, sizeof taken);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::uint64_t taken = UINT64_MAX;
  if (::read(fds[0], &taken, sizeof taken) != sizeof taken) taken = UINT64_MAX;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return taken;
}

TEST(ProcessServices, TakesWhatTheAddressLimitLeaves) {
  const std::uint64_t taken = takenUnderAddressLimit(6 * kMiB, 64 * kMiB);
  EXPECT_LE(taken, 6 * kMiB);
  // The search stops within a page of what could be had; the child's own
  // growth before the search costs it a little more.
  EXPECT_GE(taken, 4 * kMiB);
}

TEST(ProcessServices, TheEnvironmentIsTheProcesssOwn) {
  ::setenv("HERD_PROCESS_TEST", "Y", 1);
  bool found = false;
  for (const char* entry : ProcessServices{}.environment())
    found = found || std::string(entry) == "HERD_PROCESS_TEST=Y";
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace herd
