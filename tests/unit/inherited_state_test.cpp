/*
 * Checks that a run's state survives being encoded to bytes and decoded again, and that damaged or
 * out-of-range bytes are refused. The tests start from one fully filled state. Some change a field
 * before encoding it, which reaches the values the struct can hold. Others overwrite bytes after
 * encoding, which reaches those it cannot, such as a flag of 2 or a length beyond the end. A
 * refusal is an empty optional from decodeInheritedState.
 */
#include "run/InheritedState.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CaseNames.hpp"
#include "run/MemoryLimits.hpp"

namespace herd {
namespace {

// A state with every field away from its default, so that a field the
// codec dropped or swapped shows in the round trip.
InheritedState fullState() {
  InheritedState s;
  s.run.breakRequest = true;
  s.run.pendingNumericError = 6;
  s.run.errorNumber = 53;
  // Four different bytes, so that a lost or reordered byte changes the number.
  s.run.failingPosition = 0x01020304;
  s.run.startDisplayMode = 40;
  s.run.exitCode = 9;
  s.run.handOverStart = true;
  s.moduleFlags = 0xC001;
  s.memoryHeld = kProgramMemory - 3;
  s.coprocessorInUse = false;
  // The two values of a cell follow from its place: row 1, column 2 holds 13 and 252. The first
  // also tells rows from columns, since row 1, column 0 gives 11 and row 0, column 1 gives 1.
  // Larger sums wrap to a byte through the cast.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kMaxColumns; ++c)
      s.console.cells[r][c] = Cell{static_cast<std::uint8_t>(r * 11 + c), static_cast<std::uint8_t>(255 - r - c)};
  // Column 40 is the last one a width of 40 accepts, so the full state already stands on that
  // limit.
  s.console.width = 40;
  s.console.row = 24;
  s.console.column = 40;
  s.console.deferredScroll = true;
  s.console.attribute = 0x9E;
  s.console.cursorShown = true;
  s.launchTerminalState = {0, 255, 17, 42};
  s.keys.keys = {characterKey('A'), kEnterKey, kBackspaceKey, kLeftArrowKey, kEscapeKey, characterKey(0)};
  s.keys.partialSequence = "\x1b[1;";
  s.keys.queryAnswersDue = 2;
  // Needs more than 32 bits, so a time cut to four bytes would come back different.
  s.keys.querySentAtMs = 0x123456789;
  s.parts.data = {7, 0, 7};
  s.parts.constants = {'K', 'E', 'Y'};
  return s;
}

TEST(InheritedState, EveryFieldSurvivesTheRoundTrip) {
  const InheritedState s = fullState();
  const auto decoded = decodeInheritedState(encodeInheritedState(s));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, s);
}

TEST(InheritedState, EveryTruncationAndATrailingByteAreRefused) {
  const std::vector<std::uint8_t> bytes = encodeInheritedState(fullState());
  // Starts at 0, so the empty input is among the cuts. An assertion ends the test at the first cut
  // accepted, as the later ones would repeat the message.
  for (std::size_t n = 0; n < bytes.size(); ++n)
    ASSERT_FALSE(decodeInheritedState(std::span(bytes).first(n)).has_value()) << "cut to " << n << " bytes";
  std::vector<std::uint8_t> longer = bytes;
  // The state before this byte is complete, so a decoder that stops after its last field would
  // accept it; the decoder has to check that nothing is left over.
  longer.push_back(0);
  EXPECT_FALSE(decodeInheritedState(longer).has_value());
}

struct ForgedByte {
  const char* what;
  std::size_t offset;
  std::uint8_t value;
};

class InheritedStateForgedHeader : public ::testing::TestWithParam<ForgedByte> {};

// The magic number is the first four bytes, the layout version the next two.
TEST_P(InheritedStateForgedHeader, IsRefused) {
  std::vector<std::uint8_t> bytes = encodeInheritedState(fullState());
  // at() throws when the offset lies outside the encoding, where plain indexing would write past
  // its end.
  bytes.at(GetParam().offset) = GetParam().value;
  EXPECT_FALSE(decodeInheritedState(bytes).has_value()) << GetParam().what;
}

// Offset 5 is forged on its own, so that a check of just the byte at offset 4 would show up here.
INSTANTIATE_TEST_SUITE_P(Table, InheritedStateForgedHeader,
                         ::testing::Values(ForgedByte{"magic, first byte", 0, 'h'},
                                           ForgedByte{"magic, last byte", 3, 0},
                                           ForgedByte{"version 2", 4, 2}, ForgedByte{"version 0", 4, 0},
                                           ForgedByte{"version 0x0101", 5, 1}),
    herd::test::CaseNamedBy<&ForgedByte::what>());

struct FieldCase {
  const char* what;
  std::function<void(InheritedState&)> change;
  bool accepted;
};

class InheritedStateFieldRange : public ::testing::TestWithParam<FieldCase> {};

// The encoder has to write out-of-range values as they are, because the refusal is the decoder's
// part.
TEST_P(InheritedStateFieldRange, AcceptsOnlyValuesInRange) {
  InheritedState s = fullState();
  GetParam().change(s);
  const auto decoded = decodeInheritedState(encodeInheritedState(s));
  EXPECT_EQ(decoded.has_value(), GetParam().accepted) << GetParam().what;
  // An accepted value must also come back unchanged; a decoder that clamped it into range would
  // fail here.
  if (decoded) {
    EXPECT_EQ(*decoded, s) << GetParam().what;
  }
}

// Where two fields limit each other, a case sets both, so that one rule alone decides. Width 39
// comes with column 1 because the full state's column 40 would be refused for its own sake. Width
// 65616 would read as a valid 80 if it were cut to 16 bits. The data may be as long as the memory
// held, 4096 bytes here, but not one byte longer.
std::vector<FieldCase> fieldCases() {
  return {
      {"width 80, column 80", [](auto& s) { s.console.width = 80; s.console.column = 80; }, true},
      {"width 40, column 41", [](auto& s) { s.console.width = 40; s.console.column = 41; }, false},
      {"width 80, column 81", [](auto& s) { s.console.width = 80; s.console.column = 81; }, false},
      {"width 39", [](auto& s) { s.console.width = 39; s.console.column = 1; }, false},
      {"width 0", [](auto& s) { s.console.width = 0; }, false},
      {"width 65616 (80 modulo 65536)", [](auto& s) { s.console.width = 65616; }, false},
      {"column 0", [](auto& s) { s.console.column = 0; }, false},
      {"column -1", [](auto& s) { s.console.column = -1; }, false},
      {"row 1", [](auto& s) { s.console.row = 1; }, true},
      {"row 25", [](auto& s) { s.console.row = 25; }, true},
      {"row 0", [](auto& s) { s.console.row = 0; }, false},
      {"row 26", [](auto& s) { s.console.row = 26; }, false},
      {"start display mode 80", [](auto& s) { s.run.startDisplayMode = 80; }, true},
      {"start display mode 7", [](auto& s) { s.run.startDisplayMode = 7; }, false},
      {"memory held at the cap", [](auto& s) { s.memoryHeld = kProgramMemory; }, true},
      {"memory held above the cap", [](auto& s) { s.memoryHeld = kProgramMemory + 1; }, false},
      {"key kind F12", [](auto& s) { s.keys.keys.push_back(functionKey(12)); }, true},
      {"key kind past F12", [](auto& s) {
         // No enumerator lies past the last kind, so the value is made by a cast.
         s.keys.keys.push_back(Key{static_cast<KeyKind>(static_cast<int>(kLastKeyKind) + 1), 0});
       }, false},
      {"data filling the memory held", [](auto& s) { s.memoryHeld = 4096; s.parts.data.assign(4096, 'd'); }, true},
      {"data beyond the memory held", [](auto& s) { s.memoryHeld = 4096; s.parts.data.assign(4097, 'd'); }, false},
      {"constants filling the text space", [](auto& s) { s.parts.constants.assign(kTextSpace, 'c'); }, true},
      {"constants beyond the text space", [](auto& s) { s.parts.constants.assign(kTextSpace + 1, 'c'); }, false},
      {"a partial sequence no decoder keeps", [](auto& s) { s.keys.partialSequence.assign(4097, '['); }, false},
      {"both query answers due", [](auto& s) { s.keys.queryAnswersDue = 3; }, true},
      {"a query answer no query asks for", [](auto& s) { s.keys.queryAnswersDue = 4; }, false},
      {"a launch state no terminal has", [](auto& s) { s.launchTerminalState.assign(64 * 1024 + 1, 1); }, false},
      {"everything empty", [](auto& s) { s.keys = {}; s.parts = {}; s.launchTerminalState = {}; }, true},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, InheritedStateFieldRange, ::testing::ValuesIn(fieldCases()),
    herd::test::CaseNamedBy<&FieldCase::what>());

// Where two encodings first differ: the offset of the field that the change
// touched, found without the test knowing the layout.
std::size_t firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // The bounds stop the search at the end of the shorter encoding. For 01 05 09 and 01 06 09 the
  // result is 1; for equal encodings it is their size, which the caller has to rule out.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// Serves for bytes the encoder cannot be made to write: a bool has no value 2, and a count follows
// from the contents.
struct ForgedField {
  const char* what;
  std::function<void(InheritedState&)> change;  // touches the field's first byte
  std::vector<std::uint8_t> forged;             // written from there on
};

class InheritedStateForgedField : public ::testing::TestWithParam<ForgedField> {};

TEST_P(InheritedStateForgedField, IsRefused) {
  InheritedState base = fullState();
  const std::vector<std::uint8_t> bytes = encodeInheritedState(base);
  GetParam().change(base);
  std::vector<std::uint8_t> forged = bytes;
  const std::size_t at = firstDifference(bytes, encodeInheritedState(base));
  // If the change made no difference, the offset would be the size of the encoding, and the copy
  // below would write past the end.
  ASSERT_LE(at + GetParam().forged.size(), forged.size()) << GetParam().what;
  // Written into the untouched encoding, so that the forged field is all that differs from a valid
  // state.
  std::copy(GetParam().forged.begin(), GetParam().forged.end(), forged.begin() + static_cast<std::ptrdiff_t>(at));
  EXPECT_FALSE(decodeInheritedState(forged).has_value()) << GetParam().what;
}

// A change to a flag has to give the opposite of the full state's value, or the encodings would
// not differ. That is why coprocessorInUse becomes true while the other flags become false.
// Removing one element alters the stored length, from 6 keys to 5 for instance, and the four bytes
// of 0xFF then go in where that length first differs.
std::vector<ForgedField> forgedFields() {
  const std::vector<std::uint8_t> two{2};
  const std::vector<std::uint8_t> huge{0xFF, 0xFF, 0xFF, 0xFF};
  return {
      {"break request 2", [](auto& s) { s.run.breakRequest = false; }, two},
      {"hand-over start 2", [](auto& s) { s.run.handOverStart = false; }, two},
      {"coprocessor in use 2", [](auto& s) { s.coprocessorInUse = true; }, two},
      {"deferred scroll 2", [](auto& s) { s.console.deferredScroll = false; }, two},
      {"cursor shown 2", [](auto& s) { s.console.cursorShown = false; }, two},
      {"a key count past the end", [](auto& s) { s.keys.keys.pop_back(); }, huge},
      {"a data length past the end", [](auto& s) { s.parts.data.pop_back(); }, huge},
      {"a constants length past the end", [](auto& s) { s.parts.constants.pop_back(); }, huge},
      {"a launch state length past the end", [](auto& s) { s.launchTerminalState.pop_back(); }, huge},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, InheritedStateForgedField, ::testing::ValuesIn(forgedFields()),
    herd::test::CaseNamedBy<&ForgedField::what>());

}  // namespace
}  // namespace herd
