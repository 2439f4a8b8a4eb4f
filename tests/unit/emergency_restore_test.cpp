// The actions the emergency restore finds when it is armed: each one comes
// back as it was once the restore is disarmed, an ignored signal is left
// ignored throughout, and the restore's own handler is in place between.
#include <gtest/gtest.h>
#include <signal.h>

#include "CaseNames.hpp"
#include "platform/linux/EmergencyRestore.hpp"

namespace herd {
namespace {

// One signal gets a known action, the emergency restore is armed and disarmed around a look at the
// action in place, and the action left at the end is compared with the known one. Signal actions
// belong to the whole process, so the fixture saves the earlier one and puts it back for later
// tests. No signal is raised: handlers are only compared by address.
void foundHandler(int) {}

enum class Found { Default, Handler, Ignored };

struct FoundActionCase {
  const char* what;
  int signal;
  Found found;
};

struct sigaction actionOf(Found found) {
  // The empty braces zero sa_flags, which the later flag comparison relies on for the default and
  // ignored cases.
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (found == Found::Default) action.sa_handler = SIG_DFL;
  if (found == Found::Ignored) action.sa_handler = SIG_IGN;
  // A flag and a blocked signal are set as well, so bringing back the handler alone would not
  // pass.
  if (found == Found::Handler) {
    action.sa_handler = foundHandler;
    action.sa_flags = SA_RESTART;
    sigaddset(&action.sa_mask, SIGUSR2);
  }
  return action;
}

struct sigaction currentAction(int signal) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action;
}

class FoundAction : public ::testing::TestWithParam<FoundActionCase> {
 protected:
  void SetUp() override { ::sigaction(GetParam().signal, nullptr, &before_); }
  // Runs even when an assertion ended the test early.
  void TearDown() override { ::sigaction(GetParam().signal, &before_, nullptr); }

 private:
  struct sigaction before_ {};
};

TEST_P(FoundAction, ComesBackAsItWasOnceDisarmed) {
  const FoundActionCase& c = GetParam();
  const struct sigaction found = actionOf(c.found);
  ASSERT_EQ(::sigaction(c.signal, &found, nullptr), 0);

  armEmergencyRestore(-1, nullptr, nullptr, "");
  const struct sigaction armed = currentAction(c.signal);
  if (c.found == Found::Ignored) {
    EXPECT_EQ(armed.sa_handler, SIG_IGN) << "a signal ignored at launch ends nothing";
    EXPECT_FALSE(emergencyRestoreCatches(c.signal));
  } else {
    EXPECT_NE(armed.sa_handler, found.sa_handler) << "the restore's own handler is in place";
    EXPECT_TRUE(emergencyRestoreCatches(c.signal));
  }
  disarmEmergencyRestore();

  const struct sigaction back = currentAction(c.signal);
  EXPECT_EQ(back.sa_handler, found.sa_handler);
  // Only these three flags are compared, as the system may report bits of its own; the expected
  // value is SA_RESTART or 0.
  EXPECT_EQ(back.sa_flags & (SA_RESTART | SA_SIGINFO | SA_NODEFER), found.sa_flags);
  // Signal sets have no portable equality test, so the one member that differs between the cases
  // is checked.
  EXPECT_EQ(sigismember(&back.sa_mask, SIGUSR2), sigismember(&found.sa_mask, SIGUSR2));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FoundAction,
    ::testing::Values(FoundActionCase{"default action", SIGUSR1, Found::Default},
                      FoundActionCase{"handler with flags and a blocked set", SIGALRM, Found::Handler},
                      FoundActionCase{"ignored", SIGPROF, Found::Ignored}),
    test::CaseNamedBy<&FoundActionCase::what>());

}  // namespace
}  // namespace herd
