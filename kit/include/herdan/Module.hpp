#pragma once
// The C++ interface for main-menu modules (C++20): the same runtime as the C
// interface (herdan/module.h), one per process. A module's main hands its
// menu to the runtime:
//
//   #include <herdan/Module.hpp>
//
//   int main() {
//     herdan::runModule([](herdan::Module& module) {
//       module.clearScreen();
//       module.moveTo(2, 10);
//       module.writeText("Main menu");
//       ...
//     });
//   }
//
// Texts are code-page-437 bytes (cp437FromUtf8 makes them from UTF-8). A
// break, a run-time error or a failure inside the runtime (memory that runs
// out included) ends the run from within the call: the terminal is given
// back as it was found at launch and control does not return. The manual
// page herdan-module(3) says what each call does.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <herdan/module.h>
#include <herdan/version.h>

namespace herdan {

// What a key is; the numbers are the C interface's (enum herd_key_kind).
enum class KeyKind : std::uint8_t {
  Character = HERD_KEY_CHARACTER,  // code: its code-page-437 code; 0 for a key without a character
  Enter = HERD_KEY_ENTER,
  Backspace = HERD_KEY_BACKSPACE,
  Left = HERD_KEY_LEFT,
  Escape = HERD_KEY_ESCAPE,
  Up = HERD_KEY_UP,
  Down = HERD_KEY_DOWN,
  Right = HERD_KEY_RIGHT,
  Home = HERD_KEY_HOME,
  End = HERD_KEY_END,
  PageUp = HERD_KEY_PAGE_UP,
  PageDown = HERD_KEY_PAGE_DOWN,
  Insert = HERD_KEY_INSERT,
  Delete = HERD_KEY_DELETE,
  F1 = HERD_KEY_F1,  // F2 to F12 follow
  F12 = HERD_KEY_F12,
};

struct Key {
  KeyKind kind = KeyKind::Character;
  std::uint8_t code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// F1 to F12 by number.
constexpr KeyKind functionKey(int n) { return static_cast<KeyKind>(static_cast<int>(KeyKind::F1) + n - 1); }

// The running module: its screen, keys, parts and hand-over. runModule makes
// the one there is.
class Module {
 public:
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The screen: rows 1-25, columns 1 to width().
  void clearScreen();
  void writeText(std::string_view text);
  void endLine();
  void moveToColumn(int column);
  // Outside the screen: run-time error 5 at position 2.
  void moveTo(int row, int column);
  int cursorRow() const;
  int cursorColumn() const;
  int width() const;
  void setAttribute(std::uint8_t attribute);
  std::uint8_t attribute() const;
  void setCursorShown(bool shown);

  // The keyboard.
  Key readKey();
  bool keyWaiting();
  int prompt(std::string_view text, std::uint32_t singlePrecisionPosition, std::uint32_t integerPosition);
  std::span<const Key> inheritedKeys() const;

  // The module file.
  std::span<const std::uint8_t> data() const;
  std::span<const std::uint8_t> constants() const;
  [[noreturn]] void handOver(std::string_view name, std::uint32_t position);
  [[noreturn]] void end();

  // The runtime behind the module; defined inside the kit only.
  struct Run;

 private:
  explicit Module(Run& run) : run_(run) {}
  friend struct Run;
  Run& run_;
};

// Takes over the console, keys and run state, honours a break made during
// the hand-over, runs `menu`, and ends the run when it returns. Once, from main.
[[noreturn]] void runModule(const std::function<void(Module&)>& menu);

// UTF-8 to code-page-437 bytes: '?' for a character code page 437 does not
// have and for a byte that is not UTF-8.
std::string cp437FromUtf8(std::string_view utf8);

}  // namespace herdan
