// The guardian's give-back rule, case by case: what it finds once the
// program's process has ended, and what it gives back then; and which
// changes of the terminal's modes make them no longer the program's.
#include "platform/linux/GuardianProtocol.hpp"

#include <gtest/gtest.h>

#include <string>

#include "CaseNames.hpp"
#include "platform/protocol/TerminalModes.hpp"

namespace herd::guardian {
namespace {

// The four groups differ from one another, so that a foreground group can match just one of them
// and a case cannot pass through a mix-up.
constexpr pid_t kProgram = 100;
constexpr pid_t kShell = 50;
constexpr pid_t kSession = 10;
constexpr pid_t kAnotherJob = 200;

// The braces zero the fields not set here. That matters because the cases compare whole sets of
// modes, and a stray value would make two equal sets differ.
termios launchModes() {
  termios t{};
  t.c_iflag = ICRNL | IXON;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  t.c_cc[VINTR] = 3;
  t.c_cc[VMIN] = 1;
  return t;
}

Setup setup() {
  Setup s{};
  s.launch = launchModes();
  // The taken modes are derived from the launch modes, as a run starting on this terminal would
  // get them.
  s.taken = rawModesFrom(s.launch);
  s.programGroup = kProgram;
  s.shellGroup = kShell;
  s.sessionGroup = kSession;
  return s;
}

// Another program's modes, neither the launch modes nor the program's.
termios someoneElses() {
  termios t = launchModes();
  // The cast comes before the complement so that the mask is computed in the unsigned type of the
  // flags.
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  return t;
}

// Names the modes found on the terminal; the test turns the name into a termios, which keeps the
// table short.
enum class Now { Taken, Launch, SomeoneElses };

// The defaults describe a run that set up, was not dismissed, and left its own modes with its own
// group in the foreground. A case therefore names only what differs, in the order of the fields,
// as designated initializers require. The expected result defaults to Nothing, so a case that
// gives something back has to say so.
struct RuleCase {
  const char* name;
  bool setUp = true;
  bool dismissed = false;
  bool givenBack = false;
  pid_t foreground = kProgram;
  Now modes = Now::Taken;
  bool modesKnown = true;
  GiveBack expected = GiveBack::Nothing;
};

class GiveBackRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(GiveBackRule, GivesBackOnlyWhatIsStillTheRunsOwn) {
  const RuleCase& c = GetParam();
  const guardian::Setup s = setup();
  Findings f;
  f.setUp = c.setUp;
  f.dismissed = c.dismissed;
  f.givenBack = c.givenBack;
  f.foreground = c.foreground;
  f.modesKnown = c.modesKnown;
  f.now = c.modes == Now::Taken ? s.taken : c.modes == Now::Launch ? s.launch : someoneElses();
  EXPECT_EQ(whatToGiveBack(s, f), c.expected);
}

// Foreground and modes decide together. With the taken modes still set, the program's, the shell's
// or the session's group in the foreground gives Whole. With the shell in front and other modes
// set, ScreenOnly leaves those modes alone. Changed modes in the program's own group, another job
// in front, or a foreground of -1 give Nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GiveBackRule,
    ::testing::Values(
        RuleCase{.name = "KilledInItsOwnGroup", .expected = GiveBack::Whole},
        RuleCase{.name = "KilledWithItsShellInTheForeground", .foreground = kShell, .expected = GiveBack::Whole},
        RuleCase{.name = "KilledWithTheSessionsLeaderInTheForeground", .foreground = kSession,
                 .expected = GiveBack::Whole},
        RuleCase{.name = "TheShellPutTheModesBackFirst", .foreground = kShell, .modes = Now::Launch,
                 .expected = GiveBack::ScreenOnly},
        RuleCase{.name = "LaunchModesInItsOwnGroup", .modes = Now::Launch},
        RuleCase{.name = "AnotherJobInTheSameModes", .foreground = kAnotherJob},
        RuleCase{.name = "AnotherJobInTheLaunchModes", .foreground = kAnotherJob, .modes = Now::Launch},
        RuleCase{.name = "TheShellsOwnModes", .foreground = kShell, .modes = Now::SomeoneElses,
                 .expected = GiveBack::ScreenOnly},
        RuleCase{.name = "ModesSomeoneSetInItsGroup", .modes = Now::SomeoneElses},
        RuleCase{.name = "Dismissed", .dismissed = true},
        RuleCase{.name = "StoppedAndGivenBack", .givenBack = true, .foreground = kShell},
        RuleCase{.name = "NoSetup", .setUp = false},
        RuleCase{.name = "TheSessionIsGone", .foreground = -1},
        RuleCase{.name = "ModesUnknown", .modesKnown = false}),
    [](const ::testing::TestParamInfo<RuleCase>& c) { return std::string(c.param.name); });

// One change made to modes the program set, and whether the guardian then
// takes them for someone else's.
struct ChangeCase {
  const char* what;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*change)(termios&);
  bool counts;
};

class ModesChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ModesChange, CountsWhenAnyFlagCharacterOrSpeedDiffers) {
  const termios set = rawModesFrom(launchModes());
  termios changed = set;
  GetParam().change(changed);
  // Compared in both orders, because the answer must not depend on which set comes first.
  EXPECT_EQ(!sameModes(changed, set), GetParam().counts);
  EXPECT_EQ(!sameModes(set, changed), GetParam().counts);
}

// A case that counts has to change a value that is really there: setting ICRNL, OPOST or ECHO
// makes a difference only because the raw modes have them cleared, and a VINTR of 3 only because
// the raw modes hold another value.
INSTANTIATE_TEST_SUITE_P(
    Fields, ModesChange,
    ::testing::Values(
        ChangeCase{"nothing", [](termios&) {}, false},
        ChangeCase{"input flag", [](termios& modes) { modes.c_iflag |= ICRNL; }, true},
        ChangeCase{"output flag", [](termios& modes) { modes.c_oflag |= OPOST; }, true},
        ChangeCase{"control flag", [](termios& modes) { modes.c_cflag |= PARENB; }, true},
        ChangeCase{"local flag", [](termios& modes) { modes.c_lflag |= ECHO; }, true},
        ChangeCase{"control character", [](termios& modes) { modes.c_cc[VINTR] = 3; }, true},
        ChangeCase{"timing character", [](termios& modes) { modes.c_cc[VTIME] = 1; }, true},
        ChangeCase{"line speed", [](termios& modes) { cfsetspeed(&modes, B1200); }, true},
        // The line discipline's number is the terminal's own: no change of
        // modes by the program or a shell sets it.
        ChangeCase{"line discipline", [](termios& modes) { modes.c_line = 1; }, false}),
    test::CaseNamedBy<&ChangeCase::what>());

}  // namespace
}  // namespace herd::guardian
