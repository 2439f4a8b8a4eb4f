#pragma once
// The one owner of a descriptor and the loops every file transfer of the
// platform goes through: a write of everything, a positioned read of
// everything, and a copy from one descriptor to another that stays in the
// kernel. Failures are errno values.
#include <cstdint>
#include <span>
#include <string_view>

namespace herd {

// One descriptor, closed when it goes out of scope unless released.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor() { close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now: 0, or the errno of close(2). On Linux the descriptor is gone
  // even when close(2) is interrupted, so an interruption is no failure.
  int close();

 private:
  int fd_ = -1;
};

struct TransferResult {
  std::uint64_t bytes = 0;  // fewer than asked only where the source ends
  int error = 0;            // 0, or the errno of the call that failed
};

// Writes all of `bytes`, waiting where the descriptor is non-blocking and
// full: 0 or an errno value.
int writeAll(int fd, std::span<const std::uint8_t> bytes);
int writeAll(int fd, std::string_view text);
// Reads `into.size()` bytes from `offset`, fewer only where the file ends.
TransferResult readAt(int fd, std::uint64_t offset, std::span<std::uint8_t> into);
// Copies `length` bytes from `offset` of `from` to `to` at its current
// position without passing them through this process's memory where the
// kernel can (copy_file_range, else sendfile; a small buffer only for
// descriptors that neither takes).
TransferResult copyRange(int from, std::uint64_t offset, std::uint64_t length, int to);

}  // namespace herd
