#pragma once
// Bytes from the terminal in, keys out: a pure state machine with a timeout
// call for a lone Esc. It never blocks and never reads a descriptor.
#include <cstdint>
#include <deque>
#include <string>

#include "console/Key.hpp"

namespace herd {

// What the decoder makes of the bytes: a key, or one of the terminal's
// answers to the start-up queries.
struct InputEvent {
  enum class Type : std::uint8_t { KeyPress, CursorReport, DeviceAttributes };
  Type type = Type::KeyPress;
  Key key{};
  int row = 0;     // CursorReport: from 1
  int column = 0;  // CursorReport: from 1
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it is Esc.
  static constexpr int kEscapeTimeoutMs = 50;

  void feed(std::uint8_t byte);
  // No byte came for kEscapeTimeoutMs while waitingForMore(): a lone ESC
  // becomes the Esc key; any other unfinished sequence becomes a key
  // without a character (or, unfinished UTF-8, is dropped).
  void timeout();
  // True while bytes of an unfinished sequence are held.
  bool waitingForMore() const { return !partial_.empty(); }

  // While set, "ESC [ row ; column R" is a CursorReport; otherwise the same
  // bytes are a key without a character (Shift+F3 looks the same).
  void setCursorReportExpected(bool expected) { cursorReportExpected_ = expected; }

  bool hasEvent() const { return !events_.empty(); }
  InputEvent nextEvent();  // precondition: hasEvent()

  // Forgets every byte and event held (the break discards type-ahead).
  void discard();
  // The bytes of the unfinished sequence, so that another decoder can go on
  // with them after a hand-over (feed them to it in order).
  const std::string& partialBytes() const { return partial_; }

 private:
  void finishSequence();

  std::string partial_;
  std::deque<InputEvent> events_;
  bool cursorReportExpected_ = false;
};

}  // namespace herd
