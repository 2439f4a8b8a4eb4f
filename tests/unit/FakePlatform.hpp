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
#include "unit/MemoryModuleFile.hpp"
#include "run/Platform.hpp"

namespace herd::testing {

// Thrown where the process would have ended.
struct ProcessExit {
  int code;
};
// Thrown where a module would have started in the program's place: the code
// part and the state as the exec would have copied them from the file.
struct ModuleStarted {
  std::vector<std::uint8_t> executable;
  std::vector<std::uint8_t> state;
  ModuleStart start;
  bool startedPrepared = false;  // the executable is the copy made ahead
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
  // One scripted input: a key, a break request or the system's end request
  // raised at that point, or the end of input (the terminal gone).
  struct Input {
    enum class Kind : std::uint8_t { Key, Break, EndRequest, EndOfInput };
    Kind kind = Kind::Key;
    Key key{};
  };

  // --- what a test sets
  int majorVersion = 6;
  std::uint64_t memoryLimit = UINT64_MAX;
  std::vector<std::string> env;  // raw "NAME=VALUE" strings
  ScreenGeometry geometry{};
  std::deque<Input> inputs;
  std::optional<std::vector<std::uint8_t>> inheritedState;
  // The module files the hand-over finds.
  MemoryFolder moduleFolder;
  std::uint16_t execResult = 0;  // 0: the exec "succeeds" (throws ModuleStarted)
  std::vector<std::uint8_t> launchStateBytes{1, 2, 3};
  KeyboardState pendingKeys;
  bool breakPendingAtInstall = false;
  // Called at every wait for a key, before the next input is taken: the
  // screen as the user sees it while the program waits.
  std::function<void(const TextConsole&)> onWait;

  void typeKey(Key key) { inputs.push_back({Input::Kind::Key, key}); }
  void typeText(std::string_view text) {
    for (char c : text) typeKey(characterKey(static_cast<std::uint8_t>(c)));
  }
  void typeBreak() { inputs.push_back({Input::Kind::Break}); }
  void sendEndRequest() { inputs.push_back({Input::Kind::EndRequest}); }
  void endInput() { inputs.push_back({Input::Kind::EndOfInput}); }

  // --- what a test reads
  std::string standardOutput;
  std::string standardError;
  RecordingDisplay recorder;
  int flushes = 0;
  int waits = 0;
  bool handlersInstalled = false;
  // An errno value installHandlers returns instead of installing.
  int handlersError = 0;
  bool breakSignalsHeld = false;
  // Whether they were held already when they were last held (the end holds
  // them to the exit: a failed exec must have given them back before it).
  bool breakSignalsHeldBeforeTheLastHold = false;
  // Whether the break signals were held when execModule was called.
  bool breakSignalsHeldAtExec = false;
  bool screenOpen = false;
  bool screenAdopted = false;
  bool typeAheadDiscarded = false;
  bool refusedTerminalGivenBack = false;
  // The modules the run opened ahead, each with the number of key waits
  // before the one it was opened at.
  struct Preparing {
    std::string name;
    int waitsBefore;
  };
  std::vector<Preparing> modulesPrepared;
  // The code part copied ahead from the file opened ahead, while it is kept.
  std::optional<std::vector<std::uint8_t>> preparedExecutable;
  // False: prepareExecutable fails as a system without memory for it would.
  bool executableCanBePrepared = true;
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
  int installHandlers(std::atomic<bool>& breakRequest, std::atomic<bool>& endRequest) override {
    if (handlersError != 0) return handlersError;
    breakRequest_ = &breakRequest;
    endRequest_ = &endRequest;
    // A break signal held back across an exec arrives once handlers are in.
    if (breakPendingAtInstall) breakRequest.store(true);
    handlersInstalled = true;
    return 0;
  }
  void removeHandlers() override { handlersInstalled = false; }
  void holdBreakSignals() override {
    breakSignalsHeldBeforeTheLastHold = breakSignalsHeld;
    breakSignalsHeld = true;
  }
  void releaseBreakSignals() override { breakSignalsHeld = false; }
  [[noreturn]] void exitProcess(int code) override { throw ProcessExit{code}; }
  ScreenGeometry openScreen(TextConsole& c) override {
    if (geometry.error != 0) return geometry;
    c.showOn(recorder);
    console = &c;
    screenOpen = true;
    return geometry;
  }
  int adoptScreen(TextConsole& c, const std::vector<std::uint8_t>& launchState,
                  const KeyboardState& keys) override {
    if (geometry.error != 0) return geometry.error;
    c.showOn(recorder);
    console = &c;
    screenOpen = true;
    screenAdopted = true;
    adoptedLaunchState = launchState;
    adoptedKeys = keys;
    return 0;
  }
  Keyboard& keyboard() override { return *this; }
  void flush() override { ++flushes; }
  void closeScreen() override {
    screenOpen = false;
    beforeTheWait_ = nullptr;
    moduleFileAhead_.close();
    preparedExecutable.reset();
  }
  std::vector<std::uint8_t> launchState() override { return launchStateBytes; }
  KeyboardState takeKeyboardState() override {
    KeyboardState s = pendingKeys;
    for (const auto& in : inputs)
      if (in.kind == Input::Kind::Key) s.keys.push_back(in.key);
    inputs.clear();
    return s;
  }
  void beforeTheNextWait(std::function<void()> work) override { beforeTheWait_ = std::move(work); }
  ModuleFileAccess& moduleFile() override { return moduleFile_; }
  ModuleFileAccess& moduleFileAhead() override { return moduleFileAhead_; }
  bool prepareExecutable(const ModuleStart& start) override {
    if (!executableCanBePrepared) return false;
    preparedExecutable = bytesOf(moduleFileAhead_, start.code);
    return true;
  }
  void dropPreparedExecutable() override { preparedExecutable.reset(); }
  HandedState takeInheritedState() override {
    HandedState taken;
    taken.named = inheritedState.has_value();
    if (inheritedState) taken.bytes = *inheritedState;
    inheritedState.reset();
    return taken;
  }
  std::uint16_t execModule(const ModuleStart& start, bool startPrepared) override {
    breakSignalsHeldAtExec = breakSignalsHeld;
    if (startPrepared && !preparedExecutable) throw std::logic_error("a prepared start with nothing prepared");
    std::vector<std::uint8_t> code = startPrepared ? *preparedExecutable : bytesOf(moduleFile_, start.code);
    preparedExecutable.reset();
    std::vector<std::uint8_t> state = start.stateHead;
    for (const FilePart* part : {&start.data, &start.constants}) {
      const std::vector<std::uint8_t> bytes = bytesOf(moduleFile_, *part);
      state.insert(state.end(), bytes.begin(), bytes.end());
    }
    moduleFile_.close();
    if (execResult != 0) return execResult;
    throw ModuleStarted{std::move(code), std::move(state), start, startPrepared};
  }
  void giveBackRefusedTerminal() override { refusedTerminalGivenBack = true; }

  // Keyboard
  KeyWait waitKey() override {
    flush();
    if (beforeTheWait_) {
      const std::function<void()> work = std::move(beforeTheWait_);
      beforeTheWait_ = nullptr;
      const std::size_t opened = moduleFolder.watchedOpens.size();
      work();
      for (std::size_t i = opened; i < moduleFolder.watchedOpens.size(); ++i)
        modulesPrepared.push_back({moduleFolder.watchedOpens[i], waits});
    }
    ++waits;
    if (onWait && console) onWait(*console);
    if (inputs.empty()) throw KeyboardDry();
    const Input in = inputs.front();
    switch (in.kind) {
      case Input::Kind::Key: break;
      case Input::Kind::Break:
        if (breakRequest_) breakRequest_->store(true);
        break;
      case Input::Kind::EndRequest:
        if (endRequest_) endRequest_->store(true);
        break;
      case Input::Kind::EndOfInput: return kInputEnded;  // it stays: no key will ever come
    }
    inputs.pop_front();
    return in.kind == Input::Kind::Key ? pressed(in.key) : kWoken;
  }
  // The next input is there at once, whatever it is; none is taken here.
  bool keyWaiting() override {
    flush();
    return !inputs.empty();
  }
  void discardTypeAhead() override {
    typeAheadDiscarded = true;
    inputs.clear();
  }

 private:
  static std::vector<std::uint8_t> bytesOf(ModuleFileAccess& file, const FilePart& part) {
    std::vector<std::uint8_t> bytes(part.length);
    bytes.resize(file.readAt(part.offset, bytes).bytes);
    return bytes;
  }
  MemoryModuleFile moduleFile_{moduleFolder};
  MemoryModuleFile moduleFileAhead_{moduleFolder};
  std::function<void()> beforeTheWait_;
  std::vector<const char*> pointers_;
  std::atomic<bool>* breakRequest_ = nullptr;
  std::atomic<bool>* endRequest_ = nullptr;
};

}  // namespace herd::testing
