#pragma once
// One UTF-8 character read a byte at a time. Only well-formed UTF-8 is a
// character: no overlong form, no surrogate, nothing above U+10FFFF; each
// continuation byte must lie in the range the bytes before it allow.
#include <cstdint>

namespace herd {

class Utf8Character {
 public:
  // Starts a character at the byte `lead` (128 or above); false for a byte
  // that no character starts with.
  bool start(std::uint8_t lead) {
    nextLow_ = 0x80;
    nextHigh_ = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
      bytesLeft_ = 1;
      value_ = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      bytesLeft_ = 2;
      value_ = lead & 0x0fu;
      if (lead == 0xe0) nextLow_ = 0xa0;
      if (lead == 0xed) nextHigh_ = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      bytesLeft_ = 3;
      value_ = lead & 0x07u;
      if (lead == 0xf0) nextLow_ = 0x90;
      if (lead == 0xf4) nextHigh_ = 0x8f;
    } else {
      bytesLeft_ = 0;
      return false;
    }
    return true;
  }
  // Takes the next byte; false when it cannot continue the character (the
  // bytes taken so far are no character then).
  bool next(std::uint8_t byte) {
    if (byte < nextLow_ || byte > nextHigh_) return false;
    value_ = (value_ << 6) | (byte & 0x3fu);
    nextLow_ = 0x80;
    nextHigh_ = 0xbf;
    --bytesLeft_;
    return true;
  }
  bool complete() const { return bytesLeft_ == 0; }
  char32_t value() const { return value_; }
  void reset() { bytesLeft_ = 0; }

 private:
  char32_t value_ = 0;
  int bytesLeft_ = 0;
  std::uint8_t nextLow_ = 0x80;
  std::uint8_t nextHigh_ = 0xbf;
};

}  // namespace herd
