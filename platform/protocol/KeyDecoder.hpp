#pragma once
// Bytes from the terminal in, keys out: a pure state machine with a timeout
// call for a lone Esc. It never blocks and never reads a descriptor; each
// event goes to one sink the moment its last byte is in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/Key.hpp"
#include "platform/protocol/Utf8Character.hpp"

namespace herd {

// The character set typed characters arrive in: the locale's. UTF-8 is
// also taken for every character set not named here (ASCII among them).
enum class InputCharset : std::uint8_t {
  Utf8,
  Cp437,   // IBM437: every byte is its own code-page-437 character
  Latin1,  // ISO-8859-1
  Latin9,  // ISO-8859-15
};

// The input character set of a locale's character set name
// (nl_langinfo(CODESET)), matched without regard to case.
InputCharset inputCharsetForCodeset(std::string_view codeset);

// What the decoder makes of the bytes: a key, or one of the terminal's
// answers to the start-up queries.
struct InputEvent {
  enum class Type : std::uint8_t { KeyPress, CursorReport, DeviceAttributes, ModeReport };
  Type type = Type::KeyPress;
  Key key{};
  int row = 0;      // CursorReport: from 1
  int column = 0;   // CursorReport: from 1
  int mode = 0;     // ModeReport: the private mode's number (25, 7)
  int setting = 0;  // ModeReport: 0 not known, 1 set, 2 reset, 3 always set, 4 always reset
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// Where the decoder hands what it makes, in the order the bytes came: a key
// (an InputEvent of type KeyPress, passed as the key alone), or an answer
// (any other type).
class InputSink {
 public:
  virtual void key(Key key) = 0;
  virtual void answer(const InputEvent& event) = 0;

 protected:
  ~InputSink() = default;
};

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it is Esc.
  static constexpr int kEscapeTimeoutMs = 50;
  // The most bytes an escape sequence is held for: one that reaches this
  // length unfinished ends there as a key without a character, and the bytes
  // after it are decoded afresh. Well above the longest answer a terminal
  // gives to the start-up queries (device-attribute lists run to about 40).
  static constexpr std::size_t kMaxSequenceLength = 64;

  explicit KeyDecoder(InputSink& sink, InputCharset charset = InputCharset::Utf8) : sink_(sink), charset_(charset) {}
  // The character set is chosen once, before any byte is fed.
  void setCharset(InputCharset charset) { charset_ = charset; }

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

  // Forgets the bytes held (the break discards type-ahead).
  void discard() { reset(); }
  // The bytes of the unfinished sequence, so that another decoder can go on
  // with them after a hand-over (feed them to it in order).
  const std::string& partialBytes() const { return partial_; }

 private:
  // What the held bytes are the start of.
  enum class Stage : std::uint8_t {
    Ground,             // nothing held
    Escape,             // ESC
    ControlSequence,    // ESC [ and parameter or intermediate bytes
    LinuxFunctionKey,   // ESC [ [, awaiting the one byte that names the key
    ShiftThree,         // ESC O and parameter bytes
    Utf8Character,      // the first bytes of a UTF-8 character (after ESC: Alt)
  };

  void feedGround(std::uint8_t byte);
  void feedEscape(std::uint8_t byte);
  void feedControlSequence(std::uint8_t byte);
  void feedLinuxFunctionKey(std::uint8_t byte);
  void feedShiftThree(std::uint8_t byte);
  void feedUtf8(std::uint8_t byte);
  // The held sequence is complete: its event, then nothing held.
  void finishSequence();
  // The held bytes end as one key without a character (an unfinished
  // sequence, or one cut short by a byte that cannot belong to it).
  void abandonSequence();
  void reset();

  // A character typed in a character set of one byte per character.
  void feedSingleByteCharacter(std::uint8_t byte);

  InputSink& sink_;
  InputCharset charset_;
  std::string partial_;
  bool cursorReportExpected_ = false;
  Stage stage_ = Stage::Ground;
  // The UTF-8 character being read, and whether an ESC (Alt) came before it.
  Utf8Character utf8_;
  bool utf8AfterEscape_ = false;
};

}  // namespace herd
