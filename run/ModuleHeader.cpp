#include "run/ModuleHeader.hpp"

#include <algorithm>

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

template <typename T>
T readLittleEndian(std::span<const std::uint8_t, kModuleHeaderSize> bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint32_t{bytes[at + i]} << (8 * i);
  return static_cast<T>(v);
}

template <typename T>
void writeLittleEndian(ModuleHeaderBytes& bytes, std::size_t at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<std::uint8_t>(std::uint32_t{value} >> (8 * i));
}

}  // namespace

ModuleHeader parseModuleHeader(std::span<const std::uint8_t, kModuleHeaderSize> bytes) {
  ModuleHeader h;
  h.signature = {bytes[kSignatureAt], bytes[kSignatureAt + 1]};
  h.format = readLittleEndian<std::uint16_t>(bytes, kFormatAt);
  h.runtimeVersion = readLittleEndian<std::uint16_t>(bytes, kRuntimeVersionAt);
  h.runtimeEdition = readLittleEndian<std::uint8_t>(bytes, kRuntimeEditionAt);
  h.flags = readLittleEndian<std::uint16_t>(bytes, kFlagsAt);
  h.compatibilityStamp = readLittleEndian<std::uint16_t>(bytes, kCompatibilityStampAt);
  h.codeSize = readLittleEndian<std::uint32_t>(bytes, kCodeSizeAt);
  h.dataSize = readLittleEndian<std::uint32_t>(bytes, kDataSizeAt);
  h.constantsSize = readLittleEndian<std::uint32_t>(bytes, kConstantsSizeAt);
  h.relocationCount = readLittleEndian<std::uint32_t>(bytes, kRelocationCountAt);
  h.memoryNeeded = readLittleEndian<std::uint32_t>(bytes, kMemoryNeededAt);
  return h;
}

ModuleHeaderBytes serializeModuleHeader(const ModuleHeader& h) {
  ModuleHeaderBytes bytes{};
  bytes[kSignatureAt] = h.signature[0];
  bytes[kSignatureAt + 1] = h.signature[1];
  writeLittleEndian(bytes, kFormatAt, h.format);
  writeLittleEndian(bytes, kRuntimeVersionAt, h.runtimeVersion);
  writeLittleEndian(bytes, kRuntimeEditionAt, h.runtimeEdition);
  writeLittleEndian(bytes, kFlagsAt, h.flags);
  writeLittleEndian(bytes, kCompatibilityStampAt, h.compatibilityStamp);
  writeLittleEndian(bytes, kCodeSizeAt, h.codeSize);
  writeLittleEndian(bytes, kDataSizeAt, h.dataSize);
  writeLittleEndian(bytes, kConstantsSizeAt, h.constantsSize);
  writeLittleEndian(bytes, kRelocationCountAt, h.relocationCount);
  writeLittleEndian(bytes, kMemoryNeededAt, h.memoryNeeded);
  return bytes;
}

bool startsWithModuleSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kModuleSignature.size() && std::equal(kModuleSignature.begin(), kModuleSignature.end(), bytes.begin());
}

}  // namespace herd
