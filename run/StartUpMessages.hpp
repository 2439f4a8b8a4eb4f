#pragma once
#include <cstdint>
#include <string_view>

namespace herd {

// The only messages with words; written to standard output without a line end.
inline constexpr std::string_view kRequiresDosMessage = "Requires DOS #2.XX/3.XX";
inline constexpr std::string_view kTooBigMessage = "Program too big to fit in memory";
inline constexpr std::string_view kMissingCoprocessorMessage = "Missing numeric co-processor";

}  // namespace herd
