#include "platform/linux/FileDescriptor.hpp"

#include <poll.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

namespace herd {
namespace {

// Each kernel copy moves at most this much, so that what has been copied
// shows in the process's counters as the copy goes on.
constexpr std::uint64_t kCopyStep = 8 * 1024 * 1024;
constexpr std::size_t kBufferBytes = 64 * 1024;

// Where a kernel copy is not offered between these two descriptors.
bool notOffered(int error) { return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

enum class Copier { Range, SendFile, Buffer };

// One step of at most `n` bytes: the bytes moved (0 at the source's end), or
// -1 with errno.
ssize_t copyStep(Copier how, int from, off_t& at, int to, std::size_t n) {
  switch (how) {
    case Copier::Range:
      return ::copy_file_range(from, &at, to, nullptr, n, 0);
    case Copier::SendFile:
      return ::sendfile(to, from, &at, n);
    case Copier::Buffer: {
      std::array<std::uint8_t, kBufferBytes> buffer;
      const TransferResult r = readAt(from, static_cast<std::uint64_t>(at), std::span(buffer).first(std::min(n, buffer.size())));
      if (r.error != 0) {
        errno = r.error;
        return -1;
      }
      if (const int error = writeAll(to, std::span(buffer).first(r.bytes)); error != 0) {
        errno = error;
        return -1;
      }
      at += static_cast<off_t>(r.bytes);
      return static_cast<ssize_t>(r.bytes);
    }
  }
  return -1;
}

// Calls `step(done, left)` until `length` bytes are moved, the source ends (a
// step that moves 0) or a step fails (-1 and errno; an interrupted one is
// made again).
template <class Step>
TransferResult transfer(std::uint64_t length, Step step) {
  TransferResult result;
  while (result.bytes < length) {
    const ssize_t n = step(result.bytes, length - result.bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = errno;
      break;
    }
    if (n == 0) break;
    result.bytes += static_cast<std::uint64_t>(n);
  }
  return result;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

int FileDescriptor::close() {
  const int fd = release();
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by another program: wait until it
      // takes bytes again.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

int writeAll(int fd, std::string_view text) {
  return writeAll(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TransferResult readAt(int fd, std::uint64_t offset, std::span<std::uint8_t> into) {
  return transfer(into.size(), [&](std::uint64_t done, std::uint64_t left) -> ssize_t {
    const std::uint64_t at = offset + done;
    if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    return ::pread(fd, into.data() + done, static_cast<std::size_t>(left), static_cast<off_t>(at));
  });
}

TransferResult copyRange(int from, std::uint64_t offset, std::uint64_t length, int to) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return {};
  off_t at = static_cast<off_t>(offset);
  Copier how = Copier::Range;
  return transfer(length, [&](std::uint64_t, std::uint64_t left) -> ssize_t {
    const auto step = static_cast<std::size_t>(std::min(left, kCopyStep));
    for (;;) {
      const ssize_t n = copyStep(how, from, at, to, step);
      if (n >= 0 || how == Copier::Buffer || !notOffered(errno)) return n;
      how = how == Copier::Range ? Copier::SendFile : Copier::Buffer;
    }
  });
}

}  // namespace herd
