#include "platform/linux/ModuleFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace herd {
namespace {

// A name whose directory part does not exist is a path not found, as a
// missing directory; open(2) says only ENOENT for both.
int openFailure(const std::string& name, int openErrno) {
  if (openErrno != ENOENT) return openErrno;
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ENOENT;
  const std::string directory = slash == 0 ? "/" : name.substr(0, slash);
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return ENOTDIR;
  return ENOENT;
}

}  // namespace

PosixModuleFile::~PosixModuleFile() {
  if (fd_ >= 0) ::close(fd_);
}

int PosixModuleFile::open(const std::string& name) {
  // O_NONBLOCK: opening a FIFO for reading returns at once instead of
  // waiting for a writer. O_NOCTTY: a terminal device never becomes the
  // controlling terminal. O_CLOEXEC: the descriptor never reaches the module.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return openFailure(name, errno);
  struct stat st {};
  int refusal = 0;
  if (::fstat(fd, &st) != 0)
    refusal = errno;
  else if (S_ISDIR(st.st_mode))
    refusal = EISDIR;
  else if (!S_ISREG(st.st_mode))
    refusal = EACCES;
  if (refusal != 0) {
    ::close(fd);
    return refusal;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

ModuleFileAccess::ReadResult PosixModuleFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  ReadResult result;
  while (result.bytes < into.size()) {
    const std::uint64_t at = offset + result.bytes;
    if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t n = ::pread(fd_, into.data() + result.bytes, into.size() - result.bytes, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    if (n == 0) break;
    result.bytes += static_cast<std::size_t>(n);
  }
  return result;
}

int PosixModuleFile::close() {
  const int fd = fd_;
  fd_ = -1;
  size_ = 0;
  // On Linux the descriptor is gone even when close(2) is interrupted, so an
  // interruption is no failure of the file.
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace herd
