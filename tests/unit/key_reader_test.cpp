// The key reader and the signal watchers on real descriptors: standard
// input replaced by a pipe stands for a terminal, as it does when the
// programs run without one. Keys come in order, a lone ESC becomes Esc, a
// signal wakes the wait, and the end of input ends the run through the
// break road instead of leaving a wait that returns at once for ever.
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
    terminal.setBreakRequest(&breakRequest);
    signals.install(breakRequest);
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
  EXPECT_EQ(reader.waitKey(), characterKey('a'));
  EXPECT_EQ(reader.waitKey(), characterKey(3)) << "Ctrl+C is an ordinary key";
  EXPECT_EQ(reader.waitKey(), kEnterKey);
  EXPECT_EQ(reader.waitKey(), kBackspaceKey);
  EXPECT_EQ(shows, 4) << "the display is shown before every wait";
}

TEST_F(KeyReaderTest, AnswersToTheStartUpQueryThatComeAfterItsWaitAreNoKeys) {
  // Over a slow link the answers come after the wait is over: the start is
  // taken as column 1 of the last row, and the late answers are still the
  // query's, not keys of the first reply.
  const CursorQuery::Position start = reader.queryStartPosition(25);
  EXPECT_EQ(start.row, 25);
  EXPECT_EQ(start.column, 1);
  type("\x1b[5;1R\x1b[?1;2c5\r");
  EXPECT_EQ(reader.waitKey(), characterKey('5'));
  EXPECT_EQ(reader.waitKey(), kEnterKey);
  // Once both answers are in, the same bytes are a key again (Shift+F3).
  type("\x1b[1;2R");
  EXPECT_EQ(reader.waitKey(), characterKey(0));
}

TEST_F(KeyReaderTest, ALoneEscapeBecomesEscOnceNoMoreBytesCome) {
  type("\x1b");
  EXPECT_EQ(reader.waitKey(), kEscapeKey);
  type("\x1b[D");
  EXPECT_EQ(reader.waitKey(), kLeftArrowKey);
}

TEST_F(KeyReaderTest, ABreakSignalWakesTheWaitAndSetsTheRequest) {
  ::raise(SIGQUIT);
  EXPECT_EQ(reader.waitKey(), std::nullopt);
  EXPECT_TRUE(breakRequest.load());
  breakRequest = false;
  type("k");
  EXPECT_EQ(reader.waitKey(), characterKey('k')) << "the wake was used up";
}

TEST_F(KeyReaderTest, AResizeWakesTheWaitWithoutABreak) {
  ::raise(SIGWINCH);
  EXPECT_EQ(reader.waitKey(), std::nullopt);
  EXPECT_FALSE(breakRequest.load());
  EXPECT_TRUE(signals.takeResize());
  EXPECT_FALSE(signals.takeResize());
}

TEST_F(KeyReaderTest, KeysTypedBeforeTheEndOfInputAreStillRead) {
  type("z");
  hangUp();
  EXPECT_EQ(reader.waitKey(), characterKey('z'));
  EXPECT_EQ(reader.waitKey(), std::nullopt);
  EXPECT_TRUE(breakRequest.load());
  EXPECT_TRUE(terminal.gone());
}

TEST_F(KeyReaderTest, AGoneTerminalRaisesTheBreakAtEveryWait) {
  hangUp();
  EXPECT_EQ(reader.waitKey(), std::nullopt);
  breakRequest = false;  // a program that does not honour the break asks again
  EXPECT_EQ(reader.waitKey(), std::nullopt);
  EXPECT_TRUE(breakRequest.load());
}

TEST_F(KeyReaderTest, DiscardedTypeAheadIsNeverRead) {
  type("abc\x1b[");
  ASSERT_EQ(reader.waitKey(), characterKey('a'));
  reader.discardTypeAhead();
  type("d");
  EXPECT_EQ(reader.waitKey(), characterKey('d'));
}

TEST_F(KeyReaderTest, KeysAndAnUnfinishedSequenceCrossAHandOver) {
  type("xy\x1b[");
  ASSERT_EQ(reader.waitKey(), characterKey('x'));
  // One read took all four bytes: 'y' waits in the queue, ESC [ in the
  // decoder.
  ASSERT_EQ(reader.waitKey(), characterKey('y'));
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
  for (int i = 0; i < 2; ++i) keys.push_back(next.waitKey().value_or(Key{KeyKind::Character, 255}));
  EXPECT_EQ(keys, (std::vector<Key>{kLeftArrowKey, characterKey('q')}))
      << "partial sequence " << handed.partialSequence.size() << " bytes, " << handed.keys.size() << " keys";
}

class SignalsTest : public ::testing::Test {
 protected:
  std::atomic<bool> breakRequest{false};
  Signals signals;
};

TEST_F(SignalsTest, EveryBreakSignalSetsTheRequest) {
  signals.install(breakRequest);
  for (int s : {SIGQUIT, SIGINT, SIGTERM, SIGHUP}) {
    breakRequest = false;
    ::raise(s);
    EXPECT_TRUE(breakRequest.load()) << "signal " << s;
  }
  signals.remove();
}

TEST_F(SignalsTest, BreakSignalsBlockedAcrossAnExecAreDeliveredOnceInstalled) {
  sigset_t breaks;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGINT);
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &breaks, nullptr), 0);
  ::raise(SIGINT);  // pending, as a break made during a hand-over is
  signals.install(breakRequest);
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
  signals.install(breakRequest);
  signals.remove();
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, &countingHandler);
  ::sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
}  // namespace herd
