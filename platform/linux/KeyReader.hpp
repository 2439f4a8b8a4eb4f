#pragma once
// The keyboard: bytes read from the terminal with read(2) (never stdio,
// whose buffer would swallow type-ahead a module must see), turned into
// keys by the KeyDecoder, which hands each to this reader as it comes: the
// answers to the start-up query are taken out here, and every key goes into
// the one queue the prompt takes them from, in order.
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "console/Keyboard.hpp"
#include "console/StartPosition.hpp"
#include "platform/protocol/CursorQuery.hpp"
#include "platform/protocol/KeyDecoder.hpp"
#include "platform/linux/KeyQueue.hpp"
#include "platform/linux/Signals.hpp"
#include "platform/linux/Terminal.hpp"

namespace herd {

class KeyReader final : public Keyboard, public StartPositionSource, private InputSink {
 public:
  // How long after the start-up queries were sent an end still waits for
  // their answers, so that none is left for the shell. A link slow enough to
  // miss the start-up wait (300 ms each way) still answers well within it;
  // only a terminal that never answers makes a short run end this late.
  static constexpr int kLateAnswerTimeoutMs = 1500;

  // `showDisplay` is called before every wait that may block, once the
  // keys already read are used: the platform shows the display there, so
  // what the console holds is on the screen while the program waits. It
  // may wait for the start position first (startPosition), which reads the
  // terminal: keys typed meanwhile join the queue and are taken before the
  // wait. Typed characters arrive in `charset`.
  KeyReader(Terminal& terminal, Signals& signals, std::function<void()> showDisplay,
            InputCharset charset = InputCharset::Utf8)
      : terminal_(terminal), signals_(signals), showDisplay_(std::move(showDisplay)), decoder_(*this, charset) {}
  // The decoder hands its keys to this reader: a copy would feed the
  // original's queue.
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;
  // Work the run has done while the program waits: run once, right after
  // the display is shown before the next wait that may block, or when
  // keyWaiting finds no key (not at the end's wait for late answers). A
  // later call replaces work not yet run.
  void doAtTheNextWait(std::function<void()> work) { atTheNextWait_ = std::move(work); }
  void dropWorkAtTheNextWait() { atTheNextWait_ = nullptr; }
  // The character set is chosen once, before any byte is read.
  void setInputCharset(InputCharset charset) { decoder_.setCharset(charset); }

  // Keyboard. A wake (a break or end signal, a resize) is Woken; a terminal
  // that is gone (end of input, a hang-up, a failed write) is Ended, once
  // the keys read before it are used.
  KeyWait waitKey() override;
  bool keyWaiting() override;
  void discardTypeAhead() override;

  // Sends the cursor queries (unless `sent`: written already, ahead of the
  // display's first modes) to a terminal of `terminalRows` rows, and goes
  // on at once: their answers are taken whenever they come, never as keys.
  void sendStartUpQuery(int terminalRows, bool sent = false);
  // StartPositionSource: the position the terminal reported, waited for
  // until kAnswerTimeoutMs after the query was sent; the keys that arrive
  // meanwhile stay queued for the prompt. Without an answer in that time,
  // column 1 of the last row.
  CursorPosition startPosition() override;
  // The modes the start-up query found so far (answers may come late).
  FoundModes foundModes() const { return query_ ? query_->foundModes() : FoundModes{}; }
  // At the end of a run: shows the display, then
  // reads and drops what the terminal sends until the answers still due to
  // the start-up query are in, at most until kLateAnswerTimeoutMs after the
  // query was sent.
  void takeLateQueryAnswers();

  // The keys a front-end had read and not used, queued before anything read
  // from now on; an unfinished sequence goes on with the next bytes, and a
  // query still outstanding goes on too.
  void adoptKeys(const KeyboardState& keys);
  // The keys queued, the unfinished sequence and the outstanding query,
  // taken: for a hand-over. Bytes not yet read stay in the terminal's input
  // queue, which the module reads after these: the order of the keys is kept
  // without reading them.
  KeyboardState takeKeys();

 private:
  using Clock = std::chrono::steady_clock;

  // One read of what the terminal holds, decoded; marks the terminal gone
  // on end of input or a hang-up.
  void readInput();
  // The first key queued into `key`; false when none is.
  bool nextKey(Key& key);
  // InputSink: a decoded key joins the queue. An answer is taken by the
  // start-up query while it is outstanding, also after its wait is over (a
  // terminal over a slow link answers late), and never becomes a key; other
  // answers are dropped.
  void key(Key key) override { queued_.push(key); }
  void answer(const InputEvent& event) override;
  // Reads until the query is finished (with `untilPosition`, until the
  // position is known) or `deadline` has come.
  void awaitQueryAnswers(Clock::time_point deadline, bool untilPosition = false);
  // What a stop read of the terminal's input while it waited for the
  // query's answers, decoded before anything read after it.
  void feedStashedInput();
  // Bytes decoded as they came in one read: a position report counts
  // through all of them while one was due when they began (so one repeated
  // in the same read is the query's too), and no longer once it is in.
  void decode(std::string_view bytes);
  // Until the answers are in, a signal that ends the process waits for
  // them (up to kLateAnswerTimeoutMs after the query was sent), as the end
  // does.
  void awaitAnswersOnEveryRoad() const;
  // Before a wait that may block: the display shown, then the run's work.
  void beforeAWait();

  Terminal& terminal_;
  Signals& signals_;
  std::function<void()> showDisplay_;
  std::function<void()> atTheNextWait_;
  KeyDecoder decoder_;
  // The keys decoded and not yet taken, in order.
  KeyQueue queued_;
  // The start-up query; outstanding until both its answers are in.
  std::optional<CursorQuery> query_;
  Clock::time_point querySentAt_{};
  // When the last bytes were read: an unfinished sequence older than the
  // Esc timeout is finished by keyWaiting as a wait would finish it.
  Clock::time_point lastReadAt_{};
  int terminalRows_ = 0;
};

}  // namespace herd
