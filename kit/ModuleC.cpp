// The C interface of the runtime (herdan/module.h): one Runtime on a
// LinuxPlatform per process, built by herd_start_up. No exception crosses
// into C: a failure inside the runtime ends the run through its own end.
#include "herdan/module.h"

#include <unistd.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

namespace {

struct ModuleRuntime {
  herd::LinuxPlatform platform;
  herd::Runtime runtime{platform, herd::ProgramIdentity{}};
};

// The process's one runtime. The run ends with _exit, so it is never
// destroyed while one of its calls is still on the stack.
std::unique_ptr<ModuleRuntime>& theModule() {
  static std::unique_ptr<ModuleRuntime> module;
  return module;
}

void writeError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Runs `call` on the started runtime; before start-up it returns `none`.
template <class Result, class Call>
Result guarded(Result none, Call call) noexcept {
  ModuleRuntime* module = theModule().get();
  if (!module) return none;
  try {
    return call(module->runtime);
  } catch (const std::exception& failure) {
    writeError(std::string("herdan module: ") + failure.what() + "\n");
  } catch (...) {
    writeError("herdan module: unknown failure\n");
  }
  module->runtime.programEnd();
}

herd_part partOf(const std::vector<std::uint8_t>& bytes) { return herd_part{bytes.data(), bytes.size()}; }

}  // namespace

extern "C" {

int herd_start_up(void) noexcept {
  if (theModule()) return -1;
  try {
    theModule() = std::make_unique<ModuleRuntime>();
    theModule()->runtime.startUp();
    return 0;
  } catch (const std::exception& failure) {
    writeError(std::string("herdan module: cannot start: ") + failure.what() + "\n");
  } catch (...) {
    writeError("herdan module: cannot start\n");
  }
  return -1;
}

void herd_program_start(void) noexcept {
  guarded(0, [](herd::Runtime& r) {
    r.programStart();
    return 0;
  });
}

void herd_write_text(const char* text) noexcept {
  guarded(0, [text](herd::Runtime& r) {
    r.console().writeText(text ? herd::Text(text) : herd::Text());
    return 0;
  });
}

void herd_end_line(void) noexcept {
  guarded(0, [](herd::Runtime& r) {
    r.console().endLine();
    return 0;
  });
}

void herd_move_to_column(int column) noexcept {
  // Columns beyond the 16-bit range are as out of range as 257.
  const auto n = static_cast<std::int16_t>(column < -32768 || column > 32767 ? 0 : column);
  guarded(0, [n](herd::Runtime& r) {
    r.console().moveToColumn(n);
    return 0;
  });
}

void herd_set_cursor_shown(int shown) noexcept {
  guarded(0, [shown](herd::Runtime& r) {
    r.console().setCursorShown(shown != 0);
    return 0;
  });
}

int herd_console_width(void) noexcept {
  return guarded(0, [](herd::Runtime& r) { return r.console().width(); });
}

int herd_prompt(const char* text, uint32_t single_precision_position, uint32_t integer_position) noexcept {
  return guarded(0, [&](herd::Runtime& r) {
    const herd::Text promptText = text ? herd::Text(text) : herd::Text();
    return static_cast<int>(r.prompt().run(promptText, {single_precision_position, integer_position}));
  });
}

size_t herd_inherited_key_count(void) noexcept {
  return guarded(std::size_t{0}, [](herd::Runtime& r) { return r.inheritedKeys().keys.size(); });
}

herd_key herd_inherited_key(size_t index) noexcept {
  return guarded(herd_key{HERD_KEY_CHARACTER, 0}, [index](herd::Runtime& r) {
    const auto& keys = r.inheritedKeys().keys;
    if (index >= keys.size()) return herd_key{HERD_KEY_CHARACTER, 0};
    return herd_key{static_cast<std::uint8_t>(keys[index].kind), keys[index].code};
  });
}

herd_part herd_module_data(void) noexcept {
  return guarded(herd_part{nullptr, 0}, [](herd::Runtime& r) { return partOf(r.moduleParts().data); });
}

herd_part herd_module_constants(void) noexcept {
  return guarded(herd_part{nullptr, 0}, [](herd::Runtime& r) { return partOf(r.moduleParts().constants); });
}

void herd_program_end(void) noexcept {
  if (!theModule()) ::_exit(0);
  theModule()->runtime.programEnd();
}

}  // extern "C"

// The kinds of the C interface are the runtime's, number for number.
static_assert(static_cast<int>(herd::KeyKind::Character) == HERD_KEY_CHARACTER);
static_assert(static_cast<int>(herd::KeyKind::Enter) == HERD_KEY_ENTER);
static_assert(static_cast<int>(herd::KeyKind::Backspace) == HERD_KEY_BACKSPACE);
static_assert(static_cast<int>(herd::KeyKind::LeftArrow) == HERD_KEY_LEFT_ARROW);
static_assert(static_cast<int>(herd::KeyKind::Escape) == HERD_KEY_ESCAPE);
