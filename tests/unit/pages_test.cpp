/*
 * Plays the herdan and herdnote front-end scripts on a fake platform and compares what the console
 * holds with expected page tables, then tests the parts beneath: breaks between writes, caption
 * limits and the computed jump. PlayedScript carries the script tests: replies are queued first,
 * play() then runs until a ProcessExit ends the run, and a hook called at waits records one
 * snapshot per page. The assertions read those snapshots, the console left behind and the
 * recorder's event list. Both scripts go through the same test bodies, so what differs between
 * them is held in ScriptCase.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/ExpectedPages.hpp"
#include "herdan/Script.hpp"
#include "herdnote/Script.hpp"
#include "pages/BannerBox.hpp"
#include "pages/ComputedJump.hpp"
#include "pages/PageRunner.hpp"
#include "unit/FakePlatform.hpp"
#include "unit/ShownConsole.hpp"

namespace herd {
namespace {

using expected::at;
using expected::border;
using expected::expectedScreen;
using expected::framed;
using expected::herdanPages;
using expected::herdnotePages;
using expected::kContinue;
using expected::kMainMenu;
using expected::PageTable;
using testing::ArithmeticModeGuard;
using testing::FakePlatform;
using testing::ProcessExit;

constexpr int kWidth = 80;
const std::string kBlock(1, static_cast<char>(kBlockCharacter));

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string blankRow() { return std::string(kWidth, ' '); }

// Rows and columns count from 1. Every cell of the row is read, trailing blanks included, so an
// expected text has to be padded to the full width before it can compare equal.
std::string rowText(const TextConsole& console, int row) {
  std::string text;
  for (int column = 1; column <= console.width(); ++column)
    text.push_back(static_cast<char>(console.cell(row, column).character));
  return text;
}

std::string padded(std::string text) {
  // resize also cuts: an expected text longer than 80 characters would lose its end here without
  // notice.
  text.resize(kWidth, ' ');
  return text;
}

// --- playing a whole script on the fake platform

// What the user sees when a page's prompt first waits for a key.
struct Snapshot {
  // Index 0 holds screen row 1.
  std::array<std::string, kRows> rows;
  int cursorRow;
  int cursorColumn;
  int scrollsSincePageCleared;
};

struct ScriptCase {
  const char* name;
  const FrontEndScript& (*script)();
  std::vector<PageTable> (*pages)();
  std::string identity;
  std::string moduleName;
  std::string otherModuleName;
  // The number a report shows after "pgm-ctr:" when the hand-over to the module fails.
  std::uint32_t handOverPosition;
};

// The two cases name each other's module as otherModuleName, which lets one test put both files in
// the folder and see which one is taken.
const ScriptCase kHerdan{"herdan",       herdan::script, herdanPages, "HERDAN40a, ver. 4.0a, 2005",
                         "HRDN40MM.XMN", "HRNT40MM.TBC", 1106};
const ScriptCase kHerdnote{"herdnote",     herdnote::script, herdnotePages, "HERDAN40/HERDNOTE, 4.0a, 2005",
                           "HRNT40MM.TBC", "HRDN40MM.XMN",   1402};

// GoogleTest finds PrintTo by the argument's namespace, so it has to stay in the same one as
// ScriptCase. Failure messages then show the script's name instead of the whole struct.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

std::string reportLine(int error, std::uint32_t position) {
  // Two blanks follow the error number and one blank ends the line, as in "Error 53  at pgm-ctr:
  // 1106 ". The closing blank counts towards the cursor column checked after a report.
  return "Error " + std::to_string(error) + "  at pgm-ctr: " + std::to_string(position) + " ";
}

// The report stands on the cursor's row below an empty row, and what stands
// above that, read on across wrapped rows, ends with the prompt and the reply.
void expectReportUnderPrompt(const TextConsole& console, const std::string& report, const std::string& promptAndReply) {
  const int reportRow = console.row();
  EXPECT_EQ(rowText(console, reportRow), padded(report));
  EXPECT_EQ(console.column(), static_cast<int>(report.size()) + 1);
  // The loop below reads rows 1 to reportRow - 2, so a report above row 3 would leave no row for
  // the prompt. A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_GE(reportRow, 3);
  EXPECT_EQ(rowText(console, reportRow - 1), blankRow());
  std::string above;
  // Rows are joined with nothing between them, so a prompt and reply that run past column 80 still
  // read as one text.
  for (int row = 1; row < reportRow - 1; ++row) above += rowText(console, row);
  // On an all-blank text find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
  // is erased rather than an out-of-range position used.
  above.erase(above.find_last_not_of(' ') + 1);
  EXPECT_TRUE(above.ends_with(promptAndReply)) << above.substr(above.size() - std::min<std::size_t>(above.size(), 100));
}

// A test name made of a reply: letters and digits kept, the rest spelled.
std::string replyName(std::string_view reply) {
  // GoogleTest does not accept an empty parameter name, so the empty reply needs a word of its
  // own.
  if (reply.empty()) return "Enter";
  std::string name;
  for (char ch : reply) {
    // "-7" becomes "Minus7" and "2.5" becomes "2Point5". Any other character is copied as it is,
    // so a new reply with a plus sign or a blank would need its own word here to stay a valid test
    // name.
    if (ch == '-')
      name += "Minus";
    else if (ch == '.')
      name += "Point";
    else
      name += ch;
  }
  return name;
}

// The hand-over finds no module unless a test puts one in the platform's
// module folder.
class PlayedScript {
 public:
  PlayedScript() {
    // The hook captures this, so the object must stay where it was built; that is why copying is
    // deleted below.
    platform.onWait = [this](const TextConsole& console) { takeSnapshot(console); };
  }
  PlayedScript(const PlayedScript&) = delete;
  PlayedScript& operator=(const PlayedScript&) = delete;

  void putFile(const std::string& name, std::string_view bytes) {
    platform.moduleFolder.files[name].assign(bytes.begin(), bytes.end());
  }

  // Only queues the keys. The tests call it before play(), once for each prompt they mean to
  // answer.
  void typeReply(std::string_view reply) {
    platform.typeText(reply);
    platform.typeKey(kEnterKey);
  }

  // Plays the script to its end; returns the exit code.
  std::optional<int> play(const FrontEndScript& script) {
    // The end of the process arrives as a ProcessExit exception, which unwinds out of the runner
    // with the exit code. An empty result means that the script returned without ending the
    // process, and so it differs from exit code 0.
    try {
      runtime.startUp();
      PageRunner(runtime).run(script);
    } catch (const ProcessExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }

  int clears() const { return countEvents("clear"); }

  // Must be declared before runtime, which is constructed with a reference to it and destroyed
  // before it.
  FakePlatform platform;
  Runtime runtime{platform, ProgramIdentity{}};
  std::vector<Snapshot> snapshots;  // one per page shown

 private:
  int countEvents(std::string_view kind) const {
    return static_cast<int>(std::count_if(platform.recorder.events.begin(), platform.recorder.events.end(),
                                          [&](const std::string& e) { return e.starts_with(kind); }));
  }

  // Every page begins with a clear, so the first wait after the n-th clear
  // is page n's prompt.
  void takeSnapshot(const TextConsole& console) {
    // Takes one snapshot per clear. After the first clear clears() is 1 and the list is empty, so
    // the wait is recorded; at the next key of the same prompt the size is 1 and the call returns.
    // A wait before any clear also returns, as 0 >= 0.
    if (static_cast<int>(snapshots.size()) >= clears()) return;
    Snapshot shot{};
    for (int row = 1; row <= kRows; ++row) shot.rows[static_cast<std::size_t>(row - 1)] = rowText(console, row);
    shot.cursorRow = console.row();
    shot.cursorColumn = console.column();
    const auto& events = platform.recorder.events;
    // Searches from the newest event backwards. A clear is sure to be found, because the check
    // above returns while clears() is 0.
    const auto lastClear =
        std::find_if(events.rbegin(), events.rend(), [](const std::string& e) { return e.starts_with("clear"); });
    // From rbegin up to lastClear lie just the events after the latest clear, so scrolls made on
    // earlier pages are not counted.
    shot.scrollsSincePageCleared = static_cast<int>(
        std::count_if(events.rbegin(), lastClear, [](const std::string& e) { return e.starts_with("scroll"); }));
    snapshots.push_back(shot);
  }

  // Declared last, so it is constructed after platform and runtime and destroyed before them.
  ArithmeticModeGuard arithmeticMode_;
};

class ScriptTest : public ::testing::TestWithParam<ScriptCase> {
 protected:
  // GoogleTest builds a new fixture for each test and parameter, so no screen, typed key or
  // snapshot carries over from one to the next.
  PlayedScript run_;
};

TEST_P(ScriptTest, EveryPageStandsAsItsTableGivesWhenThePromptWaits) {
  const ScriptCase& c = GetParam();
  const std::vector<PageTable> pages = c.pages();
  // One empty reply per page, since each page stops at its prompt until Enter is read.
  for (std::size_t i = 0; i < pages.size(); ++i) run_.typeReply("");
  run_.play(c.script());

  // An ASSERT and not an EXPECT: the loop indexes snapshots by page number, and a run that stopped
  // early would leave it too short.
  ASSERT_EQ(run_.snapshots.size(), pages.size());
  for (std::size_t page = 0; page < pages.size(); ++page) {
    SCOPED_TRACE(std::string(c.name) + " page " + std::to_string(page + 1));
    const Snapshot& shot = run_.snapshots[page];
    const auto expected = expectedScreen(pages[page]);
    for (std::size_t row = 0; row < expected.size(); ++row)
      EXPECT_EQ(shot.rows[row], expected[row]) << "row " << row + 1;
    EXPECT_EQ(shot.cursorRow, pages[page].cursorRow);
    EXPECT_EQ(shot.cursorColumn, pages[page].cursorColumn);
    EXPECT_EQ(shot.scrollsSincePageCleared, pages[page].scrolls);
  }
}

TEST_P(ScriptTest, TheIdentityLineGoesWhereTheCursorStoodBeforeThePages) {
  const ScriptCase& c = GetParam();
  // The same script without its pages shows what comes before them.
  FrontEndScript withoutPages = c.script();
  // withoutPages is a copy, so emptying its pages leaves the shared script as it was for the other
  // tests.
  withoutPages.pages = {};
  // Width 80 with the cursor at row 10, column 5. The identity line is therefore expected on row
  // 10 from column 5, row 11 stays empty and the report stands on row 12.
  run_.platform.geometry = {80, 10, 5};

  EXPECT_EQ(run_.play(withoutPages), 0);
  const TextConsole& console = run_.runtime.console();
  EXPECT_EQ(rowText(console, 10), padded(at(5, c.identity)));
  EXPECT_EQ(rowText(console, 11), blankRow());
  EXPECT_EQ(rowText(console, 12), padded(reportLine(53, c.handOverPosition)));
}

TEST_P(ScriptTest, NoPageShowsTheIdentityLine) {
  const ScriptCase& c = GetParam();
  run_.platform.geometry = {80, 10, 5};
  // The start position is the same as in the test before, where the identity line does appear, so
  // its absence here is due to the pages shown since.
  for (std::size_t i = 0; i < c.script().pages.size(); ++i) run_.typeReply("");
  run_.play(c.script());
  ASSERT_EQ(run_.snapshots.size(), c.script().pages.size());
  for (const Snapshot& shot : run_.snapshots)
    for (const std::string& row : shot.rows) EXPECT_EQ(row.find(c.identity), std::string::npos) << row;
}

TEST_P(ScriptTest, AMissingModuleIsReportedUnderTheLastPageWithOneEmptyLineBetween) {
  const ScriptCase& c = GetParam();
  const std::size_t pageCount = c.script().pages.size();
  for (std::size_t i = 0; i < pageCount; ++i) run_.typeReply("");

  EXPECT_EQ(run_.play(c.script()), 0);

  // The last prompt's line end and the report's each scroll the window once;
  // nothing clears the last page.
  EXPECT_EQ(run_.clears(), static_cast<int>(pageCount));
  const TextConsole& console = run_.runtime.console();
  const std::string report = reportLine(53, c.handOverPosition);
  EXPECT_EQ(rowText(console, 24), padded(report));
  EXPECT_EQ(rowText(console, 23), blankRow());
  EXPECT_EQ(rowText(console, 22), padded(at(51, kMainMenu)));
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), static_cast<int>(report.size()) + 1);
  const auto& lastPage = run_.snapshots.back().rows;
  // The window has scrolled twice since the snapshot, so screen row r holds what was row r + 2.
  // The array counts from 0, which makes that index r + 1: row 1 is compared with lastPage[2], the
  // former row 3.
  for (int row = 1; row <= 21; ++row) EXPECT_EQ(rowText(console, row), lastPage[row + 1]) << "row " << row;
}

TEST_P(ScriptTest, TheHandOverOpensTheScriptsModuleByItsName) {
  const ScriptCase& c = GetParam();
  const std::size_t pageCount = c.script().pages.size();
  // A file too short for a module header is found and refused; the other
  // front-end's module name is never opened.
  run_.putFile(c.moduleName, "not a module");
  run_.putFile(c.otherModuleName, "not a module either");
  for (std::size_t i = 0; i < pageCount; ++i) run_.typeReply("");

  EXPECT_EQ(run_.play(c.script()), 0);
  // A missing file would give error 53 as in the test before; 206 shows that the file was found
  // and its content refused.
  EXPECT_EQ(rowText(run_.runtime.console(), 24), padded(reportLine(206, c.handOverPosition)));
  // The same module is prepared once, while the last prompt waits: after
  // the other pages' waits, before its own.
  ASSERT_EQ(run_.platform.modulesPrepared.size(), 1u);
  EXPECT_EQ(run_.platform.modulesPrepared[0].name, c.moduleName);
  // With three pages, for example, two waits come before the preparation: those of pages 1 and 2.
  EXPECT_EQ(run_.platform.modulesPrepared[0].waitsBefore, static_cast<int>(pageCount) - 1);
}

TEST_P(ScriptTest, ABreakAtAPromptEndsTheRunWithNothingMoreWritten) {
  const ScriptCase& c = GetParam();
  // The keys are queued in the order "12", break, Enter. The Enter behind the break would answer
  // the prompt if the break did not end the run first.
  run_.platform.typeText("12");
  run_.platform.typeBreak();
  run_.typeReply("");

  EXPECT_EQ(run_.play(c.script()), 0);
  EXPECT_EQ(run_.clears(), 1);
  EXPECT_TRUE(run_.platform.typeAheadDiscarded);
  // No line end and no report: the cursor stays after the typed reply.
  const PageTable first = c.pages().front();
  const TextConsole& console = run_.runtime.console();
  // first is held by value: pages() returns a temporary vector, and a reference to its front
  // element would dangle by now.
  EXPECT_EQ(console.row(), first.cursorRow);
  // The two typed characters have moved the cursor two columns on from where the prompt left it.
  EXPECT_EQ(console.column(), first.cursorColumn + 2);
  EXPECT_EQ(rowText(console, first.cursorRow), padded(at(55, kContinue + "12")));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTest, ::testing::Values(kHerdan, kHerdnote),
                         [](const auto& tested) { return std::string(tested.param.name); });

// --- replies

struct ReplyCase {
  // Points at kHerdan or kHerdnote, which have static storage and so outlive the cases.
  const ScriptCase* script;
  const char* reply;
};

void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.script->name << " reply \"" << c.reply << "\""; }

class ReplyLeadsOnTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyLeadsOnTest, EveryPageIsShownAndTheRunReachesTheHandOver) {
  const ReplyCase& c = GetParam();
  PlayedScript run;
  const std::size_t pageCount = c.script->script().pages.size();
  // The same reply answers every prompt. Empty, zero, positive, negative and fractional replies
  // all have to lead on to the next page and, after the last, to the hand-over, which ends in
  // error 53 because the module folder is empty.
  for (std::size_t i = 0; i < pageCount; ++i) run.typeReply(c.reply);

  EXPECT_EQ(run.play(c.script->script()), 0);
  EXPECT_EQ(run.snapshots.size(), pageCount);
  EXPECT_EQ(run.clears(), static_cast<int>(pageCount));
  expectReportUnderPrompt(run.runtime.console(), reportLine(53, c.script->handOverPosition), kMainMenu + c.reply);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplyLeadsOnTest,
                         ::testing::Values(ReplyCase{&kHerdan, ""}, ReplyCase{&kHerdan, "0"}, ReplyCase{&kHerdan, "1"},
                                           ReplyCase{&kHerdan, "-7"}, ReplyCase{&kHerdan, "2.5"},
                                           ReplyCase{&kHerdnote, ""}, ReplyCase{&kHerdnote, "0"},
                                           ReplyCase{&kHerdnote, "1"}, ReplyCase{&kHerdnote, "-7"},
                                           ReplyCase{&kHerdnote, "2.5"}),
                         [](const auto& tested) {
                           // The script's name is part of the test name because both scripts use
                           // the same replies, and GoogleTest needs the names to be unique.
                           return std::string(tested.param.script->name) + "_" + replyName(tested.param.reply);
                         });

// A reply that does not convert ends the run at its page's prompt, with the
// position of the conversion that failed.
struct OverflowCase {
  const ScriptCase* script;
  std::size_t page;  // from 1
  const char* reply;
  std::uint32_t position;
};

void PrintTo(const OverflowCase& c, std::ostream* out) {
  *out << c.script->name << " page " << c.page << " reply \"" << c.reply << "\"";
}

class ReplyOverflowTest : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(ReplyOverflowTest, EndsTheRunWithErrorSixAndShowsNoFurtherPage) {
  const OverflowCase& c = GetParam();
  PlayedScript run;
  // Empty replies lead through the pages before the one under test: for page 3, two of them come
  // before the failing reply.
  for (std::size_t page = 1; page < c.page; ++page) run.typeReply("");
  run.typeReply(c.reply);

  EXPECT_EQ(run.play(c.script->script()), 0);
  // A further page would begin with another clear, so exactly c.page clears means that nothing was
  // shown after the failing one.
  EXPECT_EQ(run.clears(), static_cast<int>(c.page));
  // The last page asks with the main menu prompt and the earlier ones with the continue prompt.
  const bool lastPage = c.page == c.script->script().pages.size();
  expectReportUnderPrompt(run.runtime.console(), reportLine(6, c.position),
                          (lastPage ? kMainMenu : kContinue) + c.reply);
}

// Each page has two positions, 26 apart. A reply too large for a 32-bit float fails at the lower
// one: 1E39 gives 616 on herdan's page 1. A reply that fits a float but lies outside -32768 to
// 32767 fails at the higher one: 40000 gives 642. 32768 and -32769 are the nearest whole numbers
// outside that range, 3.5E38 is just above the largest float, and 1E306 would still fit a double.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplyOverflowTest,
    ::testing::Values(OverflowCase{&kHerdan, 1, "40000", 642}, OverflowCase{&kHerdan, 1, "-40000", 642},
                      OverflowCase{&kHerdan, 1, "1E39", 616}, OverflowCase{&kHerdan, 2, "32768", 881},
                      OverflowCase{&kHerdan, 2, "3.5E38", 855}, OverflowCase{&kHerdan, 3, "-32769", 1098},
                      OverflowCase{&kHerdan, 3, "1E306", 1072}, OverflowCase{&kHerdnote, 1, "40000", 677},
                      OverflowCase{&kHerdnote, 1, "1E39", 651}, OverflowCase{&kHerdnote, 2, "99999", 909},
                      OverflowCase{&kHerdnote, 2, "1E39", 883}, OverflowCase{&kHerdnote, 3, "1E5", 1155},
                      OverflowCase{&kHerdnote, 3, "1E39", 1129}, OverflowCase{&kHerdnote, 4, "40000", 1394},
                      OverflowCase{&kHerdnote, 4, "1E39", 1368}),
    [](const auto& tested) {
      return std::string(tested.param.script->name) + "_page" + std::to_string(tested.param.page) + "_" +
             replyName(tested.param.reply);
    });

// --- writing lines: a break honoured between any two writes

// A break request made just before the n-th text of the line is written,
// through the run's own break request.
class BreakArmingHooks final : public ConsoleHooks {
 public:
  BreakArmingHooks(Runtime& runtime, int armBeforeWrite) : runtime_(runtime), armBeforeWrite_(armBeforeWrite) {}
  void honourBreak() override {
    // The count goes up before the comparison, so the first call is number 1 and an
    // armBeforeWrite_ of 0 never matches. The request is set before the runtime's own honourBreak
    // runs, which therefore sees it in this same call, ahead of the write.
    if (++writes_ == armBeforeWrite_) runtime_.state().breakRequest = true;
    runtime_.honourBreak();
  }
  // This and the hooks below pass straight on to the runtime, so apart from the armed break the
  // console is served as the runtime would serve it.
  [[noreturn]] void endOfInput() override { runtime_.endOfInput(); }
  [[noreturn]] void raiseError(std::uint16_t error, std::uint32_t position) override {
    runtime_.raiseError(error, position);
  }
  void raiseNumericError(std::uint16_t error) override { runtime_.raiseNumericError(error); }
  void statementEndCheck(std::uint32_t position) override { runtime_.statementEndCheck(position); }

 private:
  Runtime& runtime_;
  int armBeforeWrite_;
  int writes_ = 0;
};

struct BreakCase {
  const char* name;
  PageLine line;
  int armBeforeWrite;  // 0: never
  std::string row;     // row 1 afterwards
  // Whether the run is expected to end by ProcessExit while the line is being written.
  bool ended;
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class LineBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakTest, EndsTheRunWithTheWritesBeforeItOnTheScreen) {
  const BreakCase& c = GetParam();
  ArithmeticModeGuard arithmeticMode;
  FakePlatform platform;
  Runtime runtime(platform, ProgramIdentity{});
  runtime.startUp();
  BreakArmingHooks hooks(runtime, c.armBeforeWrite);
  // A separate console, not the runtime's own, because it has to call the counting hooks. It
  // shares the platform's recorder.
  TextConsole console = test::consoleShownOn(platform.recorder, hooks);
  console.open(80, 1, 1, AdapterSettings{});

  bool ended = false;
  try {
    writePageLine(console, c.line);
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, 0);
    ended = true;
  }
  // Checked in both directions: the case without a break must neither exit nor discard the keys
  // typed ahead.
  EXPECT_EQ(ended, c.ended);
  EXPECT_EQ(platform.typeAheadDiscarded, c.ended);
  EXPECT_EQ(rowText(console, 1), padded(c.row));
  EXPECT_EQ(rowText(console, 2), blankRow());
}

// In a border row write 1 is the lead of two blanks and each later write is one block, so a break
// before write n leaves n - 2 blocks: 42 leaves 40, and 77 leaves 75 of the 76. In a framed row
// the writes are left frame, caption, right frame. The left frame ends at column 3, so a caption
// at column 30 is placed by at() counting from there, 30 - 3 = 27, which is 26 blanks and then the
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBreakTest,
    ::testing::Values(BreakCase{"BeforeTheBorderLead", BannerBox::borderRow(), 1, "", true},
                      BreakCase{"BeforeTheFirstBlock", BannerBox::borderRow(), 2, "  ", true},
                      BreakCase{"AfterOneBlock", BannerBox::borderRow(), 3, "  " + kBlock, true},
                      BreakCase{"AfterFortyBlocks", BannerBox::borderRow(), 42, "  " + repeated(kBlock, 40), true},
                      BreakCase{"BeforeTheLastBlock", BannerBox::borderRow(), 77, "  " + repeated(kBlock, 75), true},
                      BreakCase{"NoBreakLeavesTheBorderWhole", BannerBox::borderRow(), 0, border(), false},
                      BreakCase{"BeforeTheCaption", BannerBox::framedRow(30, "CAPTION"), 2, at(3, kBlock), true},
                      BreakCase{"BeforeTheRightFrame", BannerBox::framedRow(30, "CAPTION"), 3,
                                at(3, kBlock) + at(30 - 3, "CAPTION"), true}),
    [](const auto& tested) { return std::string(tested.param.name); });

// --- the banner box's caption limits

struct CaptionCase {
  std::int16_t column;
  std::size_t length;
  bool fits;
};

class CaptionLimitTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionLimitTest, ACaptionThatFitsKeepsBothFramesOnItsRow) {
  const CaptionCase& c = GetParam();
  const std::string caption(c.length, 'C');
  if (!c.fits) {
    // The limits are checked when the row is built, before anything is written, so the refused
    // cases need no runtime or console.
    EXPECT_THROW(BannerBox::framedRow(c.column, caption), std::out_of_range);
    return;
  }
  ArithmeticModeGuard arithmeticMode;
  FakePlatform platform;
  Runtime runtime(platform, ProgramIdentity{});
  runtime.startUp();
  runtime.console().clearScreen();
  writePageLine(runtime.console(), BannerBox::framedRow(c.column, caption));
  EXPECT_EQ(rowText(runtime.console(), 1), padded(framed(c.column, caption)));
  // Writing the row includes its line end, which leaves the cursor at the start of the next row.
  EXPECT_EQ(runtime.console().row(), 2);
  EXPECT_EQ(runtime.console().column(), 1);
}

// A caption has to lie within columns 5 to 76. Length 26 at column 51 ends at 51 + 26 - 1 = 76 and
// fits; at column 52 it ends at 77 and is refused. From column 5 the longest that fits is 72, and
// column 4 is refused even for one character.
INSTANTIATE_TEST_SUITE_P(Table, CaptionLimitTest,
                         ::testing::Values(CaptionCase{5, 1, true}, CaptionCase{4, 1, false}, CaptionCase{3, 1, false},
                                           CaptionCase{51, 26, true}, CaptionCase{52, 26, false},
                                           CaptionCase{5, 72, true}, CaptionCase{5, 73, false},
                                           CaptionCase{76, 1, true}, CaptionCase{77, 1, false}));

// --- the computed jump after each prompt

struct JumpCase {
  std::int16_t selector;
  char target;
};

class ComputedJumpTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(ComputedJumpTest, TheSelectorPicksItsEntryOrFallsThrough) {
  const JumpCase& c = GetParam();
  constexpr std::array<char, 3> entries{'a', 'b', 'c'};
  // Selectors count from 1, so 2 takes entries[1], 'b'. The last argument is the result for a
  // selector that has no entry.
  EXPECT_EQ(computedJump<char>(c.selector, entries, 'f'), c.target);
}

// 0 and 4 lie just outside the three entries. The negative selectors and both 16-bit limits must
// fall through too, without being used as an index.
INSTANTIATE_TEST_SUITE_P(Table, ComputedJumpTest,
                         ::testing::Values(JumpCase{1, 'a'}, JumpCase{2, 'b'}, JumpCase{3, 'c'}, JumpCase{4, 'f'},
                                           JumpCase{0, 'f'}, JumpCase{-1, 'f'}, JumpCase{-32768, 'f'},
                                           JumpCase{32767, 'f'}));

// The same rule at its smallest size: 1 is both the first and the last valid selector, with 0 and
// 2 on either side of it.
TEST(ComputedJump, ATableOfOneEntryTakesItOnlyForOne) {
  constexpr std::array<char, 1> entry{'e'};
  EXPECT_EQ(computedJump<char>(1, entry, 'f'), 'e');
  EXPECT_EQ(computedJump<char>(2, entry, 'f'), 'f');
  EXPECT_EQ(computedJump<char>(0, entry, 'f'), 'f');
}

}  // namespace
}  // namespace herd
