#pragma once
// What the code part of a module is, judged from its first bytes and its
// notes as the exec will meet them: a program built on this runtime, a
// program of this machine built without it (it runs, but nothing gives the
// terminal back), a script the system starts with its interpreter, or
// something this machine does not run. The front-end's hand-over and
// herd-modcheck both take this verdict.
#include <cstdint>
#include <string>

#include "run/ModuleFileAccess.hpp"

namespace herd {

enum class CodeKind { NotExecutable, Script, ForeignProgram, RuntimeModule };

struct CodeVerdict {
  CodeKind kind = CodeKind::NotExecutable;
  // In words, for the module checker: the machine, the interpreter, why not.
  std::string detail;
  int readError = 0;  // the errno of a read that failed while judging
};

// The note every program linked with the runtime carries in its own note
// segment (Runtime.cpp defines it): owner "HERD", this type, and as its
// description the run-time version (u16) and edition (u8) it was built with.
inline constexpr char kRuntimeNoteOwner[] = "HERD";
inline constexpr std::uint32_t kRuntimeNoteType = 0x4852;
inline constexpr std::uint32_t kRuntimeNoteDescriptionSize = 4;

// Judges the `length` bytes at `offset` of `file` (open).
CodeVerdict judgeCode(ModuleFileAccess& file, std::uint64_t offset, std::uint64_t length);

}  // namespace herd
