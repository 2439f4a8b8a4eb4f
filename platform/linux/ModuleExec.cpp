// Putting a module in the running program's place with fexecve(3): the
// process id, the terminal and its modes stay; the module's code comes from a
// descriptor, never from a path another process could swap, and what it
// inherits travels in a second, sealed descriptor that survives the exec.
#include "platform/linux/ModuleExec.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/linux/Signals.hpp"
#include "run/InheritedState.hpp"

extern char** environ;

namespace herd {
namespace {

// Older C library headers lack the flag that asks for an executable memfd;
// the kernel's value is fixed.
#ifdef MFD_EXEC
constexpr unsigned kMemfdExec = MFD_EXEC;
#else
constexpr unsigned kMemfdExec = 0x0010U;
#endif

// No write, no growth, no shrinking, and no seal removed: the module reads
// exactly what the program wrote.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
constexpr int kContentSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

constexpr const char* kCodeMemfdName = "herd-module";
constexpr const char* kStateMemfdName = "herd-state";
constexpr const char* kTemporaryFileName = "/herd-module-XXXXXX";
constexpr const char* kDefaultTemporaryDirectory = "/tmp";
constexpr mode_t kExecutableMode = 0700;

// Far above the largest state the codec accepts, so a forged size cannot make
// the reader allocate without bound.
constexpr off_t kMaxInheritedStateBytes = 128 * 1024 * 1024;

// One descriptor, closed when it goes out of scope unless released.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset();
    fd_ = other.fd_;
    other.fd_ = -1;
    return *this;
  }
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes now: 0, or the errno of close(2).
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_ = -1;
};

// 0, or the errno of the write that failed.
int writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A memfd holding `bytes`, sealed. 0 or an errno value.
int sealedMemfd(const char* name, unsigned flags, const std::vector<std::uint8_t>& bytes, Descriptor& out) {
  Descriptor fd(::memfd_create(name, flags | MFD_ALLOW_SEALING));
  if (!fd.valid()) return errno;
  if (const int error = writeAll(fd.get(), bytes); error != 0) return error;
  if (::fcntl(fd.get(), F_ADD_SEALS, kSeals) != 0) return errno;
  out = std::move(fd);
  return 0;
}

int executableMemfd(const std::vector<std::uint8_t>& executable, Descriptor& out) {
  const int error = sealedMemfd(kCodeMemfdName, MFD_CLOEXEC | kMemfdExec, executable, out);
  // A kernel that does not know the flag makes every memfd executable.
  if (error == EINVAL) return sealedMemfd(kCodeMemfdName, MFD_CLOEXEC, executable, out);
  return error;
}

// Where memfds may not be executed: a file of our own, created exclusively,
// written, closed (an executable still open for writing cannot be started),
// opened again read-only and unlinked at once, so nothing is left behind.
int executableTemporaryFile(const std::vector<std::uint8_t>& executable, Descriptor& out) {
  const char* directory = std::getenv("TMPDIR");
  std::string path = (directory != nullptr && *directory != '\0') ? directory : kDefaultTemporaryDirectory;
  path += kTemporaryFileName;
  Descriptor writer(::mkostemp(path.data(), O_CLOEXEC));
  if (!writer.valid()) return errno;
  int error = 0;
  if (::fchmod(writer.get(), kExecutableMode) != 0) error = errno;
  if (error == 0) error = writeAll(writer.get(), executable);
  if (const int closeError = writer.close(); error == 0) error = closeError;
  if (error == 0) {
    out = Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!out.valid()) error = errno;
  }
  ::unlink(path.c_str());
  return error;
}

// The current environment, with the state variable naming `stateFd` in place
// of any it held before.
std::vector<std::string> moduleEnvironment(int stateFd) {
  const std::string prefix = std::string(kInheritedStateVariable) + "=";
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  env.push_back(prefix + std::to_string(stateFd));
  return env;
}

bool refusedToExecute(int error) { return error == EACCES || error == EPERM; }

}  // namespace

int execModuleImage(const std::vector<std::uint8_t>& executable, const std::vector<std::uint8_t>& state,
                    ExecutableRoute route) {
  Descriptor stateFd;
  if (const int error = sealedMemfd(kStateMemfdName, 0, state, stateFd); error != 0) return error;

  const std::vector<std::string> env = moduleEnvironment(stateFd.get());
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // The module keeps the name the process was started by, as it takes the
  // program's place.
  char* argv[] = {program_invocation_name, nullptr};

  // The break signals are blocked, never ignored: an ignored signal is lost,
  // a blocked one stays pending across the exec until the module has
  // installed its handlers.
  const sigset_t signals = breakSignalSet();
  sigset_t previous;
  if (::sigprocmask(SIG_BLOCK, &signals, &previous) != 0) return errno;

  int error = EACCES;
  if (route == ExecutableRoute::Memfd) {
    Descriptor code;
    error = executableMemfd(executable, code);
    if (error == 0) {
      ::fexecve(code.get(), argv, envp.data());
      error = errno;
    }
  }
  if (refusedToExecute(error)) {
    Descriptor code;
    error = executableTemporaryFile(executable, code);
    if (error == 0) {
      ::fexecve(code.get(), argv, envp.data());
      error = errno;
    }
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

int execModuleImage(const std::vector<std::uint8_t>& executable, const std::vector<std::uint8_t>& state) {
  return execModuleImage(executable, state, ExecutableRoute::Memfd);
}

std::optional<int> stateDescriptorNumber(std::string_view value) {
  constexpr std::size_t kMaxDigits = 9;
  if (value.empty() || value.size() > kMaxDigits || value.find_first_not_of("0123456789") != std::string_view::npos ||
      (value.size() > 1 && value[0] == '0'))
    return std::nullopt;
  int number = 0;
  for (char c : value) number = number * 10 + (c - '0');
  return number;
}

std::optional<std::vector<std::uint8_t>> takeInheritedStateFromEnvironment() {
  const char* named = std::getenv(kInheritedStateVariable);
  if (named == nullptr) return std::nullopt;
  const std::string value = named;
  // Taken once: a second look, or a program this one starts, finds nothing.
  ::unsetenv(kInheritedStateVariable);
  auto refuse = [&value](const std::string& why) {
    throw std::runtime_error(std::string(kInheritedStateVariable) + "=\"" + value + "\": " + why);
  };

  const std::optional<int> number = stateDescriptorNumber(value);
  if (!number) refuse("not a descriptor number");
  const int fd = *number;

  struct stat st {};
  if (::fstat(fd, &st) != 0) refuse(std::string("no such descriptor (") + std::strerror(errno) + ")");
  // Only a sealed regular file is the state a front-end wrote; anything else
  // (the terminal, a pipe, a file of someone else's) is left open as found.
  if (!S_ISREG(st.st_mode)) refuse("not a regular file");
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & kContentSeals) != kContentSeals) refuse("not a sealed state descriptor");
  Descriptor owned(fd);
  if (st.st_size > kMaxInheritedStateBytes) refuse("larger than any state (" + std::to_string(st.st_size) + " bytes)");

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (n == 0) refuse("ends before its size");
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace herd
