#include "platform/protocol/LaunchState.hpp"

#include <cstring>

#include "base/LittleEndian.hpp"

namespace herd {
namespace {

// A version byte, the terminal flag, the four flag words, the line
// discipline, the control characters and the two speed fields, each field as
// it is (the speed setters would add flags of their own), then the cursor's
// visibility and auto-wrap found (0 not known, 1 on, 2 off); words are little
// endian, so the bytes mean the same to every program of this runtime.
constexpr std::uint8_t kLaunchStateVersion = 2;
constexpr std::size_t kEncodedSize = 1 + 1 + 4 * 4 + 1 + NCCS + 2 * 4 + 2;

std::uint8_t foundByte(std::optional<bool> mode) { return !mode ? 0 : *mode ? 1 : 2; }

std::optional<bool> foundMode(std::uint8_t byte) {
  if (byte == 0) return std::nullopt;
  return byte == 1;
}

constexpr std::size_t kWordBytes = 4;

void putWord(std::vector<std::uint8_t>& out, std::uint32_t w) { appendLittleEndian(out, kWordBytes, w); }

std::uint32_t getWord(std::span<const std::uint8_t> bytes, std::size_t& at) {
  const auto w = static_cast<std::uint32_t>(readLittleEndian(bytes, at, kWordBytes));
  at += kWordBytes;
  return w;
}

}  // namespace

std::vector<std::uint8_t> encodeLaunchState(const LaunchState& state) {
  std::vector<std::uint8_t> out;
  out.reserve(kEncodedSize);
  out.push_back(kLaunchStateVersion);
  out.push_back(state.hadTerminal ? 1 : 0);
  const termios& m = state.modes;
  putWord(out, m.c_iflag);
  putWord(out, m.c_oflag);
  putWord(out, m.c_cflag);
  putWord(out, m.c_lflag);
  out.push_back(m.c_line);
  out.insert(out.end(), std::begin(m.c_cc), std::end(m.c_cc));
  putWord(out, m.c_ispeed);
  putWord(out, m.c_ospeed);
  out.push_back(foundByte(state.found.cursorVisible));
  out.push_back(foundByte(state.found.autoWrap));
  return out;
}

std::optional<LaunchState> decodeLaunchState(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kEncodedSize || bytes[0] != kLaunchStateVersion || bytes[1] > 1 ||
      bytes[kEncodedSize - 2] > 2 || bytes[kEncodedSize - 1] > 2)
    return std::nullopt;
  LaunchState state;
  state.hadTerminal = bytes[1] == 1;
  std::size_t at = 2;
  termios& m = state.modes;
  m.c_iflag = getWord(bytes, at);
  m.c_oflag = getWord(bytes, at);
  m.c_cflag = getWord(bytes, at);
  m.c_lflag = getWord(bytes, at);
  m.c_line = bytes[at++];
  std::memcpy(m.c_cc, bytes.data() + at, NCCS);
  at += NCCS;
  m.c_ispeed = getWord(bytes, at);
  m.c_ospeed = getWord(bytes, at);
  state.found.cursorVisible = foundMode(bytes[at++]);
  state.found.autoWrap = foundMode(bytes[at]);
  return state;
}

}  // namespace herd
