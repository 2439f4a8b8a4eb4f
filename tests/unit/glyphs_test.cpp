// The glyph table against the standard IBM437 mapping: the upper half is
// checked against the C library's own IBM437 converter, the graphic forms of
// the control bytes against the list below, written out independently.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/protocol/Glyphs.hpp"

namespace herd {
namespace {

// Encodes by hand so that the expected bytes do not come from the code under test. It covers code
// points up to U+FFFF, the range of the list below; a larger one would need a fourth byte. U+263A
// gives 0xE0 | 2, 0x80 | 0x18 and 0x80 | 0x3A, which are the bytes E2 98 BA.
std::string utf8(char32_t c) {
  std::string s;
  const auto u = static_cast<unsigned>(c);
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

// The byte converted by iconv(3) from IBM437 to UTF-8; empty when the
// converter is missing or refuses the byte.
std::string viaIconv(std::uint8_t byte) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  // iconv_open reports failure with the value -1 cast to its handle type, not with a null handle.
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return {};
  // iconv lowers outLeft by the bytes it writes, so the difference is the length of the result: a
  // three-byte character leaves 5 of the 8, and 3 are returned.
  return std::string(out, sizeof out - outLeft);
}

TEST(Cp437Glyphs, UpperHalfMatchesTheIbm437Converter) {
  // An assertion and not an expectation: without the converter every byte of the loop would fail
  // against an empty string, and the real cause would be lost among 128 messages.
  ASSERT_FALSE(viaIconv(0x80).empty()) << "the C library has no IBM437 converter";
  // The counter is an int because a std::uint8_t wraps from 0xFF to 0 and the loop would not end.
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(glyphBytes(GlyphSet::Utf8, static_cast<std::uint8_t>(b)), viaIconv(static_cast<std::uint8_t>(b)));
  }
}

struct GraphicForm {
  std::uint8_t code;
  char32_t unicode;
};

// The graphic forms the control bytes show as on the PC screen.
constexpr std::array<GraphicForm, 33> kGraphicForms{{
    {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x04, U'\u2666'},
    {0x05, U'\u2663'}, {0x06, U'\u2660'}, {0x07, U'\u2022'}, {0x08, U'\u25D8'}, {0x09, U'\u25CB'},
    {0x0A, U'\u25D9'}, {0x0B, U'\u2642'}, {0x0C, U'\u2640'}, {0x0D, U'\u266A'}, {0x0E, U'\u266B'},
    {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x12, U'\u2195'}, {0x13, U'\u203C'},
    {0x14, U'\u00B6'}, {0x15, U'\u00A7'}, {0x16, U'\u25AC'}, {0x17, U'\u21A8'}, {0x18, U'\u2191'},
    {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1C, U'\u221F'}, {0x1D, U'\u2194'},
    {0x1E, U'\u25B2'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'},
}};

TEST(Cp437Glyphs, ControlBytesShowTheirGraphicForms) {
  for (const auto& g : kGraphicForms) {
    // The braces turn the code into an int, so that the trace shows a number and not a raw control
    // character.
    SCOPED_TRACE(int{g.code});
    EXPECT_EQ(glyphBytes(GlyphSet::Utf8, g.code), utf8(g.unicode));
    EXPECT_EQ(cp437ToUnicode(g.code), g.unicode);
  }
}

TEST(Cp437Glyphs, PrintableAsciiIsItselfInEverySet) {
  // The range stops before 0x7F, which shows a graphic form of its own and stands in the list
  // above.
  for (int b = 0x20; b <= 0x7E; ++b) {
    SCOPED_TRACE(b);
    const std::string self(1, static_cast<char>(b));
    const auto code = static_cast<std::uint8_t>(b);
    EXPECT_EQ(glyphBytes(GlyphSet::Utf8, code), self);
    EXPECT_EQ(glyphBytes(GlyphSet::Cp437, code), self);
    EXPECT_EQ(glyphBytes(GlyphSet::Ascii, code), self);
  }
}

TEST(Cp437Glyphs, BlockCharacterIsTheDarkShade) {
  EXPECT_EQ(glyphBytes(GlyphSet::Utf8, 178), "\xE2\x96\x93");
  EXPECT_EQ(glyphBytes(GlyphSet::Cp437, 178), "\xB2");
  EXPECT_EQ(glyphBytes(GlyphSet::Ascii, 178), "#");
}

// A terminal acts on control bytes; no glyph set may ever send one, or a
// byte 27 on the screen would start an escape sequence.
TEST(Cp437Glyphs, NoSetWritesAControlByte) {
  for (GlyphSet set : {GlyphSet::Utf8, GlyphSet::Cp437, GlyphSet::Ascii}) {
    for (int b = 0; b <= 0xFF; ++b) {
      SCOPED_TRACE(b);
      const std::string_view bytes = glyphBytes(set, static_cast<std::uint8_t>(b));
      // An empty result would pass the loop below without one check, so it has to fail here.
      ASSERT_FALSE(bytes.empty());
      for (char c : bytes) {
        // Plain char may be signed, and then a UTF-8 byte such as 0xE2 is negative and would count
        // as below 0x20.
        const auto u = static_cast<unsigned char>(c);
        EXPECT_FALSE(u < 0x20 || u == 0x7F) << "byte " << b << " writes control " << unsigned{u};
      }
    }
  }
}

TEST(Cp437Glyphs, Cp437SetWritesTheUpperHalfAsItself) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(glyphBytes(GlyphSet::Cp437, static_cast<std::uint8_t>(b)), std::string(1, static_cast<char>(b)));
  }
}

TEST(Cp437Glyphs, AsciiSetWritesOnePrintableCharacter) {
  for (int b = 0; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    const std::string_view s = glyphBytes(GlyphSet::Ascii, static_cast<std::uint8_t>(b));
    ASSERT_EQ(s.size(), 1u);
    // The two bounds also catch a byte from 0x80 up: where char is signed it is negative and fails
    // this one, where it is unsigned it fails the next.
    EXPECT_GE(s[0], 0x20);
    EXPECT_LE(s[0], 0x7E);
  }
  for (int shade : {0xB0, 0xB1, 0xB2, 0xDB}) EXPECT_EQ(glyphBytes(GlyphSet::Ascii, static_cast<std::uint8_t>(shade)), "#");
}

TEST(Cp437FromUnicode, EveryGlyphLeadsBackToItsByte) {
  // Byte 0 is left out because it shows a blank, as 0x20 does, and a blank leads back to 0x20. For
  // the other 255 bytes the two functions must undo each other.
  for (int b = 1; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(cp437FromUnicode(cp437ToUnicode(static_cast<std::uint8_t>(b))), b);
  }
}

struct TypedCharacter {
  char32_t typed;
  std::optional<std::uint8_t> code;
};

class Cp437FromTyped : public ::testing::TestWithParam<TypedCharacter> {};

TEST_P(Cp437FromTyped, GivesTheCodeOrNone) { EXPECT_EQ(cp437FromUnicode(GetParam().typed), GetParam().code); }

// U+0003 and the heart U+2665 both lead to code 3: a typed control character keeps its own number,
// while a graphic form finds the byte that shows it. The characters without a place in the code
// page give an empty optional and not a substitute.
INSTANTIATE_TEST_SUITE_P(Characters, Cp437FromTyped,
                         ::testing::Values(TypedCharacter{U'A', 0x41}, TypedCharacter{U'~', 0x7E},
                                           TypedCharacter{U'\u0003', 0x03},  // Ctrl+C stays 3
                                           TypedCharacter{U' ', 0x20},        // not byte 0's blank
                                           TypedCharacter{U'\u00E9', 0x82}, TypedCharacter{U'\u00DF', 0xE1},
                                           TypedCharacter{U'\u00A0', 0xFF}, TypedCharacter{U'\u2593', 0xB2},
                                           TypedCharacter{U'\u263A', 0x01}, TypedCharacter{U'\u20AC', std::nullopt},
                                           TypedCharacter{U'\u00C0', std::nullopt},
                                           TypedCharacter{U'\U0001F600', std::nullopt}));

struct CodesetCase {
  const char* codeset;
  GlyphSet set;
};

class GlyphSetForCodeset : public ::testing::TestWithParam<CodesetCase> {};

TEST_P(GlyphSetForCodeset, ChoosesTheSet) { EXPECT_EQ(glyphSetForCodeset(GetParam().codeset), GetParam().set); }

// IBM4370 checks that the whole name has to match and not just its beginning. Names that are
// neither UTF-8 nor code page 437, the empty one included, fall back to ASCII.
INSTANTIATE_TEST_SUITE_P(
    Codesets, GlyphSetForCodeset,
    ::testing::Values(CodesetCase{"UTF-8", GlyphSet::Utf8}, CodesetCase{"utf8", GlyphSet::Utf8},
                      CodesetCase{"IBM437", GlyphSet::Cp437}, CodesetCase{"CP437", GlyphSet::Cp437},
                      CodesetCase{"437", GlyphSet::Cp437}, CodesetCase{"ANSI_X3.4-1968", GlyphSet::Ascii},
                      CodesetCase{"ISO-8859-1", GlyphSet::Ascii}, CodesetCase{"IBM4370", GlyphSet::Ascii},
                      CodesetCase{"", GlyphSet::Ascii}));

}  // namespace
}  // namespace herd
