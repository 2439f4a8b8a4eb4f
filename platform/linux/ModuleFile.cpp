#include "platform/linux/ModuleFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

std::optional<FileIdentity> fileIdentity(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

int PosixModuleFile::open(const std::string& name) {
  // O_NONBLOCK: opening a FIFO for reading returns at once instead of
  // waiting for a writer. O_NOCTTY: a terminal device never becomes the
  // controlling terminal. O_CLOEXEC: the descriptor never reaches the module.
  FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return openFailure(name, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EACCES;
  fd_ = std::move(fd);
  size_ = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

ModuleFileAccess::ReadResult PosixModuleFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  return asReadResult(herd::readAt(fd_.get(), offset, into));
}

ModuleFileAccess::ReadResult PosixModuleFile::copyTo(std::uint64_t offset, std::uint64_t length, int to) {
  return asReadResult(copyRange(fd_.get(), offset, length, to));
}

int PosixModuleFile::close() {
  size_ = 0;
  return fd_.close();
}

}  // namespace herd
