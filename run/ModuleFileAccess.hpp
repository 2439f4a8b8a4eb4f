#pragma once
// The file a module is loaded from, as the hand-over's loader and the judge
// of its code part see it.
#include <cstdint>
#include <span>
#include <string>

namespace herd {

// The file a module is loaded from. Failures are errno values.
class ModuleFileAccess {
 public:
  struct ReadResult {
    std::uint64_t bytes = 0;  // fewer than asked only where the file ends
    int error = 0;            // 0, or the errno of a failed read
  };

  virtual ~ModuleFileAccess() = default;
  // Opens `name` for reading only, relative to the current directory: 0 or
  // an errno value. Anything but a regular file is refused without blocking.
  virtual int open(const std::string& name) = 0;
  // The open file's size in bytes.
  virtual std::uint64_t size() const = 0;
  virtual ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  // Writes `length` bytes from `offset` to the descriptor `to` at its
  // current position; `bytes` counts what was written, fewer only where the
  // file ends. A failed read or write gives its errno.
  virtual ReadResult copyTo(std::uint64_t offset, std::uint64_t length, int to) = 0;
  // 0 or an errno value.
  virtual int close() = 0;
};

}  // namespace herd
