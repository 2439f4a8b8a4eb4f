#include "platform/linux/Locale.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace herd {
namespace {

// The locale name LC_CTYPE takes from the environment: LC_ALL, LC_CTYPE,
// then LANG, the first that is set and not empty.
std::string_view ctypeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return {};
}

// Whether a locale name says plainly that its character set is UTF-8: the
// part after its '.' (up to an '@' modifier) is a name of UTF-8, by the
// same rule as the character set the locale reports.
bool namesUtf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  return glyphSetForCodeset(name.substr(dot + 1, name.find('@', dot) - dot - 1)) == GlyphSet::Utf8;
}

}  // namespace

LocaleCharset charsetForLocale() {
  // A name that says UTF-8 is taken at its word, installed or not: the
  // terminal it was set for shows UTF-8, and the program needs nothing of
  // the locale but its character set, so its data (a few hundred KiB) is
  // not loaded for it.
  if (namesUtf8(ctypeLocaleName())) return LocaleCharset{GlyphSet::Utf8, InputCharset::Utf8};
  std::setlocale(LC_CTYPE, "");
  const char* found = nl_langinfo(CODESET);
  const char* codeset = found != nullptr ? found : "";
  return LocaleCharset{glyphSetForCodeset(codeset), inputCharsetForCodeset(codeset)};
}

}  // namespace herd
