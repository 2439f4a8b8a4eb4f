// The key reader and the signal watchers on real descriptors: standard
// input replaced by a pipe stands for a terminal, as it does when the
// programs run without one. Keys come in order, a lone ESC becomes Esc, a
// signal wakes the wait, and the end of input is its own result of the
// wait, at every wait, so a program that does not honour the break still
// ends instead of spinning. A prompt reading through it gets the same
// replies and echo however the bytes are cut into reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/ContinuePrompt.hpp"
#include "platform/linux/KeyReader.hpp"
#include "platform/linux/Signals.hpp"
#include "platform/linux/Terminal.hpp"
#include "unit/FakePlatform.hpp"
#include "unit/ShownConsole.hpp"

namespace herd {
namespace {

// Standard input replaced by a pipe the test types into, with a reader
// and the signal watchers on it; standard input comes back at the end.
class PipedReader {
 public:
  PipedReader() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe for the keys");
    savedInput_ = ::dup(STDIN_FILENO);
    if (::dup2(fds[0], STDIN_FILENO) < 0) throw std::runtime_error("the pipe cannot stand for standard input");
    ::close(fds[0]);
    typing_ = fds[1];
    terminal.open(false);
    signals.install(breakRequest, endRequest);
  }
  ~PipedReader() {
    signals.remove();
    if (typing_ >= 0) ::close(typing_);
    ::dup2(savedInput_, STDIN_FILENO);
    ::close(savedInput_);
  }
  PipedReader(const PipedReader&) = delete;
  PipedReader& operator=(const PipedReader&) = delete;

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
  // Called at every show of the display, that is before every wait that
  // may block: what the user types while the program waits.
  std::function<void()> onShow;
  KeyReader reader{terminal, signals, [this] {
    ++shows;
    if (onShow) onShow();
  }};

 private:
  int savedInput_ = -1;
  int typing_ = -1;
};

class KeyReaderTest : public ::testing::Test, public PipedReader {};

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

// The look that never blocks: only a whole key counts, the display is shown
// when none waits, a lone ESC counts once its wait is over (looked for until
// it does, within a generous bound), and a terminal gone counts too, since
// the wait then ends at once.
TEST_F(KeyReaderTest, AKeyWaitsOnlyOnceItIsWhole) {
  EXPECT_FALSE(reader.keyWaiting());
  EXPECT_EQ(shows, 1) << "what the console holds is shown when no key waits";
  type("a\x1b[1");
  EXPECT_TRUE(reader.keyWaiting());
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('a')));
  type(";2A");
  EXPECT_TRUE(reader.keyWaiting());
  EXPECT_EQ(reader.waitKey(), pressed(namedKey(KeyKind::UpArrow)));
  type("\x1b");
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool waits = false;
  while (!waits && std::chrono::steady_clock::now() < bound) waits = reader.keyWaiting();
  ASSERT_TRUE(waits) << "a lone ESC never became a key";
  EXPECT_EQ(reader.waitKey(), pressed(kEscapeKey));
  hangUp();
  EXPECT_TRUE(reader.keyWaiting());
  EXPECT_EQ(reader.waitKey(), kInputEnded);
}

TEST_F(KeyReaderTest, AnswersToTheStartUpQueryThatComeAfterItsWaitAreNoKeys) {
  // Over a slow link the answers come after the wait is over: the start is
  // taken as column 1 of the last row, and the late answers are still the
  // query's, not keys of the first reply. Keys read before the query was
  // sent stay keys, Shift+F3 among them.
  type("a\x1b[1;2Rb");
  ASSERT_EQ(reader.waitKey(), pressed(characterKey('a')));
  reader.sendStartUpQuery(25);
  const CursorPosition start = reader.startPosition();
  EXPECT_EQ(start.row, 25);
  EXPECT_EQ(start.column, 1);
  ASSERT_EQ(reader.waitKey(), pressed(functionKey(3)));
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('b')));
  // One read holds them with keys between: it is decoded as it came, while
  // a report still counted, so the report repeated after the Enter is the
  // query's too.
  type("\x1b[5;1R\r\x1b[5;1R\x1b[?1;2c5\r");
  EXPECT_EQ(reader.waitKey(), pressed(kEnterKey));
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('5')));
  EXPECT_EQ(reader.waitKey(), pressed(kEnterKey));
  // Once both answers are in, the same bytes are a key again (Shift+F3).
  type("\x1b[1;2R");
  EXPECT_EQ(reader.waitKey(), pressed(functionKey(3)));
}

TEST_F(KeyReaderTest, AnswersThatComeWithTheFirstKeysGiveTheStartPositionAndTheModes) {
  // The query goes out and the first page waits for keys at once: the
  // answers come among them, are no keys, and the position and the modes
  // they give are there when asked for.
  reader.sendStartUpQuery(25);
  type("a\x1b[7;30Rb\x1b[?25;2$y\x1b[?7;1$y\x1b[?1;2c\r");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('a')));
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('b')));
  EXPECT_EQ(reader.waitKey(), pressed(kEnterKey));
  const CursorPosition start = reader.startPosition();
  EXPECT_EQ(start.row, 7);
  EXPECT_EQ(start.column, 30);
  EXPECT_EQ(reader.foundModes().cursorVisible, std::optional<bool>(false));
  EXPECT_EQ(reader.foundModes().autoWrap, std::optional<bool>(true));
  EXPECT_EQ(reader.takeKeys().queryAnswersDue, 0);
}

TEST_F(KeyReaderTest, DiscardedTypeAheadKeepsTheAnswersThatCameWithIt) {
  // The break key with the answers still unread behind the keys: the keys
  // go, the modes the answers report stay.
  reader.sendStartUpQuery(25);
  type("abc\x1b[?25;2$y\x1b[?7;2$y");
  reader.discardTypeAhead();
  EXPECT_EQ(reader.foundModes().cursorVisible, std::optional<bool>(false));
  EXPECT_EQ(reader.foundModes().autoWrap, std::optional<bool>(false));
  type("d");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('d')));
}

// The break key with an answer half read (its tail still on its way over
// the link): the keys go, the answer's first bytes stay, so its tail is the
// query's, not keys, and the mode it reports is still given back.
TEST_F(KeyReaderTest, DiscardedTypeAheadKeepsAnAnswerHalfRead) {
  reader.sendStartUpQuery(25);
  type("ab\x1b[?25;");
  ASSERT_EQ(reader.waitKey(), pressed(characterKey('a')));
  reader.discardTypeAhead();
  type("2$y\x1b[?7;2$y\x1b[?1;2cd");
  EXPECT_EQ(reader.waitKey(), pressed(characterKey('d')));
  EXPECT_EQ(reader.foundModes().cursorVisible, std::optional<bool>(false));
  EXPECT_EQ(reader.takeKeys().queryAnswersDue, 0);
}

TEST_F(KeyReaderTest, AnOutstandingQueryCrossesAHandOverWithAnAnswerBegun) {
  reader.sendStartUpQuery(25);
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
  EXPECT_EQ(next.waitKey(), pressed(functionKey(3))) << "once answered, the query is over in the module too";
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

// Keys read together and partly taken: what is handed over is what was
// not taken yet, in order, whether the queue has dropped its taken front
// (after three of five) or not (after one of five).
TEST_F(KeyReaderTest, TheKeysNotYetTakenCrossAHandOverInOrder) {
  for (const int taken : {1, 3}) {
    type("abcde");
    for (int i = 0; i < taken; ++i) ASSERT_EQ(reader.waitKey(), pressed(characterKey(static_cast<std::uint8_t>('a' + i))));
    std::vector<Key> expected;
    for (char c = static_cast<char>('a' + taken); c <= 'e'; ++c) expected.push_back(characterKey(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(reader.takeKeys().keys, expected) << taken << " taken";
  }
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

// --- a reply typed or pasted through the reader: the same bytes give the
// same replies, echo and end however the terminal cuts them into reads.

struct BreakHonoured {};
struct InputEnded {};

// The run as the prompt sees it: the break request the signal handlers set.
class BreakHooks final : public ConsoleHooks {
 public:
  BreakHooks(std::atomic<bool>& breakRequest, Keyboard& keyboard) : breakRequest_(breakRequest), keyboard_(keyboard) {}
  void honourBreak() override {
    if (!breakRequest_.exchange(false)) return;
    keyboard_.discardTypeAhead();
    throw BreakHonoured{};
  }
  [[noreturn]] void endOfInput() override { throw InputEnded{}; }
  [[noreturn]] void raiseError(std::uint16_t, std::uint32_t) override { throw std::logic_error("error raised"); }
  void raiseNumericError(std::uint16_t) override {}
  void statementEndCheck(std::uint32_t) override {}

 private:
  std::atomic<bool>& breakRequest_;
  Keyboard& keyboard_;
};

// What the user does while the program waits: types bytes, lets the Esc
// timeout pass, or presses the break key (the tty's SIGQUIT) with bytes
// typed after it.
struct Typing {
  enum class Kind { Bytes, Pause, Break } kind = Kind::Bytes;
  std::string bytes;
};
Typing bytes(std::string b) { return {Typing::Kind::Bytes, std::move(b)}; }
Typing pause() { return {Typing::Kind::Pause, {}}; }
Typing breakKey(std::string after) { return {Typing::Kind::Break, std::move(after)}; }

// Everything the user can see of a run: the replies completed, the reply
// being typed when a break ended it, and the screen.
struct TypedOutcome {
  std::vector<std::string> replies;
  std::optional<std::string> atBreak;
  std::vector<std::string> rows;
  int row = 0;
  int column = 0;
  std::vector<std::string> displayEvents;
  friend bool operator==(const TypedOutcome&, const TypedOutcome&) = default;
};

struct PasteCase {
  const char* name;
  std::vector<Typing> typing;
  std::vector<std::string> replies;
  // The reply being typed when the break ended the run; nullopt: the input
  // ends after the last reply.
  std::optional<std::string> atBreak;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Types the case with each read holding at most `cut` bytes, and reads
// replies until the break or the end of input.
TypedOutcome typeInReadsOf(const std::vector<Typing>& typing, std::size_t cut) {
  std::vector<Typing> reads;
  for (const Typing& t : typing) {
    if (t.kind != Typing::Kind::Bytes) {
      reads.push_back(t);
      continue;
    }
    for (std::size_t at = 0; at < t.bytes.size(); at += cut) reads.push_back(bytes(t.bytes.substr(at, cut)));
  }
  PipedReader keys;
  std::size_t next = 0;
  keys.onShow = [&] {
    if (next > reads.size()) return;
    if (next++ == reads.size()) {
      keys.hangUp();
      return;
    }
    const Typing& t = reads[next - 1];
    if (t.kind == Typing::Kind::Break) ::raise(SIGQUIT);
    if (!t.bytes.empty()) keys.type(t.bytes);
  };

  testing::RecordingDisplay display;
  BreakHooks hooks{keys.breakRequest, keys.reader};
  TextConsole console = test::consoleShownOn(display, hooks);
  console.open(80, 1, 1, AdapterSettings{});
  ReplyBuffer reply;
  ContinuePrompt prompt{console, keys.reader, hooks, reply};
  auto replyText = [&] { return std::string(reinterpret_cast<const char*>(reply.characters.data()), reply.length); };
  TypedOutcome outcome;
  try {
    for (;;) {
      prompt.readReply();
      outcome.replies.push_back(replyText());
    }
  } catch (const BreakHonoured&) {
    outcome.atBreak = replyText();
  } catch (const InputEnded&) {
  }
  for (int r = 1; r <= kRows; ++r) {
    std::string text;
    for (int c = 1; c <= console.width(); ++c) text.push_back(static_cast<char>(console.cell(r, c).character));
    outcome.rows.push_back(text);
  }
  outcome.row = console.row();
  outcome.column = console.column();
  outcome.displayEvents = display.events;
  return outcome;
}

class ReadCutTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(ReadCutTest, GivesWhatOneKeyAReadGives) {
  const PasteCase& c = GetParam();
  // One byte a read: every key is decoded and waited for on its own.
  const TypedOutcome oneByteReads = typeInReadsOf(c.typing, 1);
  EXPECT_EQ(oneByteReads.replies, c.replies);
  EXPECT_EQ(oneByteReads.atBreak, c.atBreak);
  for (std::size_t cut : {2u, 3u, 64u, 255u, 256u, 4096u})
    EXPECT_EQ(typeInReadsOf(c.typing, cut), oneByteReads) << "reads of " << cut << " bytes";
}

// Left arrow (ESC [ D, ESC O D) erases a character; Ctrl+Left
// (ESC [ 1 ; 5 D) is a key without a character; é is code 130.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadCutTest,
    ::testing::Values(
        PasteCase{"paste_longer_than_a_reply_then_keys_for_the_next_prompt",
                  {bytes(repeat('x', 300) + "\r12\r")}, {repeat('x', 255), "12"}, std::nullopt},
        PasteCase{"enter_inside_a_paste_starts_the_next_reply_with_the_rest",
                  {bytes(repeat('m', 400) + "\r" + repeat('n', 400) + "\r")}, {repeat('m', 255), repeat('n', 255)},
                  std::nullopt},
        PasteCase{"a_full_reply_still_takes_backspace_and_makes_room",
                  {bytes(repeat('1', 260) + "\x7f\x7f" "23" + repeat('4', 10) + "\r")}, {repeat('1', 253) + "23"},
                  std::nullopt},
        PasteCase{"escape_sequences_and_utf8_around_the_capacity",
                  {bytes(repeat('a', 254) + "\x1b[Db\x1bODcd\x1b[1;5D\xc3\xa9\x7fzz\r" + repeat('e', 300) +
                         "\x1b[1;5D\xc3\xa9\r")},
                  {repeat('a', 253) + "cz", repeat('e', 255)}, std::nullopt},
        // ESC O, then ESC: a key without a character, with the new ESC held.
        PasteCase{"a_key_that_leaves_the_next_sequence_begun_in_a_full_reply",
                  {bytes(repeat('k', 255) + "\x1bO\x1b[Dw\r")}, {repeat('k', 254) + "w"}, std::nullopt},
        PasteCase{"control_characters_in_a_paste_are_echoed_as_typed",
                  {bytes("ab\t\f" + repeat('c', 100) + "\x1c\x1d" + repeat('d', 200) + "\r")},
                  {"ab\t\f" + repeat('c', 100) + "\x1c\x1d" + repeat('d', 149)}, std::nullopt},
        PasteCase{"a_lone_esc_at_the_end_of_a_read_is_esc_after_its_wait",
                  {bytes(repeat('y', 300) + "\x1b"), pause(), bytes("5\r")}, {"5"}, std::nullopt},
        PasteCase{"the_break_key_in_a_paste_takes_no_key_typed_after_it",
                  {bytes(repeat('q', 300)), breakKey("typed after the break\r")}, {}, repeat('q', 255)},
        PasteCase{"the_break_key_before_the_reply_is_full",
                  {bytes("\r" + repeat('r', 100)), breakKey(repeat('s', 10) + "\r")}, {""}, repeat('r', 100)}),
    [](const ::testing::TestParamInfo<PasteCase>& p) { return std::string(p.param.name); });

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
