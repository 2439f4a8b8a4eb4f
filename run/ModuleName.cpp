/*
 * Cuts the name before looking for an extension, so the result can reach 259 bytes: 255 kept and
 * four appended.
 */
#include "run/ModuleName.hpp"

#include <algorithm>

namespace herd {
namespace {

constexpr std::size_t kExtensionLookBytes = 4;
constexpr char kFullStop = '.';
constexpr char kBackslash = '\\';

}  // namespace

std::string completeModuleName(Text name) {
  std::string completed(name.substr(0, kMaxModuleNameLength));
  const std::size_t look = std::min(completed.size(), kExtensionLookBytes);
  // "A.LONG" becomes "A.LONG.TBC", as its full stop lies before the last four bytes.
  for (std::size_t i = 0; i < look; ++i) {
    const char c = completed[completed.size() - 1 - i];
    if (c == kFullStop) return completed;
    if (c == kBackslash) break;
  }
  completed.append(kDefaultModuleExtension);
  return completed;
}

}  // namespace herd
