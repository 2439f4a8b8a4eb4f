#pragma once
// Putting a main-menu module in the running program's place.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/FileDescriptor.hpp"
#include "platform/linux/ModuleFile.hpp"
#include "run/ModuleHandOver.hpp"
#include "run/Platform.hpp"

namespace herd {

// Where the executable is put for the exec: a sealed memfd, falling back to
// a temporary file that never has a name when the system refuses to execute
// a memfd; or that file at once (the fallback on its own, for its tests).
enum class ExecutableRoute { Memfd, TemporaryFile };

// Copies `part` of `file` to the descriptor `to`: 0, the part's short error
// when the file ends inside it, or the file error of a failed read or write.
std::uint16_t copyPart(CopyableModuleFile& file, const FilePart& part, int to);

// Puts the module `start` describes in this process's place: same process
// id, same terminal. The code part is copied from `file` into the executable;
// for a module built on the runtime the state (its head, then the data and
// constants parts copied from the file) goes into a sealed descriptor that
// survives the exec, named by the environment variable
// kInheritedStateVariable (InheritedDescriptors.hpp), and any other module gets no state, no
// descriptor and no variable of the hand-over's. The module starts under its
// file's name, and the exec closes `file` (it is close-on-exec). The caller
// holds the break signals across it (the module releases them once its
// handlers are in); for a module built on the runtime every signal the
// emergency restore meets is blocked across the exec too (the module
// unblocks them once its restore is armed). Returns only on failure, with
// the run-time error number, the file closed and the signals as they were.
// On the memfd route a `prepared` executable (prepareExecutable) is started
// instead of a fresh copy of the code; a `preparedState` descriptor
// (prepareStateDescriptor) is filled with the state instead of a fresh one.
std::uint16_t execModuleImage(CopyableModuleFile& file, const ModuleStart& start,
                              ExecutableRoute route = ExecutableRoute::Memfd, FileDescriptor prepared = {},
                              FileDescriptor preparedState = {});

// The code part of `start` copied from `file` into a sealed executable
// memfd, ahead of the exec; an invalid descriptor when it cannot be made.
FileDescriptor prepareExecutable(CopyableModuleFile& file, const ModuleStart& start);
// The state's descriptor made ahead of the exec, empty: nothing in it
// depends on the module or on what happens until Enter. Invalid when it
// cannot be made (the exec then makes its own).
FileDescriptor prepareStateDescriptor();

// The state a front-end handed over: reads and closes the descriptor named by
// the environment and removes the variable. Nothing named when the variable
// is not set; the refusal, naming the variable and its value, when one is
// named but cannot be read whole.
HandedState takeInheritedStateFromEnvironment();

// A module started by a hand-over takes the name it was started by (its
// file's name) as the process's name, the one ps and pgrep show.
void nameProcessAfterModule();

}  // namespace herd
