#pragma once
// Module files in memory for the hand-over's tests: a folder of named byte
// strings. open finds a name exactly as given (ENOENT otherwise), reads and
// copies come from the bytes, and `openFiles` counts the files open, so a
// test sees that every road closes what it opened.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/ModuleFileAccess.hpp"

namespace herd::testing {

struct MemoryFolder {
  std::map<std::string, std::vector<std::uint8_t>> files;
  int openFiles = 0;
  // An errno that every read and copy fails with (0: none).
  int readError = 0;
};

class MemoryModuleFile final : public ModuleFileAccess {
 public:
  explicit MemoryModuleFile(MemoryFolder& folder) : folder_(folder) {}
  ~MemoryModuleFile() override {
    if (bytes_ != nullptr) --folder_.openFiles;
  }
  MemoryModuleFile(const MemoryModuleFile&) = delete;
  MemoryModuleFile& operator=(const MemoryModuleFile&) = delete;

  int open(const std::string& name) override {
    if (bytes_ != nullptr) throw std::logic_error("a module file opened twice");
    const auto it = folder_.files.find(name);
    if (it == folder_.files.end()) return ENOENT;
    bytes_ = &it->second;
    ++folder_.openFiles;
    return 0;
  }
  std::uint64_t size() const override { return bytes_ == nullptr ? 0 : bytes_->size(); }
  ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    const std::span<const std::uint8_t> from = stretch(offset, into.size());
    if (folder_.readError != 0) return {0, folder_.readError};
    std::copy(from.begin(), from.end(), into.begin());
    return {from.size(), 0};
  }
  ReadResult copyTo(std::uint64_t offset, std::uint64_t length, int to) override {
    std::span<const std::uint8_t> from = stretch(offset, length);
    if (folder_.readError != 0) return {0, folder_.readError};
    ReadResult result;
    while (!from.empty()) {
      const ssize_t n = ::write(to, from.data(), from.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {result.bytes, errno};
      from = from.subspan(static_cast<std::size_t>(n));
      result.bytes += static_cast<std::uint64_t>(n);
    }
    return result;
  }
  int close() override {
    if (bytes_ == nullptr) throw std::logic_error("a module file closed that is not open");
    bytes_ = nullptr;
    --folder_.openFiles;
    return 0;
  }

 private:
  // The bytes from `offset` on, at most `length` of them.
  std::span<const std::uint8_t> stretch(std::uint64_t offset, std::uint64_t length) const {
    if (bytes_ == nullptr) throw std::logic_error("a module file read that is not open");
    if (offset >= bytes_->size()) return {};
    return std::span<const std::uint8_t>(*bytes_).subspan(offset, std::min<std::uint64_t>(length, bytes_->size() - offset));
  }

  MemoryFolder& folder_;
  const std::vector<std::uint8_t>* bytes_ = nullptr;
};

}  // namespace herd::testing
