// The cursor's visibility and auto-wrap as the terminal had them at launch,
// reported in answer to the start-up mode queries, are what the end gives
// back, also the end of a module the front-end handed over to; while the
// prompt waits the cursor is shown all the same. Through the hand-over the
// hidden cursor stays at the console's cursor.
#include <sys/wait.h>

#include <optional>
#include <ostream>
#include <string>

#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string S = "$ console_player prompt";
const std::string P = "Key ENTER to continue";

struct FoundCase {
  const char* name;
  friend void PrintTo(const FoundCase& c, std::ostream* out) { *out << c.name; }
  bool cursorVisible;
  bool autoWrap;
};

class ModesFound : public PlayerTest, public ::testing::WithParamInterface<FoundCase> {
 protected:
  // A row one character too long, written where the shell would write it:
  // with auto-wrap on its last character goes to the next row.
  bool wraps() {
    const int last = term().rows();
    term().feedEmulator("\x1b[" + std::to_string(last) + ";1H\r\n" + std::string(term().columns() + 1, 'w'));
    return withoutTrailingBlanks(term().row(last)) == "w";
  }
};

TEST_P(ModesFound, AreGivenBackAtTheEnd) {
  const FoundCase& c = GetParam();
  PtyOptions options;
  options.shellText = S + "\r\n";
  if (!c.cursorVisible) options.shellText += "\x1b[?25l";
  if (!c.autoWrap) options.shellText += "\x1b[?7l";
  play({"prompt"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  term().writeKeys("5\r");
  const std::optional<int> status = term().waitExit();
  ASSERT_TRUE(status.has_value()) << "still running at the bound\n" << term().screenDump();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
  EXPECT_EQ(term().currentModes(), term().launchModes());
  expectRows(1, {S, P + "5", "reply 5"});
  expectCursor(4, 1);
  EXPECT_EQ(term().cursorVisible(), c.cursorVisible);
  EXPECT_EQ(wraps(), c.autoWrap) << term().screenDump();
}

// A module writes plain text before its console draws: it lands at the
// console's cursor, below the reply, and the module's end gives back the
// modes the front-end found.
TEST_P(ModesFound, CrossTheHandOverWithTheCursorInPlace) {
  const FoundCase& c = GetParam();
  PtyOptions options;
  options.workingDirectory = PLAIN_MODULE_DIRECTORY;
  options.shellText = "$ console_player handover\r\n";
  if (!c.cursorVisible) options.shellText += "\x1b[?25l";
  if (!c.autoWrap) options.shellText += "\x1b[?7l";
  play({"handover", "PLAIN.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  term().writeKeys("1\r");
  const std::optional<int> status = term().waitExit();
  ASSERT_TRUE(status.has_value()) << "still running at the bound\n" << term().screenDump();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
  EXPECT_EQ(term().currentModes(), term().launchModes());
  expectRows(1, {"$ console_player handover", P + "1", "reply 1", "plain text", ""});
  EXPECT_EQ(term().cursorVisible(), c.cursorVisible);
  EXPECT_EQ(wraps(), c.autoWrap) << term().screenDump();
}

INSTANTIATE_TEST_SUITE_P(Modes, ModesFound,
                         ::testing::Values(FoundCase{"BothOn", true, true}, FoundCase{"CursorHidden", false, true},
                                           FoundCase{"AutoWrapOff", true, false},
                                           FoundCase{"CursorHiddenAndAutoWrapOff", false, false}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal
