// Hand-overs from module to module: the console player's page hands over to
// the demo main menu, which hands over to a demo module, which hands back.
// Keys typed ahead cross all three hand-overs in order, and the break key
// ends the run well at each step: typed while a module waits, and typed with
// the key that starts the hand-over, so that it comes while the next module
// takes over.
#include <ostream>
#include <string>
#include <vector>

#include "terminal/DemoScreens.hpp"
#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string kRunDirectory = HERD_RUN_DIRECTORY;
const std::string kPage = "Key ENTER to continue";
const std::string kModuleTitle = "Herd register (demo module 1)";

class Chaining : public PlayerTest {
 protected:
  // The console player's page, waiting for its reply, then hands over to
  // herdan's demo main menu.
  void toThePage() {
    PtyOptions options;
    options.workingDirectory = kRunDirectory;
    play({"handover", "HRDN40MM.XMN"}, options);
    ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(kPage); }))
        << term().screenDump();
  }
  // The menu drawn again after the demo module handed back: its box is gone.
  bool menuBack() {
    return term().pump([&] { return term().screenShows(demo::kMenuDrawn) && !term().screenShows(kModuleTitle); });
  }
};

TEST_F(Chaining, KeysTypedAheadCrossThreeHandOversInOrder) {
  toThePage();
  // Enter ends the page (hand-over 1), "1" starts the demo module (2), "x"
  // hands back to the menu (3), and the Down arrow moves its selection.
  term().writeKeys("1\r1x\x1b[B");
  const CellColours selected{0, 7, false};
  ASSERT_TRUE(term().pump([&] { return term().colours(demo::kFirstChoiceRow + 1, 3) == selected; }))
      << term().screenDump();
  EXPECT_NE(term().output().find(kModuleTitle), std::string::npos) << "the demo module never showed";
  ASSERT_TRUE(menuBack()) << term().screenDump();
  const std::vector<std::string> menu = demo::menuRows("HRDN40MM.XMN", term().pid(), "");
  expectRows(5, {menu.begin() + 4, menu.end()});
  EXPECT_EQ(term().colours(demo::kFirstChoiceRow, 3), CellColours{});
  term().writeKeys("0");
  ASSERT_TRUE(expectCleanEnd());
  expectTerminalGivenBack();
}

TEST_F(Chaining, AModuleStartedByAModuleIsHandedItsScreenKeysAndCursor) {
  toThePage();
  term().writeKeys("1\r");
  ASSERT_TRUE(waitShown(demo::kMenuDrawn));
  // "1" starts the demo module; the keys after it come once its screen is
  // seen, since the first of them hands back at once (the keys typed ahead
  // across hand-overs are the test above's).
  term().writeKeys("1");
  ASSERT_TRUE(waitShown(kModuleTitle));
  ASSERT_TRUE(waitShown("Any key goes back to the menu"));
  // The menu's rows above the box are the menu's still: the screen was
  // handed over as it stood; so were the cursor and the attribute.
  const std::vector<std::string> menu = demo::menuRows("HRDN40MM.XMN", term().pid(), "");
  expectRows(5, {menu.begin() + 4, menu.begin() + 13});
  const std::vector<std::string> box = demo::moduleBoxRows(kModuleTitle, term().pid(), "", demo::kCursorRow, 1, 7);
  expectRow(demo::kBoxRow, box[0]);
  expectRow(demo::kBoxRow + 1, box[1]);
  expectRow(demo::kBoxRow + 2, box[2]);
  EXPECT_EQ(term().row(demo::kBoxRow + 3).rfind("│ Keys typed ahead:", 0), 0u) << term().screenDump();
  expectRows(demo::kBoxRow + 4, {box.begin() + 4, box.end()});
  expectCursor(demo::kBoxCursorRow, 1);
  EXPECT_EQ(term().colours(demo::kBoxRow + 1, 3), (CellColours{15, 4, false}));
  // "a" hands back; "b" chooses nothing there.
  term().writeKeys("ab");
  ASSERT_TRUE(waitShown("No choice: key 98 b"));
  ASSERT_TRUE(menuBack()) << term().screenDump();
  term().writeKeys("\x1b");
  ASSERT_TRUE(expectCleanEnd());
  expectTerminalGivenBack();
}

struct BreakStep {
  const char* name;
  friend void PrintTo(const BreakStep& c, std::ostream* out) { *out << c.name; }
  int handOvers;          // how many hand-overs the keys before the break make
  bool withTheKeys;       // typed in the same write as the key of the last hand-over
};

class ChainingBreak : public Chaining, public ::testing::WithParamInterface<BreakStep> {};

TEST_P(ChainingBreak, EndsTheRunWellAtEachStep) {
  toThePage();
  // The keys of each hand-over, and what shows once it is done.
  const std::vector<std::string> keys{"1\r", "1", "x"};
  const std::string breakKey = "\x1c";
  for (int step = 0; step < GetParam().handOvers; ++step) {
    const bool last = step + 1 == GetParam().handOvers;
    term().writeKeys(keys[static_cast<std::size_t>(step)] + (last && GetParam().withTheKeys ? breakKey : ""));
    if (last && GetParam().withTheKeys) break;
    if (step == 1) {
      ASSERT_TRUE(waitShown("Any key goes back to the menu"));
    } else {
      ASSERT_TRUE(menuBack()) << term().screenDump();
    }
  }
  if (!GetParam().withTheKeys) term().writeKeys(breakKey);
  ASSERT_TRUE(expectCleanEnd());
  expectTerminalGivenBack();
  EXPECT_FALSE(term().screenShows("Error")) << term().screenDump();
}

INSTANTIATE_TEST_SUITE_P(Steps, ChainingBreak,
                         ::testing::Values(BreakStep{"InTheMenu", 1, false}, BreakStep{"InTheModule", 2, false},
                                           BreakStep{"BackInTheMenu", 3, false},
                                           BreakStep{"WhileTheMenuTakesOver", 1, true},
                                           BreakStep{"WhileTheModuleTakesOver", 2, true},
                                           BreakStep{"WhileTheMenuTakesOverAgain", 3, true}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal
