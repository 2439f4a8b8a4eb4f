#pragma once
// Yes/no switches read from the raw environment strings ("NAME=VALUE").
#include <span>
#include <string_view>

namespace herd {

enum class Switch { NotSet, Yes, No };

// A variable counts only if its name matches exactly and is followed by "="
// or a blank; the first character after that decides, in either case: Y or T
// yes, N or F no; anything else, or nothing, leaves it not set. The first
// string that counts decides.
Switch readSwitch(std::span<const char* const> environment, std::string_view name);

// The three display-adapter settings, read when the console opens. Nothing is
// driven by them on a terminal; they are kept for what a module may ask.
struct AdapterSettings {
  Switch cgaSnowCheck = Switch::NotSet;  // "CGASNOWCHK"
  Switch hercules = Switch::NotSet;      // "HERC"
  Switch herculesInColor = Switch::NotSet;  // "HINCOLOR"
};

AdapterSettings readAdapterSettings(std::span<const char* const> environment);

// Whether a numeric coprocessor counts as in use: one is present on every
// machine this runs on, so only "87" set to no takes it out of use.
bool coprocessorInUse(std::span<const char* const> environment);

}  // namespace herd
