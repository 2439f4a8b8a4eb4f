// herdan::Module over the runtime: each call is the runtime's own operation.
#include <herdan/Module.hpp>

#include <unistd.h>

#include <new>
#include <string_view>

#include "ModuleRun.hpp"
#include "platform/protocol/Cp437Text.hpp"

namespace herdan {
namespace {

// Stays null through start-up and is set just before the menu is called, so the C calls do nothing
// until the run is ready for them.
Module::Run* theRun = nullptr;

// Points into the vector instead of copying it, so the span is good only while that vector lives
// and keeps its size.
std::span<const std::uint8_t> partOf(const std::vector<std::uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

Module::Run* currentRun() { return theRun; }

void Module::clearScreen() { run_.runtime.console().clearScreen(); }
void Module::writeText(std::string_view text) { run_.runtime.console().writeText(text); }
void Module::endLine() { run_.runtime.console().endLine(); }
// The runtime takes a 16-bit column, and a bare cast would wrap: 65546 would arrive as 10, a real
// column.
void Module::moveToColumn(int column) {
  // Columns beyond the 16-bit range are as far off as 257: column 1.
  run_.runtime.console().moveToColumn(static_cast<std::int16_t>(column < -32768 || column > 32767 ? 0 : column));
}
void Module::moveTo(int row, int column) { run_.runtime.console().moveTo(row, column); }
int Module::cursorRow() const { return run_.runtime.console().row(); }
int Module::cursorColumn() const { return run_.runtime.console().column(); }
int Module::width() const { return run_.runtime.console().width(); }
void Module::setAttribute(std::uint8_t attribute) { run_.runtime.console().setAttribute(attribute); }
std::uint8_t Module::attribute() const { return run_.runtime.console().state().attribute; }
void Module::setCursorShown(bool shown) { run_.runtime.console().setCursorShown(shown); }

Key Module::readKey() {
  const herd::Key key = run_.runtime.readKey();
  return Key{static_cast<KeyKind>(key.kind), key.code};
}
bool Module::keyWaiting() { return run_.runtime.keyWaiting(); }
// The positions go in as a pair, single precision first; swapped, an overflow would be reported at
// the wrong step of the conversion.
int Module::prompt(std::string_view text, std::uint32_t singlePrecisionPosition, std::uint32_t integerPosition) {
  return run_.runtime.prompt().run(text, {singlePrecisionPosition, integerPosition});
}
// Views the run's own copy; readKey takes nothing out of it, so the list stays whole while the
// keys are being read.
std::span<const Key> Module::inheritedKeys() const { return run_.inheritedKeys; }

std::span<const std::uint8_t> Module::data() const { return partOf(run_.runtime.moduleParts().data); }
std::span<const std::uint8_t> Module::constants() const { return partOf(run_.runtime.moduleParts().constants); }
void Module::handOver(std::string_view name, std::uint32_t position) { run_.runtime.handOver(name, position); }
void Module::end() { run_.runtime.programEnd(); }

// Start-up and the menu both go through Runtime::run, so a failure in either meets the same
// handling.
void runModule(const std::function<void(Module&)>& menu) {
  Module::Run* run = nullptr;
  try {
    // Never destroyed: every road ends the process from inside the run.
    run = new Module::Run;
  } catch (const std::bad_alloc&) {
    // Without a Run there is no runtime to report through. The message is a constant written
    // straight to the descriptor, which needs no further memory.
    constexpr std::string_view kNoMemory = "herd: not enough memory to start\n";
    // Nothing can be done when standard error is gone too.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kNoMemory.data(), kNoMemory.size());
    ::_exit(0);
  }
  run->runtime.run([&] {
    run->runtime.startUp();
    run->runtime.programStart();
    // Completed before the menu starts: a later push_back could move the storage under a span the
    // menu already holds.
    for (const herd::Key& key : run->runtime.inheritedKeys().keys)
      run->inheritedKeys.push_back(Key{static_cast<KeyKind>(key.kind), key.code});
    theRun = run;
    menu(run->module);
  });
}

std::string cp437FromUtf8(std::string_view utf8) { return herd::cp437FromUtf8(utf8); }

// The kinds of the interface are the runtime's, number for number.
static_assert(static_cast<int>(herd::KeyKind::Character) == HERD_KEY_CHARACTER);
static_assert(static_cast<int>(herd::KeyKind::Enter) == HERD_KEY_ENTER);
static_assert(static_cast<int>(herd::KeyKind::Backspace) == HERD_KEY_BACKSPACE);
static_assert(static_cast<int>(herd::KeyKind::LeftArrow) == HERD_KEY_LEFT);
static_assert(static_cast<int>(herd::KeyKind::Escape) == HERD_KEY_ESCAPE);
static_assert(static_cast<int>(herd::KeyKind::UpArrow) == HERD_KEY_UP);
static_assert(static_cast<int>(herd::KeyKind::DownArrow) == HERD_KEY_DOWN);
static_assert(static_cast<int>(herd::KeyKind::RightArrow) == HERD_KEY_RIGHT);
static_assert(static_cast<int>(herd::KeyKind::Home) == HERD_KEY_HOME);
static_assert(static_cast<int>(herd::KeyKind::End) == HERD_KEY_END);
static_assert(static_cast<int>(herd::KeyKind::PageUp) == HERD_KEY_PAGE_UP);
static_assert(static_cast<int>(herd::KeyKind::PageDown) == HERD_KEY_PAGE_DOWN);
static_assert(static_cast<int>(herd::KeyKind::Insert) == HERD_KEY_INSERT);
static_assert(static_cast<int>(herd::KeyKind::Delete) == HERD_KEY_DELETE);
// Only the ends of the function-key block are checked. The numbers between rest on the runtime
// listing F1 to F12 in order without gaps: functionKey(5) gives 14 + 5 - 1 = 18.
static_assert(static_cast<int>(herd::KeyKind::F1) == HERD_KEY_F1);
static_assert(static_cast<int>(herd::KeyKind::F12) == HERD_KEY_F12);
// A kind added after F12 would have no number in the interface; moving kLastKeyKind on to it stops
// the build here.
static_assert(herd::kLastKeyKind == herd::KeyKind::F12);

}  // namespace herdan
