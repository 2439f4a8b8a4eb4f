#pragma once
// A recording Platform for unit tests: no terminal, no descriptors. The keys
// a test scripts are delivered one by one; a scripted break sets the break
// request and wakes the wait as the real watcher does. Calls that never
// return in a real run (exitProcess, a successful execModule) throw, so a
// test can catch them and look at what was recorded.
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/Display.hpp"
#include "console/Keyboard.hpp"
#include "platform/linux/ModuleFile.hpp"
#include "run/Platform.hpp"

namespace herd::testing {

// Thrown where the process would have ended.
struct ProcessExit {
  int code;
};
// Thrown where a module would have started in the program's place.
struct ModuleStarted {
  std::vector<std::uint8_t> executable;
  std::vector<std::uint8_t> state;
};
// Runs `step` and gives the exit code the process would have ended with, or
// nullopt when the step returned.
template <class Step>
std::optional<int> exitCodeOf(Step&& step) {
  try {
    step();
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
  return std::nullopt;
}
// The arithmetic mode is process-wide (the prompt's conversions and the
// program start set it): a test that runs them leaves it as it found it.
class ArithmeticModeGuard {
 public:
  ArithmeticModeGuard() { std::fegetenv(&saved_); }
  ~ArithmeticModeGuard() { std::fesetenv(&saved_); }
  ArithmeticModeGuard(const ArithmeticModeGuard&) = delete;
  ArithmeticModeGuard& operator=(const ArithmeticModeGuard&) = delete;

 private:
  std::fenv_t saved_{};
};

// Thrown when a test's keys run out: a wait that would block for ever.
struct KeyboardDry : std::runtime_error {
  KeyboardDry() : std::runtime_error("the test's keys ran out") {}
};

class RecordingDisplay final : public Display {
 public:
  void scrolled(std::uint8_t attribute) override { events.push_back("scroll " + std::to_string(attribute)); }
  void cleared(std::uint8_t attribute) override { events.push_back("clear " + std::to_string(attribute)); }
  void tone() override { events.push_back("tone"); }
  std::vector<std::string> events;
};

class FakePlatform final : public Platform, public Keyboard {
 public:
  // One scripted input: a key, or a break request raised at that point.
  struct Input {
    std::optional<Key> key;  // nullopt: a break request
  };

  // --- what a test sets
  int majorVersion = 6;
  std::uint64_t memoryLimit = UINT64_MAX;
  std::vector<std::string> env;  // raw "NAME=VALUE" strings
  ScreenGeometry geometry{};
  std::deque<Input> inputs;
  std::optional<std::vector<std::uint8_t>> inheritedState;
  int execResult = 0;  // 0: the exec "succeeds" (throws ModuleStarted)
  std::vector<std::uint8_t> launchStateBytes{1, 2, 3};
  KeyboardState pendingKeys;
  bool breakPendingAtInstall = false;
  // Called at every wait for a key, before the next input is taken: the
  // screen as the user sees it while the program waits.
  std::function<void(const TextConsole&)> onWait;

  void typeKey(Key key) { inputs.push_back({key}); }
  void typeText(std::string_view text) {
    for (char c : text) typeKey(characterKey(static_cast<std::uint8_t>(c)));
  }
  void typeBreak() { inputs.push_back({std::nullopt}); }

  // --- what a test reads
  std::string standardOutput;
  std::string standardError;
  RecordingDisplay recorder;
  int flushes = 0;
  int waits = 0;
  bool handlersInstalled = false;
  bool breakSignalsHeld = false;
  // Whether the break signals were held when execModule was called.
  bool breakSignalsHeldAtExec = false;
  bool screenOpen = false;
  bool screenAdopted = false;
  bool typeAheadDiscarded = false;
  std::vector<std::uint8_t> adoptedLaunchState;
  KeyboardState adoptedKeys;
  const TextConsole* console = nullptr;

  // Platform
  int systemMajorVersion() override { return majorVersion; }
  std::uint64_t takeMemory(std::uint64_t largest) override { return largest < memoryLimit ? largest : memoryLimit; }
  std::span<const char* const> environment() override {
    pointers_.clear();
    for (const auto& s : env) pointers_.push_back(s.c_str());
    return pointers_;
  }
  void writeStandardOutput(Text text) override { standardOutput.append(text); }
  void writeStandardError(std::string_view text) override { standardError.append(text); }
  void installHandlers(std::atomic<bool>& breakRequest) override {
    breakRequest_ = &breakRequest;
    // A break signal held back across an exec arrives once handlers are in.
    if (breakPendingAtInstall) breakRequest.store(true);
    handlersInstalled = true;
  }
  void removeHandlers() override { handlersInstalled = false; }
  void holdBreakSignals() override { breakSignalsHeld = true; }
  void releaseBreakSignals() override { breakSignalsHeld = false; }
  [[noreturn]] void exitProcess(int code) override { throw ProcessExit{code}; }
  ScreenGeometry openScreen(const TextConsole& c) override {
    console = &c;
    screenOpen = true;
    return geometry;
  }
  void adoptScreen(const TextConsole& c, const std::vector<std::uint8_t>& launchState,
                   const KeyboardState& keys) override {
    console = &c;
    screenOpen = true;
    screenAdopted = true;
    adoptedLaunchState = launchState;
    adoptedKeys = keys;
  }
  Display& display() override { return recorder; }
  Keyboard& keyboard() override { return *this; }
  void flush() override { ++flushes; }
  void closeScreen() override { screenOpen = false; }
  std::vector<std::uint8_t> launchState() override { return launchStateBytes; }
  KeyboardState takeKeyboardState() override {
    KeyboardState s = pendingKeys;
    for (const auto& in : inputs)
      if (in.key) s.keys.push_back(*in.key);
    inputs.clear();
    return s;
  }
  std::unique_ptr<ModuleFileAccess> moduleFile() override { return std::make_unique<PosixModuleFile>(); }
  std::optional<std::vector<std::uint8_t>> takeInheritedState() override {
    auto s = inheritedState;
    inheritedState.reset();
    return s;
  }
  int execModule(const std::vector<std::uint8_t>& executable, const std::vector<std::uint8_t>& state) override {
    breakSignalsHeldAtExec = breakSignalsHeld;
    if (execResult != 0) return execResult;
    throw ModuleStarted{executable, state};
  }

  // Keyboard
  std::optional<Key> waitKey() override {
    flush();
    ++waits;
    if (onWait && console) onWait(*console);
    if (inputs.empty()) throw KeyboardDry();
    Input in = inputs.front();
    inputs.pop_front();
    if (!in.key) {
      if (breakRequest_) breakRequest_->store(true);
      return std::nullopt;
    }
    return in.key;
  }
  void discardTypeAhead() override {
    typeAheadDiscarded = true;
    inputs.clear();
  }

 private:
  std::vector<const char*> pointers_;
  std::atomic<bool>* breakRequest_ = nullptr;
};

}  // namespace herd::testing
