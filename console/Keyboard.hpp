#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/Key.hpp"

namespace herd {

// Keys read and not yet used, as they cross a hand-over: whole keys, and the
// bytes of an escape sequence not yet complete. With them the start-up
// cursor query while answers to it are still to come: which answers (the
// query's own bits), and when it was sent (steady clock, milliseconds), so
// that the module takes the late answers too and its end waits for them as
// long as the front-end's would have.
struct KeyboardState {
  std::vector<Key> keys;
  std::string partialSequence;
  std::uint8_t queryAnswersDue = 0;
  std::int64_t querySentAtMs = 0;
  friend bool operator==(const KeyboardState&, const KeyboardState&) = default;
};

// What a wait for a key ended with.
struct KeyWait {
  // Two bytes wide, so that a whole result is one 32-bit word, made and
  // returned in a register: a wait is asked for once per key.
  enum class Outcome : std::uint16_t {
    Pressed,  // `key` was typed
    Woken,    // a signal came first (a break, an end request, a resize): the
              // caller looks at the requests and asks again
    Ended,    // no key will ever come: the terminal is gone
  };
  Outcome outcome = Outcome::Pressed;
  Key key{};
  friend bool operator==(const KeyWait&, const KeyWait&) = default;
};
inline constexpr KeyWait pressed(Key key) { return KeyWait{KeyWait::Outcome::Pressed, key}; }
inline constexpr KeyWait kWoken{KeyWait::Outcome::Woken, Key{}};
inline constexpr KeyWait kInputEnded{KeyWait::Outcome::Ended, Key{}};

// The keyboard as the prompt sees it. Keys typed ahead are kept until read.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key. Before a wait that would block, what the console holds is
  // shown; keys already queued are returned without drawing, so a paste is
  // drawn once per read, not once per key.
  virtual KeyWait waitKey() = 0;
  // Whether waitKey would return at once: a key waits, or no key will ever
  // come. Never blocks and takes no key; when nothing waits, what the
  // console holds is shown, as before a wait.
  virtual bool keyWaiting() = 0;
  // Throws away every key typed and not yet read.
  virtual void discardTypeAhead() = 0;
};

}  // namespace herd
