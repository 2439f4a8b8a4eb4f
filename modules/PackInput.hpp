#pragma once
// What herd-modpack reads from its command line and its relocation file:
// numbers, and the list of places as the module file holds it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace herd {

// Every input herd-modpack refuses, with the words it prints.
struct PackFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest place a relocation entry's 3 bytes hold.
inline constexpr std::uint32_t kLargestRelocationPlace = (1u << 24) - 1;

// Decimal, or hexadecimal after 0x or 0X; a leading 0 is no octal mark, and
// nothing else (no sign, no blank, no second prefix) is part of a number.
// Throws PackFailure, naming `what`, for anything else or a value above
// `largest`.
std::uint64_t parsePackNumber(const std::string& text, std::uint64_t largest, const std::string& what);

// The places in `text`, numbers as above separated by white space, as the
// module file holds them: 3 bytes per place, little-endian, padded with zeros
// to a whole unit. `count` is the number of places. Throws PackFailure for a
// word that is not a place.
std::vector<std::uint8_t> relocationList(std::string_view text, std::uint32_t& count);

}  // namespace herd
