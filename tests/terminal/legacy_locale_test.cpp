// Keys typed under a locale of one byte per character: under IBM437 every
// byte is its own code-page-437 character, under ISO-8859-1 a character is
// mapped to the code whose glyph it is, or is a key without a character.
// No key is dropped. The locales are made for the test in a folder of its
// own (LOCPATH), from the system's locale sources. A module started by a
// hand-over takes the locale as the front-end does.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "terminal/DemoScreens.hpp"
#include "terminal/PlayerTest.hpp"
#include "terminal/ScratchDirectory.hpp"

namespace herd::terminal {
namespace {

struct LocaleCase {
  const char* name;
  friend void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }
  const char* charmap;  // the character set the locale is made with
  const char* keys;     // typed, then Enter
  const char* codes;    // what the prompt receives
};

class LegacyLocale : public PlayerTest, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  static void SetUpTestSuite() { locales_ = std::make_unique<ScratchDirectory>(); }
  static void TearDownTestSuite() { locales_.reset(); }
  static std::unique_ptr<ScratchDirectory> locales_;

  // Options naming the locale of `charmap`, made in the suite's folder.
  static PtyOptions localeOptions(const std::string& charmap) {
    const std::string locale = "en_US." + charmap;
    const std::filesystem::path made = locales_->path() / locale;
    const std::string command = "localedef -c -i en_US -f " + charmap + " '" + made.string() + "' >/dev/null 2>&1";
    // localedef exits with 1 for warnings about the character set; the
    // locale is made all the same.
    std::system(command.c_str());
    EXPECT_TRUE(std::filesystem::exists(made / "LC_CTYPE")) << command << " made no locale";
    PtyOptions options;
    options.locale = locale;
    options.environment = {"LOCPATH=" + locales_->path().string()};
    return options;
  }
};
std::unique_ptr<ScratchDirectory> LegacyLocale::locales_;

TEST_P(LegacyLocale, EveryTypedByteReachesThePromptAsItsCharacter) {
  const PtyOptions options = localeOptions(GetParam().charmap);
  ASSERT_FALSE(HasFailure());
  play({"key-codes"}, options);
  ASSERT_TRUE(waitShown("type now"));
  term().writeKeys(std::string(GetParam().keys) + "\r");
  ASSERT_TRUE(waitShown(GetParam().codes));
  EXPECT_TRUE(expectCleanEnd());
}

// Under IBM437 the demo menu shows a typed byte above 127 that chooses
// nothing as that same byte, its code-page-437 character: with the C library's default character
// set it would be no character at all, and its glyph a stand-in.
TEST_F(LegacyLocale, TheModuleTakesTheLocaleToo) {
  PtyOptions options = localeOptions("IBM437");
  ASSERT_FALSE(HasFailure());
  options.workingDirectory = HERD_RUN_DIRECTORY;
  play({"handover", "HRDN40MM.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows("Key ENTER to continue"); }))
      << term().screenDump();
  term().writeKeys("1\r");
  ASSERT_TRUE(waitShown(demo::kTookOver));
  ASSERT_TRUE(term().pump([&] { return term().cursor() == ScreenPosition{demo::kCursorRow, 1}; }))
      << term().screenDump();
  const std::size_t before = term().output().size();
  term().writeKeys("\xb2");
  ASSERT_TRUE(term().pump([&] { return term().output().find("No choice: key 178 \xb2", before) != std::string::npos; }))
      << "the typed byte was not shown as itself\n"
      << term().screenDump();
  term().writeKeys("0");
  EXPECT_TRUE(expectCleanEnd());
}

INSTANTIATE_TEST_SUITE_P(Charsets, LegacyLocale,
                         ::testing::Values(LocaleCase{"Ibm437", "IBM437", "\x82\xb2\x80\xff" "a",
                                                      "codes: 130 178 128 255 97"},
                                           LocaleCase{"Latin1", "ISO-8859-1", "\xe9\xbd\xa4" "a",
                                                      "codes: 130 171 0 97"}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal
