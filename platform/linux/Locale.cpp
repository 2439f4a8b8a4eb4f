#include "platform/linux/Locale.hpp"

#include <langinfo.h>

#include <clocale>

namespace herd {

LocaleCharset charsetForLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* found = nl_langinfo(CODESET);
  const char* codeset = found != nullptr ? found : "";
  return LocaleCharset{glyphSetForCodeset(codeset), inputCharsetForCodeset(codeset)};
}

}  // namespace herd
