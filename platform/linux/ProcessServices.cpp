#include "platform/linux/ProcessServices.hpp"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace herd {
namespace {

// Blocks are reserved in whole pages, and never more than the address
// space a process can have, so the sizes below cannot overflow.
constexpr std::uint64_t kPage = 4096;
constexpr std::uint64_t kLargestBlock = std::uint64_t{1} << 46;

std::uint64_t softLimit(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

// A block of `size` bytes, or nullptr when the limits do not give it.
void* mapBlock(std::uint64_t size) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

bool canMap(std::uint64_t size) {
  void* p = mapBlock(size);
  if (p != nullptr) ::munmap(p, size);
  return p != nullptr;
}

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n > 0)
      text.remove_prefix(static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      return;
  }
}

}  // namespace

int majorVersionOf(std::string_view release) {
  int major = 0;
  for (char c : release) {
    if (c < '0' || c > '9') break;
    major = major * 10 + (c - '0');
    if (major > 100000) break;
  }
  return major;
}

int ProcessServices::systemMajorVersion() const {
  utsname name{};
  if (::uname(&name) != 0) return 0;
  return majorVersionOf(name.release);
}

std::uint64_t ProcessServices::takeMemory(std::uint64_t largest) {
  if (reserved_ != nullptr) return reservedSize_;
  const std::uint64_t allowed = std::min({largest, softLimit(RLIMIT_AS), softLimit(RLIMIT_DATA), kLargestBlock});
  // The limits count what the process already holds too: the size is found
  // by halving from what they allow until a block can be had, then grown
  // back towards the last size that failed, page by page in halving steps.
  // When the first size fits (the usual case) that block is the one kept.
  std::uint64_t fits = allowed / kPage * kPage;
  std::uint64_t fails = fits + kPage;
  void* block = nullptr;
  while (fits >= kPage && (block = mapBlock(fits)) == nullptr) {
    fails = fits;
    fits = fits / 2 / kPage * kPage;
  }
  if (block == nullptr) return 0;
  if (fails - fits > kPage) {
    // Probing larger sizes while holding this one would count it twice.
    ::munmap(block, fits);
    while (fails - fits > kPage) {
      const std::uint64_t middle = (fits + (fails - fits) / 2) / kPage * kPage;
      (canMap(middle) ? fits : fails) = middle;
    }
    block = mapBlock(fits);
    if (block == nullptr) return 0;
  }
  reserved_ = block;
  reservedSize_ = fits;
  return fits;
}

std::span<const char* const> ProcessServices::environment() const {
  std::size_t count = 0;
  while (environ != nullptr && environ[count] != nullptr) ++count;
  return {environ, count};
}

void ProcessServices::writeStandardOutput(std::string_view text) const { writeAll(STDOUT_FILENO, text); }

void ProcessServices::writeStandardError(std::string_view text) const { writeAll(STDERR_FILENO, text); }

void ProcessServices::exitProcess(int code) const { ::_exit(code); }

}  // namespace herd
