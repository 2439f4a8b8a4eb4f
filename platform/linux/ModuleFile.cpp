#include "platform/linux/ModuleFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/ReadLease.hpp"

namespace herd {
namespace {

// A name whose directory part does not exist is a path not found, as a
// missing directory; open(2) says only ENOENT for both. A socket cannot be
// opened at all (ENXIO): what stands under the module's name is there, but
// is no file to read, which is access denied like a FIFO or a device.
int openFailure(const std::string& name, int openErrno) {
  struct stat st {};
  if (openErrno == ENXIO && ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return EACCES;
  if (openErrno != ENOENT) return openErrno;
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ENOENT;
  const std::string directory = slash == 0 ? "/" : name.substr(0, slash);
  if (::stat(directory.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return ENOTDIR;
  return ENOENT;
}

ModuleFileAccess::ReadResult asReadResult(const TransferResult& r) { return {r.bytes, r.error}; }

}  // namespace

int PosixModuleFile::open(const std::string& name) {
  close();
  // O_NONBLOCK: opening a FIFO for reading returns at once instead of
  // waiting for a writer. O_NOCTTY: a terminal device never becomes the
  // controlling terminal. O_CLOEXEC: the descriptor never reaches the module.
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  FileDescriptor fd(::open(name.c_str(), kFlags));
  for (FileDescriptor* spare : spares_) {
    if (fd.valid() || (errno != EMFILE && errno != ENFILE)) break;
    if (!spare->valid()) continue;
    spare->close();
    fd = FileDescriptor(::open(name.c_str(), kFlags));
  }
  if (!fd.valid()) return openFailure(name, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EACCES;
  fd_ = std::move(fd);
  size_ = static_cast<std::uint64_t>(st.st_size);
  key_ = FileKey{st.st_dev, st.st_ino};
  return 0;
}

int PosixModuleFile::openWatched(const std::string& name) {
  close();
  // Whatever else stands under the name (a device, a FIFO) is opened once
  // only, by the hand-over.
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (const int error = open(name); error != 0) return error;
  // Taken before anything is read: what is read from here on is what the
  // file holds for as long as the lease stands.
  if (const int error = takeReadLease(fd_.get()); error != 0) {
    close();
    return error;
  }
  watched_ = true;
  return 0;
}

bool PosixModuleFile::unchangedSinceOpened() const { return watched_ && readLeaseHeld(fd_.get()); }

ModuleFileAccess::ReadResult PosixModuleFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  return asReadResult(herd::readAt(fd_.get(), offset, into));
}

ModuleFileAccess::ReadResult PosixModuleFile::copyTo(std::uint64_t offset, std::uint64_t length, int to) {
  return asReadResult(copyRange(fd_.get(), offset, length, to));
}

int PosixModuleFile::close() {
  if (watched_) dropReadLease(fd_.get());
  watched_ = false;
  size_ = 0;
  key_ = {};
  return fd_.close();
}

}  // namespace herd
