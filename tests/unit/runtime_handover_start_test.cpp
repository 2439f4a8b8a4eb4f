// A program started by a hand-over: it continues the console, keys and run
// state it was given, and refuses a state it cannot trust before it touches
// the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/InheritedState.hpp"
#include "run/Runtime.hpp"
#include "unit/FakePlatform.hpp"

namespace herd {
namespace {

using testing::FakePlatform;
using testing::ProcessExit;
using testing::exitCodeOf;


// Both kinds of refusal below, bytes that do not decode and bytes that cannot be read, must begin
// with this text; the reason follows it.
constexpr std::string_view kRefusedPrefix = "herd: the state handed over by the front-end was refused: ";

// What a front-end hands on after its last page: a screen with text in
// several attributes, the cursor below the reply, keys typed ahead.
InheritedState frontEndState() {
  // The fields get recognisable values, so one that is lost or mixed up on the way through
  // encoding and decoding shows up in a comparison.
  InheritedState state;
  state.run.startDisplayMode = 80;
  state.run.handOverStart = true;
  state.run.failingPosition = 1106;
  state.moduleFlags = kFlagBreakHonoured;
  state.memoryHeld = 1'000'000;
  state.coprocessorInUse = false;
  ConsoleState& console = state.console;
  // Neighbouring cells differ in both halves: row 1, column 3 holds character 33 + 10 = 43 with
  // attribute 4. Characters stay within 33 to 232 and attributes within 0 to 127, so the casts
  // lose nothing.
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kMaxColumns; ++column)
      console.cells[row][column] = Cell{static_cast<std::uint8_t>(33 + (row * 7 + column) % 200),
                                        static_cast<std::uint8_t>((row + column) % 128)};
  console.width = 80;
  console.row = 23;
  console.column = 1;
  console.attribute = 7;
  // Arbitrary bytes: the test asks that they reach the platform unchanged, not that they mean
  // anything.
  state.launchTerminalState = {9, 8, 7, 6, 5};
  state.keys.keys = {characterKey('m'), kEnterKey, kLeftArrowKey};
  // The start of an escape sequence whose rest has not arrived. It has to travel with the keys, or
  // the remaining bytes would be read as separate characters after the hand-over.
  state.keys.partialSequence = "\x1b[";
  state.parts.data = {1, 2, 3};
  state.parts.constants = {'M', 'E', 'N', 'U'};
  return state;
}

// The runtime is built before a test sets the state, which works because the state is taken in
// startUp and not in the constructor. The platform is declared first, since the runtime goes on
// using it.
class HandOverStart : public ::testing::Test {
 protected:
  // Hands over encoded bytes and not the struct, so these tests also run the encoder and the
  // decoder.
  void handOn(const InheritedState& state) { platform.inheritedState = encodeInheritedState(state); }

  FakePlatform platform;
  Runtime runtime{platform, ProgramIdentity{}};
};

TEST_F(HandOverStart, ContinuesTheConsoleKeysAndRunStateItWasGiven) {
  const InheritedState handed = frontEndState();
  handOn(handed);
  // The adapter settings are not part of the state handed over; the new program reads them from
  // its own environment.
  platform.env = {"HINCOLOR=Y"};
  // With no limit in the way, a fresh reservation would not give the 1,000,000 bytes of the state,
  // so the check of memoryHeld tells the two apart.
  platform.memoryLimit = UINT64_MAX;

  // exitCodeOf gives no value when the call comes back and the exit code when it ends the process.
  ASSERT_EQ(exitCodeOf([&] { runtime.startUp(); }), std::nullopt);

  EXPECT_EQ(runtime.console().state(), handed.console) << "adopted cell for cell";
  EXPECT_TRUE(runtime.console().isOpen());
  EXPECT_EQ(runtime.console().adapterSettings().herculesInColor, Switch::Yes);
  EXPECT_TRUE(platform.screenAdopted);
  EXPECT_EQ(platform.console, &runtime.console());
  EXPECT_EQ(platform.adoptedLaunchState, handed.launchTerminalState);
  EXPECT_EQ(platform.adoptedKeys, handed.keys);
  EXPECT_EQ(runtime.inheritedKeys(), handed.keys);
  EXPECT_EQ(runtime.moduleParts(), handed.parts);
  EXPECT_EQ(runtime.memoryHeld(), handed.memoryHeld) << "the front-end's figure, not a new reservation";
  // The environment here has no 87 switch, and an ordinary start would then take the coprocessor
  // as in use. The false can therefore come only from the state.
  EXPECT_FALSE(runtime.coprocessorInUse()) << "the front-end decided it";
  EXPECT_EQ(runtime.state().failingPosition, 1106u);
  EXPECT_EQ(runtime.state().startDisplayMode, 80);
  EXPECT_TRUE(runtime.state().handOverStart);
  EXPECT_TRUE(platform.recorder.events.empty()) << "nothing cleared or scrolled";
  EXPECT_TRUE(platform.handlersInstalled);

  ASSERT_EQ(exitCodeOf([&] { runtime.programStart(); }), std::nullopt);
  // The mark is still set after startUp and is cleared by programStart, so it can be read between
  // the two calls.
  EXPECT_FALSE(runtime.state().handOverStart);
  EXPECT_EQ(runtime.console().state(), handed.console) << "program start writes nothing";
}

// The two flag words are kept apart because they may disagree: programFlags go to the Runtime's
// identity, moduleFlags travel in the state.
struct CarriedBreakCase {
  const char* name;
  std::uint16_t programFlags;
  std::uint16_t moduleFlags;
  bool honoured;
  // The break came as a signal held back across the exec, not in the state.
  bool heldAcrossExec = false;
};

class CarriedBreak : public ::testing::TestWithParam<CarriedBreakCase> {};

// The module's flags, not the flags the program was built with, decide
// whether a break made during the hand-over ends the run.
TEST_P(CarriedBreak, IsHonouredAtProgramStartBeforeAnythingIsWritten) {
  const CarriedBreakCase& c = GetParam();
  FakePlatform platform;
  InheritedState handed = frontEndState();
  // The break takes one of two roads, never both: as a value in the state, or as a signal the
  // platform delivers when the handlers are installed.
  handed.run.breakRequest = !c.heldAcrossExec;
  platform.breakPendingAtInstall = c.heldAcrossExec;
  handed.moduleFlags = c.moduleFlags;
  platform.inheritedState = encodeInheritedState(handed);
  // Keys for the break to throw away; they stay when the break is not honoured.
  platform.typeText("ahead");
  Runtime runtime(platform, ProgramIdentity{c.programFlags, kCompatibilityStamp});
  // Called without exitCodeOf, since start-up must come back even with a break pending: it notes
  // the request and leaves the decision to programStart.
  runtime.startUp();
  EXPECT_TRUE(runtime.state().breakRequest.load());

  const std::optional<int> exit = exitCodeOf([&] { runtime.programStart(); });

  EXPECT_EQ(runtime.console().state().cells, handed.console.cells);
  // The request is used up in both outcomes. If it stayed set after being ignored, a later text
  // would meet it again.
  EXPECT_FALSE(runtime.state().breakRequest.load());
  if (c.honoured) {
    EXPECT_EQ(exit, 0);
    EXPECT_TRUE(platform.typeAheadDiscarded);
    EXPECT_FALSE(platform.screenOpen);
    EXPECT_FALSE(platform.handlersInstalled);
  } else {
    EXPECT_EQ(exit, std::nullopt);
    EXPECT_FALSE(platform.typeAheadDiscarded);
    EXPECT_TRUE(platform.screenOpen);
  }
}

// ModuleHonoursItProgramWouldNot and ModuleTakesItAsAKey set the two flag words against each
// other, and the outcome follows the module's word both times. The coprocessor flag beside the
// break flag must not change it.
INSTANTIATE_TEST_SUITE_P(
    Table, CarriedBreak,
    ::testing::Values(CarriedBreakCase{"ModuleHonoursIt", kFlagBreakHonoured, kFlagBreakHonoured, true},
                      CarriedBreakCase{"ModuleHonoursItProgramWouldNot", 0, kFlagBreakHonoured, true},
                      CarriedBreakCase{"ModuleTakesItAsAKey", kFlagBreakHonoured, 0, false},
                      CarriedBreakCase{"ModuleNeedsCoprocessorAndHonoursIt", kFlagBreakHonoured,
                                       kFlagBreakHonoured | kFlagNeedsCoprocessor, true},
                      CarriedBreakCase{"HeldAcrossTheExecAndHonoured", kFlagBreakHonoured, kFlagBreakHonoured, true,
                                       true},
                      CarriedBreakCase{"HeldAcrossTheExecTakenAsAKey", kFlagBreakHonoured, 0, false, true}),
    [](const ::testing::TestParamInfo<CarriedBreakCase>& testCase) { return std::string(testCase.param.name); });

// --- states that are refused

struct RefusedCase {
  const char* name;
  // A function and not a ready byte vector, so the state is built when the test runs and the table
  // holds just a pointer.
  std::vector<std::uint8_t> (*forge)();
};

// One missing byte must be noticed although what comes before it is intact.
std::vector<std::uint8_t> truncatedByOneByte() {
  auto bytes = encodeInheritedState(frontEndState());
  bytes.pop_back();
  return bytes;
}
std::vector<std::uint8_t> cutAfterTheRunValues() {
  auto bytes = encodeInheritedState(frontEndState());
  // Keeps the magic and the layout version at byte 4, so the state looks right at its start and
  // breaks off later.
  bytes.resize(12);
  return bytes;
}
// The reverse of the truncated state: the bytes decode in full, but the decoder must also insist
// that nothing follows.
std::vector<std::uint8_t> withATrailingByte() {
  auto bytes = encodeInheritedState(frontEndState());
  bytes.push_back(0);
  return bytes;
}
std::vector<std::uint8_t> withAForgedMagic() {
  auto bytes = encodeInheritedState(frontEndState());
  // Flipping one bit makes the byte differ whatever its value was.
  bytes[0] ^= 0x20;
  return bytes;
}
std::vector<std::uint8_t> ofAnotherLayoutVersion() {
  auto bytes = encodeInheritedState(frontEndState());
  // Adding one also differs from the real version at 255, where the cast wraps it to 0, so this
  // case holds when the layout version is raised.
  bytes[4] = static_cast<std::uint8_t>(bytes[4] + 1);
  return bytes;
}
std::vector<std::uint8_t> withTheCursorOffTheScreen() {
  InheritedState state = frontEndState();
  // Encodes without complaint; it takes a range check on the decoded value to refuse row 26.
  state.console.row = 26;
  return encodeInheritedState(state);
}
std::vector<std::uint8_t> withMoreDataThanTheMemoryHeld() {
  InheritedState state = frontEndState();
  // 1,000,001 bytes against 1,000,000 held: the smallest excess. The lengths agree with each
  // other, so it takes a comparison of the two fields to find it.
  state.parts.data.assign(state.memoryHeld + 1, 0xDA);
  return encodeInheritedState(state);
}
// A state of no bytes still counts as handed over and is refused, not taken for an ordinary start.
std::vector<std::uint8_t> empty() { return {}; }

class RefusedState : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedState, EndsTheRunOnStandardErrorWithTheScreenUntouched) {
  FakePlatform platform;
  platform.inheritedState = GetParam().forge();
  Runtime runtime(platform, ProgramIdentity{});

  // A refused state ends with exit code 1, unlike a failed start-up check or an error report,
  // which end with 0.
  EXPECT_EQ(exitCodeOf([&] { runtime.startUp(); }), 1);

  const std::string& message = platform.standardError;
  EXPECT_EQ(message.rfind(kRefusedPrefix, 0), 0u) << message;
  // The prefix and the line end alone have exactly this length, so a longer message has at least
  // one character of reason.
  EXPECT_GT(message.size(), kRefusedPrefix.size() + 1) << "the reason is given";
  // The first line end found is also the last character, so there is exactly one.
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line";
  EXPECT_EQ(platform.standardOutput, "");
  EXPECT_EQ(platform.console, nullptr) << "the screen is never taken";
  EXPECT_FALSE(runtime.console().isOpen());
  EXPECT_FALSE(platform.handlersInstalled);
  // The states carry true here, so false shows that no run value was taken over before the
  // refusal.
  EXPECT_FALSE(runtime.state().handOverStart);
  EXPECT_TRUE(platform.refusedTerminalGivenBack) << "a front-end's raw modes are not left behind";
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedState,
                         ::testing::Values(RefusedCase{"TruncatedByOneByte", truncatedByOneByte},
                                           RefusedCase{"CutAfterTheRunValues", cutAfterTheRunValues},
                                           RefusedCase{"WithATrailingByte", withATrailingByte},
                                           RefusedCase{"WithAForgedMagic", withAForgedMagic},
                                           RefusedCase{"OfAnotherLayoutVersion", ofAnotherLayoutVersion},
                                           RefusedCase{"WithTheCursorOffTheScreen", withTheCursorOffTheScreen},
                                           RefusedCase{"WithMoreDataThanTheMemoryHeld", withMoreDataThanTheMemoryHeld},
                                           RefusedCase{"Empty", empty}),
                         [](const ::testing::TestParamInfo<RefusedCase>& testCase) {
                           return std::string(testCase.param.name);
                         });

// A platform whose handed-over state is named but cannot be read; everything
// else is the recording fake's.
class UnreadableStatePlatform final : public Platform {
 public:
  // Keeps a reference, so the fake must outlive this object; tests read the results from the fake
  // itself.
  explicit UnreadableStatePlatform(FakePlatform& fake) : fake_(fake) {}

  int systemMajorVersion() override { return fake_.systemMajorVersion(); }
  std::uint64_t takeMemory(std::uint64_t largest) override { return fake_.takeMemory(largest); }
  std::span<const char* const> environment() override { return fake_.environment(); }
  void writeStandardOutput(Text text) override { fake_.writeStandardOutput(text); }
  void writeStandardError(std::string_view text) override { fake_.writeStandardError(text); }
  int installHandlers(std::atomic<bool>& breakRequest, std::atomic<bool>& endRequest) override {
    return fake_.installHandlers(breakRequest, endRequest);
  }
  void removeHandlers() override { fake_.removeHandlers(); }
  void holdBreakSignals() override { fake_.holdBreakSignals(); }
  void releaseBreakSignals() override { fake_.releaseBreakSignals(); }
  [[noreturn]] void exitProcess(int code) override { fake_.exitProcess(code); }
  ScreenGeometry openScreen(TextConsole& console) override { return fake_.openScreen(console); }
  int adoptScreen(TextConsole& console, const std::vector<std::uint8_t>& launchState,
                  const KeyboardState& keys) override {
    return fake_.adoptScreen(console, launchState, keys);
  }
  Keyboard& keyboard() override { return fake_.keyboard(); }
  void flush() override { fake_.flush(); }
  void closeScreen() override { fake_.closeScreen(); }
  std::vector<std::uint8_t> launchState() override { return fake_.launchState(); }
  KeyboardState takeKeyboardState() override { return fake_.takeKeyboardState(); }
  void beforeTheNextWait(std::function<void()> work) override { fake_.beforeTheNextWait(std::move(work)); }
  ModuleFileAccess& moduleFile() override { return fake_.moduleFile(); }
  ModuleFileAccess& moduleFileAhead() override { return fake_.moduleFileAhead(); }
  bool prepareExecutable(const ModuleStart& start) override { return fake_.prepareExecutable(start); }
  void dropPreparedExecutable() override { fake_.dropPreparedExecutable(); }
  // Says that a state was named, gives no bytes and adds the reason. This differs from the Empty
  // case above, where reading succeeds and the decoder has to find the fault.
  HandedState takeInheritedState() override { return {true, {}, "descriptor 7 cannot be read"}; }
  std::uint16_t execModule(const ModuleStart& start, bool startPrepared) override {
    return fake_.execModule(start, startPrepared);
  }
  void giveBackRefusedTerminal() override { fake_.giveBackRefusedTerminal(); }

 private:
  FakePlatform& fake_;
};

TEST(UnreadableState, IsRefusedWithTheReasonTheSystemGave) {
  FakePlatform fake;
  UnreadableStatePlatform platform(fake);
  Runtime runtime(platform, ProgramIdentity{});

  EXPECT_EQ(exitCodeOf([&] { runtime.startUp(); }), 1);
  // The whole message is compared: the platform's reason must appear word for word, not a
  // complaint of the decoder about the missing bytes.
  EXPECT_EQ(fake.standardError, std::string(kRefusedPrefix) + "descriptor 7 cannot be read\n");
  EXPECT_EQ(fake.console, nullptr);
  EXPECT_FALSE(fake.handlersInstalled);
  EXPECT_TRUE(fake.refusedTerminalGivenBack);
}

}  // namespace
}  // namespace herd
