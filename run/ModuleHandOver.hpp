#pragma once
// The loader of the hand-over: opens the completed module name, finds and
// checks the ModuleHeader, and reads the module's parts, with every failure
// given as the run-time error number it is reported with. It reads through a
// small file interface, so the POSIX file (platform/ModuleFile) and an
// in-memory file in the tests and the fuzzer run the same checks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "run/ModuleHeader.hpp"

namespace herd {

// The file a module is loaded from. Failures are errno values.
class ModuleFileAccess {
 public:
  struct ReadResult {
    std::size_t bytes = 0;  // fewer than asked only where the file ends
    int error = 0;          // 0, or the errno of a failed read
  };

  virtual ~ModuleFileAccess() = default;
  // Opens `name` for reading only, relative to the current directory: 0 or
  // an errno value. Anything but a regular file is refused without blocking.
  virtual int open(const std::string& name) = 0;
  // The open file's size in bytes.
  virtual std::uint64_t size() const = 0;
  virtual ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  // 0 or an errno value.
  virtual int close() = 0;
};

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

struct ModuleImage {
  std::vector<std::uint8_t> code;  // the ELF executable
  ModuleParts parts;
  // The list of places to adjust is read and checked but not kept: the code
  // is an ELF executable that the system's own loader places, so nothing is
  // adjusted by hand.
};

struct ModuleLoad {
  std::uint16_t error = 0;  // 0 when the module was loaded
  std::string reason;       // what failed, in words, for the module checker
  // The header, once one with the signature was found, and where.
  std::optional<ModuleHeader> header;
  std::uint64_t headerOffset = 0;
  ModuleImage image;  // filled only when the module was loaded
};

// Opens `completedName` and loads the module in the hand-over's order of
// checks. The file is closed again on every road, before any failure is
// given back; a declared size is checked against the file's size before
// anything is allocated for it.
ModuleLoad loadModule(ModuleFileAccess& file, const std::string& completedName, const HandOverLimits& limits);

}  // namespace herd
