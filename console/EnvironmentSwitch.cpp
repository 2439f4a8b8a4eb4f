/*
 * Scans the environment strings in order for a named switch; the other readers here are built on
 * that scan.
 */
#include "console/EnvironmentSwitch.hpp"

namespace herd {

Switch readSwitch(std::span<const char* const> environment, std::string_view name) {
  for (const char* entry : environment) {
    if (entry == nullptr) continue;
    std::string_view s(entry);
    // The length test guarantees that a character follows the name. For "HERC", "HERCULES=Y"
    // passes here but stops at the separator test, on 'U'.
    if (s.size() <= name.size() || s.substr(0, name.size()) != name) continue;
    const char separator = s[name.size()];
    if (separator != '=' && separator != ' ') continue;
    // An empty value also ends the search: "HERC=" ahead of "HERC=Y" gives NotSet.
    if (s.size() == name.size() + 1) return Switch::NotSet;
    switch (s[name.size() + 1]) {
      case 'Y': case 'y': case 'T': case 't': return Switch::Yes;
      case 'N': case 'n': case 'F': case 'f': return Switch::No;
      default: return Switch::NotSet;
    }
  }
  return Switch::NotSet;
}

bool coprocessorInUse(std::span<const char* const> environment) {
  return readSwitch(environment, "87") != Switch::No;
}

AdapterSettings readAdapterSettings(std::span<const char* const> environment) {
  return AdapterSettings{readSwitch(environment, "CGASNOWCHK"), readSwitch(environment, "HERC"),
                         readSwitch(environment, "HINCOLOR")};
}

}  // namespace herd
