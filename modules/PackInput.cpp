/*
 * Turns number words into range-checked integers, and a text of such words into the padded bytes
 * of a relocation list; the list takes each word through the number parser, so one bad word ends
 * it with PackFailure.
 */
#include "modules/PackInput.hpp"

#include <sstream>

#include "base/LittleEndian.hpp"
#include "run/ModuleHeader.hpp"

namespace herd {

std::uint64_t parsePackNumber(const std::string& text, std::uint64_t largest, const std::string& what) {
  // A bare "0x" stays decimal and is refused for its 'x'.
  const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hexadecimal ? text.substr(2) : text;
  std::size_t used = 0;
  unsigned long long value = 0;
  try {
    value = std::stoull(digits, &used, hexadecimal ? 16 : 10);
  } catch (const std::exception&) {
    // A number past 64 bits has only valid digits and leaves value at 0, so this zero count is
    // what gets it refused.
    used = 0;
  }
  // Every character a digit of the base: std::stoull alone would also take a
  // sign, leading blanks and, in base 16, a second "0x".
  const bool onlyDigits = digits.find_first_not_of(hexadecimal ? "0123456789abcdefABCDEF" : "0123456789") ==
                          std::string::npos;
  if (digits.empty() || !onlyDigits || used != digits.size() || value > largest)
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
  // Counted before the padding, which would otherwise pass for places: 6 bytes give 2.
  count = static_cast<std::uint32_t>(list.size() / kRelocationEntrySize);
  list.resize(relocationListBytes(count), 0);
  return list;
}

}  // namespace herd
