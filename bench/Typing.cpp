#include <optional>
#include <string>
#include <vector>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/Processes.hpp"
#include "bench/Samples.hpp"
#include "bench/Timing.hpp"

namespace herd::bench {
namespace {

// Key echo: rounds of keys typed at the program and at the echo loop in
// turn, key by key (which goes first alternating), so that both meet the
// machine as it is at that moment; a round's figure at each is its median
// time a key, which a key delayed by the machine does not move.
constexpr int kEchoRounds = 200;
constexpr int kKeysPerRound = 51;
// System calls a key: keys typed under the watch, in each of a few rounds.
constexpr int kCallRounds = 3;
constexpr int kKeysCounted = 100;
// The paste: this many bytes of text, then the break key.
constexpr std::size_t kPasteBytes = 1u << 20;
constexpr int kPasteRounds = 150;
// The raw drain loop takes a paste in a few milliseconds, in a time the
// wake-ups between the terminal's two sides make vary by a factor of five; a
// round's figure is the median of several drains, some before the program's
// paste, the rest after it.
constexpr std::size_t kDrainsPerRound = 5;
constexpr std::size_t kDrainsBefore = 2;
// The floor: a drain in the front-ends' own modes that reads as they do,
// so that input batches alike, once before and once after the program's
// paste.
constexpr std::size_t kOwnModeDrainsPerRound = 2;
// The loops write this byte once their terminal is in raw mode.
constexpr char kLoopReady = '>';

constexpr std::string_view kTypedKey = "x";
constexpr std::string_view kBackspaceKey = "\x7f";

// The character in `column` of an ASCII row.
char cellOf(const std::string& row, int column) {
  const auto index = static_cast<std::size_t>(column - 1);
  return index < row.size() ? row[index] : '\0';
}

// A program on its own terminal, waiting for keys: herdan at page 1's
// prompt, or one of the loops once it wrote its ready byte.
class Typist {
 public:
  // herdan: a typed character and a Backspace take turns, so the reply
  // never reaches its cap and every key has an echo, seen when the cell and
  // the cursor show it.
  explicit Typist(const FrontEnd& herdan) : page_(herdan.pages.front()) {
    harness_.start(herdan.program);
    ready_ = harness_.pump([&] { return promptWaits(harness_, page_); }, kStepBound);
    harness_.pumpUntilQuiet(kDrawnQuiet, kStepBound);
  }
  // A loop: every key's echo is its bytes back.
  explicit Typist(const std::string& loop, const std::vector<std::string>& arguments = {}) : loop_(true) {
    harness_.start(loop, arguments);
    ready_ = harness_.pump([&] { return harness_.output().find(kLoopReady) != std::string::npos; }, kStepBound);
  }
  ~Typist() {
    if (harness_.running()) {
      harness_.writeKeys(kBreakKey);
      harness_.waitExit(kStepBound);
    }
  }
  Typist(const Typist&) = delete;
  Typist& operator=(const Typist&) = delete;

  bool ready() const { return ready_; }
  pid_t pid() const { return harness_.pid(); }

  // Types the next key and waits for its echo.
  bool typeKey() {
    const bool typed = keysTyped_++ % 2 == 0;
    harness_.writeKeys(typed ? kTypedKey : kBackspaceKey);
    if (loop_) {
      const std::size_t echoed = harness_.output().size() + 1;
      return harness_.pump([&] { return harness_.output().size() >= echoed; }, kStepBound);
    }
    const int row = page_.promptCursor.row;
    const int column = page_.promptCursor.column;
    const terminal::ScreenPosition after{row, typed ? column + 1 : column};
    const char shown = typed ? kTypedKey[0] : ' ';
    return harness_.pump(
        [&] { return harness_.cursor() == after && cellOf(harness_.row(row), column) == shown; }, kStepBound);
  }

  // Types a key and adds the microseconds until its echo to `times`; false
  // when the echo failed.
  bool timeKey(std::vector<double>& times) {
    const Clock::time_point sent = Clock::now();
    if (!typeKey()) return false;
    times.push_back(microsecondsBetween(sent, Clock::now()));
    return true;
  }

  // System calls a key over `count` keys, counted by herd_bench_trace from
  // the end of a first key's echo, so that the count runs from one wait for
  // a key to another.
  std::optional<double> callsPerKey(const std::string& tracer, int count) {
    SyscallWatch watch(tracer, harness_.pid());
    if (!typeKey()) return std::nullopt;
    const std::optional<long> first = watch.count();
    for (int i = 0; i < count; ++i)
      if (!typeKey()) return std::nullopt;
    const std::optional<long> last = watch.stopAndCount();
    if (!first || !last) return std::nullopt;
    return static_cast<double>(*last - *first) / count;
  }

  // The paste and the break key behind it, from the first byte written
  // until the program has ended: it has taken every byte before the break
  // key. Milliseconds.
  std::optional<double> paste(const std::string& text) {
    const Clock::time_point began = Clock::now();
    harness_.writeKeys(text);
    harness_.writeKeys(kBreakKey);
    if (!harness_.waitExit(kStepBound)) return std::nullopt;
    return millisecondsBetween(began, Clock::now());
  }

 private:
  terminal::PtyHarness harness_;
  PageSignature page_;
  bool loop_ = false;
  bool ready_ = false;
  int keysTyped_ = 0;
};

// The paste's text: words and spaces, no control character.
std::string pasteText() {
  constexpr std::string_view kWords = "pasted text of a reply, 0123456789 ";
  std::string text;
  while (text.size() < kPasteBytes) text += kWords;
  text.resize(kPasteBytes);
  return text;
}

}  // namespace

void measureTyping(const Programs& programs, ResultTable& table) {
  const FrontEnd herdan = herdanFrontEnd(programs.herdan);

  Paired paste;
  const std::string text = pasteText();
  auto pasteIntoHerdan = [&]() -> std::optional<double> {
    Typist typist(herdan);
    return typist.ready() ? typist.paste(text) : std::nullopt;
  };
  Paired pasteOwnModes;
  auto pasteIntoDrain = [&](const std::vector<std::string>& arguments) -> std::optional<double> {
    Typist typist(programs.drain, arguments);
    return typist.ready() ? typist.paste(text) : std::nullopt;
  };
  const std::vector<std::string> rawModes;
  const std::vector<std::string> ownModes{"own-modes", "batch"};
  for (int round = 0; round < kPasteRounds; ++round) {
    std::vector<double> drains;
    std::vector<double> ownModeDrains;
    auto drainOnce = [&](const std::vector<std::string>& modes, std::vector<double>& into) {
      if (const std::optional<double> a = pasteIntoDrain(modes)) into.push_back(*a);
    };
    for (std::size_t i = 0; i < kDrainsBefore; ++i) drainOnce(rawModes, drains);
    drainOnce(ownModes, ownModeDrains);
    const std::optional<double> p = pasteIntoHerdan();
    drainOnce(ownModes, ownModeDrains);
    for (std::size_t i = kDrainsBefore; i < kDrainsPerRound; ++i) drainOnce(rawModes, drains);
    if (p && drains.size() == kDrainsPerRound) paste.add(*p, median(drains));
    if (p && ownModeDrains.size() == kOwnModeDrainsPerRound) pasteOwnModes.add(*p, median(ownModeDrains));
  }

  Paired echo;
  {
    Typist program(herdan);
    Typist anchor(programs.rawEcho);
    bool echoed = program.ready() && anchor.ready();
    for (int round = 0; round < kEchoRounds && echoed; ++round) {
      std::vector<double> p, a;
      for (int key = 0; key < kKeysPerRound && echoed; ++key)
        echoed = (round + key) % 2 == 0 ? program.timeKey(p) && anchor.timeKey(a)
                                        : anchor.timeKey(a) && program.timeKey(p);
      if (echoed) echo.add(median(p), median(a));
    }
  }
  Paired calls;
  for (int round = 0; round < kCallRounds; ++round) {
    Typist program(herdan);
    Typist anchor(programs.rawEcho);
    if (!program.ready() || !anchor.ready()) continue;
    const std::optional<double> p = program.callsPerKey(programs.tracer, kKeysCounted);
    const std::optional<double> a = anchor.callsPerKey(programs.tracer, kKeysCounted);
    if (p && a) calls.add(*p, *a);
  }

  table.section("Typing at page 1's prompt");
  table.add({"a 1 MiB paste, then the break key", "batching drain in the program's modes", Unit::Milliseconds,
             pasteOwnModes, Goal{1.05},
             "from the first byte written until the program has ended; floor: raw but for ISIG (Ctrl+\\ only, "
             "a signal) and NOFLSH, a poll and a read of 4096 bytes at most, a running sum over every byte; a "
             "round's floor: the median of " + std::to_string(kOwnModeDrainsPerRound) +
                 " drains, one before and one after the program's paste"});
  table.add({"the same paste", "drain loop (raw mode, read, drop)", Unit::Milliseconds, paste, std::nullopt,
             "fully raw, so the kernel looks at no byte; a round: the median of " + std::to_string(kDrainsPerRound) +
                 " drains around the program's paste"});
  table.add({"key echo, a key until its echo is seen", "echo loop (raw mode, read, write)", Unit::Microseconds,
             echo, Goal{1.05},
             "keys alternate 'x' and Backspace; a round: " + std::to_string(kKeysPerRound) +
                 " keys at each, in turn key by key, the median a key"});
  table.add({"system calls a key", "echo loop", Unit::Calls, calls, Goal{std::nullopt, 3.0},
             "calls entered while " + std::to_string(kKeysCounted) +
                 " keys are echoed, counted by herd_bench_trace (ptrace), a key"});
}

}  // namespace herd::bench
