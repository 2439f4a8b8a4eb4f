#pragma once
// How a code-page-437 byte is shown on the terminal: every byte has one
// glyph, written as UTF-8, as the byte itself, or as a printable ASCII
// stand-in, by the character set of the user's locale.
#include <cstdint>
#include <optional>
#include <string_view>

namespace herd {

enum class GlyphSet { Utf8, Cp437, Ascii };

// The glyph set for a locale's character set name (nl_langinfo(CODESET)):
// UTF-8 -> Utf8; IBM437, CP437 or 437 -> Cp437; anything else -> Ascii.
// Names are matched without regard to case, and "UTF8" counts as UTF-8.
GlyphSet glyphSetForCodeset(std::string_view codeset);

// The Unicode character shown for a code-page-437 byte: the standard
// glyphs, the graphic forms for 1-31 and 127, and a blank for 0.
char32_t cp437ToUnicode(std::uint8_t code);

// The bytes to write for `code` in `set`. Cp437 writes the byte itself,
// except the control bytes 0-31 and 127, which a terminal would act on:
// those are written as their ASCII stand-ins. The view stays valid for the
// program's life.
std::string_view glyphBytes(GlyphSet set, std::uint8_t code);

// The code-page-437 code of a typed Unicode character: 0-127 map to
// themselves (so control characters such as Ctrl+C stay what they are), any
// other character to the byte whose glyph it is; nullopt when no byte shows it.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);

}  // namespace herd
