#pragma once
// Module files in memory for the hand-over's tests: a folder of named byte
// strings. open finds a name exactly as given (ENOENT otherwise), reads come
// from the bytes, and `openFiles` counts the files open, so a test sees that
// every road closes what it opened.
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
  // An errno that every read fails with (0: none).
  int readError = 0;
  // An errno that openWatched fails with (0: the watch is had).
  int watchError = 0;
  // The names opened with openWatched, in order.
  std::vector<std::string> watchedOpens;
  // Counts the changes a test says it made to the files: a watch taken
  // before a change no longer stands.
  int changes = 0;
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
  int openWatched(const std::string& name) override {
    folder_.watchedOpens.push_back(name);
    if (folder_.watchError != 0) return folder_.watchError;
    if (const int error = open(name); error != 0) return error;
    watchedAt_ = folder_.changes;
    return 0;
  }
  bool unchangedSinceOpened() const override { return bytes_ != nullptr && watchedAt_ == folder_.changes; }
  FileKey key() const override { return FileKey{0, reinterpret_cast<std::uintptr_t>(bytes_)}; }
  std::uint64_t size() const override { return bytes_ == nullptr ? 0 : bytes_->size(); }
  ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    const std::span<const std::uint8_t> from = stretch(offset, into.size());
    if (folder_.readError != 0) return {0, folder_.readError};
    std::copy(from.begin(), from.end(), into.begin());
    return {from.size(), 0};
  }
  int close() override {
    watchedAt_ = -1;
    if (bytes_ == nullptr) return 0;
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
  // The folder's changes when openWatched opened the file; -1: not watched.
  int watchedAt_ = -1;
};

}  // namespace herd::testing
