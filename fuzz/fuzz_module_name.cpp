// Module-name completion on any bytes. Checked against the rule put another
// way: the result is the name cut to 255 bytes, with ".TBC" added unless the
// last full stop among the cut name's last four bytes comes after the last
// backslash among them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "run/ModuleName.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string completed = herd::completeModuleName(name);

  const std::string cut = name.substr(0, herd::kMaxModuleNameLength);
  const std::string_view tail = std::string_view(cut).substr(cut.size() - std::min<std::size_t>(cut.size(), 4));
  const std::size_t stop = tail.rfind('.');
  const std::size_t backslash = tail.rfind('\\');
  const bool kept = stop != std::string_view::npos && (backslash == std::string_view::npos || stop > backslash);
  require(completed == (kept ? cut : cut + std::string(herd::kDefaultModuleExtension)));
  return 0;
}
