#pragma once
// The 128-byte header that begins every main-menu module. Every number is
// little-endian; offsets count from the header's first byte.
//
//   offset  width  field                      value the hand-over requires
//   0       2      signature                  "mq" (0x6D, 0x71)
//   2       u16    header format              1
//   4       u16    run-time version           0x0110
//   6       u8     run-time edition           0x41
//   7       5      zero
//   12      u16    flags                      bit 15 (needs a coprocessor)
//                                             only while one is in use;
//                                             bit 14: the break key honoured
//   14      2      zero
//   16      u16    compatibility stamp        the front-end's own, 0x0440
//   18      2      zero
//   20      u32    code size                  bytes of the ELF executable
//   24      u32    data size                  bytes of the data part
//   28      u32    constants size             bytes; at most the text space
//   32      u32    relocation entry count     3 bytes per entry
//   36      u32    memory needed              bytes; at most what the
//                                             program holds
//   40      88     zero
//
// The parts follow the header in this order: code, data, constants, then
// the relocation list. The list is read in whole units of 16 bytes and is
// the file's last part, so the file may end inside its last unit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "run/RunState.hpp"

namespace herd {

inline constexpr std::size_t kModuleHeaderSize = 128;
using ModuleHeaderBytes = std::array<std::uint8_t, kModuleHeaderSize>;

inline constexpr std::array<std::uint8_t, 2> kModuleSignature{0x6D, 0x71};
inline constexpr std::uint16_t kModuleHeaderFormat = 1;
inline constexpr std::uint16_t kRuntimeVersion = 0x0110;
inline constexpr std::uint8_t kRuntimeEdition = 0x41;

inline constexpr std::uint64_t kRelocationEntrySize = 3;
inline constexpr std::uint64_t kRelocationUnitSize = 16;

struct ModuleHeader {
  std::array<std::uint8_t, 2> signature = kModuleSignature;
  std::uint16_t format = kModuleHeaderFormat;
  std::uint16_t runtimeVersion = kRuntimeVersion;
  std::uint8_t runtimeEdition = kRuntimeEdition;
  std::uint16_t flags = kFlagBreakHonoured;
  std::uint16_t compatibilityStamp = kCompatibilityStamp;
  std::uint32_t codeSize = 0;
  std::uint32_t dataSize = 0;
  std::uint32_t constantsSize = 0;
  std::uint32_t relocationCount = 0;
  std::uint32_t memoryNeeded = 0;
  friend bool operator==(const ModuleHeader&, const ModuleHeader&) = default;
};

// Reads the fields above; the zero bytes are not looked at.
ModuleHeader parseModuleHeader(std::span<const std::uint8_t, kModuleHeaderSize> bytes);
// Writes the fields above, with zeros in between.
ModuleHeaderBytes serializeModuleHeader(const ModuleHeader& header);

// Whether `bytes` begins with the module signature.
bool startsWithModuleSignature(std::span<const std::uint8_t> bytes);

// The bytes the relocation list takes: its entries, rounded up to whole units.
inline constexpr std::uint64_t relocationListBytes(std::uint32_t count) {
  const std::uint64_t entries = count * kRelocationEntrySize;
  return (entries + kRelocationUnitSize - 1) / kRelocationUnitSize * kRelocationUnitSize;
}

}  // namespace herd
