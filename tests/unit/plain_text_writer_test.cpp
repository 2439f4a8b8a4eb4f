// The plain text stream of a dumb terminal and of a run without one: what
// the console writes, in order, with a line end wherever writing goes on
// below, a carriage return and the row again where it goes back on its row,
// a blank line for a clear, and nothing but characters, CR, LF and BEL.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/TextConsole.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "platform/protocol/PlainTextWriter.hpp"
#include "unit/QuietHooks.hpp"
#include "unit/ShownConsole.hpp"

namespace herd {
namespace {

// Joins the pieces of output into one string, so a test compares the stream as a whole and does
// not depend on how the writer splits it into writes.
class RecordingOutput final : public TerminalOutput {
 public:
  void write(std::string_view bytes) override { written += bytes; }
  std::string written;
};

struct StreamCase {
  const char* name;
  // Found by argument-dependent lookup: GoogleTest then prints the case's name in a failure
  // instead of the raw bytes of the struct.
  friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
  std::function<void(TextConsole&)> write;
  std::string stream;  // after the last flush and finish
};

// A one-character string for a code that has no readable literal. A code above 127, such as the
// 178 in GlyphsOfTheLocale, is cast to char here and leaves the writer as a UTF-8 glyph.
std::string control(std::uint8_t byte) { return std::string(1, static_cast<char>(byte)); }

class PlainStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(PlainStream, IsWhatTheConsoleWroteInOrder) {
  RecordingOutput output;
  QuietHooks hooks;
  PlainTextWriter writer{output, GlyphSet::Utf8, "\n"};
  // The steps build on each other: the console is made on the writer, opened 80 wide at row 1,
  // column 1, and the writer is then opened on that console.
  TextConsole console = test::consoleShownOn(writer, hooks);
  console.open(80, 1, 1, AdapterSettings{});
  writer.open(console, {});
  GetParam().write(console);
  writer.flush();
  // Ends a last line that is still open: "cd" gains a line end here, an "ab" already ended gains
  // none.
  writer.finish();
  EXPECT_EQ(output.written, GetParam().stream);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, PlainStream,
    ::testing::Values(
        StreamCase{"LinesAndTheLastLineEnded", [](TextConsole& c) { c.writeText("ab"); c.endLine(); c.writeText("cd"); },
                   "ab\ncd\n"},
        StreamCase{"NothingWrittenNothingSent", [](TextConsole&) {}, ""},
        StreamCase{"AnEndedLastLineIsNotEndedAgain", [](TextConsole& c) { c.writeText("ab"); c.endLine(); }, "ab\n"},
        StreamCase{"EmptyLinesBetween",
                   [](TextConsole& c) { c.writeText("a"); c.endLine(); c.endLine(); c.writeText("b"); }, "a\n\nb\n"},
        StreamCase{"AFullRowWrapsWithALineEnd", [](TextConsole& c) { c.writeText(std::string(83, 'x')); },
                   std::string(80, 'x') + "\nxxx\n"},
        StreamCase{"AScrollOwedOnRow24IsOneLineEnd",
                   [](TextConsole& c) {
                     // 23 line ends take the cursor from row 1 to row 24, which the 80 characters
                     // then fill. The wrap stays owed until the z comes, so wrap and scroll
                     // together make one line end.
                     for (int row = 1; row < 24; ++row) c.endLine();
                     c.writeText(std::string(80, 'y'));
                     c.writeText("z");
                   },
                   std::string(23, '\n') + std::string(80, 'y') + "\nz\n"},
        StreamCase{"MoreLineEndsThanRowsShowNoMore",
                   [](TextConsole& c) {
                     c.writeText("a");
                     // 30 line ends from row 1 run past the bottom and scroll; the stream is
                     // expected to hold 24 of them.
                     for (int i = 0; i < 30; ++i) c.endLine();
                     c.writeText("b");
                   },
                   "a" + std::string(24, '\n') + "b\n"},
        StreamCase{"TheFirstClearSendsNothingALaterOneABlankLine",
                   [](TextConsole& c) {
                     c.clearScreen();
                     c.writeText("page 1");
                     // Sends two line ends, one to close the line of "page 1" and one for the
                     // blank line.
                     c.clearScreen();
                     c.writeText("page 2");
                   },
                   "page 1\n\npage 2\n"},
        StreamCase{"ColumnMovesAndCursorRightFillTheGap",
                   [](TextConsole& c) {
                     c.writeText("a");
                     // The "a" leaves the cursor in column 2, so two blanks fill columns 2 and 3.
                     // After the "b" in column 4, cursor right skips column 5 and costs one blank.
                     c.moveToColumn(4);
                     c.writeText("b");
                     c.putText(control(control::kCursorRight));
                     c.writeText("c");
                   },
                   "a  b c\n"},
        StreamCase{"BackOnTheRowIsACarriageReturnAndTheRowAgain",
                   [](TextConsole& c) {
                     c.writeText("12");
                     // From column 3 back to column 2. The blank then needs a carriage return, the
                     // "1" again and itself; the second step left sends the row once more, up to
                     // the "1" before the cursor.
                     c.putText(control(control::kCursorLeft));
                     c.writeText(" ");
                     c.putText(control(control::kCursorLeft));
                   },
                   "12\r1 \r1\n"},
        StreamCase{"UpToAnEarlierRowIsALineEnd",
                   [](TextConsole& c) {
                     c.writeText("a");
                     c.endLine();
                     c.writeText("b");
                     // A stream cannot go up, so the "x" meant for row 1 appears on a new line
                     // below the "b".
                     c.putText(control(control::kHome));
                     c.writeText("x");
                   },
                   "a\nb\nx\n"},
        StreamCase{"TheToneIsTheBell", [](TextConsole& c) { c.writeText("a" + control(control::kTone)); }, "a\a\n"},
        StreamCase{"GlyphsOfTheLocale", [](TextConsole& c) { c.writeText(control(178)); }, "▓\n"}),
    [](const ::testing::TestParamInfo<StreamCase>& param) { return std::string(param.param.name); });

TEST(PlainStreamOnATerminal, EndsEveryLineWithCarriageReturnAndLineFeed) {
  RecordingOutput output;
  QuietHooks hooks;
  PlainTextWriter writer{output, GlyphSet::Utf8, "\r\n"};
  TextConsole console = test::consoleShownOn(writer, hooks);
  console.open(80, 1, 1, AdapterSettings{});
  writer.open(console, {});
  console.writeText("ab");
  console.endLine();
  console.writeText("c");
  writer.flush();
  // With the cursor behind an unfinished "c", the undo is the line end still missing. Once finish
  // has sent it, nothing is left to undo.
  EXPECT_EQ(writer.emergencyUndoAsDrawn(), "\r\n");
  writer.finish();
  EXPECT_EQ(output.written, "ab\r\nc\r\n");
  EXPECT_EQ(writer.emergencyUndoAsDrawn(), "");
}

// A front-end's last flush leaves the stream at its console's cursor, where
// the module's writer, adopting the console, goes on.
TEST(PlainStreamHandOver, TheModuleGoesOnAtTheConsolesCursor) {
  RecordingOutput output;
  QuietHooks hooks;
  PlainTextWriter frontEnd{output, GlyphSet::Utf8, "\n"};
  TextConsole console = test::consoleShownOn(frontEnd, hooks);
  console.open(80, 1, 1, AdapterSettings{});
  frontEnd.open(console, {});
  console.writeText("prompt");
  console.endLine();
  frontEnd.flush();
  EXPECT_EQ(output.written, "prompt\n");
  PlainTextWriter module{output, GlyphSet::Utf8, "\n"};
  TextConsole moduleConsole = test::consoleShownOn(module, hooks);
  // The console takes the state first, because its writer then adopts the position from it:
  // "prompt" is not sent a second time.
  moduleConsole.adopt(console.state(), AdapterSettings{});
  module.adopt(moduleConsole, {});
  moduleConsole.writeText("module");
  module.finish();
  EXPECT_EQ(output.written, "prompt\nmodule\n");
}

}  // namespace
}  // namespace herd
