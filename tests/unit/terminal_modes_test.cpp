// The modes the console runs the terminal in, the modes given back when the
// launch modes are lost, the console width a terminal's size calls for, and
// the launch state as it crosses a hand-over.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/protocol/LaunchState.hpp"
#include "platform/protocol/TerminalModes.hpp"

namespace herd {
namespace {

// The modes of an ordinary interactive terminal, as a shell leaves them.
termios shellModes() {
  // The braces zero what is not assigned below, so c_line and the control characters not listed
  // hold 0 and two calls give equal values.
  termios t{};
  t.c_iflag = ICRNL | IXON | BRKINT | IMAXBEL | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | HUPCL;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1C;
  t.c_cc[VERASE] = 0x7F;
  t.c_cc[VKILL] = 0x15;
  t.c_cc[VEOF] = 0x04;
  t.c_cc[VSUSP] = 0x1A;
  t.c_cc[VMIN] = 1;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

// Everything set that raw mode must clear, and nothing it must set.
termios everyFlagSet() {
  termios t{};
  t.c_iflag = ~tcflag_t{0};
  t.c_oflag = ~tcflag_t{0};
  // The CBAUD bits encode the line speed rather than on-off flags, so they stay out of the fill.
  t.c_cflag = ~tcflag_t{0} & ~static_cast<tcflag_t>(CBAUD);
  // The table of cases expects NOFLSH on after raw mode. It starts clear here, so finding it on
  // shows that rawModesFrom set it.
  t.c_lflag = ~tcflag_t{0} & ~static_cast<tcflag_t>(NOFLSH);
  // 'x' is none of the values the tests expect of a raw control character, so a checked slot that
  // still holds it was not written by rawModesFrom.
  std::memset(t.c_cc, 'x', sizeof t.c_cc);
  return t;
}

enum class Field { Input, Output, Control, Local };

// Local leaves the switch and shares the last return, so a value is returned on every path.
tcflag_t field(const termios& t, Field f) {
  switch (f) {
    case Field::Input:
      return t.c_iflag;
    case Field::Output:
      return t.c_oflag;
    case Field::Control:
      return t.c_cflag;
    case Field::Local:
      break;
  }
  return t.c_lflag;
}

struct FlagCase {
  const char* name;
  Field field;
  // May cover several bits: the CS8 case passes the mask CSIZE, because on Linux CS8 has both size
  // bits set.
  tcflag_t flag;
  bool on;
};

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<FlagCase>& param) { return param.param.name; }

class RawModes : public ::testing::TestWithParam<FlagCase> {};

TEST_P(RawModes, SetEachFlagTheWayTheConsoleNeedsIt) {
  const FlagCase& c = GetParam();
  // A flag that must end off is really tested by the launch with everything set, and one that must
  // end on by the all-zero launch. The shell's modes are the ordinary mixture.
  for (const termios& launch : {shellModes(), everyFlagSet(), termios{}}) {
    const tcflag_t bits = field(rawModesFrom(launch), c.field) & c.flag;
    EXPECT_EQ(bits, c.on ? c.flag : 0) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, RawModes,
    ::testing::Values(FlagCase{"IXON", Field::Input, IXON, false}, FlagCase{"ICRNL", Field::Input, ICRNL, false},
                      FlagCase{"INLCR", Field::Input, INLCR, false}, FlagCase{"IGNCR", Field::Input, IGNCR, false},
                      FlagCase{"ISTRIP", Field::Input, ISTRIP, false}, FlagCase{"INPCK", Field::Input, INPCK, false},
                      FlagCase{"PARMRK", Field::Input, PARMRK, false}, FlagCase{"BRKINT", Field::Input, BRKINT, false},
                      FlagCase{"OPOST", Field::Output, OPOST, false}, FlagCase{"PARENB", Field::Control, PARENB, false},
                      FlagCase{"CS8", Field::Control, CSIZE, true}, FlagCase{"ECHO", Field::Local, ECHO, false},
                      FlagCase{"ECHONL", Field::Local, ECHONL, false}, FlagCase{"ICANON", Field::Local, ICANON, false},
                      FlagCase{"IEXTEN", Field::Local, IEXTEN, false}, FlagCase{"ISIG", Field::Local, ISIG, true},
                      FlagCase{"NOFLSH", Field::Local, NOFLSH, true}),
    caseName);

// Interrupt and suspend must be disabled and quit must be 0x1C even where the launch modes held
// 'x' or 0 there. VMIN 1 with VTIME 0 makes a read wait for at least one byte, with no time limit.
TEST(RawModes, OnlyTheQuitCharacterRaisesASignal) {
  for (const termios& launch : {shellModes(), everyFlagSet(), termios{}}) {
    const termios raw = rawModesFrom(launch);
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VQUIT], 0x1C);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
  }
}

// Uses only the shell's modes, since a kept value can be told from an overwritten one only where
// the launch value is a sensible one.
TEST(RawModes, KeepWhatTheConsoleDoesNotNeedChanged) {
  const termios launch = shellModes();
  const termios raw = rawModesFrom(launch);
  EXPECT_EQ(raw.c_iflag & IUTF8, IUTF8);
  EXPECT_EQ(raw.c_cflag & (CREAD | HUPCL), CREAD | HUPCL);
  EXPECT_EQ(raw.c_oflag & ONLCR, ONLCR) << "without OPOST it has no effect, and is given back as it was";
  EXPECT_EQ(raw.c_cc[VERASE], launch.c_cc[VERASE]);
  EXPECT_EQ(raw.c_cc[VEOF], launch.c_cc[VEOF]);
  EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&launch));
}

// Works from the raw modes alone, as a process does that never saw the launch modes. Raw mode has
// disabled the interrupt and suspend characters, so cookedModesFrom can't recover them from its
// input and has to supply 0x03 and 0x1A itself.
TEST(CookedModes, UndoWhatRawModeChanged) {
  const termios shell = shellModes();
  const termios cooked = cookedModesFrom(rawModesFrom(shell));
  EXPECT_EQ(cooked.c_iflag & (ICRNL | IXON | BRKINT), shell.c_iflag & (ICRNL | IXON | BRKINT));
  EXPECT_EQ(cooked.c_oflag & (OPOST | ONLCR), OPOST | ONLCR);
  const tcflag_t lineModes = ECHO | ECHOE | ECHOK | ICANON | IEXTEN | ISIG;
  EXPECT_EQ(cooked.c_lflag & lineModes, lineModes);
  EXPECT_EQ(cooked.c_lflag & NOFLSH, 0u);
  EXPECT_EQ(cooked.c_cc[VINTR], 0x03);
  EXPECT_EQ(cooked.c_cc[VQUIT], 0x1C);
  EXPECT_EQ(cooked.c_cc[VSUSP], 0x1A);
}

// What a module started by a hand-over gives back at its end: the launch
// modes handed on, whatever the terminal's present modes; line modes when
// none were handed on.
struct GiveBackCase {
  const char* name;
  // Empty when no launch modes were handed on; only then does the present state of the terminal
  // count.
  std::optional<termios> handed;
  termios present;
};

// Bits are cleared before others are set, so a bit named in both ends up on. The argument is a
// copy, and the caller's modes stay as they are.
termios withLocal(termios t, tcflag_t clear, tcflag_t set = 0) {
  t.c_lflag = (t.c_lflag & ~clear) | set;
  return t;
}

class ModesToGiveBack : public ::testing::TestWithParam<GiveBackCase> {};

TEST_P(ModesToGiveBack, GivesBackTheHandedLaunchModesOrLineModes) {
  const GiveBackCase& c = GetParam();
  const termios given = modesToGiveBack(c.handed, c.present);
  const termios expected = c.handed ? *c.handed : cookedModesFrom(c.present);
  // Comparing the bytes covers control characters and speeds as well as the flags.
  EXPECT_EQ(std::memcmp(&given, &expected, sizeof given), 0);
  // Handed modes may rightly lack echo, as in the second case of the table, so this check is
  // confined to the fallback.
  if (!c.handed) {
    EXPECT_EQ(given.c_lflag & (ECHO | ICANON), tcflag_t{ECHO | ICANON}) << "never left without echo or line editing";
  }
}

// The second case tells the two sources apart in the unusual direction: the terminal has echo at
// the end, yet the launch modes without it must come back.
INSTANTIATE_TEST_SUITE_P(
    Table, ModesToGiveBack,
    ::testing::Values(GiveBackCase{"TheFrontEndsOwn", shellModes(), rawModesFrom(shellModes())},
                      GiveBackCase{"ALaunchWithoutEchoOnACookedTerminal", withLocal(shellModes(), ECHO | ICANON),
                                   shellModes()},
                      GiveBackCase{"NoneHandedOn", std::nullopt, rawModesFrom(shellModes())}),
    [](const ::testing::TestParamInfo<GiveBackCase>& c) { return std::string(c.param.name); });

struct WidthCase {
  int columns;
  int width;
};

class ConsoleWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ConsoleWidth, FollowsTheTerminalsWidthAtOpen) {
  EXPECT_EQ(consoleWidthFor(GetParam().columns), GetParam().width);
}

// From 40 to 79 columns the width is 40; from 80 up, and below 40, it is 80. The pairs 39/40 and
// 79/80 pin both limits.
INSTANTIATE_TEST_SUITE_P(Columns, ConsoleWidth,
                         ::testing::Values(WidthCase{0, 80},  // size not known
                                           WidthCase{20, 80}, WidthCase{39, 80}, WidthCase{40, 40},
                                           WidthCase{60, 40}, WidthCase{79, 40}, WidthCase{80, 80},
                                           WidthCase{81, 80}, WidthCase{200, 80}));

// Every field the launch state carries, the line discipline too.
bool equalInEveryField(const termios& a, const termios& b) {
  // The speeds are read through the accessors, because POSIX leaves open where termios stores
  // them.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_line == b.c_line && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(LaunchStateBytes, CarryTheModesExactly) {
  // Between them the states carry a found mode that is on, one that is off and one that is
  // unknown, with and without a terminal.
  for (const LaunchState& state : {LaunchState{true, shellModes(), {true, false}},
                                    LaunchState{true, shellModes(), {false, std::nullopt}},
                                    LaunchState{false, termios{}, {}}}) {
    const std::optional<LaunchState> back = decodeLaunchState(encodeLaunchState(state));
    // Must be an assertion that ends the test, since the lines below dereference the result.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->hadTerminal, state.hadTerminal);
    EXPECT_TRUE(equalInEveryField(back->modes, state.modes));
    EXPECT_EQ(back->found, state.found);
  }
}

TEST(LaunchStateBytes, AnythingElseIsRefused) {
  const std::vector<std::uint8_t> good = encodeLaunchState({true, shellModes()});
  // The first two are the empty input and one cut short by a byte; the four whole copies are each
  // spoiled in one place below. The indexes rely on the encoded layout, so a change of layout has
  // to be followed here.
  std::vector<std::vector<std::uint8_t>> bad{{}, {good.begin(), good.end() - 1}, good, good, good, good};
  bad[2].push_back(0);  // one byte too many
  bad[3][0] ^= 0xFF;    // another version
  bad[4][1] = 2;        // a terminal flag that is neither yes nor no
  bad[5].back() = 3;    // a found mode that is neither unknown, on nor off
  for (const auto& bytes : bad) EXPECT_FALSE(decodeLaunchState(bytes).has_value()) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace herd
