// signal_at_call: runs a program and sends it a signal at the exact moment
// one of its system calls has returned, before its next instruction, so a
// test can hit the instant right after a change reached the terminal.
//
//   signal_at_call [--left-stopped] SIGNAL WHEN PROGRAM [ARGUMENT...]
//
// WHEN is `write:TEXT` (the first write(2) to a terminal whose written
// bytes hold TEXT) or `poll` (the first poll(2) or ppoll(2) that finds a
// terminal readable) or `tcsets:N` (the N-th ioctl that sets a terminal's
// modes at once, as tcsetattr TCSANOW does) or `seals:N` (the N-th fcntl
// that adds seals to a memfd, as a hand-over's sealing of the state it
// wrote does) or `default:S` (the first sigaction that puts signal S back
// to its default action, as an end that puts back the actions it found
// does) or `handler:S` (the first sigaction that gives signal S a
// handler). The program runs as this process's child under ptrace until
// then, and on its own after it; the signal is pending when it goes on, so
// it is taken before the call's caller runs another instruction. For
// SIGTSTP the program is sent SIGCONT once it has stopped, unless
// --left-stopped: then whoever runs the test continues it.
// It ends with the program's own status: the same exit code, or the same
// signal. Exit status 125: the program could not be run or watched, or it
// ended before the call came.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCannotWatch = 125;

struct When {
  enum class Call { Write, Poll, TerminalModesSet, SealsAdded, DefaultAction, Handler } call = Call::Write;
  std::string text;  // Write: the bytes looked for
  int count = 1;     // TerminalModesSet, SealsAdded: which one; DefaultAction, Handler: the signal
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "signal_at_call: %s\n", what.c_str());
  std::exit(kCannotWatch);
}

When parseWhen(std::string_view spec) {
  When when;
  if (spec.starts_with("write:") && spec.size() > 6) {
    when.text = std::string(spec.substr(6));
  } else if (spec == "poll") {
    when.call = When::Call::Poll;
  } else if (spec.starts_with("tcsets:")) {
    when.call = When::Call::TerminalModesSet;
    when.count = std::atoi(std::string(spec.substr(7)).c_str());
    if (when.count < 1) fail("tcsets needs a count from 1");
  } else if (spec.starts_with("seals:")) {
    when.call = When::Call::SealsAdded;
    when.count = std::atoi(std::string(spec.substr(6)).c_str());
    if (when.count < 1) fail("seals needs a count from 1");
  } else if (spec.starts_with("default:") || spec.starts_with("handler:")) {
    when.call = spec.starts_with("default:") ? When::Call::DefaultAction : When::Call::Handler;
    when.count = std::atoi(std::string(spec.substr(8)).c_str());
    if (when.count <= 0 || when.count >= NSIG) fail("default and handler need a signal number");
  } else {
    fail("WHEN is write:TEXT, poll, tcsets:N, seals:N, default:S or handler:S");
  }
  return when;
}

// Whether the child's descriptor `fd` is a character device (its terminal),
// not a pipe or a file.
bool childTerminal(pid_t child, std::uint64_t fd) {
  struct stat st {};
  const std::string path = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Whether the `written` bytes at `address` of the stopped child hold `text`.
bool childWrote(pid_t child, std::uint64_t address, std::int64_t written, const std::string& text) {
  if (written <= 0) return false;
  std::vector<char> bytes(static_cast<std::size_t>(written));
  iovec local{bytes.data(), bytes.size()};
  iovec remote{reinterpret_cast<void*>(address), bytes.size()};
  const ssize_t n = ::process_vm_readv(child, &local, 1, &remote, 1, 0);
  if (n <= 0) return false;
  return std::string_view(bytes.data(), static_cast<std::size_t>(n)).find(text) != std::string_view::npos;
}

bool isPoll(std::uint64_t number) {
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// Whether one of the `count` pollfds at `address` of the stopped child is
// its terminal, reported readable.
bool childPollFoundTerminal(pid_t child, std::uint64_t address, std::uint64_t count) {
  if (count == 0 || count > 64) return false;
  std::vector<pollfd> fds(count);
  iovec local{fds.data(), fds.size() * sizeof(pollfd)};
  iovec remote{reinterpret_cast<void*>(address), local.iov_len};
  if (::process_vm_readv(child, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(local.iov_len)) return false;
  for (const pollfd& fd : fds)
    if (fd.fd >= 0 && (fd.revents & POLLIN) != 0 && childTerminal(child, static_cast<std::uint64_t>(fd.fd))) return true;
  return false;
}

// Whether the new action at `address` of the stopped child (the kernel's
// sigaction, its handler first) is the default one (`wantDefault`) or a
// handler of the program's.
bool childSetAction(pid_t child, std::uint64_t address, bool wantDefault) {
  if (address == 0) return false;
  std::uint64_t handler = 0;
  iovec local{&handler, sizeof handler};
  iovec remote{reinterpret_cast<void*>(address), sizeof handler};
  if (::process_vm_readv(child, &local, 1, &remote, 1, 0) != sizeof handler) return false;
  const bool isDefault = handler == reinterpret_cast<std::uint64_t>(SIG_DFL);
  const bool isIgnore = handler == reinterpret_cast<std::uint64_t>(SIG_IGN);
  return wantDefault ? isDefault : !isDefault && !isIgnore;
}

// Ends this process as the child ended.
[[noreturn]] void endAs(int status) {
  if (WIFEXITED(status)) std::exit(WEXITSTATUS(status));
  const int signal = WTERMSIG(status);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::exit(kCannotWatch);
}

int waitFor(pid_t child, int options) {
  int status = 0;
  while (::waitpid(child, &status, options) < 0)
    if (errno != EINTR) fail(std::string("waitpid: ") + std::strerror(errno));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const bool leftStopped = argc > 1 && std::string_view(argv[1]) == "--left-stopped";
  if (leftStopped) {
    --argc;
    ++argv;
  }
  if (argc < 4) fail("usage: signal_at_call [--left-stopped] SIGNAL WHEN PROGRAM [ARGUMENT...]");
  const int signal = std::atoi(argv[1]);
  if (signal <= 0 || signal >= NSIG) fail("SIGNAL is a signal number");
  const When when = parseWhen(argv[2]);

  const pid_t child = ::fork();
  if (child < 0) fail(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    ::execv(argv[3], argv + 3);
    std::_Exit(127);
  }
  int status = waitFor(child, 0);
  if (!WIFSTOPPED(status)) endAs(status);
  const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
  if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, options) != 0)
    fail(std::string("ptrace: ") + std::strerror(errno));

  int passOn = 0;  // a signal the child received, handed back on resume
  int modesSet = 0;
  int sealsAdded = 0;
  __ptrace_syscall_info entry{};
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, passOn) != 0) fail(std::string("ptrace: ") + std::strerror(errno));
    passOn = 0;
    status = waitFor(child, __WALL);
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      std::fprintf(stderr, "signal_at_call: the program ended before the call came\n");
      std::exit(kCannotWatch);
    }
    if (!WIFSTOPPED(status)) continue;
    const int stop = WSTOPSIG(status);
    if (stop != (SIGTRAP | 0x80)) {
      // The exec's own stop is ours; any other signal is the child's.
      if (stop != SIGTRAP) passOn = stop;
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) continue;
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      entry = info;
      continue;
    }
    if (info.op != PTRACE_SYSCALL_INFO_EXIT || info.exit.is_error) continue;
    bool hit = false;
    if (when.call == When::Call::Write && entry.entry.nr == SYS_write)
      hit = childTerminal(child, entry.entry.args[0]) && childWrote(child, entry.entry.args[1], info.exit.rval, when.text);
    else if (when.call == When::Call::Poll && isPoll(entry.entry.nr))
      hit = info.exit.rval > 0 && childPollFoundTerminal(child, entry.entry.args[0], entry.entry.args[1]);
    else if (when.call == When::Call::TerminalModesSet && entry.entry.nr == SYS_ioctl && entry.entry.args[1] == TCSETS)
      hit = ++modesSet == when.count;
    else if (when.call == When::Call::SealsAdded && entry.entry.nr == SYS_fcntl && entry.entry.args[1] == F_ADD_SEALS)
      hit = ++sealsAdded == when.count;
    else if ((when.call == When::Call::DefaultAction || when.call == When::Call::Handler) &&
             entry.entry.nr == SYS_rt_sigaction)
      hit = entry.entry.args[0] == static_cast<std::uint64_t>(when.count) &&
            childSetAction(child, entry.entry.args[1], when.call == When::Call::DefaultAction);
    if (hit) break;
  }

  ::kill(child, signal);
  ::ptrace(PTRACE_DETACH, child, nullptr, nullptr);
  if (signal == SIGTSTP && !leftStopped) {
    status = waitFor(child, WUNTRACED);
    if (!WIFSTOPPED(status)) endAs(status);
    ::kill(child, SIGCONT);
  }
  endAs(waitFor(child, 0));
}
