#pragma once
#include <cstdint>
#include <string>

namespace herd {

// How the error report writes a number: one sign character (a blank for zero
// and positive numbers, '-' for negative ones), the decimal digits without
// leading zeros (a single 0 for zero), then one blank. Error 53 reads " 53 ".
std::string numberText(std::int64_t value);

}  // namespace herd
