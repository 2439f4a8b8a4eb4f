#include "platform/linux/Guardian.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "platform/linux/ModuleExec.hpp"

namespace herd {
namespace {

// What the clean end writes into the pipe.
constexpr char kDismissed = 'e';

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// The program's process has ended without a clean end: the terminal is given
// back only while it is still as the program set it, so modes that anyone
// else set since are kept.
void giveBackIfStillTaken(int tty, const termios& launch, const termios& taken, std::string_view undo) {
  termios now{};
  if (::tcgetattr(tty, &now) == 0 && sameModes(now, taken) && !sameModes(now, launch)) {
    // Nothing can be done for a terminal that takes no more; the modes
    // come next either way.
    [[maybe_unused]] const ssize_t written = ::write(tty, undo.data(), undo.size());
    ::tcsetattr(tty, TCSANOW, &launch);
  }
}

// Descriptors of the guardian: the pipe's read end and the terminal.
constexpr int kPipe = STDERR_FILENO + 1;
constexpr int kTerminal = STDERR_FILENO + 2;
// The middle process and the guardian each run on a stack of their own.
constexpr std::size_t kStackBytes = 16 * 1024;

// The guardian and the process it is started through share the program's
// memory, as a vfork child does, and run with every signal blocked, so no
// handler of the program's runs in them. Where the kernel is called
// directly, the middle process runs alongside the program: the C library's
// calls would write errno, which is the program's own. Elsewhere the
// program waits until the middle process has ended.
#if defined(__x86_64__)
constexpr bool kMiddleAlongside = true;

long kernelCall(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
  long result = 0;
  register long r10 __asm__("r10") = d;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                   : "rcx", "r11", "memory");
  return result;
}

// A process in this memory that runs fn(arg) on `stackTop` and ends with
// its result. Returns its process ID, or minus the errno value.
extern "C" long herd_guardian_clone(unsigned long flags, char* stackTop, int (*fn)(void*), void* arg);
__asm__(R"(
    .text
    .globl herd_guardian_clone
    .hidden herd_guardian_clone
    .type herd_guardian_clone, @function
herd_guardian_clone:
    endbr64
    andq $-16, %rsi
    subq $16, %rsi
    movq %rdx, 0(%rsi)
    movq %rcx, 8(%rsi)
    xorl %edx, %edx
    xorl %r10d, %r10d
    xorl %r8d, %r8d
    movl $56, %eax
    syscall
    testq %rax, %rax
    jnz 1f
    xorl %ebp, %ebp
    popq %rax
    popq %rdi
    call *%rax
    movl %eax, %edi
    movl $60, %eax
    syscall
    hlt
1:
    ret
    .size herd_guardian_clone, .-herd_guardian_clone
)");

long startProcess(unsigned long flags, char* stackTop, int (*fn)(void*), void* arg) {
  return herd_guardian_clone(flags, stackTop, fn, arg);
}
long closeFd(int fd) { return kernelCall(SYS_close, fd); }
long dupFd(int fd) { return kernelCall(SYS_dup, fd); }
long dupFdTo(int fd, int to) { return kernelCall(SYS_dup2, fd, to); }
long closeFrom(int fd) { return kernelCall(SYS_close_range, fd, ~0U, 0); }
long openNull() { return kernelCall(SYS_openat, AT_FDCWD, reinterpret_cast<long>("/dev/null"), O_RDWR); }
long newProcessGroup() { return kernelCall(SYS_setpgid, 0, 0); }
long readByte(int fd, char* byte) { return kernelCall(SYS_read, fd, reinterpret_cast<long>(byte), 1); }
#else
constexpr bool kMiddleAlongside = false;

long result(long r) { return r < 0 ? -errno : r; }
long startProcess(unsigned long flags, char* stackTop, int (*fn)(void*), void* arg) {
  return result(::clone(fn, stackTop, static_cast<int>(flags), arg));
}
long closeFd(int fd) { return result(::close(fd)); }
long dupFd(int fd) { return result(::dup(fd)); }
long dupFdTo(int fd, int to) { return result(::dup2(fd, to)); }
long closeFrom(int fd) { return result(::close_range(fd, ~0U, 0)); }
long openNull() { return result(::open("/dev/null", O_RDWR)); }
long newProcessGroup() { return result(::setpgid(0, 0)); }
long readByte(int fd, char* byte) { return result(::read(fd, byte, 1)); }
#endif

}  // namespace

// What the guardian holds, written before it starts into memory of its own
// that the program's process never writes again; the undo bytes follow it.
struct GuardianWatch {
  int pipeRead;
  int pipeWrite;
  int terminalFd;
  termios launch;
  termios taken;
  std::size_t undoSize;
  char* middleStack;
  char* guardianStack;
  std::size_t mapped;
  // Set by the middle process before it ends: the guardian's process ID,
  // or minus the errno value of its start.
  long guardian;
  std::string_view undo() const { return {reinterpret_cast<const char*>(this + 1), undoSize}; }
};

namespace {

// The guardian touches nothing of the program's memory but its own stack
// and its watch until the read has returned: by then the pipe's write end is
// closed, so the program's process is gone or runs a module in memory of
// its own, or it was a clean end's dismissal. Only then may the C library
// be called. Its signals stay blocked: it ends with the program, and the
// kernel lets a process that blocks SIGTTOU set the modes from the
// background.
int guard(void* arg) {
  const GuardianWatch& watch = *static_cast<const GuardianWatch*>(arg);
  char said = 0;
  long n = 0;
  while ((n = readByte(kPipe, &said)) == -EINTR) {
  }
  if (n == 0) giveBackIfStillTaken(kTerminal, watch.launch, watch.taken, watch.undo());
  return 0;
}

// The middle process makes the guardian's process state, starts the
// guardian and ends, so the system adopts the guardian: it is never a
// child of the program and never stays a zombie.
int startGuardian(void* arg) {
  GuardianWatch& watch = *static_cast<GuardianWatch*>(arg);
  // Out of the program's job: a kill of the job does not reach it.
  newProcessGroup();
  // Nothing else of the program's is kept open: not its standard
  // descriptors, not its self-pipe, not the pipe's write end. The two kept
  // move to 3 and 4 (dup2 of a descriptor onto itself leaves it).
  closeFd(watch.pipeWrite);
  const long terminal = watch.terminalFd == kPipe ? dupFd(watch.terminalFd) : watch.terminalFd;
  dupFdTo(watch.pipeRead, kPipe);
  dupFdTo(static_cast<int>(terminal), kTerminal);
  closeFrom(kTerminal + 1);
  const long null = openNull();
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dupFdTo(static_cast<int>(null), fd);
  if (null > kTerminal) closeFd(static_cast<int>(null));
  watch.guardian = startProcess(CLONE_VM | SIGCHLD, watch.guardianStack + kStackBytes, guard, &watch);
  return 0;
}

}  // namespace

Guardian::~Guardian() {
  reapMiddle(true);
  if (pipeWrite_ >= 0) ::close(pipeWrite_);
}

// The guardian is started without a copy of the program's memory: a fork,
// and the copy-on-write faults the program takes after it, would cost the
// first page a tenth of its time.
int Guardian::start(int terminalFd, const termios& launch, const termios& taken, std::string_view undo) {
  if (pipeWrite_ >= 0) return 0;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t head = (sizeof(GuardianWatch) + undo.size() + page - 1) / page * page;
  const std::size_t size = head + 2 * kStackBytes;
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return errno;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    const int error = errno;
    ::munmap(memory, size);
    return error;
  }
  char* const base = static_cast<char*>(memory);
  watch_ = new (memory) GuardianWatch{fds[0], fds[1], terminalFd, launch, taken, undo.size(), base + head,
                                      base + head + kStackBytes, size, -EAGAIN};
  std::copy(undo.begin(), undo.end(), reinterpret_cast<char*>(watch_ + 1));
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  const long middle = startProcess(CLONE_VM | SIGCHLD | (kMiddleAlongside ? 0 : CLONE_VFORK),
                                   watch_->middleStack + kStackBytes, startGuardian, watch_);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(fds[0]);
  if (middle < 0) {
    ::close(fds[1]);
    ::munmap(memory, size);
    watch_ = nullptr;
    return static_cast<int>(-middle);
  }
  // The memory stays mapped for good: the guardian runs in it. Whether the
  // guardian started is known once the middle process has ended.
  middle_ = static_cast<pid_t>(middle);
  pipeWrite_ = fds[1];
  if (!kMiddleAlongside) reapMiddle(true);
  return 0;
}

void Guardian::reapMiddle(bool wait) {
  if (middle_ <= 0) return;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(middle_, nullptr, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (reaped == 0) return;
  middle_ = -1;
  // Reaped here, or by the system when SIGCHLD is ignored: the middle
  // process has ended either way, and its word stands in the watch. When
  // the guardian did not start, nobody watches the pipe, and nobody runs
  // in the guardian's memory.
  if (watch_->guardian <= 0) {
    ::close(pipeWrite_);
    pipeWrite_ = -1;
    ::munmap(watch_, watch_->mapped);
    watch_ = nullptr;
  }
}

void Guardian::adoptFromEnvironment() {
  const char* named = std::getenv(kGuardianVariable);
  if (named == nullptr) return;
  const std::optional<int> number = stateDescriptorNumber(named);
  ::unsetenv(kGuardianVariable);
  if (!number) return;
  const int fd = *number;
  struct stat st {};
  // Only the write end of a pipe, beyond the standard descriptors, is the
  // guardian's; anything else is left as found.
  const int flags = ::fcntl(fd, F_GETFL);
  if (fd <= STDERR_FILENO || flags < 0 || (flags & O_ACCMODE) != O_WRONLY || ::fstat(fd, &st) != 0 ||
      !S_ISFIFO(st.st_mode))
    return;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  pipeWrite_ = fd;
}

void Guardian::handOn() {
  // No child of this process crosses into the module.
  reapMiddle(true);
  if (pipeWrite_ < 0) return;
  ::fcntl(pipeWrite_, F_SETFD, 0);
  ::setenv(kGuardianVariable, std::to_string(pipeWrite_).c_str(), 1);
}

void Guardian::keep() {
  if (pipeWrite_ < 0) return;
  ::fcntl(pipeWrite_, F_SETFD, FD_CLOEXEC);
  ::unsetenv(kGuardianVariable);
}

void Guardian::dismiss() {
  reapMiddle(true);
  if (pipeWrite_ < 0) return;
  // A guardian that is gone already (EPIPE; SIGPIPE is caught) needs no word.
  [[maybe_unused]] const ssize_t written = ::write(pipeWrite_, &kDismissed, 1);
  ::close(pipeWrite_);
  pipeWrite_ = -1;
}

}  // namespace herd
