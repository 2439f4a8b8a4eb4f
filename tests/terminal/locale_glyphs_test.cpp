// The glyph set follows the user's locale in the front-end as built (a
// release build links the C library statically, and must still load the
// system's locales): page 1's title box, drawn in block 178, reaches the
// terminal as the Unicode character on a UTF-8 locale (also one whose name
// says UTF-8 but is not installed: its terminal shows UTF-8), as the byte
// itself on an IBM437 locale, and as an ASCII stand-in on the C locale, on
// any other character set and on a name not installed that says none. The IBM437 and Latin-1 locales are made for the test
// with localedef and found through LOCPATH.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "terminal/ScratchDirectory.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kHerdan = HERD_PROGRAM_herdan;

const std::string kUtf8Blocks = "\u2593\u2593\u2593";
const std::string kCp437Blocks = "\xB2\xB2\xB2";
const std::string kStandIns = "###";

struct LocaleCase {
  const char* name;
  friend void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }
  std::string locale;
  const char* charmap;  // made with localedef from this character map; nullptr: the system's own
  const std::string& blocks;
  bool asciiOnly;  // no byte of the output is above 127
};

class LocaleGlyphs : public TerminalTest, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  static void SetUpTestSuite() { locales_ = new ScratchDirectory; }
  static void TearDownTestSuite() {
    delete locales_;
    locales_ = nullptr;
  }
  // Makes the locale in the suite's folder; false when this machine cannot.
  // localedef exits with 1 when it wrote the locale despite warnings.
  static bool makeLocale(const LocaleCase& c) {
    const std::filesystem::path folder = locales_->path() / c.locale;
    const std::string command =
        "localedef -c -i en_US -f " + std::string(c.charmap) + " '" + folder.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1 &&
           std::filesystem::exists(folder / "LC_CTYPE");
  }
  static ScratchDirectory* locales_;
};
ScratchDirectory* LocaleGlyphs::locales_ = nullptr;

TEST_P(LocaleGlyphs, PageOneShowsTheBlocksOfItsCharacterSet) {
  const LocaleCase& c = GetParam();
  PtyOptions options;
  options.locale = c.locale;
  if (c.charmap != nullptr) {
    ASSERT_TRUE(makeLocale(c)) << "localedef cannot make " << c.locale << " here (make test installs the locales package)";
    options.environment.push_back("LOCPATH=" + locales_->path().string());
  }
  launch(kHerdan, {}, options);
  ASSERT_TRUE(waitShown("Key ENTER to continue"));
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible(); })) << term().screenDump();
  term().writeKeys("\x1c");
  ASSERT_TRUE(expectCleanEnd());
  const std::string& output = term().output();
  EXPECT_NE(output.find(c.blocks), std::string::npos) << "the title box's blocks";
  if (c.asciiOnly) {
    for (const char byte : output) ASSERT_LT(static_cast<unsigned char>(byte), 128u) << "a byte above 127";
  } else {
    EXPECT_EQ(output.find(kStandIns), std::string::npos) << "stand-ins instead of the blocks";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleGlyphs,
    ::testing::Values(LocaleCase{"Utf8", "C.UTF-8", nullptr, kUtf8Blocks, false},
                      LocaleCase{"Utf8NotInstalled", "xx_XX.utf8@mine", nullptr, kUtf8Blocks, false},
                      LocaleCase{"NotInstalled", "xx_XX", nullptr, kStandIns, true},
                      LocaleCase{"CLocale", "C", nullptr, kStandIns, true},
                      LocaleCase{"Ibm437", "en_US.IBM437", "IBM437", kCp437Blocks, false},
                      LocaleCase{"Latin1", "en_US.ISO-8859-1", "ISO-8859-1", kStandIns, true}),
    CaseName());

}  // namespace
}  // namespace herd::terminal
