#pragma once
// The run around the pages: StartUp, ProgramStart, the break request, the
// statement-end check, ErrorReport, ProgramEnd and the hand-over. One
// Runtime per process owns the RunState, the TextConsole, the ReplyBuffer and
// the ContinuePrompt; front-ends and main-menu modules are made of it alike.
//
// Its members are defined in two files, by concern: the hand-over's (marked
// below) in run/RuntimeHandOver.cpp, all others in run/Runtime.cpp.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/ConsoleHooks.hpp"
#include "console/ContinuePrompt.hpp"
#include "console/EnvironmentSwitch.hpp"
#include "console/ReplyBuffer.hpp"
#include "console/Text.hpp"
#include "console/TextConsole.hpp"
#include "run/ModuleHandOver.hpp"
#include "run/Platform.hpp"
#include "run/RunState.hpp"

namespace herd {

// What a program says of itself (the fields its own header would carry).
struct ProgramIdentity {
  std::uint16_t flags = kFlagBreakHonoured;
  std::uint16_t compatibilityStamp = kCompatibilityStamp;
};

class Runtime final : public ConsoleHooks {
 public:
  Runtime(Platform& platform, ProgramIdentity identity);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // From launch to the first output: the "87" setting, the handlers, the
  // version, memory and coprocessor checks (a failed check writes its
  // message and ends the run), then the console on the screen as it is. A
  // program started by a hand-over takes over the console, keys and run
  // state it was given instead, and is marked as a hand-over start.
  void startUp();
  // Runs a program's steps, its start-up first, so that nothing escapes
  // main: a failure they throw (memory that runs out) ends the run with the
  // error report once the console is open, with one line on standard error
  // before; steps that come to their end end the run through ProgramEnd.
  // Exit code 0 on every road.
  [[noreturn]] void run(const std::function<void()>& steps);
  // The same end for a std::exception caught elsewhere (by a call of the C
  // interface, which lets nothing through to its caller); anything else is
  // thrown on.
  [[noreturn]] void endAfterFailure(std::exception_ptr failure);
  // The first step of every program and module: honours a pending break,
  // then clears the error state and sets the arithmetic mode.
  void programStart();
  [[noreturn]] void programEnd();
  // ErrorReport: "Error N " (and " at pgm-ctr: P " below 256) on a new line.
  [[noreturn]] void errorReport(std::uint16_t error, std::uint32_t position);
  // The hand-over (run/RuntimeHandOver.cpp).
  //
  // Says which module the hand-over after the coming prompt starts: while
  // the prompt waits, its code part is copied ahead where the system tells
  // of every change to the file, so that Enter need not wait for the copy.
  // Nothing found then is reported: the hand-over checks and reports
  // everything at its own step, as if nothing had been prepared.
  void prepareHandOver(Text moduleName);
  // Completes, opens and checks the module file and puts the module in this
  // program's place. Every failure is reported at `position`.
  [[noreturn]] void handOver(Text moduleName, std::uint32_t position);

  // One key, without echo; the keys typed ahead come first. A pending break
  // (or the system's request to end) is honoured before each look at the
  // keyboard, as the prompt does; a terminal gone ends the run.
  Key readKey();
  // Whether a key waits, so that readKey returns at once. A pending break
  // is honoured first.
  bool keyWaiting();

  // Ends the run before the console is open: "herd: `what`", the text of
  // `error` when it is an errno value, on standard error; exit code 0.
  [[noreturn]] void failBeforeTheConsole(std::string_view what, int error);

  // ConsoleHooks
  void honourBreak() override;
  [[noreturn]] void endOfInput() override;
  [[noreturn]] void raiseError(std::uint16_t error, std::uint32_t position) override;
  void raiseNumericError(std::uint16_t error) override;
  void statementEndCheck(std::uint32_t position) override;

  TextConsole& console() { return console_; }
  ContinuePrompt& prompt() { return prompt_; }
  RunState& state() { return state_; }
  bool coprocessorInUse() const { return coprocessorInUse_; }
  std::uint64_t memoryHeld() const { return memoryHeld_; }
  // The data and constants of the module this program was loaded as (empty
  // for a front-end or a module run directly).
  const ModuleParts& moduleParts() const { return moduleParts_; }
  // Keys the program received already read (type-ahead handed over).
  const KeyboardState& inheritedKeys() const { return inheritedKeys_; }

 private:
  // From the start of an end to the exit, the requests to end stay pending.
  void holdEndRequestsToTheExit();
  // A handed-over state that cannot be taken: the reason on standard error,
  // the terminal given back untouched, exit status 1.
  [[noreturn]] void refuseHandedState(std::string_view reason);
  // The start of a program handed over to: the state decoded and adopted,
  // or refused. A frame of its own, which holds the decoded state (a whole
  // console): a start with nothing handed over never makes room for it.
  [[gnu::noinline]] void adoptHandedState(std::span<const std::uint8_t> bytes, const AdapterSettings& settings);

  Platform& platform_;
  ProgramIdentity identity_;
  RunState state_;
  TextConsole console_;
  ReplyBuffer reply_;
  ContinuePrompt prompt_;
  bool coprocessorInUse_ = true;
  std::uint64_t memoryHeld_ = 0;
  ModuleParts moduleParts_;
  KeyboardState inheritedKeys_;
  // What this program offers the module it hands over to.
  HandOverLimits handOverLimits() const { return {memoryHeld_, coprocessorInUse_, identity_.compatibilityStamp}; }
  // The hand-over's own (run/RuntimeHandOver.cpp).
  //
  // The code part copied ahead, and the file opened ahead that it was
  // copied from, unchanged since: what the copy is good for.
  struct PreparedCode {
    std::string name;
    FilePart code;
    CodeKind kind = CodeKind::NotExecutable;
  };
  std::optional<PreparedCode> preparedCode_;
  void prepareCodeAhead(const std::string& completedName);
  // Whether the copy made ahead is byte for byte the code part of `start`
  // in `file`, as the hand-over opened and checked it.
  bool preparedCodeStands(const ModuleFileAccess& file, const ModuleStart& start) const;
  // The position reported for a failure thrown during a step that has one
  // (the hand-over); 0 outside such a step.
  std::uint32_t stepPosition_ = 0;
};

}  // namespace herd
