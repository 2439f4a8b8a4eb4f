#pragma once
// The module file on Linux: opened by name relative to the current
// directory, read with pread(2) and copied kernel-side only. A directory,
// FIFO, socket or device named like a module is access denied, found by
// fstat before anything is read, so a FIFO never blocks the hand-over. The
// file is never mapped: a file cut short while mapped would kill the process.
#include <cstdint>
#include <vector>

#include "platform/linux/FileDescriptor.hpp"
#include "run/ModuleFileAccess.hpp"

namespace herd {

// A module file the exec copies the parts from.
class CopyableModuleFile : public ModuleFileAccess {
 public:
  // Writes `length` bytes from `offset` to the descriptor `to` at its
  // current position; `bytes` counts what was written, fewer only where the
  // file ends. A failed read or write gives its errno.
  virtual ReadResult copyTo(std::uint64_t offset, std::uint64_t length, int to) = 0;
};

class PosixModuleFile final : public CopyableModuleFile {
 public:
  PosixModuleFile() = default;
  PosixModuleFile(const PosixModuleFile&) = delete;
  PosixModuleFile& operator=(const PosixModuleFile&) = delete;
  ~PosixModuleFile() override { close(); }

  int open(const std::string& name) override;
  // Descriptors held only to save time later, which open gives up one by
  // one, in this order, while no descriptor is left for the file, so that it
  // opens where it would have without them. None by default.
  void giveUpWhenNoneIsLeft(std::vector<FileDescriptor*> spares) { spares_ = std::move(spares); }
  // The watch is a read lease: every open for writing, and every truncation,
  // breaks it (see ReadLease).
  int openWatched(const std::string& name) override;
  bool unchangedSinceOpened() const override;
  FileKey key() const override { return key_; }
  std::uint64_t size() const override { return size_; }
  ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
  ReadResult copyTo(std::uint64_t offset, std::uint64_t length, int to) override;
  int close() override;

 private:
  FileDescriptor fd_;
  std::uint64_t size_ = 0;
  FileKey key_;
  bool watched_ = false;
  std::vector<FileDescriptor*> spares_;
};

}  // namespace herd
