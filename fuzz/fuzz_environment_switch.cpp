// The yes/no switches over any environment. The first byte picks the name:
// one of the four the runtime reads, or (high bit set) a name of up to 7
// bytes taken from the input, ending early at a NUL; the rest, split at each NUL, are the
// environment strings, a string of one 0xFF byte standing for a null entry.
// Checked: the answer agrees with a plain reference, strings after the one
// that decides change nothing, a "NAME=Y" put first decides, and the
// coprocessor and adapter readings are the named switches.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/EnvironmentSwitch.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::array<std::string_view, 4> kNames{"87", "CGASNOWCHK", "HERC", "HINCOLOR"};

// The rule in words: the first string that is the name, then "=" or a blank,
// decides by the letter after it (Y/T yes, N/F no, either case).
herd::Switch reference(const std::vector<const char*>& environment, std::string_view name, std::size_t& decidedBy) {
  for (decidedBy = 0; decidedBy < environment.size(); ++decidedBy) {
    if (environment[decidedBy] == nullptr) continue;
    const std::string s = environment[decidedBy];
    if (s.rfind(name, 0) != 0 || s.size() == name.size()) continue;
    if (s[name.size()] != '=' && s[name.size()] != ' ') continue;
    const std::string_view rest = std::string_view(s).substr(name.size() + 1);
    if (rest.empty()) return herd::Switch::NotSet;
    if (std::string_view("YyTt").find(rest[0]) != std::string_view::npos) return herd::Switch::Yes;
    if (std::string_view("NnFf").find(rest[0]) != std::string_view::npos) return herd::Switch::No;
    return herd::Switch::NotSet;
  }
  return herd::Switch::NotSet;
}

herd::Switch read(const std::vector<const char*>& environment, std::string_view name) {
  return herd::readSwitch(std::span<const char* const>(environment.data(), environment.size()), name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view rest = input;
  std::string name;
  if ((data[0] & 0x80) != 0) {
    name = rest.substr(0, std::min<std::size_t>(data[0] & 0x07, rest.find('\0')));
    rest.remove_prefix(name.size());
  } else {
    name = kNames[data[0] % kNames.size()];
  }

  std::vector<std::string> strings;
  for (std::size_t from = 0;;) {
    const std::size_t nul = rest.find('\0', from);
    strings.emplace_back(rest.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
    if (nul == std::string_view::npos) break;
    from = nul + 1;
  }
  std::vector<const char*> environment;
  for (const std::string& s : strings) environment.push_back(s == "\xFF" ? nullptr : s.c_str());

  std::size_t decidedBy = 0;
  const herd::Switch answer = read(environment, name);
  require(answer == reference(environment, name, decidedBy));

  if (decidedBy < environment.size()) {
    const std::vector<const char*> upToDecider(environment.begin(), environment.begin() + decidedBy + 1);
    require(read(upToDecider, name) == answer);
  }
  const std::string yes = name + "=Y";
  std::vector<const char*> yesFirst{yes.c_str()};
  yesFirst.insert(yesFirst.end(), environment.begin(), environment.end());
  require(read(yesFirst, name) == herd::Switch::Yes);

  const std::span<const char* const> all(environment.data(), environment.size());
  require(herd::coprocessorInUse(all) == (read(environment, "87") != herd::Switch::No));
  const herd::AdapterSettings adapter = herd::readAdapterSettings(all);
  require(adapter.cgaSnowCheck == read(environment, "CGASNOWCHK"));
  require(adapter.hercules == read(environment, "HERC"));
  require(adapter.herculesInColor == read(environment, "HINCOLOR"));
  return 0;
}
