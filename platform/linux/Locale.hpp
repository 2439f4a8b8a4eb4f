#pragma once
#include "platform/protocol/Glyphs.hpp"

namespace herd {

// Takes the user's locale for LC_CTYPE (setlocale(LC_CTYPE, "")) and gives
// the glyph set its character set calls for.
GlyphSet glyphSetForLocale();

}  // namespace herd
