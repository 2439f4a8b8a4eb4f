#pragma once
#include <array>
#include <cstdint>

namespace herd {

// The one reply line of a program, reused by every prompt.
struct ReplyBuffer {
  static constexpr std::size_t kCapacity = 255;
  // The characters, then a terminator byte 0 once the reply is complete.
  // A reply may itself hold bytes 0, so `length` is what counts.
  std::array<std::uint8_t, kCapacity + 1> characters{};
  std::size_t length = 0;
  // Where the number scanner goes on, and how many characters are left.
  std::size_t readPosition = 0;
  std::size_t remaining = 0;
};

}  // namespace herd
