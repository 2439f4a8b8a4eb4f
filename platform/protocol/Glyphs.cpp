#include "platform/protocol/Glyphs.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "platform/protocol/Cp437Table.hpp"

namespace herd {
namespace {

// The longest UTF-8 form of a code-page-437 glyph is three bytes.
struct EncodedGlyph {
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
};

constexpr EncodedGlyph encodeUtf8(char32_t c) {
  EncodedGlyph e;
  auto put = [&e](unsigned value) { e.bytes[e.length++] = static_cast<char>(static_cast<unsigned char>(value)); };
  const auto u = static_cast<unsigned>(c);
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xC0 | (u >> 6));
    put(0x80 | (u & 0x3F));
  } else {
    put(0xE0 | (u >> 12));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  }
  return e;
}

// What each byte is written as in UTF-8 and as itself, made from the table
// when the program is built: constant data, shared by every running copy
// (the ASCII form is the table's own).
struct GlyphStrings {
  std::array<EncodedGlyph, 256> utf8;
  std::array<char, 256> raw;
};

constexpr GlyphStrings makeGlyphStrings() {
  GlyphStrings s{};
  for (std::size_t b = 0; b < 256; ++b) {
    s.utf8[b] = encodeUtf8(kCp437Glyphs[b].unicode);
    const bool control = b < 32 || b == 127;
    s.raw[b] = control ? kCp437Glyphs[b].ascii : static_cast<char>(static_cast<unsigned char>(b));
  }
  return s;
}

constexpr GlyphStrings kGlyphStrings = makeGlyphStrings();

std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

GlyphSet glyphSetForCodeset(std::string_view codeset) {
  const std::string name = upperCase(codeset);
  if (name == "UTF-8" || name == "UTF8") return GlyphSet::Utf8;
  if (name == "IBM437" || name == "CP437" || name == "437") return GlyphSet::Cp437;
  return GlyphSet::Ascii;
}

char32_t cp437ToUnicode(std::uint8_t code) { return kCp437Glyphs[code].unicode; }

std::string_view glyphBytes(GlyphSet set, std::uint8_t code) {
  const GlyphStrings& s = kGlyphStrings;
  switch (set) {
    case GlyphSet::Utf8:
      return {s.utf8[code].bytes.data(), s.utf8[code].length};
    case GlyphSet::Cp437:
      return {&s.raw[code], 1};
    case GlyphSet::Ascii:
      break;
  }
  // The table's own byte: constant, as long-lived as the view needs.
  return {&kCp437Glyphs[code].ascii, 1};
}

std::optional<std::uint8_t> cp437FromUnicode(char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  // Only the graphic forms of the control bytes and the upper half are left;
  // a scan of the table costs nothing next to a key press.
  auto showsIt = [character](std::size_t b) { return kCp437Glyphs[b].unicode == character; };
  for (std::size_t b = 1; b < 0x20; ++b)
    if (showsIt(b)) return static_cast<std::uint8_t>(b);
  for (std::size_t b = 0x7F; b < 256; ++b)
    if (showsIt(b)) return static_cast<std::uint8_t>(b);
  return std::nullopt;
}

}  // namespace herd
