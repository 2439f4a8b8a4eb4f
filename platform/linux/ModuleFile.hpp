#pragma once
// The module file on Linux: opened by name relative to the current
// directory, read with pread(2) only. A directory, FIFO, socket or device
// named like a module is access denied, found by fstat on the descriptor
// before anything is read, so a FIFO never blocks the hand-over. The file is
// never mapped: a file cut short while mapped would kill the process.
#include "run/ModuleHandOver.hpp"

namespace herd {

class PosixModuleFile final : public ModuleFileAccess {
 public:
  PosixModuleFile() = default;
  PosixModuleFile(const PosixModuleFile&) = delete;
  PosixModuleFile& operator=(const PosixModuleFile&) = delete;
  ~PosixModuleFile() override;

  int open(const std::string& name) override;
  std::uint64_t size() const override { return size_; }
  ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
  int close() override;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace herd
