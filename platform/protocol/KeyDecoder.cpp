#include "platform/protocol/KeyDecoder.hpp"

#include <optional>
#include <string_view>

#include "platform/protocol/Glyphs.hpp"

// The keys a terminal sends, and what the reply editor receives:
//
//   CR (13), LF (10)                 Enter
//   DEL (127), BS (8)                Backspace
//   ESC [ D, ESC O D                 Left arrow; also with Shift
//                                    (ESC [ 1 ; 2 D, ESC O 2 D), since Shift
//                                    leaves an arrow the same arrow. With
//                                    Ctrl, Alt or Meta it is another key.
//   the named keys, alike: plain or with Shift the key, with Ctrl, Alt or
//   Meta a key without a character
//     ESC [ A/B/C, ESC O A/B/C       Up, Down, Right arrow
//     ESC [ H/F, ESC O H/F           Home, End
//     ESC [ P/Q/R/S, ESC O P/Q/R/S   F1-F4 (ESC [ R only while no cursor
//                                    report is expected)
//     ESC [ n ~, ESC [ n ; m ~       1 and 7 Home, 2 Insert, 3 Delete, 4 and
//                                    8 End, 5 Page Up, 6 Page Down, 11-15
//                                    F1-F5, 17-21 F6-F10, 23 F11, 24 F12
//     ESC [ [ A to ESC [ [ E         F1-F5 of the Linux virtual console
//   ESC, then nothing for a while    Esc
//   ESC ESC                          Esc, and the second ESC starts afresh
//   ESC, then a control byte         Esc, and the control byte on its own:
//                                    so Enter or Backspace typed ahead right
//                                    after Esc is not lost in an Alt combination
//   ESC, then any other character    a key without a character (Alt+x)
//   ESC [ ... final, ESC O ... final every other complete sequence: a key
//                                    without a character
//   other bytes 0-31                 a character key with that code
//                                    (Ctrl+C is 3, Ctrl+L 12, Ctrl+Z 26)
//   32-126                           a character key with that code
//   UTF-8                            the code-page-437 code whose glyph the
//                                    character is, as a character key even
//                                    when that code is an editing key's (the
//                                    user typed a glyph); a key without a
//                                    character when no code shows it
//   bytes that are not UTF-8         dropped: a stray continuation byte, a
//                                    byte no character starts with, and a
//                                    character cut short (by a byte that
//                                    cannot continue it, or by the timeout)
//   128-255 under IBM437             the code-page-437 character of that byte
//   128-255 under ISO-8859-1 or -15  the code-page-437 code whose glyph the
//                                    character is, or a key without a
//                                    character; never dropped
//   ESC, then 128-255 under them     a key without a character (Alt)
//
// While a cursor report is expected, ESC [ row ; column R is the report;
// ESC [ ? ... c is always the answer to the device-attributes query, and
// ESC [ ? mode ; setting $ y the answer to a mode query.

namespace herd {
namespace {

constexpr std::uint8_t kEscape = 0x1b;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kDelete = 127;
constexpr std::uint8_t kBackspace = 8;

// Parts of an escape sequence (the terminal's control-function syntax).
bool isParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3f; }
bool isIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2f; }
bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7e; }

constexpr Key kKeyWithoutCharacter = characterKey(0);

// A decimal number of 1 to 5 digits, at least 1; nullopt otherwise.
std::optional<int> positiveNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value == 0) return std::nullopt;
  return value;
}

// The modifier of a key sequence (1 = none, 2 = Shift, more = Ctrl, Alt or
// Meta held), or nullopt when the parameters are not a key's. CSI keys
// carry it as the second number ("1;5"); SS3 keys as their only one.
std::optional<int> controlSequenceModifier(std::string_view parameters) {
  if (parameters.empty()) return 1;
  if (parameters.substr(0, 2) != "1;") return std::nullopt;
  return positiveNumber(parameters.substr(2));
}
std::optional<int> shiftThreeModifier(std::string_view parameters) {
  if (parameters.empty()) return 1;
  return positiveNumber(parameters);
}

// Shift leaves a named key the same key; Ctrl, Alt or Meta make another.
bool isPlainOrShifted(std::optional<int> modifier) { return modifier == 1 || modifier == 2; }

// The named key of a final byte after ESC [ or ESC O (letters only).
std::optional<KeyKind> letterKey(char finalByte) {
  switch (finalByte) {
    case 'A': return KeyKind::UpArrow;
    case 'B': return KeyKind::DownArrow;
    case 'C': return KeyKind::RightArrow;
    case 'D': return KeyKind::LeftArrow;
    case 'H': return KeyKind::Home;
    case 'F': return KeyKind::End;
    case 'P': return KeyKind::F1;
    case 'Q': return KeyKind::F2;
    case 'R': return KeyKind::F3;
    case 'S': return KeyKind::F4;
    default: return std::nullopt;
  }
}

// The named key of ESC [ n ~.
std::optional<KeyKind> tildeKey(int n) {
  switch (n) {
    case 1: case 7: return KeyKind::Home;
    case 2: return KeyKind::Insert;
    case 3: return KeyKind::Delete;
    case 4: case 8: return KeyKind::End;
    case 5: return KeyKind::PageUp;
    case 6: return KeyKind::PageDown;
    case 11: return KeyKind::F1;
    case 12: return KeyKind::F2;
    case 13: return KeyKind::F3;
    case 14: return KeyKind::F4;
    case 15: return KeyKind::F5;
    case 17: return KeyKind::F6;
    case 18: return KeyKind::F7;
    case 19: return KeyKind::F8;
    case 20: return KeyKind::F9;
    case 21: return KeyKind::F10;
    case 23: return KeyKind::F11;
    case 24: return KeyKind::F12;
    default: return std::nullopt;
  }
}

// ESC [ n ~ or ESC [ n ; m ~: the key, when it is a named one plain or shifted.
std::optional<KeyKind> tildeSequenceKey(std::string_view parameters) {
  const std::size_t separator = parameters.find(';');
  const std::optional<int> n = positiveNumber(parameters.substr(0, separator));
  if (!n) return std::nullopt;
  const std::optional<int> modifier =
      separator == std::string_view::npos ? 1 : positiveNumber(parameters.substr(separator + 1));
  if (!isPlainOrShifted(modifier)) return std::nullopt;
  return tildeKey(*n);
}

Key keyOf(std::optional<KeyKind> kind) { return kind ? namedKey(*kind) : characterKey(0); }

// The characters of ISO-8859-15 that are not ISO-8859-1's, by byte.
char32_t latin9Character(std::uint8_t byte) {
  switch (byte) {
    case 0xa4: return U'\u20ac';
    case 0xa6: return U'\u0160';
    case 0xa8: return U'\u0161';
    case 0xb4: return U'\u017d';
    case 0xb8: return U'\u017e';
    case 0xbc: return U'\u0152';
    case 0xbd: return U'\u0153';
    case 0xbe: return U'\u0178';
    default: return byte;
  }
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

InputCharset inputCharsetForCodeset(std::string_view codeset) {
  for (std::string_view name : {"IBM437", "CP437", "437"})
    if (sameName(codeset, name)) return InputCharset::Cp437;
  for (std::string_view name : {"ISO-8859-1", "ISO8859-1", "LATIN1"})
    if (sameName(codeset, name)) return InputCharset::Latin1;
  for (std::string_view name : {"ISO-8859-15", "ISO8859-15", "LATIN-9"})
    if (sameName(codeset, name)) return InputCharset::Latin9;
  return InputCharset::Utf8;
}

void KeyDecoder::feed(std::uint8_t byte) {
  switch (stage_) {
    case Stage::Ground: feedGround(byte); break;
    case Stage::Escape: feedEscape(byte); break;
    case Stage::ControlSequence: feedControlSequence(byte); break;
    case Stage::LinuxFunctionKey: feedLinuxFunctionKey(byte); break;
    case Stage::ShiftThree: feedShiftThree(byte); break;
    case Stage::Utf8Character: feedUtf8(byte); break;
  }
}

void KeyDecoder::timeout() {
  switch (stage_) {
    case Stage::Ground: break;
    case Stage::Escape:
      sink_.key(kEscapeKey);
      reset();
      break;
    case Stage::Utf8Character:
      if (utf8AfterEscape_) {
        abandonSequence();
      } else {
        reset();
      }
      break;
    case Stage::ControlSequence:
    case Stage::LinuxFunctionKey:
    case Stage::ShiftThree: abandonSequence(); break;
  }
}

void KeyDecoder::feedGround(std::uint8_t byte) {
  if (byte == kEscape) {
    partial_.assign(1, static_cast<char>(byte));
    stage_ = Stage::Escape;
  } else if (byte == kCarriageReturn || byte == kLineFeed) {
    sink_.key(kEnterKey);
  } else if (byte == kDelete || byte == kBackspace) {
    sink_.key(kBackspaceKey);
  } else if (byte < 0x80) {
    sink_.key(characterKey(byte));
  } else if (charset_ != InputCharset::Utf8) {
    feedSingleByteCharacter(byte);
  } else if (utf8_.start(byte)) {
    utf8AfterEscape_ = false;
    partial_.assign(1, static_cast<char>(byte));
    stage_ = Stage::Utf8Character;
  }
}

void KeyDecoder::feedEscape(std::uint8_t byte) {
  if (byte == '[') {
    partial_.push_back(static_cast<char>(byte));
    stage_ = Stage::ControlSequence;
  } else if (byte == 'O') {
    partial_.push_back(static_cast<char>(byte));
    stage_ = Stage::ShiftThree;
  } else if (byte < 0x20 || byte == kDelete) {
    sink_.key(kEscapeKey);
    reset();
    feedGround(byte);
  } else if (byte >= 0x80 && charset_ == InputCharset::Utf8 && utf8_.start(byte)) {
    utf8AfterEscape_ = true;
    partial_.push_back(static_cast<char>(byte));
    stage_ = Stage::Utf8Character;
  } else {
    sink_.key(kKeyWithoutCharacter);
    reset();
  }
}

void KeyDecoder::feedControlSequence(std::uint8_t byte) {
  if (byte == '[' && partial_.size() == 2) {
    partial_.push_back(static_cast<char>(byte));
    stage_ = Stage::LinuxFunctionKey;
  } else if (isFinalByte(byte)) {
    partial_.push_back(static_cast<char>(byte));
    finishSequence();
  } else if (isParameterByte(byte) || isIntermediateByte(byte)) {
    partial_.push_back(static_cast<char>(byte));
    if (partial_.size() >= kMaxSequenceLength) abandonSequence();
  } else {
    abandonSequence();
    feedGround(byte);
  }
}

void KeyDecoder::feedLinuxFunctionKey(std::uint8_t byte) {
  if (byte >= 'A' && byte <= 'E') {
    sink_.key(functionKey(byte - 'A' + 1));
    reset();
  } else if (isFinalByte(byte)) {
    sink_.key(kKeyWithoutCharacter);
    reset();
  } else {
    abandonSequence();
    feedGround(byte);
  }
}

void KeyDecoder::feedShiftThree(std::uint8_t byte) {
  if (isFinalByte(byte)) {
    partial_.push_back(static_cast<char>(byte));
    finishSequence();
  } else if (isParameterByte(byte)) {
    partial_.push_back(static_cast<char>(byte));
    if (partial_.size() >= kMaxSequenceLength) abandonSequence();
  } else {
    abandonSequence();
    feedGround(byte);
  }
}

void KeyDecoder::feedUtf8(std::uint8_t byte) {
  if (!utf8_.next(byte)) {
    // Cut short: the bytes held are no character. After ESC they still were
    // an Alt combination, one key.
    if (utf8AfterEscape_) {
      abandonSequence();
    } else {
      reset();
    }
    feedGround(byte);
    return;
  }
  partial_.push_back(static_cast<char>(byte));
  if (!utf8_.complete()) return;
  if (utf8AfterEscape_) {
    sink_.key(kKeyWithoutCharacter);
  } else {
    std::optional<std::uint8_t> code = cp437FromUnicode(utf8_.value());
    sink_.key(code ? characterKey(*code) : kKeyWithoutCharacter);
  }
  reset();
}

void KeyDecoder::feedSingleByteCharacter(std::uint8_t byte) {
  if (charset_ == InputCharset::Cp437) {
    sink_.key(characterKey(byte));
    return;
  }
  // ISO-8859-1 bytes are their own Unicode characters.
  const char32_t character = charset_ == InputCharset::Latin9 ? latin9Character(byte) : byte;
  const std::optional<std::uint8_t> code = cp437FromUnicode(character);
  sink_.key(code ? characterKey(*code) : kKeyWithoutCharacter);
}

void KeyDecoder::finishSequence() {
  std::string_view sequence = partial_;
  const char finalByte = sequence.back();
  // Between the introducer (ESC [ or ESC O) and the final byte.
  std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  InputEvent event;
  event.key = kKeyWithoutCharacter;
  if (stage_ == Stage::ShiftThree) {
    if (isPlainOrShifted(shiftThreeModifier(parameters))) event.key = keyOf(letterKey(finalByte));
  } else if (finalByte == 'c' && !parameters.empty() && parameters.front() == '?') {
    event.type = InputEvent::Type::DeviceAttributes;
    event.key = Key{};
  } else if (finalByte == 'y' && parameters.size() > 2 && parameters.front() == '?' && parameters.back() == '$') {
    const std::string_view fields = parameters.substr(1, parameters.size() - 2);
    const std::size_t separator = fields.find(';');
    const std::optional<int> mode = positiveNumber(fields.substr(0, separator));
    if (mode && separator != std::string_view::npos && fields.size() == separator + 2 && fields.back() >= '0' &&
        fields.back() <= '4') {
      event.type = InputEvent::Type::ModeReport;
      event.key = Key{};
      event.mode = *mode;
      event.setting = fields.back() - '0';
    }
  } else if (finalByte == 'R' && cursorReportExpected_) {
    std::size_t separator = parameters.find(';');
    std::optional<int> row = positiveNumber(parameters.substr(0, separator));
    std::optional<int> column =
        separator == std::string_view::npos ? std::nullopt : positiveNumber(parameters.substr(separator + 1));
    if (row && column) {
      event.type = InputEvent::Type::CursorReport;
      event.key = Key{};
      event.row = *row;
      event.column = *column;
    }
  } else if (finalByte == '~') {
    event.key = keyOf(tildeSequenceKey(parameters));
  } else if (isPlainOrShifted(controlSequenceModifier(parameters))) {
    event.key = keyOf(letterKey(finalByte));
  }
  if (event.type == InputEvent::Type::KeyPress)
    sink_.key(event.key);
  else
    sink_.answer(event);
  reset();
}

void KeyDecoder::abandonSequence() {
  sink_.key(kKeyWithoutCharacter);
  reset();
}

void KeyDecoder::reset() {
  partial_.clear();
  stage_ = Stage::Ground;
  utf8_.reset();
}

}  // namespace herd
