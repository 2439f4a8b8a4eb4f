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

// The character set of the user's locale for LC_CTYPE: UTF-8 for a name
// that says so; otherwise the locale is taken (setlocale(LC_CTYPE, "")),
// once, and its character set read.
LocaleCharset charsetForLocale();

}  // namespace herd
