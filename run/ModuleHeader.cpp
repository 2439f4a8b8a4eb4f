/*
 * Turns the 128 header bytes into a ModuleHeader and back, with one set of offsets serving both
 * directions so that they stay in step. Neither direction judges a value: a wrong signature or
 * format parses like any other, and the caller has to check the result.
 */
#include "run/ModuleHeader.hpp"

#include <algorithm>

#include "base/LittleEndian.hpp"

namespace herd {
namespace {

// Where each field lies in the header.
constexpr std::size_t kSignatureAt = 0;
constexpr std::size_t kFormatAt = 2;
constexpr std::size_t kRuntimeVersionAt = 4;
constexpr std::size_t kRuntimeEditionAt = 6;
constexpr std::size_t kFlagsAt = 12;
constexpr std::size_t kCompatibilityStampAt = 16;
constexpr std::size_t kCodeSizeAt = 20;
constexpr std::size_t kDataSizeAt = 24;
constexpr std::size_t kConstantsSizeAt = 28;
constexpr std::size_t kRelocationCountAt = 32;
constexpr std::size_t kMemoryNeededAt = 36;

// T sets the number of bytes read, so it must match the field's width: std::uint16_t at
// kCodeSizeAt would drop the size's upper half.
template <typename T>
T field(std::span<const std::uint8_t, kModuleHeaderSize> bytes, std::size_t at) {
  return static_cast<T>(readLittleEndian(bytes, at, sizeof(T)));
}

// T is deduced from the member passed, so widening runtimeEdition to 16 bits would also write byte
// 7.
template <typename T>
void setField(ModuleHeaderBytes& bytes, std::size_t at, T value) {
  writeLittleEndian(bytes, at, sizeof(T), value);
}

}  // namespace

ModuleHeader parseModuleHeader(std::span<const std::uint8_t, kModuleHeaderSize> bytes) {
  ModuleHeader h;
  h.signature = {bytes[kSignatureAt], bytes[kSignatureAt + 1]};
  h.format = field<std::uint16_t>(bytes, kFormatAt);
  // Bytes 0x10, 0x01 at offsets 4 and 5 give 0x0110.
  h.runtimeVersion = field<std::uint16_t>(bytes, kRuntimeVersionAt);
  h.runtimeEdition = field<std::uint8_t>(bytes, kRuntimeEditionAt);
  h.flags = field<std::uint16_t>(bytes, kFlagsAt);
  h.compatibilityStamp = field<std::uint16_t>(bytes, kCompatibilityStampAt);
  h.codeSize = field<std::uint32_t>(bytes, kCodeSizeAt);
  h.dataSize = field<std::uint32_t>(bytes, kDataSizeAt);
  h.constantsSize = field<std::uint32_t>(bytes, kConstantsSizeAt);
  h.relocationCount = field<std::uint32_t>(bytes, kRelocationCountAt);
  h.memoryNeeded = field<std::uint32_t>(bytes, kMemoryNeededAt);
  return h;
}

ModuleHeaderBytes serializeModuleHeader(const ModuleHeader& h) {
  // The braces zero the array; without them the gaps between fields would be indeterminate.
  ModuleHeaderBytes bytes{};
  bytes[kSignatureAt] = h.signature[0];
  bytes[kSignatureAt + 1] = h.signature[1];
  setField(bytes, kFormatAt, h.format);
  setField(bytes, kRuntimeVersionAt, h.runtimeVersion);
  setField(bytes, kRuntimeEditionAt, h.runtimeEdition);
  setField(bytes, kFlagsAt, h.flags);
  setField(bytes, kCompatibilityStampAt, h.compatibilityStamp);
  setField(bytes, kCodeSizeAt, h.codeSize);
  setField(bytes, kDataSizeAt, h.dataSize);
  setField(bytes, kConstantsSizeAt, h.constantsSize);
  setField(bytes, kRelocationCountAt, h.relocationCount);
  setField(bytes, kMemoryNeededAt, h.memoryNeeded);
  return bytes;
}

bool startsWithModuleSignature(std::span<const std::uint8_t> bytes) {
  // The size is tested first because std::equal reads two bytes regardless; an empty or one-byte
  // span gives false.
  return bytes.size() >= kModuleSignature.size() && std::equal(kModuleSignature.begin(), kModuleSignature.end(), bytes.begin());
}

}  // namespace herd
