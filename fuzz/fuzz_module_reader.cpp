// The hand-over's loader over an in-memory module file: any bytes must give
// either a loaded module whose parts match its header or an error number of
// the hand-over, never a crash, a read out of bounds or an allocation beyond
// the file's own size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "run/ModuleHandOver.hpp"
#include "run/MemoryLimits.hpp"

namespace {

class MemoryModuleFile final : public herd::ModuleFileAccess {
 public:
  explicit MemoryModuleFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  int open(const std::string&) override {
    open_ = true;
    return 0;
  }
  std::uint64_t size() const override { return bytes_.size(); }
  ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (!open_) __builtin_trap();
    if (offset >= bytes_.size() || into.empty()) return {};
    const std::size_t n = std::min<std::uint64_t>(into.size(), bytes_.size() - offset);
    std::memcpy(into.data(), bytes_.data() + offset, n);
    return {n, 0};
  }
  int close() override {
    if (!open_) __builtin_trap();
    open_ = false;
    return 0;
  }
  bool isOpen() const { return open_; }

 private:
  std::span<const std::uint8_t> bytes_;
  bool open_ = false;
};

bool isHandOverError(std::uint16_t e) {
  for (std::uint16_t known : {5, 7, 14, 203, 204, 205, 206, 258})
    if (e == known) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryModuleFile file({data, size});
  const herd::HandOverLimits limits{herd::kProgramMemory, true, herd::kCompatibilityStamp};
  const herd::ModuleLoad load = herd::loadModule(file, "HRNT40MM.TBC", limits);
  if (file.isOpen()) __builtin_trap();
  if (load.error != 0) {
    if (!isHandOverError(load.error) || !load.image.code.empty() || !load.image.parts.data.empty()) __builtin_trap();
    return 0;
  }
  const herd::ModuleHeader& h = *load.header;
  if (load.image.code.size() != h.codeSize || load.image.parts.data.size() != h.dataSize ||
      load.image.parts.constants.size() != h.constantsSize ||
      h.constantsSize > herd::kTextSpace || h.memoryNeeded > limits.memoryHeld ||
      load.headerOffset + herd::kModuleHeaderSize + h.codeSize + h.dataSize + h.constantsSize > size)
    __builtin_trap();
  return 0;
}
