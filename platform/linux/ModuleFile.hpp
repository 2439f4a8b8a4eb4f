#pragma once
// The module file on Linux: opened by name relative to the current
// directory, read with pread(2) and copied kernel-side only. A directory,
// FIFO, socket or device named like a module is access denied, found by
// fstat before anything is read, so a FIFO never blocks the hand-over. The
// file is never mapped: a file cut short while mapped would kill the process.
#include "platform/linux/FileDescriptor.hpp"
#include "run/ModuleFileAccess.hpp"

namespace herd {

class PosixModuleFile final : public ModuleFileAccess {
 public:
  PosixModuleFile() = default;
  PosixModuleFile(const PosixModuleFile&) = delete;
  PosixModuleFile& operator=(const PosixModuleFile&) = delete;
  ~PosixModuleFile() override = default;

  int open(const std::string& name) override;
  std::uint64_t size() const override { return size_; }
  ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
  ReadResult copyTo(std::uint64_t offset, std::uint64_t length, int to) override;
  int close() override;

 private:
  FileDescriptor fd_;
  std::uint64_t size_ = 0;
};

}  // namespace herd
