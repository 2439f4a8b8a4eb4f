// The hand-over's loader over an in-memory module file: any bytes must give
// either a module whose parts lie inside the file as its header says, or an
// error number of the hand-over, never a crash, a read out of bounds or an
// allocation beyond the file's own size; the file is open afterwards only
// for a module that passed, for the exec to copy from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "run/MemoryLimits.hpp"
#include "run/ModuleHandOver.hpp"
#include "unit/MemoryModuleFile.hpp"

namespace {

bool isHandOverError(std::uint16_t e) {
  for (std::uint16_t known : {5, 7, 14, 51, 57, 203, 204, 205, 206, 258})
    if (e == known) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  herd::testing::MemoryFolder folder;
  folder.files["HRNT40MM.TBC"].assign(data, data + size);
  herd::testing::MemoryModuleFile file(folder);
  const herd::HandOverLimits limits{herd::kProgramMemory, true, herd::kCompatibilityStamp};
  const herd::ModuleLoad load = herd::loadModule(file, "HRNT40MM.TBC", limits);
  if (load.error != 0) {
    if (!isHandOverError(load.error) || folder.openFiles != 0) __builtin_trap();
    return 0;
  }
  if (folder.openFiles != 1) __builtin_trap();
  const herd::ModuleHeader& h = *load.header;
  const herd::ModuleLayout& l = load.layout;
  if (l.code.length != h.codeSize || l.data.length != h.dataSize || l.constants.length != h.constantsSize ||
      l.constants.offset + l.constants.length > size || h.constantsSize > herd::kTextSpace ||
      herd::moduleMemory(h) > limits.memoryHeld || load.code.kind == herd::CodeKind::NotExecutable)
    __builtin_trap();
  file.close();
  return 0;
}
