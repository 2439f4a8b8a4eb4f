#include "modules/PackInput.hpp"

#include <cctype>
#include <sstream>

#include "run/LittleEndian.hpp"
#include "run/ModuleHeader.hpp"

namespace herd {

std::uint64_t parsePackNumber(const std::string& text, std::uint64_t largest, const std::string& what) {
  const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hexadecimal ? text.substr(2) : text;
  std::size_t used = 0;
  unsigned long long value = 0;
  try {
    value = std::stoull(digits, &used, hexadecimal ? 16 : 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (digits.empty() || used != digits.size() || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
      value > largest)
    throw PackFailure(what + " \"" + text + "\" is not a number from 0 to " + std::to_string(largest));
  return value;
}

std::vector<std::uint8_t> relocationList(std::string_view text, std::uint32_t& count) {
  std::istringstream places{std::string(text)};
  std::vector<std::uint8_t> list;
  std::string word;
  while (places >> word) {
    const auto place = static_cast<std::uint32_t>(parsePackNumber(word, kLargestRelocationPlace, "relocation place"));
    appendLittleEndian(list, kRelocationEntrySize, place);
  }
  count = static_cast<std::uint32_t>(list.size() / kRelocationEntrySize);
  list.resize(relocationListBytes(count), 0);
  return list;
}

}  // namespace herd
