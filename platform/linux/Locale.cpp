#include "platform/linux/Locale.hpp"

#include <langinfo.h>

#include <clocale>

namespace herd {

GlyphSet glyphSetForLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return glyphSetForCodeset(codeset != nullptr ? codeset : "");
}

}  // namespace herd
