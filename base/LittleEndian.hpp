#pragma once
// Numbers as little-endian bytes: the module file and the hand-over state
// store every number this way.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace herd {

// The number held by `width` bytes from `at`; the caller makes sure they lie
// inside `bytes`.
inline std::uint64_t readLittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
  return value;
}

inline void writeLittleEndian(std::span<std::uint8_t> bytes, std::size_t at, std::size_t width, std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void appendLittleEndian(std::vector<std::uint8_t>& out, std::size_t width, std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace herd
