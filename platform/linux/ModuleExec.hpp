#pragma once
// Putting a main-menu module in the running program's place.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/FileDescriptor.hpp"
#include "platform/linux/ModuleFile.hpp"
#include "run/ModuleHandOver.hpp"

namespace herd {

// The environment variable that names the state descriptor.
inline constexpr const char* kInheritedStateVariable = "HERD_HANDOVER_FD";

// Where the executable is put for the exec: a sealed memfd, falling back to
// a temporary file that never has a name when the system refuses to execute
// a memfd; or that file at once (the fallback on its own, for its tests).
enum class ExecutableRoute { Memfd, TemporaryFile };

// Puts the module `start` describes in this process's place: same process
// id, same terminal. The code part is copied from `file` into the executable;
// for a module built on the runtime the state (its head, then the data and
// constants parts copied from the file) goes into a sealed descriptor that
// survives the exec, named by the environment variable
// kInheritedStateVariable, and any other module gets no state, no
// descriptor and no variable of the hand-over's. The module starts under its
// file's name, and the exec closes `file` (it is close-on-exec). SIGQUIT,
// SIGINT, SIGTERM and SIGHUP are blocked across the exec, and for a module
// built on the runtime every signal the emergency restore meets (the module
// unblocks them once its handlers are in). Returns only on failure, with the run-time error number, the file
// closed and the signals as they were. On the memfd route a `prepared`
// executable (PreparedCode) is started instead of a fresh copy of the code.
std::uint16_t execModuleImage(ModuleFileAccess& file, const ModuleStart& start,
                              ExecutableRoute route = ExecutableRoute::Memfd, FileDescriptor prepared = {});

// The code part of the module a hand-over is about to start, copied into a
// sealed executable memfd while the last page waits for its reply, so that
// the hand-over does not wait for the copy after Enter. Only a cache: what
// the preparing meets is never reported (the hand-over meets it again and
// reports it at its own step), and the copy is started only where the
// hand-over has opened the very file it was copied from, unchanged since.
class PreparedCode {
 public:
  // Larger code parts are copied by the hand-over itself: no large module
  // holds memory while a page waits, and keys typed meanwhile are never
  // held back long.
  static constexpr std::uint64_t kLargestCodePart = std::uint64_t{16} << 20;

  // Opens `completedName` and checks the module as the hand-over does with
  // `limits`; the code part of one that passes, of at most kLargestCodePart
  // bytes, is copied. Anything else, a failure included, prepares nothing.
  void prepare(const std::string& completedName, const HandOverLimits& limits) noexcept;
  // The executable prepared for `start`, when `file` (open, as the loader
  // left it) is the file it was copied from, unchanged since the copy;
  // otherwise an invalid descriptor. Either way nothing stays prepared.
  FileDescriptor take(const ModuleFileAccess& file, const ModuleStart& start);
  void drop();
  bool prepared() const { return code_.valid(); }

 private:
  FileDescriptor code_;
  // The file the code was copied from, held open so that no other file can
  // take its device and inode while the copy waits.
  std::unique_ptr<PosixModuleFile> source_;
  FileIdentity identity_;
  std::string name_;
  FilePart part_;
  CodeKind kind_ = CodeKind::NotExecutable;
};

// The descriptor named by the value of kInheritedStateVariable: a plain
// decimal number of 1 to 9 digits, no sign, no blank, no leading zero;
// nullopt for any other value.
std::optional<int> stateDescriptorNumber(std::string_view value);

// The state a front-end handed over: reads and closes the descriptor named by
// the environment and removes the variable. nullopt when none is named;
// throws std::runtime_error when one is named but cannot be read whole.
std::optional<std::vector<std::uint8_t>> takeInheritedStateFromEnvironment();

// A module started by a hand-over takes the name it was started by (its
// file's name) as the process's name, the one ps and pgrep show.
void nameProcessAfterModule();

}  // namespace herd
