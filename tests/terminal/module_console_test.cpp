// The console a module gets from the kit (herdan/module.h), on a real
// terminal read by libvterm: texts placed at rows and columns, the colours
// of the attribute byte and their end, the run-time error for a place off
// the screen, single keys with their kinds, the look for a waiting key,
// and text made from UTF-8.
#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kPlayer = MODULE_CONSOLE_PLAYER;

class ModuleConsole : public TerminalTest {
 protected:
  PtyHarness& play(const std::vector<std::string>& scenario, PtyOptions options = {}) {
    return launch(kPlayer, scenario, std::move(options));
  }
};

TEST_F(ModuleConsole, TextsGoWhereTheyArePlacedAndTheCornersScrollNothing) {
  play({"places"});
  ASSERT_TRUE(waitShown("after middle"));
  expectRow(1, "A" + std::string(78, ' ') + "B");
  // "middle" put at column 40 leaves the cursor after it. A text that ends
  // in the last column of row 25 leaves it on row 24 with a scroll owed, as
  // for row 24: nothing scrolled, and the place the player went to next
  // dropped the scroll.
  expectRow(3, "    after middle 12 46, after D 24 80");
  expectRow(12, std::string(39, ' ') + "middle");
  expectRow(25, "C" + std::string(78, ' ') + "D");
  expectCursor(5, 1);
  term().writeKeys("x");
  ASSERT_TRUE(expectCleanEnd());
  expectTerminalGivenBack();
}

// The attribute byte as the terminal shows it: PC colours (blue 1, red 4)
// become the terminal's (red 1, blue 4), 8-15 the bright ones, bit 7 blinks,
// and attribute 7 is the terminal's own colours. The same table as the player's.
struct Colouring {
  std::uint8_t attribute;
  CellColours shown;
};
constexpr int D = CellColours::kDefaultColour;
const std::array<Colouring, 13> kColourings{{{0x07, {D, D, false}},
                                              {0x00, {0, 0, false}},
                                              {0x01, {4, 0, false}},
                                              {0x02, {2, 0, false}},
                                              {0x04, {1, 0, false}},
                                              {0x0E, {11, 0, false}},
                                              {0x0F, {15, 0, false}},
                                              {0x70, {0, 7, false}},
                                              {0x1F, {15, 4, false}},
                                              {0x4E, {11, 1, false}},
                                              {0x87, {7, 0, true}},
                                              {0x08, {8, 0, false}},
                                              {0x17, {7, 4, false}}}};

struct ColourEnd {
  const char* name;
  friend void PrintTo(const ColourEnd& c, std::ostream* out) { *out << c.name; }
  const char* keys;  // typed while attribute 0x1E is set, or else
  int signal;        // sent then
};

class ModuleColours : public ModuleConsole, public ::testing::WithParamInterface<ColourEnd> {};

TEST_P(ModuleColours, AreTheNearestOfTheTerminalsAndGivenBackAtTheEnd) {
  play({"colours"});
  ASSERT_TRUE(waitShown("colours drawn"));
  for (std::size_t i = 0; i < kColourings.size(); ++i)
    EXPECT_EQ(term().colours(1, 1 + 2 * static_cast<int>(i)), kColourings[i].shown)
        << "attribute " << int{kColourings[i].attribute};
  EXPECT_EQ(term().colours(3, 1), (CellColours{11, 4, false}));
  if (GetParam().signal != 0) {
    term().kill(GetParam().signal);
    const std::optional<int> status = term().waitExit();
    ASSERT_TRUE(status.has_value()) << "the player still runs after the signal";
    if (GetParam().signal == SIGUSR1) {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGUSR1) << describeStatus(*status);
    } else {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
    }
    EXPECT_EQ(term().currentModes(), term().launchModes());
  } else {
    term().writeKeys(GetParam().keys);
    ASSERT_TRUE(expectCleanEnd());
  }
  // What was drawn keeps its colours; what comes after is in the terminal's.
  EXPECT_EQ(term().colours(1, 3), kColourings[1].shown);
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Ends, ModuleColours,
                         ::testing::Values(ColourEnd{"KeyEndsTheRun", "x", 0}, ColourEnd{"BreakKey", "\x1c", 0},
                                           ColourEnd{"Terminate", "", SIGTERM},
                                           ColourEnd{"FatalSignal", "", SIGUSR1}),
                         CaseName());

struct OffScreen {
  const char* name;
  friend void PrintTo(const OffScreen& c, std::ostream* out) { *out << c.name; }
  std::string row;
  std::string column;
  bool onScreen;
};

class ModulePlaceOffScreen : public ModuleConsole, public ::testing::WithParamInterface<OffScreen> {};

TEST_P(ModulePlaceOffScreen, IsRunTimeError5AtPosition2) {
  PtyOptions options;
  options.shellText = "$ run\r\n";
  play({"off-screen", GetParam().row, GetParam().column}, options);
  ASSERT_TRUE(expectCleanEnd());
  if (GetParam().onScreen) {
    EXPECT_TRUE(term().screenShows("after")) << term().screenDump();
    EXPECT_FALSE(term().screenShows("Error")) << term().screenDump();
  } else {
    // The report on the line below the text; nothing after the place.
    expectRows(1, {"$ run", "before", "Error 5  at pgm-ctr: 2"});
    EXPECT_FALSE(term().screenShows("after")) << term().screenDump();
  }
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Places, ModulePlaceOffScreen,
                         ::testing::Values(OffScreen{"RowZero", "0", "1", false},
                                           OffScreen{"Row26", "26", "1", false},
                                           OffScreen{"ColumnZero", "1", "0", false},
                                           OffScreen{"Column81", "1", "81", false},
                                           OffScreen{"Negative", "-1", "5", false},
                                           OffScreen{"LastCell", "25", "80", true}),
                         CaseName());

// On a terminal 40 to 79 columns wide the screen has 40 columns.
TEST_F(ModuleConsole, ANarrowScreenEndsAtColumn40) {
  PtyOptions options;
  options.columns = 60;
  play({"off-screen", "1", "41"}, options);
  ASSERT_TRUE(expectCleanEnd());
  EXPECT_TRUE(term().screenShows("Error 5  at pgm-ctr: 2")) << term().screenDump();
}

TEST_F(ModuleConsole, KeysComeOneByOneWithTheirKindsAndCodes) {
  play({"keys"});
  ASSERT_TRUE(waitShown("keys:"));
  // A character, Enter, an arrow, F5, Page Down, Backspace, a UTF-8 é, Esc.
  term().writeKeys("a\r\x1b[A\x1b[15~\x1b[6~\x7f\xc3\xa9");
  term().writeKeys("\x1b");
  ASSERT_TRUE(expectCleanEnd());
  expectRows(2, {"0 97", "1 13", "5 0", "18 0", "11 0", "2 8", "0 130", "4 27"});
}

TEST_F(ModuleConsole, AKeyWaitsOnceTypedAndNotBefore) {
  play({"waiting"});
  ASSERT_TRUE(waitShown("waiting for a key"));
  term().writeKeys("ab");
  ASSERT_TRUE(expectCleanEnd());
  expectRows(2, {"before 0, read 97", "then 1"});
}

TEST_F(ModuleConsole, Utf8TextBecomesCodePage437Bytes) {
  PtyOptions options;
  options.shellText = "$ run\r\n";
  // é is byte 130, ▓ byte 178, € has no byte, nor has a lone continuation byte.
  play({"utf8", "caf\xc3\xa9 \xe2\x96\x93 \xe2\x82\xac \x80!"}, options);
  ASSERT_TRUE(expectCleanEnd());
  expectRows(1, {"$ run", "caf\xc3\xa9 \xe2\x96\x93 ? ?!", "length 11, cut \"caf\""});
}

}  // namespace
}  // namespace herd::terminal
