#pragma once
// A read lease on the module file opened ahead of the hand-over: the kernel
// breaks it on every open of the file for writing and every truncation, by
// whatever name or process, and it cannot be had while anyone holds the file
// open for writing (a writable shared mapping included). So for as long as
// it stands, the file holds what it held when the lease was taken. The break
// is told by SIGIO, which the ending-signal handler catches; it releases the
// lease at once, so a writer is never kept waiting.
#include <signal.h>

namespace herd {

// The signal a lease break is told by, with the lease's descriptor.
inline constexpr int kLeaseBreakSignal = SIGIO;

// Takes a read lease on `fd` (a regular file, open read-only): 0, or an
// errno value with no lease taken: the file is open for writing somewhere
// (EAGAIN), belongs to another user (EACCES), lies on a file system whose
// files can change without this kernel's knowing (a network or user-space
// file system: EOPNOTSUPP), or a break could not be told (no handler for
// it: ENOLCK). One lease at a time (EBUSY).
int takeReadLease(int fd);
// True while the lease on `fd` stands: no break was told.
bool readLeaseHeld(int fd);
// Forgets the lease on `fd` right before the descriptor is closed, which
// gives it up.
void dropReadLease(int fd);

// From the ending-signal handler: true when `signal` with `info` tells of a
// lease break, which ends nothing; the lease, if still held, is released.
// Safe in a signal handler.
bool takeLeaseBreak(int signal, const siginfo_t* info);

}  // namespace herd
