// The C interface (herdan/module.h) over herdan::Module. No exception
// crosses into C: a failure inside a call ends the run as Runtime::run
// would end it.
#include <herdan/module.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "ModuleRun.hpp"
#include "platform/protocol/Cp437Text.hpp"

namespace {

using herdan::Module;

// Runs `call` on the running module; outside the run it returns `none`.
template <class Result, class Call>
Result inRun(Result none, Call call) noexcept {
  Module::Run* run = herdan::currentRun();
  if (!run) return none;
  try {
    return call(run->module);
  } catch (const std::exception&) {
    // No value is returned after this call, so inRun relies on endAfterFailure not coming back.
    run->runtime.endAfterFailure(std::current_exception());
  }
}

// The narrowing to one byte loses nothing: the interface's kinds end at 25.
herd_key keyOf(herdan::Key key) { return herd_key{static_cast<std::uint8_t>(key.kind), key.code}; }
// Hands C a pointer into the runtime's bytes, not a copy; the caller must not free it.
herd_part partOf(std::span<const std::uint8_t> bytes) { return herd_part{bytes.data(), bytes.size()}; }
// A string_view must not be built from a null pointer, so null counts as an empty text.
std::string_view textOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

extern "C" {

// The menu gets no argument because the C calls find the module through currentRun. A null menu
// does nothing, and the run ends as after a menu that returned.
void herd_run_module(void (*menu)(void)) noexcept {
  herdan::runModule([menu](Module&) {
    if (menu) menu();
  });
}

// Not sent through inRun, which would return to the caller outside a run; this call has to end the
// process there too.
void herd_program_end(void) noexcept {
  Module::Run* run = herdan::currentRun();
  if (!run) ::_exit(0);
  run->runtime.programEnd();
}

void herd_clear_screen(void) noexcept {
  // The comma expression gives the void call a value, 0, to match the `none` that sets inRun's
  // result type. The other void calls do the same.
  inRun(0, [](Module& m) { return m.clearScreen(), 0; });
}

void herd_write_text(const char* text) noexcept {
  inRun(0, [text](Module& m) { return m.writeText(textOf(text)), 0; });
}

void herd_end_line(void) noexcept {
  inRun(0, [](Module& m) { return m.endLine(), 0; });
}

void herd_move_to_column(int column) noexcept {
  inRun(0, [column](Module& m) { return m.moveToColumn(column), 0; });
}

void herd_move_to(int row, int column) noexcept {
  inRun(0, [row, column](Module& m) { return m.moveTo(row, column), 0; });
}

int herd_cursor_row(void) noexcept {
  return inRun(0, [](Module& m) { return m.cursorRow(); });
}

int herd_cursor_column(void) noexcept {
  return inRun(0, [](Module& m) { return m.cursorColumn(); });
}

int herd_console_width(void) noexcept {
  return inRun(0, [](Module& m) { return m.width(); });
}

void herd_set_attribute(uint8_t attribute) noexcept {
  inRun(0, [attribute](Module& m) { return m.setAttribute(attribute), 0; });
}

uint8_t herd_attribute(void) noexcept {
  return inRun(std::uint8_t{0}, [](Module& m) { return m.attribute(); });
}

void herd_set_cursor_shown(int shown) noexcept {
  inRun(0, [shown](Module& m) { return m.setCursorShown(shown != 0), 0; });
}

herd_key herd_read_key(void) noexcept {
  return inRun(herd_key{HERD_KEY_CHARACTER, 0}, [](Module& m) { return keyOf(m.readKey()); });
}

int herd_key_waiting(void) noexcept {
  return inRun(0, [](Module& m) { return m.keyWaiting() ? 1 : 0; });
}

int herd_prompt(const char* text, uint32_t single_precision_position, uint32_t integer_position) noexcept {
  return inRun(0, [&](Module& m) { return m.prompt(textOf(text), single_precision_position, integer_position); });
}

size_t herd_inherited_key_count(void) noexcept {
  // The type of `none` decides the result type: a plain 0 would pass the count through int.
  return inRun(std::size_t{0}, [](Module& m) { return m.inheritedKeys().size(); });
}

herd_key herd_inherited_key(size_t index) noexcept {
  return inRun(herd_key{HERD_KEY_CHARACTER, 0}, [index](Module& m) {
    const auto keys = m.inheritedKeys();
    // With two keys, index 2 already gives the empty key; a negative index from C turns into a
    // huge size_t and does too.
    return index < keys.size() ? keyOf(keys[index]) : herd_key{HERD_KEY_CHARACTER, 0};
  });
}

herd_part herd_module_data(void) noexcept {
  return inRun(herd_part{nullptr, 0}, [](Module& m) { return partOf(m.data()); });
}

herd_part herd_module_constants(void) noexcept {
  return inRun(herd_part{nullptr, 0}, [](Module& m) { return partOf(m.constants()); });
}

void herd_hand_over(const char* name, uint32_t position) noexcept {
  // The lambda has no return statement because handOver never returns, so its result type must be
  // spelled out for inRun.
  inRun(0, [&](Module& m) -> int { m.handOver(textOf(name), position); });
  // Outside a run there is nothing to hand over from.
  ::_exit(0);
}

// The conversion comes first, so a failure leaves `out` untouched. For an 8-byte result and size
// 5, 4 bytes are kept, out[4] is the zero byte and 8 is returned; a null `out` just measures.
size_t herd_cp437_from_utf8(char* out, size_t size, const char* utf8) noexcept {
  try {
    const std::string text = herd::cp437FromUtf8(textOf(utf8));
    if (out && size > 0) {
      const std::size_t kept = std::min(text.size(), size - 1);
      std::memcpy(out, text.data(), kept);
      out[kept] = '\0';
    }
    return text.size();
  } catch (const std::exception&) {
    // Only memory can run out here; inside a run that ends the run.
    if (Module::Run* run = herdan::currentRun()) run->runtime.endAfterFailure(std::current_exception());
    ::_exit(0);
  }
}

}  // extern "C"
