#pragma once
// The module file on Linux: opened by name relative to the current
// directory, read with pread(2) and copied kernel-side only. A directory,
// FIFO, socket or device named like a module is access denied, found by
// fstat before anything is read, so a FIFO never blocks the hand-over. The
// file is never mapped: a file cut short while mapped would kill the process.
#include <sys/stat.h>

#include <optional>

#include "platform/linux/FileDescriptor.hpp"
#include "run/ModuleFileAccess.hpp"

namespace herd {

// Which file a descriptor has open (its device and inode) and the state the
// file is in: its size and the times of its last change of content and of
// any change, to the nanosecond. Every write changes the times.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
    return a.device == b.device && a.inode == b.inode && a.size == b.size && same(a.modified, b.modified) &&
           same(a.changed, b.changed);
  }
};

// The identity of what `fd` has open now; nullopt when fstat fails.
std::optional<FileIdentity> fileIdentity(int fd);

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
  // The open file's identity now (nullopt when none is open).
  std::optional<FileIdentity> identity() const { return fileIdentity(fd_.get()); }

 private:
  FileDescriptor fd_;
  std::uint64_t size_ = 0;
};

}  // namespace herd
