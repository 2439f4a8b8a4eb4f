#pragma once
// The loader of the hand-over: opens the completed module name, finds and
// checks the ModuleHeader, weighs every part against the file and the memory
// held and judges the code part, with every failure given as the run-time
// error number it is reported with. It reads through a small file interface,
// so the POSIX file (platform/linux/ModuleFile) and an in-memory file in the
// tests and the fuzzer run the same checks. The parts themselves are never
// read into memory here: the exec copies them from the file into the
// descriptors the module receives.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/ModuleCode.hpp"
#include "run/ModuleFileAccess.hpp"
#include "run/ModuleHeader.hpp"

namespace herd {

// The run-time error numbers of the hand-over.
inline constexpr std::uint16_t kErrorPartShort = 5;
inline constexpr std::uint16_t kErrorNoMemory = 7;
inline constexpr std::uint16_t kErrorNoTextSpace = 14;
inline constexpr std::uint16_t kErrorOtherFileFailure = 51;
inline constexpr std::uint16_t kErrorStampDiffers = 203;
inline constexpr std::uint16_t kErrorNeedsCoprocessor = 204;
inline constexpr std::uint16_t kErrorRuntimeDiffers = 205;
inline constexpr std::uint16_t kErrorNotAModule = 206;
inline constexpr std::uint16_t kErrorModuleTooBig = 258;

// The error number of a failed open, read, close or exec, by its errno.
std::uint16_t fileErrorNumber(int errnoValue);

// The memory a module takes: what its header says it needs, and at least its
// data part, which is read into that memory.
std::uint64_t moduleMemory(const ModuleHeader& header);

// What the program that hands over offers the module.
struct HandOverLimits {
  std::uint64_t memoryHeld = 0;
  bool coprocessorInUse = true;
  std::uint16_t compatibilityStamp = kCompatibilityStamp;
};

// The parts a main-menu module receives from the file it was loaded from.
struct ModuleParts {
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> constants;
  friend bool operator==(const ModuleParts&, const ModuleParts&) = default;
};

// A stretch of the module file, and the error a copy of it gives when the
// file turns out to end inside it (the file changed after it was checked).
struct FilePart {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint16_t shortError = kErrorPartShort;
  friend bool operator==(const FilePart&, const FilePart&) = default;
};

// Where the module's parts lie in its file. The list of places to adjust is
// checked but not kept: the code is an executable that the system's own
// loader places, so nothing is adjusted by hand.
struct ModuleLayout {
  FilePart code;
  FilePart data;
  FilePart constants{0, 0, kErrorNotAModule};
};

struct ModuleLoad {
  std::uint16_t error = 0;  // 0 when the module passed every check
  std::string reason;       // what failed, in words, for the module checker
  // The header, once one with the signature was found, and where.
  std::optional<ModuleHeader> header;
  std::uint64_t headerOffset = 0;
  ModuleLayout layout;
  CodeVerdict code;  // once the code part was judged
};

// What the exec puts in the program's place, once the module passed its
// checks: the code part as the executable, and the state the module
// inherits, `stateHead` followed by the data and constants parts.
struct ModuleStart {
  // The completed module name: the process is known by it from the exec on.
  std::string name;
  FilePart code;
  CodeKind kind = CodeKind::RuntimeModule;
  std::vector<std::uint8_t> stateHead;
  FilePart data;
  FilePart constants;
};

// Opens `completedName` and checks the module in the hand-over's order. A
// failure closes the file before it is given back; a module that passes
// leaves the file open for the exec to copy its parts from, and whoever
// copies them closes it. A declared size is checked against the file's size
// and the memory held before anything is done with it.
ModuleLoad loadModule(ModuleFileAccess& file, const std::string& completedName, const HandOverLimits& limits);
// The same checks on a file already open (loadModule after its open).
ModuleLoad checkOpenModule(ModuleFileAccess& file, const HandOverLimits& limits);

}  // namespace herd
