/*
 * Runs the Runtime on a fake platform, from the start-up checks through error reports, breaks and
 * end requests to the exit. Tests set up the platform before startUp, which reads limits,
 * environment and geometry; programStart follows where a started program is needed. exitCodeOf
 * turns an exit into a value and gives none when the call comes back. Results are then read from
 * the fake's records and from the runtime's console, whose cells can still be read after it is
 * closed.
 */
#include "run/Runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <new>
#include <stdexcept>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/MemoryLimits.hpp"
#include "unit/FakePlatform.hpp"

namespace herd {
namespace {

using testing::ArithmeticModeGuard;
using testing::FakePlatform;
using testing::ProcessExit;
using testing::exitCodeOf;

// Rows and columns count from 1. The text has the full width of the screen, trailing blanks
// included, so comparisons pad with blanks or cut with substr.
std::string rowText(const TextConsole& console, int row) {
  std::string text;
  for (int column = 1; column <= console.width(); ++column)
    text.push_back(static_cast<char>(console.cell(row, column).character));
  return text;
}

// The count must not be negative, since the cast would turn it into a huge length. The callers
// pass 80 less the length of a line that fits on a row.
std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// --- start-up checks

struct StartUpCase {
  const char* name;
  int majorVersion;
  std::uint64_t memoryLimit;
  std::uint16_t flags;
  std::vector<std::string> env;
  const char* message;  // empty: every check passes
  // Expected for failing checks too: the 87 switch counts even when an earlier check ends the run,
  // as VersionBeforeCoprocessor shows with false.
  bool coprocessorInUse;
};

constexpr std::uint16_t kFrontEndFlags = kFlagBreakHonoured;
constexpr std::uint16_t kCoprocessorFlags = kFlagBreakHonoured | kFlagNeedsCoprocessor;

class StartUpCheckTest : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpCheckTest, WritesOnlyTheFirstFailedCheckOrOpensTheConsole) {
  const StartUpCase& c = GetParam();
  FakePlatform platform;
  platform.majorVersion = c.majorVersion;
  platform.memoryLimit = c.memoryLimit;
  platform.env = c.env;
  // Start-up leaves this geometry unused when a check fails, because the screen is then never
  // opened.
  platform.geometry = {80, 7, 3};
  Runtime runtime(platform, ProgramIdentity{c.flags, kCompatibilityStamp});

  const std::optional<int> exit = exitCodeOf([&] { runtime.startUp(); });

  // Compares the entire output, so a second message or a line end after the first would fail the
  // test.
  EXPECT_EQ(platform.standardOutput, c.message);
  EXPECT_EQ(platform.standardError, "");
  EXPECT_EQ(runtime.coprocessorInUse(), c.coprocessorInUse);
  if (std::string(c.message).empty()) {
    EXPECT_EQ(exit, std::nullopt);
    EXPECT_TRUE(platform.handlersInstalled);
    EXPECT_TRUE(platform.screenOpen);
    EXPECT_TRUE(runtime.console().isOpen());
    // Start-up takes as much as the limit allows, up to kProgramMemory: without a limit that is
    // the figure itself.
    EXPECT_EQ(runtime.memoryHeld(), std::min(c.memoryLimit, kProgramMemory));
  } else {
    // A failed check is an orderly end with code 0, so the message is the sole sign of it.
    EXPECT_EQ(exit, 0);
    EXPECT_FALSE(platform.handlersInstalled) << "the handlers are removed before the end";
    EXPECT_FALSE(platform.screenOpen);
    EXPECT_EQ(platform.console, nullptr) << "the screen is never taken over";
    EXPECT_FALSE(runtime.console().isOpen());
    EXPECT_TRUE(platform.recorder.events.empty());
    EXPECT_EQ(platform.flushes, 0);
  }
}

// Versions 0 and 1 fail and 2 passes; one byte under kProgramNeeds fails and the exact figure
// passes. "87=N" and "87=f" switch the coprocessor off, while "87=1" is unreadable and leaves it
// on. The last three cases fail two checks each and so fix the order: version, then memory, then
// coprocessor.
INSTANTIATE_TEST_SUITE_P(
    Table, StartUpCheckTest,
    ::testing::Values(
        StartUpCase{.name = "Version1", .majorVersion = 1, .memoryLimit = UINT64_MAX, .flags = kFrontEndFlags,
                    .env = {}, .message = "Requires DOS #2.XX/3.XX", .coprocessorInUse = true},
        StartUpCase{.name = "Version0", .majorVersion = 0, .memoryLimit = UINT64_MAX, .flags = kFrontEndFlags,
                    .env = {}, .message = "Requires DOS #2.XX/3.XX", .coprocessorInUse = true},
        StartUpCase{.name = "Version2", .majorVersion = 2, .memoryLimit = UINT64_MAX, .flags = kFrontEndFlags,
                    .env = {}, .message = "", .coprocessorInUse = true},
        StartUpCase{.name = "Version3", .majorVersion = 3, .memoryLimit = UINT64_MAX, .flags = kFrontEndFlags,
                    .env = {}, .message = "", .coprocessorInUse = true},
        StartUpCase{.name = "Version6", .majorVersion = 6, .memoryLimit = UINT64_MAX, .flags = kFrontEndFlags,
                    .env = {}, .message = "", .coprocessorInUse = true},
        StartUpCase{.name = "NoMemory", .majorVersion = 6, .memoryLimit = 0, .flags = kFrontEndFlags, .env = {},
                    .message = "Program too big to fit in memory", .coprocessorInUse = true},
        StartUpCase{
            .name = "MemoryOneByteShort", .majorVersion = 6, .memoryLimit = kProgramNeeds - 1, .flags = kFrontEndFlags,
            .env = {}, .message = "Program too big to fit in memory", .coprocessorInUse = true},
        StartUpCase{.name = "MemoryJustEnough", .majorVersion = 6, .memoryLimit = kProgramNeeds,
                    .flags = kFrontEndFlags, .env = {}, .message = "", .coprocessorInUse = true},
        StartUpCase{.name = "CoprocessorNeededAndSwitchedOff",
                    .majorVersion = 6,
                    .memoryLimit = UINT64_MAX,
                    .flags = kCoprocessorFlags,
                    .env = {"87=N"},
                    .message = "Missing numeric co-processor",
                    .coprocessorInUse = false},
        StartUpCase{.name = "CoprocessorNeededAndSwitchedOn", .majorVersion = 6, .memoryLimit = UINT64_MAX,
                    .flags = kCoprocessorFlags, .env = {"87=Y"}, .message = "", .coprocessorInUse = true},
        StartUpCase{.name = "CoprocessorNeededAndSwitchUnset", .majorVersion = 6, .memoryLimit = UINT64_MAX,
                    .flags = kCoprocessorFlags, .env = {}, .message = "", .coprocessorInUse = true},
        StartUpCase{.name = "CoprocessorNeededAndSwitchUnreadable", .majorVersion = 6, .memoryLimit = UINT64_MAX,
                    .flags = kCoprocessorFlags, .env = {"87=1"}, .message = "", .coprocessorInUse = true},
        StartUpCase{.name = "SwitchedOffButNotNeeded", .majorVersion = 6, .memoryLimit = UINT64_MAX,
                    .flags = kFrontEndFlags, .env = {"87=N"}, .message = "", .coprocessorInUse = false},
        StartUpCase{.name = "SwitchedOffLowerCase", .majorVersion = 6, .memoryLimit = UINT64_MAX,
                    .flags = kFrontEndFlags, .env = {"87=f"}, .message = "", .coprocessorInUse = false},
        StartUpCase{.name = "VersionBeforeMemory", .majorVersion = 1, .memoryLimit = 0, .flags = kFrontEndFlags,
                    .env = {}, .message = "Requires DOS #2.XX/3.XX", .coprocessorInUse = true},
        StartUpCase{
            .name = "VersionBeforeCoprocessor", .majorVersion = 1, .memoryLimit = UINT64_MAX,
            .flags = kCoprocessorFlags, .env = {"87=N"}, .message = "Requires DOS #2.XX/3.XX",
            .coprocessorInUse = false},
        StartUpCase{
            .name = "MemoryBeforeCoprocessor", .majorVersion = 6, .memoryLimit = 0, .flags = kCoprocessorFlags,
            .env = {"87=N"}, .message = "Program too big to fit in memory", .coprocessorInUse = false}),
    [](const ::testing::TestParamInfo<StartUpCase>& testCase) { return std::string(testCase.param.name); });

struct OpenCase {
  ScreenGeometry geometry;
  int width;
  int row;
  int column;
};

// The geometry is what the platform reports when the screen is opened; width, row and column are
// what the console must show.
class ConsoleOpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(ConsoleOpenTest, TakesTheScreenWhereTheCursorStoodWithoutClearingIt) {
  const OpenCase& c = GetParam();
  FakePlatform platform;
  platform.geometry = c.geometry;
  platform.env = {"HERC=Y", "CGASNOWCHK=N"};
  Runtime runtime(platform, ProgramIdentity{});
  runtime.startUp();

  const TextConsole& console = runtime.console();
  EXPECT_EQ(platform.console, &console);
  EXPECT_EQ(console.width(), c.width);
  EXPECT_EQ(console.row(), c.row);
  EXPECT_EQ(console.column(), c.column);
  // The start mode is the width in columns, 80 or 40.
  EXPECT_EQ(runtime.state().startDisplayMode, c.width);
  EXPECT_EQ(console.adapterSettings().hercules, Switch::Yes);
  EXPECT_EQ(console.adapterSettings().cgaSnowCheck, Switch::No);
  EXPECT_TRUE(platform.recorder.events.empty()) << "nothing is cleared or scrolled at start-up";
  EXPECT_FALSE(runtime.state().handOverStart);
}

// {40, 25, 40} is the far corner of a narrow screen. Row 25 lies below row 24, where line ends
// begin to scroll, and must be taken as it stands.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleOpenTest,
                         ::testing::Values(OpenCase{{80, 12, 5}, 80, 12, 5}, OpenCase{{40, 25, 40}, 40, 25, 40},
                                           OpenCase{{80, 1, 1}, 80, 1, 1}));

// --- a started run

class RunningProgram : public ::testing::Test {
 protected:
  // Brings the runtime to the point where a program's own steps begin. Both calls run in the
  // constructor, so an exit in either would fail the test before its body.
  explicit RunningProgram(std::uint16_t flags = kFrontEndFlags)
      : runtime(platform, ProgramIdentity{flags, kCompatibilityStamp}) {
    // The cursor starts on row 3, so a test's first text lands there and a report made at once
    // stands on row 4, below an empty row 3. Many expected rows depend on this figure.
    platform.geometry = {80, 3, 1};
    runtime.startUp();
    runtime.programStart();
  }

  // A break request as the watcher makes it: through the flag the handlers
  // were installed with.
  void pressBreak() {
    // typeBreak just queues the break; waitKey takes it from the queue, which sets the flag, and
    // answers kWoken in place of a key. A failed ASSERT leaves this helper, not the calling test.
    platform.typeBreak();
    ASSERT_EQ(platform.waitKey(), kWoken);
  }

  // Takes the result of exitCodeOf. An empty value, meaning the call came back, does not equal 0
  // and fails as well.
  void expectEndedCleanly(std::optional<int> exit) {
    EXPECT_EQ(exit, 0);
    EXPECT_FALSE(runtime.console().isOpen());
    EXPECT_FALSE(platform.screenOpen);
    EXPECT_FALSE(platform.handlersInstalled);
  }

  // Members are built in this order and destroyed in reverse: the guard surrounds the whole run,
  // and the platform exists before the runtime that refers to it and outlives it.
  ArithmeticModeGuard arithmeticMode;
  FakePlatform platform;
  Runtime runtime;
};

// --- the error report

struct ReportCase {
  std::uint16_t error;
  std::uint32_t position;
  const char* line;
};

// Adds the parameter through WithParamInterface, because the fixture is already a Test;
// TestWithParam would bring in a second Test base.
class ErrorReportTest : public RunningProgram, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ErrorReportTest, WritesTheLineBelowAnEmptyOneAfterAPromptsLineEnd) {
  const ReportCase& c = GetParam();
  TextConsole& console = runtime.console();
  // The prompt stands on row 3 and its line end leads to row 4. The report makes one line end of
  // its own before writing, which leaves row 4 empty and puts the line on row 5.
  console.putText("Key ENTER 7");
  console.endLine();
  // A module may leave another attribute set; the report is in attribute 7.
  console.setAttribute(0x1F);

  expectEndedCleanly(exitCodeOf([&] { runtime.errorReport(c.error, c.position); }));

  const std::string line = c.line;
  EXPECT_EQ(rowText(console, 3), "Key ENTER 7" + blanks(69));
  EXPECT_EQ(rowText(console, 4), blanks(80));
  // "Error 53  at pgm-ctr: 1106 " has 27 characters, so 53 blanks follow and the cursor stops in
  // column 28.
  EXPECT_EQ(rowText(console, 5), line + blanks(80 - static_cast<int>(line.size())));
  for (int column = 1; column <= static_cast<int>(line.size()); ++column)
    EXPECT_EQ(console.cell(5, column).attribute, kDefaultAttribute) << column;
  EXPECT_EQ(console.row(), 5);
  EXPECT_EQ(console.column(), static_cast<int>(line.size()) + 1) << "the cursor stays after the last blank";
  EXPECT_EQ(runtime.state().errorNumber, c.error);
  // The position is kept in the run state even for errors whose line does not show it, such as
  // 258.
  EXPECT_EQ(runtime.state().failingPosition, c.position);
}

// Up to 255 the line shows the position; from 256 on it stops after the number. The largest values
// of both types check that they are printed unsigned and in full.
INSTANTIATE_TEST_SUITE_P(Table, ErrorReportTest,
                         ::testing::Values(ReportCase{53, 1106, "Error 53  at pgm-ctr: 1106 "},
                                           ReportCase{6, 677, "Error 6  at pgm-ctr: 677 "},
                                           ReportCase{0, 0, "Error 0  at pgm-ctr: 0 "},
                                           ReportCase{255, 4294967295, "Error 255  at pgm-ctr: 4294967295 "},
                                           ReportCase{258, 1106, "Error 258 "}, ReportCase{256, 1402, "Error 256 "},
                                           ReportCase{65535, 1, "Error 65535 "}));

TEST_F(RunningProgram, AReportAtTheBottomScrollsAndKeepsTheEmptyLine) {
  TextConsole& console = runtime.console();
  console.clearScreen();
  // 22 line ends lead from row 1 to row 23, where the prompt goes; its own line end reaches row 24
  // without scrolling.
  for (int row = 1; row < 23; ++row) console.endLine();
  console.putText("Key ENTER 7");
  console.endLine();
  ASSERT_EQ(console.row(), 24);

  expectEndedCleanly(exitCodeOf([&] { runtime.errorReport(53, 1402); }));

  // The report's line end scrolls the screen by one: the prompt moves from row 23 to 22, the empty
  // row from 24 to 23, and the report is written on row 24.
  EXPECT_EQ(rowText(console, 22), "Key ENTER 7" + blanks(69));
  EXPECT_EQ(rowText(console, 23), blanks(80));
  EXPECT_EQ(rowText(console, 24), "Error 53  at pgm-ctr: 1402 " + blanks(53));
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), 28);
}

TEST_F(RunningProgram, RaiseErrorIsTheErrorReport) {
  expectEndedCleanly(exitCodeOf([&] { runtime.raiseError(5, 1); }));
  // The cursor was at the start of row 3, yet the report still makes its line end first, hence row
  // 4.
  EXPECT_EQ(rowText(runtime.console(), 4).substr(0, 22), "Error 5  at pgm-ctr: 1");
  EXPECT_EQ(runtime.state().errorNumber, 5);
}

TEST_F(RunningProgram, TheReportGoesBackToTheArithmeticMode) {
  // Leaves the rounding mode and the exception flags as a calculation might; the report has to
  // restore rounding to nearest and clear the flags.
  std::fesetround(FE_UPWARD);
  std::feraiseexcept(FE_OVERFLOW | FE_INEXACT);
  expectEndedCleanly(exitCodeOf([&] { runtime.errorReport(6, 677); }));
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// --- the pending numeric error and the statement-end check

TEST_F(RunningProgram, TheFirstNumericErrorIsKeptAndReportedAtTheCheck) {
  runtime.raiseNumericError(6);
  // The second error must not replace the first: the report names the cause, not what followed
  // from it. 0 stands for nothing pending.
  runtime.raiseNumericError(11);
  EXPECT_EQ(runtime.state().pendingNumericError, 6);

  // The check turns the pending 6 into the reported error, with the position given to the check
  // and not one from the time of the raise, and clears the pending value.
  expectEndedCleanly(exitCodeOf([&] { runtime.statementEndCheck(677); }));
  EXPECT_EQ(rowText(runtime.console(), 4).substr(0, 25), "Error 6  at pgm-ctr: 677 ");
  EXPECT_EQ(runtime.state().errorNumber, 6);
  EXPECT_EQ(runtime.state().pendingNumericError, 0);
}

TEST_F(RunningProgram, APendingNumericErrorTakesThePlaceOfTheReportedOne) {
  runtime.raiseNumericError(11);
  // The number comes from the pending error, 11 in place of 53, while the position stays the 1106
  // given to the report.
  expectEndedCleanly(exitCodeOf([&] { runtime.errorReport(53, 1106); }));
  EXPECT_EQ(rowText(runtime.console(), 4).substr(0, 27), "Error 11  at pgm-ctr: 1106 ");
  EXPECT_EQ(runtime.state().pendingNumericError, 0);
}

TEST_F(RunningProgram, ACheckWithNothingPendingChangesNothing) {
  const ConsoleState before = runtime.console().state();
  EXPECT_EQ(exitCodeOf([&] { runtime.statementEndCheck(677); }), std::nullopt);
  // Compares the whole state, cursor and attribute included, not just the cells.
  EXPECT_EQ(runtime.console().state(), before);
  EXPECT_TRUE(platform.screenOpen);
}

// --- the break request

TEST_F(RunningProgram, ABreakEndsTheRunWhenATextBeginsAndWritesNothing) {
  TextConsole& console = runtime.console();
  console.writeText("first");
  platform.typeText("ahead");
  // Put in front of the keys already queued, so that waitKey meets the break first and "ahead" is
  // still unread when the run ends.
  platform.inputs.push_front({FakePlatform::Input::Kind::Break});
  ASSERT_EQ(platform.waitKey(), kWoken);
  const ConsoleState before = console.state();

  // The request is looked at before the first character is written, so no part of "second" reaches
  // the screen.
  expectEndedCleanly(exitCodeOf([&] { console.writeText("second"); }));
  EXPECT_EQ(console.state().cells, before.cells);
  EXPECT_TRUE(platform.typeAheadDiscarded);
  // The discard empties the queue itself; setting the flag alone would leave "ahead" in it.
  EXPECT_TRUE(platform.inputs.empty());
  EXPECT_FALSE(runtime.state().breakRequest.load());
  EXPECT_EQ(platform.standardOutput, "");
}

TEST_F(RunningProgram, ProgramStartHonoursAPendingBreak) {
  runtime.console().putText("page");
  pressBreak();
  const ConsoleState before = runtime.console().state();

  // The fixture has already made one program start, so this second one meets a break that came in
  // between, as a break during a hand-over would.
  expectEndedCleanly(exitCodeOf([&] { runtime.programStart(); }));
  EXPECT_EQ(runtime.console().state().cells, before.cells);
  EXPECT_TRUE(platform.typeAheadDiscarded);
  EXPECT_FALSE(runtime.state().breakRequest.load());
}

TEST_F(RunningProgram, ProgramStartClearsTheErrorStateAndABreakMadeAfterItCounts) {
  RunState& state = runtime.state();
  // Set by hand, because the fixture's program start has already left these fields clear and a
  // second one could not be seen to do anything.
  state.errorNumber = 53;
  state.pendingNumericError = 6;
  state.failingPosition = 1106;
  state.handOverStart = true;
  std::fesetround(FE_DOWNWARD);
  std::feraiseexcept(FE_DIVBYZERO);
  const ConsoleState before = runtime.console().state();

  ASSERT_EQ(exitCodeOf([&] { runtime.programStart(); }), std::nullopt);
  EXPECT_EQ(state.errorNumber, 0);
  EXPECT_EQ(state.pendingNumericError, 0);
  EXPECT_FALSE(state.handOverStart);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  EXPECT_EQ(runtime.console().state(), before) << "program start writes nothing";

  // Program start deals with the request pending at that moment; it must not switch off the
  // watching, so a later break still ends the run at the next text.
  pressBreak();
  expectEndedCleanly(exitCodeOf([&] { runtime.console().writeText("x"); }));
}

TEST_F(RunningProgram, ABreakIsNotLookedAtByPutTextLineEndsOrChecks) {
  pressBreak();
  TextConsole& console = runtime.console();
  // Of the console's calls, writeText is the one that looks at the request here. Echo through
  // putText, line ends, column moves and the statement-end check leave it set, so a started line
  // can be completed.
  EXPECT_EQ(exitCodeOf([&] {
              console.putText("echo");
              console.endLine();
              console.moveToColumn(10);
              runtime.statementEndCheck(677);
            }),
            std::nullopt);
  EXPECT_TRUE(runtime.state().breakRequest.load()) << "the request waits for the next text";
  expectEndedCleanly(exitCodeOf([&] { console.writeText("next"); }));
}

TEST_F(RunningProgram, ProgramEndGivesEverythingBackWithExitCodeZero) {
  runtime.console().writeText("last page");
  expectEndedCleanly(exitCodeOf([&] { runtime.programEnd(); }));
  EXPECT_EQ(rowText(runtime.console(), 3).substr(0, 9), "last page") << "the last screen stays";
  // Typed keys are thrown away for a break, not for an ordinary end.
  EXPECT_FALSE(platform.typeAheadDiscarded);
}

// A program whose flags clear bit 14 takes the break key as an ordinary key.
class BreakNotHonoured : public RunningProgram {
 protected:
  // Flags of 0 also clear the coprocessor flag, so start-up passes whatever the 87 switch says.
  BreakNotHonoured() : RunningProgram(0) {}
};

TEST_F(BreakNotHonoured, ABreakRequestIsDroppedAndTheTextWritten) {
  pressBreak();
  EXPECT_EQ(exitCodeOf([&] { runtime.console().writeText("still here"); }), std::nullopt);
  EXPECT_EQ(rowText(runtime.console(), 3).substr(0, 10), "still here");
  EXPECT_FALSE(platform.typeAheadDiscarded);
  EXPECT_TRUE(platform.screenOpen);
  // The ignored request is cleared as well; otherwise it would stay pending with nothing to take
  // it.
  EXPECT_FALSE(runtime.state().breakRequest.load());
}

// --- failures the machine returns or a step throws: nothing escapes run,
// every one ends with exit code 0, on standard error before the console is
// open and in the error report once it is

struct FailureCase {
  const char* name;
  // The errors are errno values and 0 means success. The handlers are installed before the screen
  // is opened, and a failure of either ends the run before the later steps.
  int handlersError;
  int screenError;
  // Thrown by the program's steps after start-up; nullptr: nothing is.
  void (*afterStartUp)();
  const char* standardError;
  const char* reportLine;  // on the console's last written row; "" when none
};

class RunFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunFailureTest, EndsWithExitCode0OnStandardErrorOrInTheReport) {
  const FailureCase& c = GetParam();
  ArithmeticModeGuard arithmeticMode;
  FakePlatform platform;
  platform.handlersError = c.handlersError;
  // The fourth value is the error of opening the screen; a value other than 0 means the terminal
  // was not taken.
  platform.geometry = {80, 3, 1, c.screenError};
  Runtime runtime(platform, ProgramIdentity{});

  const std::optional<int> exit = exitCodeOf([&] {
    // Start-up runs inside run too, so failures it is told of and exceptions from the steps after
    // it come to the same place, which chooses between standard error and the report.
    runtime.run([&] {
      runtime.startUp();
      if (c.afterStartUp != nullptr) c.afterStartUp();
    });
  });

  EXPECT_EQ(exit, 0);
  EXPECT_EQ(platform.standardError, c.standardError);
  EXPECT_TRUE(platform.standardOutput.empty()) << platform.standardOutput;
  EXPECT_FALSE(platform.screenOpen);
  EXPECT_FALSE(platform.handlersInstalled);
  const std::string line = c.reportLine;
  // The screen opens on row 3 and nothing is written before the failure, so the report leaves that
  // row empty and stands on row 4.
  if (!line.empty()) {
    EXPECT_EQ(rowText(runtime.console(), 4), line + blanks(80 - static_cast<int>(line.size())));
  }
}

// An exhausted memory is reported as error 7 and another exception as error 51, at position 0
// because no statement has set one. Steps that simply return also end with code 0 and no message.
// "Too many open files" is the system's text for EMFILE.
INSTANTIATE_TEST_SUITE_P(
    Table, RunFailureTest,
    ::testing::Values(
        FailureCase{"NoDescriptorForTheHandlers", EMFILE, 0, nullptr,
                    "herd: cannot install the signal handlers: Too many open files\n", ""},
        FailureCase{"NoDescriptorForTheTerminal", 0, EMFILE, nullptr,
                    "herd: cannot take the terminal: Too many open files\n", ""},
        FailureCase{"StepsThatEndOnTheirOwn", 0, 0, nullptr, "", ""},
        FailureCase{"MemoryRunsOutOnTheConsole", 0, 0, [] { throw std::bad_alloc(); }, "", "Error 7  at pgm-ctr: 0 "},
        FailureCase{"AnythingElseThrownOnTheConsole", 0, 0, [] { throw std::logic_error("unsound"); }, "",
                    "Error 51  at pgm-ctr: 0 "}),
    [](const ::testing::TestParamInfo<FailureCase>& testCase) { return std::string(testCase.param.name); });

TEST(RunFailure, MemoryThatRunsOutBeforeTheConsoleIsOneLineOnStandardError) {
  FakePlatform platform;
  Runtime runtime(platform, ProgramIdentity{});
  // The step throws without calling startUp, so no console is open and the report of error 7 has
  // nowhere to go; a line on standard error takes its place.
  const std::optional<int> exit = exitCodeOf([&] { runtime.run([] { throw std::bad_alloc(); }); });
  EXPECT_EQ(exit, 0);
  EXPECT_EQ(platform.standardError, "herd: not enough memory to start\n");
  EXPECT_FALSE(platform.screenOpen);
}

// The system's request to end (SIGTERM, SIGHUP) and a terminal that is gone
// are not the break key: they end the run through ProgramEnd whatever the
// flags, at a prompt's wait as at the next text.
struct EndCase {
  const char* name;
  std::uint16_t flags;
  // A plain function pointer, which the lambdas of the table convert to because they capture
  // nothing.
  void (*end)(FakePlatform&);
};

class EndWhateverTheFlags : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndWhateverTheFlags, EndsThePromptThroughProgramEnd) {
  const EndCase& c = GetParam();
  ArithmeticModeGuard arithmeticMode;
  FakePlatform platform;
  Runtime runtime(platform, ProgramIdentity{c.flags, kCompatibilityStamp});
  // May be set after the runtime is built, since the geometry is read when startUp opens the
  // screen.
  platform.geometry = {80, 3, 1};
  runtime.startUp();
  runtime.programStart();
  // The queue holds "1", then the end, then "2" and ENTER. The prompt echoes the "1" and meets the
  // end at its next wait, before the ENTER that would complete the reply.
  platform.typeText("1");
  c.end(platform);
  platform.typeText("2\r");
  // The value 0 shows that the prompt did not come back with a reply, in which case there would be
  // no value.
  EXPECT_EQ(exitCodeOf([&] { runtime.prompt().run("Key ENTER", PromptPositions{1, 2}); }), 0);
  EXPECT_EQ(rowText(runtime.console(), 3).substr(0, 10), "Key ENTER1") << "nothing after the end is read";
  EXPECT_FALSE(platform.screenOpen);
  EXPECT_FALSE(platform.handlersInstalled);
  EXPECT_FALSE(runtime.state().endRequest.load());
}

// Each of the two ways to end is tried with the break honoured and not honoured, and the same
// outcome is expected four times. This keeps the end request apart from the break request, which
// the flags can have dropped.
INSTANTIATE_TEST_SUITE_P(
    Roads, EndWhateverTheFlags,
    ::testing::Values(EndCase{"EndRequestBreakHonoured", kFrontEndFlags, [](FakePlatform& p) { p.sendEndRequest(); }},
                      EndCase{"EndRequestBreakNotHonoured", 0, [](FakePlatform& p) { p.sendEndRequest(); }},
                      EndCase{"InputEndedBreakHonoured", kFrontEndFlags, [](FakePlatform& p) { p.endInput(); }},
                      EndCase{"InputEndedBreakNotHonoured", 0, [](FakePlatform& p) { p.endInput(); }}),
    [](const ::testing::TestParamInfo<EndCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace herd
