// The key reader and the signal watchers on real descriptors: standard
// input replaced by a pipe stands for a terminal, as it does when the
// programs run without one. Keys come in order, a lone ESC becomes Esc, a
// signal wakes the wait, and the end of input is its own result of the
// wait, at every wait, so a program that does not honour the break still
// ends instead of spinning.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

#include "platform/linux/KeyReader.hpp"
#include "platform/linux/Signals.hpp"
#include "platform/linux/Terminal.hpp"

namespace herd {
namespace {

class KeyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    savedInput_ = ::dup(STDIN_FILENO);
    ASSERT_GE(::dup2(fds[0], STDIN_FILENO), 0);
    ::close(fds[0]);
    typing_ = fds[1];
    terminal.open(false);
    signals.install(breakRequest, endRequest);
  }
  void TearDown() override {
    signals.remove();
    if (typing_ >= 0) ::close(typing_);
    ::dup2(savedInput_, STDIN_FILENO);
    ::close(savedInput_);
  }
  void type(std::string_view bytes) { ASSERT_EQ(::write(typing_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void hangUp() {
    ::close(typing_);
    typing_ = -1;
  }

  std::atomic<bool> breakRequest{false};
  std::atomic<bool> endRequest{false};
  Terminal terminal;
  Signals signals;
  int shows = 0;
  KeyReader reader{terminal, signals, [this] { ++shows; }};

 private:
  int savedInput_ = -1;
  int typing_ = -1;
};

TEST_F(KeyReaderTest, KeysComeInTheOrderTyped) {
  type("a\x03\r\x7f");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('a')));
  EXPECT_EQ(reader.waitKey(), pressed(characterKey(3))) << "Ctrl+C is an ordinary key";
  EXPECT_EQ(reader.waitKey(), pressed(kEnterKey));
  EXPECT_EQ(reader.waitKey(), pressed(kBackspaceKey));
  EXPECT_EQ(shows, 1) << "the display is drawn once before the wait, not once per key read with it";
  type("b");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('b')));
  EXPECT_EQ(shows, 2) << "the echo of the keys is drawn before the next wait";
}

TEST_F(KeyReaderTest, AnswersToTheStartUpQueryThatComeAfterItsWaitAreNoKeys) {
  // Over a slow link the answers come after the wait is over: the start is
  // taken as column 1 of the last row, and the late answers are still the
  // query's, not keys of the first reply.
  const CursorQuery::Position start = reader.queryStartPosition(25);
  EXPECT_EQ(start.row, 25);
  EXPECT_EQ(start.column, 1);
  type("\x1b[5;1R\x1b[?1;2c5\r");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('5')));
  EXPECT_EQ(reader.waitKey(), pressed(kEnterKey));
  // Once both answers are in, the same bytes are a key again (Shift+F3).
  type("\x1b[1;2R");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey(0)));
}

TEST_F(KeyReaderTest, AnOutstandingQueryCrossesAHandOverWithAnAnswerBegun) {
  reader.queryStartPosition(25);
  // The last reply's Enter and the first bytes of the late report come in
  // one read, right before the hand-over.
  type("\r\x1b[5;");
  ASSERT_EQ(reader.waitKey(), pressed(kEnterKey));
  const KeyboardState handed = reader.takeKeys();
  EXPECT_EQ(handed.partialSequence, "\x1b[5;");
  EXPECT_EQ(handed.queryAnswersDue, CursorQuery::kReportDue | CursorQuery::kAttributesDue);
  Terminal nextTerminal;
  nextTerminal.open(false);
  KeyReader next{nextTerminal, signals, [] {}};
  next.adoptKeys(handed);
  type("1R\x1b[?1;2c7");
  EXPECT_EQ(next.waitKey(), pressed(characterKey('7'))) << "the module took the rest of the answers as the query's";
  type("\x1b[1;2R");
  EXPECT_EQ(next.waitKey(), pressed(characterKey(0))) << "once answered, the query is over in the module too";
  EXPECT_EQ(next.takeKeys().queryAnswersDue, 0);
}

TEST_F(KeyReaderTest, ALoneEscapeBecomesEscOnceNoMoreBytesCome) {
  type("\x1b");
  EXPECT_EQ(reader.waitKey(), pressed(kEscapeKey));
  type("\x1b[D");
  EXPECT_EQ(reader.waitKey(), pressed(kLeftArrowKey));
}

TEST_F(KeyReaderTest, ABreakSignalWakesTheWaitAndSetsTheRequest) {
  ::raise(SIGQUIT);
  EXPECT_EQ(reader.waitKey(), kWoken);
  EXPECT_TRUE(breakRequest.load());
  breakRequest = false;
  type("k");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('k'))) << "the wake was used up";
}

TEST_F(KeyReaderTest, AResizeWakesTheWaitWithoutABreak) {
  ::raise(SIGWINCH);
  EXPECT_EQ(reader.waitKey(), kWoken);
  EXPECT_FALSE(breakRequest.load());
  EXPECT_TRUE(signals.takeResize());
  EXPECT_FALSE(signals.takeResize());
}

TEST_F(KeyReaderTest, KeysTypedBeforeTheEndOfInputAreStillRead) {
  type("z");
  hangUp();
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('z')));
  EXPECT_EQ(reader.waitKey(), kInputEnded);
  EXPECT_TRUE(terminal.gone());
  EXPECT_FALSE(breakRequest.load()) << "the end of input is no break";
}

TEST_F(KeyReaderTest, AGoneTerminalEndsEveryWait) {
  hangUp();
  EXPECT_EQ(reader.waitKey(), kInputEnded);
  EXPECT_EQ(reader.waitKey(), kInputEnded) << "a program that asks again is told again, without a wait";
}

TEST_F(KeyReaderTest, DiscardedTypeAheadIsNeverRead) {
  type("abc\x1b[");
  ASSERT_EQ(reader.waitKey(), pressed(characterKey('a')));
  reader.discardTypeAhead();
  type("d");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('d')));
}

TEST_F(KeyReaderTest, KeysAndAnUnfinishedSequenceCrossAHandOver) {
  type("xy\x1b[");
  ASSERT_EQ(reader.waitKey(), pressed(characterKey('x')));
  // One read took all four bytes: 'y' waits in the queue, ESC [ in the
  // decoder.
  ASSERT_EQ(reader.waitKey(), pressed(characterKey('y')));
  type("D");  // the rest of the sequence, still in the terminal's queue
  const KeyboardState handed = reader.takeKeys();
  Terminal nextTerminal;
  nextTerminal.open(false);
  KeyReader next{nextTerminal, signals, [] {}};
  next.adoptKeys(handed);
  type("q");
  // The module goes on where the front-end stopped: what was read first,
  // then what the terminal still holds.
  std::vector<Key> keys;
  for (int i = 0; i < 2; ++i) keys.push_back(next.waitKey().key);
  EXPECT_EQ(keys, (std::vector<Key>{kLeftArrowKey, characterKey('q')}))
      << "partial sequence " << handed.partialSequence.size() << " bytes, " << handed.keys.size() << " keys";
}

class SignalsTest : public ::testing::Test {
 protected:
  std::atomic<bool> breakRequest{false};
  std::atomic<bool> endRequest{false};
  Signals signals;
};

TEST_F(SignalsTest, TheBreakSignalsSetTheBreakRequestTheSystemsRequestsTheEndRequest) {
  signals.install(breakRequest, endRequest);
  for (int s : {SIGQUIT, SIGINT, SIGTERM, SIGHUP}) {
    breakRequest = false;
    endRequest = false;
    ::raise(s);
    const bool systemRequest = s == SIGTERM || s == SIGHUP;
    EXPECT_EQ(breakRequest.load(), !systemRequest) << "signal " << s;
    EXPECT_EQ(endRequest.load(), systemRequest) << "signal " << s;
    EXPECT_TRUE(signals.takeWakes()) << "signal " << s;
    EXPECT_FALSE(signals.takeWakes()) << "the wake is used up";
  }
  signals.remove();
}

TEST_F(SignalsTest, BreakSignalsBlockedAcrossAnExecAreDeliveredOnceInstalled) {
  sigset_t breaks;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGINT);
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &breaks, nullptr), 0);
  ::raise(SIGINT);  // pending, as a break made during a hand-over is
  signals.install(breakRequest, endRequest);
  EXPECT_TRUE(breakRequest.load());
  signals.remove();
}

void countingHandler(int) {}

TEST_F(SignalsTest, RemovePutsBackTheActionsFoundBefore) {
  struct sigaction mine {};
  mine.sa_handler = countingHandler;
  sigemptyset(&mine.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, &mine, &before), 0);
  signals.install(breakRequest, endRequest);
  signals.remove();
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, &countingHandler);
  ::sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
}  // namespace herd
