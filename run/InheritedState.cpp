// The hand-over state as bytes. Every number is little-endian; the layout,
// in order:
//
//   magic "HRDS" (4 bytes), layout version (u16, 1)
//   run values: break request (u8 0/1), pending numeric error (u16),
//     error number (u16), failing position (u32), start display mode
//     (u8, 40 or 80), exit code (u8), hand-over start (u8 0/1)
//   module flags (u16), memory held (u64), coprocessor in use (u8 0/1)
//   console: width (u16, 40 or 80), row (u16, 1-25), column (u16, 1-width),
//     deferred scroll (u8 0/1), attribute (u8), cursor shown (u8 0/1),
//     then all 25 x 80 cells as character, attribute
//   launch terminal state: length (u32), bytes
//   keys: count (u32), then kind (u8) and code (u8) per key
//   partial escape sequence: length (u32), bytes
//   cursor query: answers still due (u8, bits 0-1), sent at (u64,
//     steady clock milliseconds)
//   data part length (u32, at most the memory held), constants part length
//     (u32, at most the text space), then the data part's bytes and the
//     constants' bytes
//
// and nothing after it. The parts come last, their lengths before them, so
// that the hand-over writes everything before them and then copies them
// from the module file as they lie there, one after the other. A decoder that finds anything else refuses the whole
// state: a module never continues on a state it cannot trust.
#include "run/InheritedState.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "base/LittleEndian.hpp"
#include "run/MemoryLimits.hpp"

namespace herd {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'H', 'R', 'D', 'S'};
constexpr std::uint16_t kLayoutVersion = 1;

constexpr std::uint64_t kMaxMemoryHeld = kProgramMemory;
// The cursor report and the device attributes.
constexpr std::uint8_t kMaxQueryAnswersDue = 3;
constexpr std::size_t kMaxConstantsBytes = kTextSpace;

class StateWriter {
 public:
  // Room for `expected` bytes from the start: the head is written without
  // growing its buffer on the way.
  explicit StateWriter(std::size_t expected) { out_.reserve(expected); }
  void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void u8(std::uint8_t v) { out_.push_back(v); }
  void flag(bool v) { u8(v ? 1 : 0); }
  void u16(std::uint16_t v) { unsignedValue(v, 2); }
  void u32(std::uint32_t v) { unsignedValue(v, 4); }
  void u64(std::uint64_t v) { unsignedValue(v, 8); }
  // A console coordinate; a value that a 16-bit field cannot hold is written
  // as 0xFFFF, which no decoder accepts, rather than wrapped into range.
  void coordinate(int v) {
    u16(v < 0 || v > std::numeric_limits<std::uint16_t>::max() ? std::numeric_limits<std::uint16_t>::max()
                                                                : static_cast<std::uint16_t>(v));
  }
  void length(std::size_t n) {
    u32(n > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                      : static_cast<std::uint32_t>(n));
  }
  template <typename Bytes>
  void lengthPrefixed(const Bytes& b) {
    length(b.size());
    for (auto c : b) u8(static_cast<std::uint8_t>(c));
  }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  void unsignedValue(std::uint64_t v, std::size_t width) { appendLittleEndian(out_, width, v); }
  std::vector<std::uint8_t> out_;
};

// Reads fields in order; the first read past the end, or a value out of its
// range, makes the reader fail for good, and every later read gives zero.
class StateReader {
 public:
  explicit StateReader(std::span<const std::uint8_t> in) : in_(in) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == in_.size(); }
  void refuse() { ok_ = false; }

  std::uint8_t u8() { return static_cast<std::uint8_t>(unsignedValue(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(unsignedValue(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(unsignedValue(4)); }
  std::uint64_t u64() { return unsignedValue(8); }
  bool flag() {
    std::uint8_t v = u8();
    if (v > 1) refuse();
    return v == 1;
  }
  // A length that must be at most `cap` and at most what is left, counted in
  // items of `itemSize` bytes.
  std::size_t length(std::size_t cap, std::size_t itemSize = 1) {
    std::uint32_t n = u32();
    if (!ok_ || n > cap || n > (in_.size() - pos_) / itemSize) {
      refuse();
      return 0;
    }
    return n;
  }
  std::span<const std::uint8_t> bytes(std::size_t n) {
    if (!ok_ || n > in_.size() - pos_) {
      refuse();
      return {};
    }
    auto b = in_.subspan(pos_, n);
    pos_ += n;
    return b;
  }

 private:
  std::uint64_t unsignedValue(std::size_t width) {
    auto b = bytes(width);
    return readLittleEndian(b, 0, b.size());
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

void writeConsole(StateWriter& w, const ConsoleState& c) {
  w.coordinate(c.width);
  w.coordinate(c.row);
  w.coordinate(c.column);
  w.flag(c.deferredScroll);
  w.u8(c.attribute);
  w.flag(c.cursorShown);
  for (const auto& row : c.cells) {
    for (const Cell& cell : row) {
      w.u8(cell.character);
      w.u8(cell.attribute);
    }
  }
}

void readConsole(StateReader& r, ConsoleState& c) {
  c.width = r.u16();
  c.row = r.u16();
  c.column = r.u16();
  c.deferredScroll = r.flag();
  c.attribute = r.u8();
  c.cursorShown = r.flag();
  if (c.width != kNarrowColumns && c.width != kMaxColumns) r.refuse();
  if (c.row < 1 || c.row > kRows) r.refuse();
  if (c.column < 1 || c.column > c.width) r.refuse();
  for (auto& row : c.cells) {
    for (Cell& cell : row) {
      cell.character = r.u8();
      cell.attribute = r.u8();
    }
  }
}

void readKeys(StateReader& r, KeyboardState& k) {
  std::size_t count = r.length(kMaxKeys, 2);
  k.keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t kind = r.u8();
    std::uint8_t code = r.u8();
    if (kind > static_cast<std::uint8_t>(kLastKeyKind)) r.refuse();
    k.keys.push_back(Key{static_cast<KeyKind>(kind), code});
  }
  auto partial = r.bytes(r.length(kMaxPartialSequenceBytes));
  k.partialSequence.assign(partial.begin(), partial.end());
  k.queryAnswersDue = r.u8();
  if (k.queryAnswersDue > kMaxQueryAnswersDue) r.refuse();
  k.querySentAtMs = static_cast<std::int64_t>(r.u64());
}

std::vector<std::uint8_t> readPart(StateReader& r, std::size_t cap) {
  auto b = r.bytes(r.length(cap));
  return {b.begin(), b.end()};
}

}  // namespace

std::vector<std::uint8_t> encodeInheritedStateHead(const InheritedState& state, std::uint64_t dataLength,
                                                   std::uint64_t constantsLength) {
  // Most of it is the console's cells, a character and an attribute each.
  constexpr std::size_t kFixedFieldsBytes = 128;
  StateWriter w(kFixedFieldsBytes + std::size_t{kRows} * kMaxColumns * 2 + state.launchTerminalState.size() +
                state.keys.keys.size() * 2 + state.keys.partialSequence.size());
  w.bytes(kMagic);
  w.u16(kLayoutVersion);

  const RunStateValues& run = state.run;
  w.flag(run.breakRequest);
  w.u16(run.pendingNumericError);
  w.u16(run.errorNumber);
  w.u32(run.failingPosition);
  w.u8(run.startDisplayMode);
  w.u8(run.exitCode);
  w.flag(run.handOverStart);

  w.u16(state.moduleFlags);
  w.u64(state.memoryHeld);
  w.flag(state.coprocessorInUse);
  writeConsole(w, state.console);
  w.lengthPrefixed(state.launchTerminalState);

  w.length(state.keys.keys.size());
  for (const Key& key : state.keys.keys) {
    w.u8(static_cast<std::uint8_t>(key.kind));
    w.u8(key.code);
  }
  w.lengthPrefixed(state.keys.partialSequence);
  w.u8(state.keys.queryAnswersDue);
  w.u64(static_cast<std::uint64_t>(state.keys.querySentAtMs));
  w.length(dataLength);
  w.length(constantsLength);
  return w.take();
}


std::vector<std::uint8_t> encodeInheritedState(const InheritedState& state) {
  std::vector<std::uint8_t> bytes =
      encodeInheritedStateHead(state, state.parts.data.size(), state.parts.constants.size());
  bytes.insert(bytes.end(), state.parts.data.begin(), state.parts.data.end());
  bytes.insert(bytes.end(), state.parts.constants.begin(), state.parts.constants.end());
  return bytes;
}

std::optional<InheritedState> decodeInheritedState(std::span<const std::uint8_t> bytes) {
  StateReader r(bytes);
  auto magic = r.bytes(kMagic.size());
  if (!r.ok() || !std::equal(magic.begin(), magic.end(), kMagic.begin())) return std::nullopt;
  if (r.u16() != kLayoutVersion) return std::nullopt;

  InheritedState state;
  RunStateValues& run = state.run;
  run.breakRequest = r.flag();
  run.pendingNumericError = r.u16();
  run.errorNumber = r.u16();
  run.failingPosition = r.u32();
  run.startDisplayMode = r.u8();
  run.exitCode = r.u8();
  run.handOverStart = r.flag();
  if (run.startDisplayMode != kNarrowColumns && run.startDisplayMode != kMaxColumns) r.refuse();

  state.moduleFlags = r.u16();
  state.memoryHeld = r.u64();
  if (state.memoryHeld > kMaxMemoryHeld) r.refuse();
  state.coprocessorInUse = r.flag();
  readConsole(r, state.console);
  state.launchTerminalState = readPart(r, kMaxLaunchStateBytes);
  readKeys(r, state.keys);
  // The data part lives in the memory the module's checks were made
  // against: no state carries more.
  const std::size_t dataLength = r.length(static_cast<std::size_t>(state.memoryHeld));
  const std::size_t constantsLength = r.length(kMaxConstantsBytes);
  const auto data = r.bytes(dataLength);
  state.parts.data.assign(data.begin(), data.end());
  const auto constants = r.bytes(constantsLength);
  state.parts.constants.assign(constants.begin(), constants.end());

  if (!r.ok() || !r.atEnd()) return std::nullopt;
  return state;
}

}  // namespace herd
