#include "platform/linux/ReadLease.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "platform/linux/EmergencyRestore.hpp"

namespace herd {
namespace {

// The file systems whose files change only through this kernel's own file
// calls, each of which breaks a lease: local disks and memory. A network or
// user-space file system's files can change elsewhere, unseen.
constexpr std::array<unsigned long, 10> kLocalFileSystems{
    EXT4_SUPER_MAGIC,  // ext2, ext3 and ext4 alike
    XFS_SUPER_MAGIC,   BTRFS_SUPER_MAGIC, TMPFS_MAGIC,      RAMFS_MAGIC,
    F2FS_SUPER_MAGIC,  MSDOS_SUPER_MAGIC, EXFAT_SUPER_MAGIC, 0x3153464AUL /* jfs */, 0xCA451A4EUL /* bcachefs */,
};

// The descriptor the lease is held on, read by the signal handler.
std::atomic<int> leasedFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

bool changesAllSeenHere(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  for (unsigned long type : kLocalFileSystems)
    if (static_cast<unsigned long>(fs.f_type) == type) return true;
  return false;
}

}  // namespace

int takeReadLease(int fd) {
  if (leasedFd.load() >= 0) return EBUSY;
  // Without the handler a break would end the process, or (the signal
  // ignored since launch) keep the writer waiting for the kernel's timeout.
  if (!emergencyRestoreCatches(kLeaseBreakSignal)) return ENOLCK;
  if (!changesAllSeenHere(fd)) return EOPNOTSUPP;
  // Named with F_SETSIG, the signal comes with the lease's descriptor.
  if (::fcntl(fd, F_SETSIG, kLeaseBreakSignal) != 0) return errno;
  leasedFd.store(fd);
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
    const int error = errno;
    leasedFd.store(-1);
    return error;
  }
  return 0;
}

bool readLeaseHeld(int fd) {
  // A lease that is being broken already reads as given up.
  return fd >= 0 && leasedFd.load() == fd && ::fcntl(fd, F_GETLEASE) == F_RDLCK;
}

void dropReadLease(int fd) {
  // The close that follows gives the lease up; from here the handler leaves
  // the descriptor, which another open may take next, alone.
  if (fd >= 0 && leasedFd.load() == fd) leasedFd.store(-1);
}

bool takeLeaseBreak(int signal, const siginfo_t* info) {
  // Only the kernel sends POLL_MSG (another process cannot): a break of a
  // lease, maybe one given up since, whose signal was already on its way.
  if (signal != kLeaseBreakSignal || info == nullptr || info->si_code != POLL_MSG) return false;
  const int savedErrno = errno;
  const int fd = leasedFd.load();
  if (fd >= 0 && info->si_fd == fd) ::fcntl(fd, F_SETLEASE, F_UNLCK);
  errno = savedErrno;
  return true;
}

}  // namespace herd
