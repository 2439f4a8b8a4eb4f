// Putting a module in the running program's place with fexecve(3): the
// process id, the terminal and its modes stay; the module's code comes from a
// descriptor, never from a path another process could swap, and what it
// inherits travels in a second, sealed descriptor that survives the exec.
// Both are filled from the module file in the kernel: no part of the module
// passes through this process's memory.
#include "platform/linux/ModuleExec.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/linux/FileDescriptor.hpp"
#include "platform/linux/InheritedDescriptors.hpp"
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

constexpr const char* kStateMemfdName = "herd-state";
// The memory a state descriptor made ahead is given: two pages hold the
// console's cells, the fixed fields and a few keys, and small data and
// constants parts.
constexpr off_t kStateMemoryAhead = 8192;
// What memfd_create takes as a name: NAME_MAX less its "memfd:" prefix.
constexpr std::size_t kMemfdNameBytes = 249;
constexpr const char* kDefaultTemporaryDirectory = "/tmp";
constexpr mode_t kExecutableMode = 0700;

// The last part of a path: what the process is called after.
std::string lastPart(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Writes `head` to `fd`, then `parts` copied from the module file: 0 or the
// run-time error number.
std::uint16_t writeParts(int fd, CopyableModuleFile& file, std::span<const std::uint8_t> head,
                          std::initializer_list<const FilePart*> parts) {
  if (const int error = writeAll(fd, head); error != 0) return fileErrorNumber(error);
  for (const FilePart* part : parts)
    if (const std::uint16_t error = copyPart(file, *part, fd); error != 0) return error;
  return 0;
}

// Fills the empty memfd `fd` and seals it.
std::uint16_t fillAndSeal(int fd, CopyableModuleFile& file, std::span<const std::uint8_t> head,
                          std::initializer_list<const FilePart*> parts) {
  if (const std::uint16_t error = writeParts(fd, file, head, parts); error != 0) return error;
  if (::fcntl(fd, F_ADD_SEALS, kSeals) != 0) return fileErrorNumber(errno);
  return 0;
}

std::uint16_t sealedMemfd(const char* name, unsigned flags, CopyableModuleFile& file, std::span<const std::uint8_t> head,
                          std::initializer_list<const FilePart*> parts, FileDescriptor& out, int& createErrno) {
  FileDescriptor fd(::memfd_create(name, flags | MFD_ALLOW_SEALING));
  if (!fd.valid()) {
    createErrno = errno;
    return fileErrorNumber(errno);
  }
  if (const std::uint16_t error = fillAndSeal(fd.get(), file, head, parts); error != 0) return error;
  out = std::move(fd);
  return 0;
}

// The code's descriptor stays open across the exec only for a script, whose
// interpreter reads it; a program never sees it.
bool codeReadByInterpreter(CodeKind kind) { return kind == CodeKind::Script; }
unsigned memfdCloseOnExec(CodeKind kind) { return codeReadByInterpreter(kind) ? 0U : MFD_CLOEXEC; }
int openCloseOnExec(CodeKind kind) { return codeReadByInterpreter(kind) ? 0 : O_CLOEXEC; }

std::uint16_t executableMemfd(CopyableModuleFile& file, const ModuleStart& start, FileDescriptor& out,
                              int& createErrno) {
  const std::string name = lastPart(start.name).substr(0, kMemfdNameBytes);
  const unsigned flags = memfdCloseOnExec(start.kind);
  const std::uint16_t error = sealedMemfd(name.c_str(), flags | kMemfdExec, file, {}, {&start.code}, out, createErrno);
  // A kernel that does not know the flag makes every memfd executable.
  if (createErrno == EINVAL) {
    createErrno = 0;
    return sealedMemfd(name.c_str(), flags, file, {}, {&start.code}, out, createErrno);
  }
  return error;
}

// Where memfds may not be executed: a file that never has a name (O_TMPFILE)
// in the temporary folder, so nothing is left behind whenever the process
// dies. An executable still open for writing cannot be started, so it is
// opened again read-only through /proc and the writer closed. `noFolder` is
// set when no file could be made there at all.
std::uint16_t executableTemporaryFile(CopyableModuleFile& file, const ModuleStart& start, FileDescriptor& out,
                                      bool& noFolder) {
  const char* directory = std::getenv("TMPDIR");
  const std::string folder = (directory != nullptr && *directory != '\0') ? directory : kDefaultTemporaryDirectory;
  FileDescriptor writer(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kExecutableMode));
  if (!writer.valid()) {
    noFolder = true;
    return fileErrorNumber(errno);
  }
  // The mode open gives is cut by the umask; the owner must be able to run it.
  if (::fchmod(writer.get(), kExecutableMode) != 0) return fileErrorNumber(errno);
  if (const std::uint16_t error = writeParts(writer.get(), file, {}, {&start.code}); error != 0) return error;
  const std::string reopen = "/proc/self/fd/" + std::to_string(writer.get());
  FileDescriptor reader(::open(reopen.c_str(), O_RDONLY | openCloseOnExec(start.kind)));
  if (!reader.valid()) return fileErrorNumber(errno);
  if (const int error = writer.close(); error != 0) return fileErrorNumber(error);
  out = std::move(reader);
  return 0;
}

bool startsWith(const char* entry, const std::string& prefix) {
  return std::strncmp(entry, prefix.c_str(), prefix.size()) == 0;
}

// The current environment, with the state variable naming `stateFd` in place
// of any it held before. A module not built on the runtime (no `stateFd`)
// gets neither of the hand-over's variables. The entries are the current
// environment's own; only the state variable is made, into `state`.
std::vector<char*> moduleEnvironment(std::optional<int> stateFd, std::string& state) {
  const std::string statePrefix = std::string(kInheritedStateVariable) + "=";
  const std::string guardian = std::string(kGuardianVariable) + "=";
  std::vector<char*> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (!startsWith(*e, statePrefix) && (stateFd || !startsWith(*e, guardian))) env.push_back(*e);
  if (stateFd) {
    state = statePrefix + std::to_string(*stateFd);
    env.push_back(state.data());
  }
  env.push_back(nullptr);
  return env;
}

bool refusedToExecute(int error) { return error == EACCES || error == EPERM; }

std::uint16_t startModule(CopyableModuleFile& file, const ModuleStart& start, ExecutableRoute route,
                          FileDescriptor prepared, FileDescriptor preparedState) {
  // Only a module built on the runtime reads a state; no other is handed
  // one, nor anything that names it.
  const bool runtimeModule = start.kind == CodeKind::RuntimeModule;
  FileDescriptor state;
  int createErrno = 0;
  if (runtimeModule) {
    // The empty descriptor made ahead is filled as a fresh one would be; it
    // is made to survive the exec only now.
    if (preparedState.valid() && ::fcntl(preparedState.get(), F_SETFD, 0) == 0) state = std::move(preparedState);
    const std::uint16_t error =
        state.valid() ? fillAndSeal(state.get(), file, start.stateHead, {&start.data, &start.constants})
                      : sealedMemfd(kStateMemfdName, 0, file, start.stateHead, {&start.data, &start.constants}, state,
                                    createErrno);
    if (error != 0) return error;
  }
  preparedState.close();

  std::string stateVariable;
  std::vector<char*> envp =
      moduleEnvironment(runtimeModule ? std::optional(state.get()) : std::nullopt, stateVariable);
  // The module is known by its file's name from the exec on.
  std::string name = start.name;
  char* argv[] = {name.data(), nullptr};

  // A module built on the runtime finds every signal the emergency restore
  // meets blocked across the exec, until its first step has armed its own
  // restore: one that comes meanwhile waits, and is met by that restore.
  // (The break signals are held by the run around the whole hand-over.) Put
  // back when the exec fails.
  std::optional<SignalsHeld> held;
  if (start.kind == CodeKind::RuntimeModule) held.emplace(restoringSignalSet());
  if (held && held->error() != 0) return fileErrorNumber(held->error());
  // The module file stays open until the exec closes it (close-on-exec): a
  // memfd the system refuses to execute is followed by the temporary file,
  // copied from it too.
  int refusal = EACCES;
  if (route == ExecutableRoute::Memfd) {
    FileDescriptor code = std::move(prepared);
    const std::uint16_t error = code.valid() ? 0 : executableMemfd(file, start, code, createErrno);
    if (error != 0 && !refusedToExecute(createErrno)) return error;
    if (error == 0) {
      ::fexecve(code.get(), argv, envp.data());
      if (!refusedToExecute(errno)) return fileErrorNumber(errno);
    }
    refusal = error != 0 ? createErrno : errno;
  }
  // When no file can be made in the temporary folder either, the refusal of
  // the memfd stands: it is why the module cannot start.
  bool noFolder = false;
  FileDescriptor fallback;
  const std::uint16_t error = executableTemporaryFile(file, start, fallback, noFolder);
  if (noFolder) return fileErrorNumber(refusal);
  if (error != 0) return error;
  ::fexecve(fallback.get(), argv, envp.data());
  return fileErrorNumber(errno);
}

}  // namespace

std::uint16_t copyPart(CopyableModuleFile& file, const FilePart& part, int to) {
  const ModuleFileAccess::ReadResult copied = file.copyTo(part.offset, part.length, to);
  if (copied.error != 0) return fileErrorNumber(copied.error);
  return copied.bytes < part.length ? part.shortError : 0;
}

std::uint16_t execModuleImage(CopyableModuleFile& file, const ModuleStart& start, ExecutableRoute route,
                              FileDescriptor prepared, FileDescriptor preparedState) {
  const std::uint16_t error = startModule(file, start, route, std::move(prepared), std::move(preparedState));
  // The failure stands whatever the close gives.
  file.close();
  return error;
}

FileDescriptor prepareExecutable(CopyableModuleFile& file, const ModuleStart& start) {
  FileDescriptor code;
  int createErrno = 0;
  if (executableMemfd(file, start, code, createErrno) != 0) return {};
  return code;
}

FileDescriptor prepareStateDescriptor() {
  // Close-on-exec until the exec that hands it over: nothing started before
  // that gets it.
  FileDescriptor fd(::memfd_create(kStateMemfdName, MFD_CLOEXEC | MFD_ALLOW_SEALING));
  // Its memory is taken now, its size left at 0, so that the write at Enter
  // finds it in place. Only a head start: without it the write takes the
  // memory it needs, so what the call gives is not looked at.
  if (fd.valid()) ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, kStateMemoryAhead);
  return fd;
}

HandedState takeInheritedStateFromEnvironment() {
  HandedState taken;
  const char* named = std::getenv(kInheritedStateVariable);
  if (named == nullptr) return taken;
  taken.named = true;
  const std::string value = named;
  // Taken once: a second look, or a program this one starts, finds nothing.
  ::unsetenv(kInheritedStateVariable);
  auto refused = [&](const std::string& why) {
    taken.bytes.clear();
    taken.refusal = std::string(kInheritedStateVariable) + "=\"" + value + "\": " + why;
    return taken;
  };

  const std::optional<int> number = inheritedDescriptorNumber(value);
  if (!number) return refused("not a descriptor number");
  const int fd = *number;

  struct stat st {};
  if (::fstat(fd, &st) != 0) return refused(std::string("no such descriptor (") + std::strerror(errno) + ")");
  // Only a sealed regular file is the state a front-end wrote; anything else
  // (the terminal, a pipe, a file of someone else's) is left open as found.
  if (!S_ISREG(st.st_mode)) return refused("not a regular file");
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & kContentSeals) != kContentSeals) return refused("not a sealed state descriptor");
  FileDescriptor owned(fd);
  if (static_cast<std::uint64_t>(st.st_size) > kMaxInheritedStateBytes)
    return refused("larger than any state (" + std::to_string(st.st_size) + " bytes)");

  taken.bytes.resize(static_cast<std::size_t>(st.st_size));
  const TransferResult read = readAt(fd, 0, taken.bytes);
  if (read.error != 0) return refused(std::string("cannot be read (") + std::strerror(read.error) + ")");
  if (read.bytes < taken.bytes.size()) return refused("ends before its size");
  return taken;
}

void nameProcessAfterModule() {
  // The kernel keeps 15 bytes of it; the rest is cut.
  const std::string name = lastPart(program_invocation_name);
  ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}

}  // namespace herd
