#pragma once
// The keyboard: bytes read from the terminal with read(2) (never stdio,
// whose buffer would swallow type-ahead a module must see), turned into
// keys by the KeyDecoder, and kept in order until the prompt takes them.
#include <deque>
#include <functional>
#include <optional>

#include "console/Keyboard.hpp"
#include "platform/protocol/CursorQuery.hpp"
#include "platform/protocol/KeyDecoder.hpp"
#include "platform/linux/Signals.hpp"
#include "platform/linux/Terminal.hpp"
#include "run/Platform.hpp"

namespace herd {

class KeyReader final : public Keyboard {
 public:
  // `showDisplay` is called before every wait: what the console holds is on
  // the screen while the program waits.
  KeyReader(Terminal& terminal, Signals& signals, std::function<void()> showDisplay)
      : terminal_(terminal), signals_(signals), showDisplay_(std::move(showDisplay)) {}

  // Keyboard. A wake (a break signal, a resize) returns nullopt; so does a
  // terminal that is gone, after setting the break request, so the run
  // ends through the break road instead of waiting for ever.
  std::optional<Key> waitKey() override;
  void discardTypeAhead() override;

  // Sends the cursor queries (unless `sent`: written already, ahead of the
  // display's first modes) and waits a bounded time for the answers; the
  // keys that arrive meanwhile stay queued for the prompt.
  CursorQuery::Position queryStartPosition(int terminalRows, bool sent = false);
  // The modes the start-up query found so far (answers may come late).
  FoundModes foundModes() const { return query_ ? query_->foundModes() : FoundModes{}; }

  // The keys a front-end had read and not used, queued before anything read
  // from now on; an unfinished sequence goes on with the next bytes.
  void adoptKeys(const KeyboardState& keys);
  // The keys queued and the unfinished sequence, taken: for a hand-over.
  // Bytes not yet read stay in the terminal's input queue, which the module
  // reads after these: the order of the keys is kept without reading them.
  KeyboardState takeKeys();

 private:
  // One read of what the terminal holds; marks the terminal gone on end of
  // input or a hang-up.
  void readInput();
  // Moves the decoder's keys to the queue. The answers to the start-up
  // query are taken by it while it is outstanding, also after its wait is
  // over (a terminal over a slow link answers late); other answers are
  // dropped.
  void queueDecodedKeys();

  Terminal& terminal_;
  Signals& signals_;
  std::function<void()> showDisplay_;
  KeyDecoder decoder_;
  std::deque<Key> queued_;
  // The start-up query; outstanding until both its answers are in.
  std::optional<CursorQuery> query_;
};

}  // namespace herd
