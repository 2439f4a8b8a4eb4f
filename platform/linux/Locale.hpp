#pragma once
#include "platform/protocol/Glyphs.hpp"
#include "platform/protocol/KeyDecoder.hpp"

namespace herd {

// What the locale's character set calls for: how glyphs are shown, and what
// typed characters arrive in.
struct LocaleCharset {
  GlyphSet glyphs;
  InputCharset input;
};

// Takes the user's locale for LC_CTYPE (setlocale(LC_CTYPE, "")), once, and
// reads its character set.
LocaleCharset charsetForLocale();

}  // namespace herd
