/*
 * Drives the continue prompt against keyboards that replay scripted input, then compares the
 * stored reply, the console cells, the cursor and the recorded hook calls. Two fixtures share that
 * idea: one queues ready-made keys, the other sends terminal bytes through the real key decoder.
 * The tests call either readReply, which stops at Enter on the same row, or run, which also writes
 * the prompt text, ends the line and converts the reply to a 16-bit integer. Input is queued
 * before the call, because the prompt reads it synchronously. Where a run would end, the hooks
 * throw a small type that the test catches.
 */
#include "console/ContinuePrompt.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CaseNames.hpp"
#include "platform/protocol/KeyDecoder.hpp"
#include "unit/FakePlatform.hpp"
#include "unit/ShownConsole.hpp"

namespace herd {
namespace {

using namespace std::string_view_literals;
using testing::FakePlatform;
using testing::KeyboardDry;
using testing::RecordingDisplay;

// Thrown where the run would have ended.
struct BreakHonoured {};
// Kept apart from BreakHonoured so that a test can tell which of the two ended the prompt.
struct InputEnded {};
// Carries what raiseError or a failing statementEndCheck was given, so a test can check both the
// error number and the step that reported it.
struct ErrorReported {
  std::uint16_t error;
  std::uint32_t position;
};

// The run around the prompt, as far as the prompt can see it: the break
// request, and the arithmetic unit's pending error with its checks.
class RecordingHooks final : public ConsoleHooks {
 public:
  // The keyboard is held by reference and must outlive the hooks, so the fixtures declare it
  // first.
  explicit RecordingHooks(Keyboard& keyboard) : keyboard_(keyboard) {}

  // The look is counted even when no break is pending, which lets a test compare looks with waits.
  // exchange(false) takes the request and clears it in one step, so one break is honoured once;
  // the typed-ahead keys are dropped before the throw leaves the prompt.
  void honourBreak() override {
    ++breakLooks;
    if (breakRequest.exchange(false)) {
      keyboard_.discardTypeAhead();
      throw BreakHonoured{};
    }
  }
  [[noreturn]] void endOfInput() override { throw InputEnded{}; }
  [[noreturn]] void raiseError(std::uint16_t error, std::uint32_t position) override {
    throw ErrorReported{error, position};
  }
  // Returns instead of throwing: the error only becomes pending, and the first one is kept if
  // another follows. The next statementEndCheck reports it, so the position in the report is that
  // of the check and not of the failing conversion.
  void raiseNumericError(std::uint16_t error) override {
    calls.push_back("numeric " + std::to_string(error));
    if (pendingNumericError == 0) pendingNumericError = error;
  }
  // The call is recorded before the throw, so a failing check is still the last entry in `calls`.
  // The pending error is not cleared here.
  void statementEndCheck(std::uint32_t position) override {
    calls.push_back("check " + std::to_string(position));
    if (pendingNumericError != 0) throw ErrorReported{pendingNumericError, position};
  }

  // The fixture hands this flag and the next to the keyboard; honourBreak polls this one.
  std::atomic<bool> breakRequest{false};
  std::atomic<bool> endRequest{false};
  std::uint16_t pendingNumericError = 0;
  // Numeric errors and checks in one list, so that their order relative to each other can be
  // compared.
  std::vector<std::string> calls;
  int breakLooks = 0;

 private:
  Keyboard& keyboard_;
};

// A key with no character of its own: it is stored in the reply as a zero byte and takes up one
// cell.
constexpr Key kRightArrow = characterKey(0);
// The first position belongs to the check after the reply has become a single, the second to the
// check after that has become an integer.
constexpr PromptPositions kPositions{651, 677};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// The leading colons are needed: inside herd, plain `testing` finds herd::testing and not
// GoogleTest's namespace.
class PromptFixture : public ::testing::Test {
 protected:
  // The console opens 80 columns wide with the cursor on row 3, column 1, which is why the
  // expectations below speak of row 3 and, after a line end, of row 4.
  PromptFixture() {
    keyboard.installHandlers(hooks.breakRequest, hooks.endRequest);
    console.open(80, 3, 1, AdapterSettings{});
  }

  // The characters of a row, columns 1 to 80, without trailing blanks.
  std::string rowText(int row) const {
    // Only blanks are trimmed; a zero byte in a cell stays, so "P:5" followed by an empty key
    // compares with its zero. On a row of blanks find_last_not_of gives npos, npos + 1 wraps to 0,
    // and the whole text is erased.
    std::string text;
    for (int c = 1; c <= console.width(); ++c) text.push_back(static_cast<char>(console.cell(row, c).character));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Built from the length and not from the terminator, since a reply may hold zero bytes itself.
  std::string replyText() const {
    return std::string(reinterpret_cast<const char*>(reply.characters.data()), reply.length);
  }
  void type(std::vector<Key> keys) {
    for (Key k : keys) keyboard.typeKey(k);
  }

  // Members are built in this order and refer to those above: the hooks to the keyboard, the
  // console to the display and hooks, the prompt to all but the display. Reordering them would use
  // objects that do not exist yet.
  RecordingDisplay display;
  FakePlatform keyboard;
  RecordingHooks hooks{keyboard};
  TextConsole console = test::consoleShownOn(display, hooks);
  ReplyBuffer reply;
  ContinuePrompt prompt{console, keyboard, hooks, reply};
};

// --- the reply editor: what is stored, what the screen shows, where the
// cursor stands when Enter has been read.

struct EditCase {
  // Handed to CaseNamedBy for the test's name, so it has to be unique within the table.
  const char* name;
  std::vector<Key> keys;  // Enter follows
  // A string_view with its own length, because some expected replies contain a zero byte that
  // would cut a C string short.
  std::string_view reply;
  std::string_view row;  // row 3, which starts with the prompt "P:"
  int column;            // the cursor's, on row 3
};

// GoogleTest calls this to print the parameter; the name reads better in a failure than the bytes
// of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class ReplyEditorTest : public PromptFixture, public ::testing::WithParamInterface<EditCase> {};

// The cast through an unsigned byte keeps characters above 127 from turning negative where char is
// signed.
Key key(char c) { return characterKey(static_cast<std::uint8_t>(c)); }
std::vector<Key> keysOf(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(key(c));
  return keys;
}
// Lets a table row join typed text and special keys in typing order. The left side is taken by
// value, so it can be extended and returned.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_P(ReplyEditorTest, StoresAndEchoesTheKeys) {
  const EditCase& c = GetParam();
  // Leaves the cursor on column 3, so each stored character that fills one cell moves it on from
  // there: "123" ends at column 6.
  console.putText("P:");
  type(c.keys);
  keyboard.typeKey(kEnterKey);
  prompt.readReply();
  EXPECT_EQ(replyText(), c.reply);
  // This must hold for a full reply too, so the buffer needs one element more than its capacity.
  EXPECT_EQ(reply.characters[reply.length], 0) << "the terminator follows the reply";
  EXPECT_EQ(rowText(3), c.row);
  // readReply leaves the line open; ending it is left to run.
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.column(), c.column);
  EXPECT_TRUE(keyboard.inputs.empty()) << "Enter ends the reply, nothing is read after it";
}

// Expected columns follow from the prompt's two cells: two moves with character 28 go from column
// 3 to 5, the 7 is written there, and the cursor ends at 6. The literal for that case is split
// before the 7, as a hexadecimal escape would otherwise swallow it.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplyEditorTest,
    ::testing::Values(
        EditCase{"enter_alone", {}, "", "P:", 3},
        EditCase{"digits", keysOf("123"), "123", "P:123", 6},
        EditCase{"backspace_erases_one", keysOf("123") + std::vector{kBackspaceKey}, "12", "P:12", 5},
        EditCase{"left_arrow_erases_one", keysOf("123") + std::vector{kLeftArrowKey}, "12", "P:12", 5},
        EditCase{"backspace_on_empty_writes_nothing", {kBackspaceKey, kLeftArrowKey}, "", "P:", 3},
        EditCase{"esc_erases_all", keysOf("123") + std::vector{kEscapeKey}, "", "P:", 3},
        EditCase{"esc_on_empty_writes_nothing", {kEscapeKey}, "", "P:", 3},
        EditCase{"typing_after_esc", keysOf("12") + std::vector{kEscapeKey} + keysOf("3"), "3", "P:3", 4},
        EditCase{"more_erases_than_characters",
                 keysOf("1") + std::vector{kBackspaceKey, kBackspaceKey} + keysOf("2"), "2", "P:2", 4},
        EditCase{"key_without_a_character_shows_an_empty_cell", keysOf("5") + std::vector{kRightArrow},
                 "5\0"sv, "P:5\0"sv, 5},
        EditCase{"ctrl_c_is_a_character", {characterKey(3)}, "\x03", "P:\x03", 4},
        EditCase{"bytes_shown_as_glyphs", {characterKey(8), characterKey(27), characterKey(178)},
                 "\x08\x1b\xb2", "P:\x08\x1b\xb2", 6},
        // A tab moves on to column 9, but an erase steps back one cell only.
        EditCase{"erase_after_a_tab_steps_back_one_cell", keysOf("1\t") + std::vector{kBackspaceKey}, "1",
                 "P:1", 8},
        EditCase{"cursor_moves_are_stored", {characterKey(28), characterKey(28), key('7')}, "\x1c\x1c" "7",
                 "P:  7", 6}),
    herd::test::CaseNamedBy<&EditCase::name>());

// The a and b fill columns 79 and 80 and the c lands on row 4. Erasing the c and then the b has to
// step back over the row boundary, ending on row 3, column 80.
TEST_F(PromptFixture, EraseCrossesARowTheReplyWrappedOnto) {
  console.putText(repeat(' ', 69) + "Key ENTER");  // 78 columns: the cursor waits at column 79
  type(keysOf("abc") + std::vector{kBackspaceKey, kBackspaceKey, kEnterKey});
  prompt.readReply();
  EXPECT_EQ(replyText(), "a");
  EXPECT_EQ(rowText(3), repeat(' ', 69) + "Key ENTERa");
  EXPECT_EQ(rowText(4), "");
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.column(), 80);
}

// Here the wrap also scrolls the window, so a start position remembered as a row number would be
// one row off. The erase must follow the text up to row 23.
TEST_F(PromptFixture, EraseCrossesARowThatScrolledAtTheBottom) {
  console.open(80, 24, 1, AdapterSettings{});
  console.putText(repeat(' ', 50) + "Key ENTER to go to Main Menu");  // 78 columns
  std::vector<std::string> bottomRowsAtWaits;
  keyboard.console = &console;
  // Runs at each wait, before the next key is handed over: entry 0 is the screen before the a,
  // entry 3 the screen once the c is shown and before the first Backspace.
  keyboard.onWait = [&](const TextConsole&) { bottomRowsAtWaits.push_back(rowText(23) + "|" + rowText(24)); };
  type(keysOf("abc") + std::vector{kBackspaceKey, kBackspaceKey, kEnterKey});
  prompt.readReply();
  // The c scrolled the window: the prompt and "ab" moved up to row 23.
  EXPECT_EQ(bottomRowsAtWaits.at(3), repeat(' ', 50) + "Key ENTER to go to Main Menuab|c");
  EXPECT_EQ(replyText(), "a");
  EXPECT_EQ(rowText(23), repeat(' ', 50) + "Key ENTER to go to Main Menua");
  EXPECT_EQ(rowText(24), "");
  EXPECT_EQ(console.row(), 23);
  EXPECT_EQ(console.column(), 80);
}

TEST_F(PromptFixture, ShowsTheCursorWhileTheReplyIsTyped) {
  std::vector<bool> shownAtWaits;
  keyboard.console = &console;
  keyboard.onWait = [&](const TextConsole& c) { shownAtWaits.push_back(c.cursorShown()); };
  type(keysOf("1") + std::vector{kEnterKey});
  EXPECT_EQ(prompt.run("Key ENTER", kPositions), 1);
  // One wait for the 1 and one for Enter, both with the cursor visible; after run it is hidden
  // again, as it was before.
  EXPECT_EQ(shownAtWaits, (std::vector<bool>{true, true}));
  EXPECT_FALSE(console.cursorShown());
}

// The counterpart of the test above: the prompt puts back the cursor state it found and does not
// simply hide the cursor.
TEST_F(PromptFixture, LeavesACursorShownByTheCallerShown) {
  console.setCursorShown(true);
  type({kEnterKey});
  prompt.readReply();
  EXPECT_TRUE(console.cursorShown());
}

TEST_F(PromptFixture, StopsStoringAndShowingAtTheCapacity) {
  console.open(80, 1, 1, AdapterSettings{});
  // 254 blanks and a 7 fill the reply; the 9 after them is neither stored
  // nor shown; Backspace still works and makes room for the 8.
  type(keysOf(repeat(' ', 254) + "79") + std::vector{kEnterKey});
  std::vector<std::pair<int, int>> cursorAtWaits;
  keyboard.console = &console;
  keyboard.onWait = [&](const TextConsole& c) { cursorAtWaits.emplace_back(c.row(), c.column()); };
  // The 254 leading blanks are skipped by the conversion, so the result is the 7 in the last
  // stored place.
  std::int16_t first = prompt.run("", kPositions);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(reply.length, ReplyBuffer::kCapacity);
  // 255 cells: rows 1 to 3 and 15 columns of row 4.
  EXPECT_EQ(rowText(4), repeat(' ', 14) + "7");
  // Wait 255 comes after 255 keys: 3 rows of 80 make 240, the other 15 fill columns 1 to 15 of row
  // 4, and the cursor stands at 16. Wait 256 comes after the 9.
  EXPECT_EQ(cursorAtWaits.at(255), std::make_pair(4, 16));
  EXPECT_EQ(cursorAtWaits.at(256), std::make_pair(4, 16)) << "the 9 moved nothing";
}

// The refused 9 leaves nothing to erase, so the two Backspaces remove two stored ones: 255 - 2 =
// 253, and the 2 and 3 fill the reply again.
TEST_F(PromptFixture, EraseWorksOnAFullReply) {
  type(keysOf(repeat('1', 255) + "9") + std::vector{kBackspaceKey, kBackspaceKey} + keysOf("23") +
       std::vector{kEnterKey});
  prompt.readReply();
  EXPECT_EQ(replyText(), repeat('1', 253) + "23");
}

// The form feed clears the page and the prompt and sends the cursor to the top, where the 2 is
// shown; the line end then leads to row 2. The reply keeps all three characters, but the number
// ends at the form feed, giving 4.
TEST_F(PromptFixture, CtrlLClearsTheScreenAndIsStored) {
  console.putText("page text");
  console.endLine();
  type(keysOf("4\f2") + std::vector{kEnterKey});
  EXPECT_EQ(prompt.run("Key ENTER", kPositions), 4);
  EXPECT_EQ(replyText(), "4\f2");
  EXPECT_EQ(rowText(1), "2");
  EXPECT_EQ(rowText(4), "");
  EXPECT_EQ(display.events, (std::vector<std::string>{"clear 7"}));
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(PromptFixture, EndsTheLineAfterTheReplyAndKeepsItOnScreen) {
  type(keysOf("12") + std::vector{kEnterKey});
  EXPECT_EQ(prompt.run("   Key ENTER to continue", kPositions), 12);
  EXPECT_EQ(rowText(3), "   Key ENTER to continue12");
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(reply.readPosition, 2u) << "the scan went past the number";
}

// --- the value: keys typed, and the reply integer or the failing check.

struct ValueCase {
  // Two steps can fail: narrowing to a single, reported at 651, and rounding to a 16-bit integer,
  // reported at 677. The order of `calls` shows which one did.
  const char* name;
  std::vector<Key> keys;  // Enter follows
  std::optional<std::int16_t> integer;  // nullopt: error 6 is reported
  std::vector<std::string> calls;       // the numeric errors and checks, in order
  // Read only when `integer` is empty; the passing cases leave it at 0.
  std::uint32_t reportedAt = 0;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class PromptValueTest : public PromptFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(PromptValueTest, ConvertsOrReportsErrorSixAtTheFailingStep) {
  const ValueCase& c = GetParam();
  type(c.keys);
  keyboard.typeKey(kEnterKey);
  // Tests whether a value is present, not whether it is nonzero, so an expected 0 takes this
  // branch as well.
  if (c.integer) {
    EXPECT_EQ(prompt.run("Key ENTER", kPositions), *c.integer);
    EXPECT_EQ(prompt.replyInteger(), *c.integer);
  } else {
    try {
      prompt.run("Key ENTER", kPositions);
      // Without this, a prompt that returned normally would pass the failing cases unnoticed.
      ADD_FAILURE() << "the prompt returned";
    } catch (const ErrorReported& e) {
      EXPECT_EQ(e.error, 6);
      EXPECT_EQ(e.position, c.reportedAt);
    }
  }
  EXPECT_EQ(hooks.calls, c.calls);
  EXPECT_EQ(console.row(), 4) << "the line end comes before the conversion";
}

const std::vector<std::string> kBothChecksPass{"check 651", "check 677"};

INSTANTIATE_TEST_SUITE_P(
    Table, PromptValueTest,
    ::testing::Values(
        ValueCase{"enter_alone", {}, 0, kBothChecksPass}, ValueCase{"one", keysOf("1"), 1, kBothChecksPass},
        ValueCase{"negative", keysOf("-7"), -7, kBothChecksPass},
        ValueCase{"digit_then_key_without_a_character", keysOf("5") + std::vector{kRightArrow}, 5, kBothChecksPass},
        ValueCase{"key_without_a_character_then_digit", std::vector{kRightArrow} + keysOf("5"), 0, kBothChecksPass},
        ValueCase{"erased_digit_is_gone", keysOf("95") + std::vector{kLeftArrowKey, kLeftArrowKey} + keysOf("3"), 3,
                  kBothChecksPass},
        ValueCase{"lowest", keysOf("-32768.5"), -32768, kBothChecksPass},
        ValueCase{"integer_out_of_range", keysOf("40000"), std::nullopt, {"check 651", "numeric 6", "check 677"}, 677},
        ValueCase{"rounds_out_of_range", keysOf("32767.4999"), std::nullopt,
                  {"check 651", "numeric 6", "check 677"}, 677},
        ValueCase{"too_large_for_single", keysOf("1E39"), std::nullopt, {"numeric 6", "check 651"}, 651},
        ValueCase{"too_large_for_single_by_far", keysOf("1E306"), std::nullopt, {"numeric 6", "check 651"}, 651}),
    herd::test::CaseNamedBy<&ValueCase::name>());

// Singles near 32767 lie 1/512 apart, and 251/512 is the step nearest to .49, hence .490234375. It
// is below one half, so the integer is still 32767.
TEST_F(PromptFixture, KeepsTheSinglePrecisionValue) {
  type(keysOf("32767.49") + std::vector{kEnterKey});
  EXPECT_EQ(prompt.run("", kPositions), 32767);
  EXPECT_EQ(prompt.replyValue(), 32767.490234375f);
}

// --- the break request.

TEST_F(PromptFixture, ABreakWhileWaitingEndsTheRunWithoutWritingAnything) {
  type(keysOf("12"));
  // The break is queued between keys, so it arrives while the prompt waits for the third input,
  // after "12" has been echoed.
  keyboard.typeBreak();
  type(keysOf("3") + std::vector{kEnterKey});
  try {
    prompt.run("Key ENTER", kPositions);
    ADD_FAILURE() << "the prompt returned";
  } catch (const BreakHonoured&) {
  }
  EXPECT_EQ(rowText(3), "Key ENTER12");
  EXPECT_EQ(console.row(), 3) << "no line end";
  // Nine cells of prompt and two of reply put the cursor on column 12.
  EXPECT_EQ(console.column(), 12);
  EXPECT_TRUE(keyboard.typeAheadDiscarded);
  EXPECT_TRUE(keyboard.inputs.empty()) << "the keys typed after the break are not read";
  EXPECT_FALSE(hooks.breakRequest);
  EXPECT_TRUE(hooks.calls.empty()) << "no conversion";
}

TEST_F(PromptFixture, ABreakPendingBeforeTheFirstLookEndsTheRunBeforeAnyKeyIsRead) {
  type(keysOf("5") + std::vector{kEnterKey});
  // Set directly instead of queued, so the request is already there before the first wait.
  hooks.breakRequest = true;
  EXPECT_THROW(prompt.run("Key ENTER", kPositions), BreakHonoured);
  EXPECT_EQ(keyboard.waits, 0);
  EXPECT_EQ(rowText(3), "Key ENTER") << "the prompt text is written, no break check before it";
  EXPECT_TRUE(keyboard.typeAheadDiscarded);
}

TEST_F(PromptFixture, TheEndOfInputEndsTheRunOnceTheKeysReadBeforeItAreEchoed) {
  type(keysOf("12"));
  keyboard.endInput();
  EXPECT_THROW(prompt.run("Key ENTER", kPositions), InputEnded);
  EXPECT_EQ(rowText(3), "Key ENTER12");
  // Two waits bring the keys and the third brings the end.
  EXPECT_EQ(keyboard.waits, 3) << "the end is asked for once, not waited on again";
  EXPECT_FALSE(keyboard.typeAheadDiscarded);
  EXPECT_TRUE(hooks.calls.empty()) << "no conversion";
}

// --- keys decoded from terminal bytes, as the platform delivers them.

// A keyboard fed with terminal bytes through the real decoder. Each step is
// a read's worth of bytes, a pause (the Esc timeout), or a wake-up without
// a key.
class DecodingKeyboard final : public Keyboard, private InputSink {
 public:
  struct Step {
    std::string bytes;
    enum class Kind { Bytes, Pause, Wake } kind = Kind::Bytes;
  };

  // Bytes of one step are decoded together; a sequence split over two steps tests that the decoder
  // keeps its state between reads.
  void add(std::string bytes) { steps_.push_back({std::move(bytes)}); }
  void pause() { steps_.push_back({{}, Step::Kind::Pause}); }
  void wake() { steps_.push_back({{}, Step::Kind::Wake}); }
  // Sees only queued steps and decoded keys, not bytes the decoder may still hold from an
  // unfinished sequence.
  bool exhausted() const { return steps_.empty() && keys_.empty(); }

  // Decoded keys go out first; only when there are none is the next step taken. One step may yield
  // many keys or none, hence the loop. A wake-up returns at once without a key, and an empty
  // script throws, so a prompt that reads past its input fails instead of hanging.
  KeyWait waitKey() override {
    ++waits;
    for (;;) {
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return pressed(key);
      }
      if (steps_.empty()) throw KeyboardDry();
      // Moved out before the pop, which destroys the front element.
      Step step = std::move(steps_.front());
      steps_.pop_front();
      switch (step.kind) {
        case Step::Kind::Bytes:
          for (char c : step.bytes) decoder_.feed(static_cast<std::uint8_t>(c));
          break;
        case Step::Kind::Pause: decoder_.timeout(); break;
        case Step::Kind::Wake: return kWoken;
      }
    }
  }
  bool keyWaiting() override { return !steps_.empty() || !keys_.empty(); }
  // All three places where input can wait are emptied: unread steps, the decoder's partial
  // sequence and keys already decoded.
  void discardTypeAhead() override {
    steps_.clear();
    decoder_.discard();
    keys_.clear();
  }

  int waits = 0;

 private:
  // No query is sent here: an answer is no key.
  void key(Key key) override { keys_.push_back(key); }
  void answer(const InputEvent&) override {}

  std::deque<Step> steps_;
  std::deque<Key> keys_;
  // Calls back into key() on this object, which fills `keys_` while waitKey feeds it.
  KeyDecoder decoder_{*this};
};

class DecodedPromptFixture : public ::testing::Test {
 protected:
  // No handlers are installed here, so a break is pending only if a test sets the flag itself.
  DecodedPromptFixture() { console.open(80, 1, 1, AdapterSettings{}); }

  // Reads replies until the keyboard has nothing left; each must end at an
  // Enter within the capacity.
  int readAllReplies() {
    int replies = 0;
    // The script must end with an Enter: otherwise the last readReply runs out of steps and
    // KeyboardDry ends the test.
    while (!keyboard.exhausted()) {
      prompt.readReply();
      ++replies;
      EXPECT_LE(reply.length, ReplyBuffer::kCapacity);
      EXPECT_EQ(reply.characters[reply.length], 0);
      EXPECT_FALSE(console.cursorShown());
    }
    return replies;
  }

  RecordingDisplay display;
  DecodingKeyboard keyboard;
  RecordingHooks hooks{keyboard};
  TextConsole console = test::consoleShownOn(display, hooks);
  ReplyBuffer reply;
  ContinuePrompt prompt{console, keyboard, hooks, reply};
};

TEST_F(DecodedPromptFixture, TerminalKeysEditTheReply) {
  // 1, 2, Left arrow (application mode), 3, Right arrow, Esc alone,
  // 4, Ctrl+Left (another key), Backspace (DEL), é, Enter.
  keyboard.add("12\x1bOD3\x1b[C");
  keyboard.add("\x1b");
  // The timeout makes the lone escape byte an Esc key; without it the decoder could take the 4
  // that follows as part of a sequence.
  keyboard.pause();
  keyboard.add("4\x1b[1;5D\x7f\xc3\xa9\r");
  prompt.readReply();
  // Esc removes all that came before. Ctrl+Left is stored like a key without a character, and the
  // Backspace removes that and not the 4; é then arrives as the single byte 0x82.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.characters.data()), reply.length), "4\x82");
  EXPECT_TRUE(keyboard.exhausted());
}

TEST_F(DecodedPromptFixture, AWakeUpWithoutAKeyLooksAtTheBreakAgain) {
  keyboard.add("7");
  keyboard.wake();
  keyboard.wake();
  keyboard.add("\r");
  prompt.readReply();
  EXPECT_EQ(reply.length, 1u);
  EXPECT_EQ(hooks.breakLooks, keyboard.waits) << "one look at the break before every wait";
  // One for the 7, two for the wake-ups, one for Enter.
  EXPECT_EQ(keyboard.waits, 4);
}

TEST_F(DecodedPromptFixture, AHugePasteKeepsTheFirstCharactersAndEnterStillEnds) {
  std::string paste;
  // The pattern is 14 bytes but 13 characters, since é takes two bytes: ten digits, a blank, é at
  // index 11, x at 12, and the next 0 at 13.
  for (std::size_t i = 0; paste.size() < (1u << 20); ++i) paste += "0123456789 \xc3\xa9x"[i % 14];
  for (std::size_t at = 0; at < paste.size(); at += 4096) keyboard.add(paste.substr(at, 4096));
  keyboard.add("\r");
  EXPECT_EQ(readAllReplies(), 1);
  ASSERT_EQ(reply.length, ReplyBuffer::kCapacity);
  EXPECT_EQ(reply.characters[0], '0');
  EXPECT_EQ(reply.characters[11], 130) << "é";
  EXPECT_EQ(reply.characters[12], 'x');
  EXPECT_EQ(reply.characters[13], '0');
}

class RandomStreamTest : public DecodedPromptFixture, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomStreamTest, EveryReplyStaysWithinTheCapacityAndEnterEndsTheLast) {
  // A fixed seed per case, so a failing stream can be run again with the same library.
  std::mt19937 random(GetParam());
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> chunk(1, 512);
  std::bernoulli_distribution pauseAfter(0.1);
  // Streams with few line ends, so that replies run into the capacity.
  std::bernoulli_distribution keepLineEnd(0.02);
  std::size_t total = 0;
  while (total < (64u << 10)) {
    std::string bytes;
    for (int n = chunk(random); n > 0; --n) {
      char b = static_cast<char>(byte(random));
      // About one in fifty of the random line ends survives; the rest become x, which makes
      // replies long enough to hit the capacity.
      if ((b == '\r' || b == '\n') && !keepLineEnd(random)) b = 'x';
      bytes.push_back(b);
    }
    total += bytes.size();
    keyboard.add(std::move(bytes));
    if (pauseAfter(random)) keyboard.pause();
  }
  // Ends any escape sequence the random bytes left open, so that the closing Enter is read as a
  // key of its own.
  keyboard.pause();
  keyboard.add("\r");
  EXPECT_GE(readAllReplies(), 1);
  EXPECT_TRUE(keyboard.exhausted());
}

// The end of the range is excluded: seeds 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomStreamTest, ::testing::Range(1u, 21u));

}  // namespace
}  // namespace herd
