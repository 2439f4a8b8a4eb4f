// Runtime: start-up, the run and its end, the error report and the keys.
// The hand-over's members are in run/RuntimeHandOver.cpp.
#include "run/Runtime.hpp"

#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/EnvironmentSwitch.hpp"
#include "run/InheritedState.hpp"
#include "run/NumberText.hpp"
#include "run/MemoryLimits.hpp"
#include "run/StartUpMessages.hpp"

namespace herd {

namespace {

// The note that tells a program built on this runtime from any other (the
// module checker and the hand-over look for it). It lives in this file
// because every program made of the runtime calls startUp, so the linker
// always takes it in; "a" makes it part of the loaded image, where the
// linker gathers it into the program's note segment.
struct RuntimeNote {
  std::uint32_t ownerSize;
  std::uint32_t descriptionSize;
  std::uint32_t type;
  char owner[sizeof kRuntimeNoteOwner + 3];  // padded to 4 bytes
  std::uint8_t description[kRuntimeNoteDescriptionSize];
};
static_assert(sizeof(RuntimeNote) == 12 + 8 + kRuntimeNoteDescriptionSize);
[[gnu::used, gnu::section(".note.herd.runtime"), gnu::aligned(4)]] const RuntimeNote kRuntimeNote{
    sizeof kRuntimeNoteOwner,
    kRuntimeNoteDescriptionSize,
    kRuntimeNoteType,
    {'H', 'E', 'R', 'D', '\0'},
    {kRuntimeVersion & 0xFF, kRuntimeVersion >> 8, kRuntimeEdition, 0}};

// Numbers below this are reported with the position of the failing step.
constexpr std::uint16_t kFirstErrorWithoutPosition = 256;

constexpr Text kErrorWord = "Error";
constexpr Text kPositionWords = " at pgm-ctr:";

// The error reported when memory runs out while the console is open, as for
// a hand-over step that finds no memory; and for anything else thrown, which
// a sound run never meets.
constexpr std::uint16_t kNoMemoryError = 7;
constexpr std::uint16_t kOtherFailureError = 51;

// The lines on standard error of the failures before the console is open.
constexpr std::string_view kFailureLinePrefix = "herd: ";
constexpr std::string_view kNoHandlersLine = "cannot install the signal handlers";
constexpr std::string_view kNoTerminalLine = "cannot take the terminal";
constexpr std::string_view kNoMemoryLine = "not enough memory to start";
constexpr std::string_view kOtherFailureLine = "cannot start";

// The start of a line on standard error when a handed-over state is refused.
constexpr std::string_view kRefusedStatePrefix = "herd: the state handed over by the front-end was refused: ";
constexpr std::string_view kUndecodableStateReason = "it is not a state this version wrote";
// A refused state ends the run before anything is shown; it is the one end
// that is not the program's own, so it says so with a failing status.
constexpr int kRefusedStateExitCode = 1;

// The arithmetic mode every program starts with and the error report goes
// back to: rounding to nearest, ties to even, and no exception flag left
// over. long double on x86-64 already carries a 64-bit significand, so the
// 64-bit internal precision needs no setting. Invalid operation, division by
// zero and overflow stay masked as traps: the operations that can meet them
// test the flags themselves and raise the pending numeric error, so a failure
// never stops the program at the failing operation.
void setArithmeticMode() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace

Runtime::Runtime(Platform& platform, ProgramIdentity identity)
    : platform_(platform),
      identity_(identity),
      console_(*this),
      prompt_(console_, platform.keyboard(), *this, reply_) {}

void Runtime::startUp() {
  const auto environment = platform_.environment();
  coprocessorInUse_ = herd::coprocessorInUse(environment);
  if (const int error = platform_.installHandlers(state_.breakRequest, state_.endRequest); error != 0)
    failBeforeTheConsole(kNoHandlersLine, error);

  // The checks in their fixed order; the first that fails ends the run with
  // its message and the screen untouched.
  auto failStartUp = [this](std::string_view message) {
    holdEndRequestsToTheExit();
    platform_.writeStandardOutput(message);
    platform_.removeHandlers();
    platform_.exitProcess(0);
  };
  if (platform_.systemMajorVersion() < 2) failStartUp(kRequiresDosMessage);
  memoryHeld_ = platform_.takeMemory(kProgramMemory);
  if (memoryHeld_ < kProgramNeeds) failStartUp(kTooBigMessage);
  if ((identity_.flags & kFlagNeedsCoprocessor) != 0 && !coprocessorInUse_) failStartUp(kMissingCoprocessorMessage);

  // A state handed over by a front-end is taken only when it decodes exactly;
  // anything else is refused on standard error, before the screen is touched.
  HandedState taken = platform_.takeInheritedState();
  if (!taken.refusal.empty()) refuseHandedState(taken.refusal);
  const AdapterSettings settings = readAdapterSettings(environment);
  if (taken.named) {
    adoptHandedState(taken.bytes, settings);
    return;
  }
  const ScreenGeometry geometry = platform_.openScreen(console_);
  if (geometry.error != 0) failBeforeTheConsole(kNoTerminalLine, geometry.error);
  if (geometry.startPosition != nullptr)
    console_.openAwaitingPosition(geometry.width, *geometry.startPosition, settings);
  else
    console_.open(geometry.width, geometry.row, geometry.column, settings);
  state_.startDisplayMode = static_cast<std::uint8_t>(console_.width());
}

void Runtime::refuseHandedState(std::string_view reason) {
  holdEndRequestsToTheExit();
  platform_.writeStandardError(std::string(kRefusedStatePrefix) + std::string(reason) + "\n");
  platform_.giveBackRefusedTerminal();
  platform_.removeHandlers();
  platform_.exitProcess(kRefusedStateExitCode);
  // exitProcess never returns (see programEnd).
  std::abort();
}

void Runtime::adoptHandedState(std::span<const std::uint8_t> bytes, const AdapterSettings& settings) {
  // Decoded straight into place: the state holds a whole console, and a
  // second one on the stack would be a few more pages every hand-over start
  // touches.
  std::optional<InheritedState> inherited = decodeInheritedState(bytes);
  if (!inherited) refuseHandedState(kUndecodableStateReason);
  InheritedState& handed = *inherited;
  state_.restore(handed.run);
  // The module's header is installed in the program's place: from now on its
  // flags decide whether the break key is honoured (see honourBreak).
  identity_.flags = handed.moduleFlags;
  // The front-end decided these; the module's checks were made against them.
  memoryHeld_ = handed.memoryHeld;
  coprocessorInUse_ = handed.coprocessorInUse;
  moduleParts_ = std::move(handed.parts);
  inheritedKeys_ = handed.keys;
  console_.adopt(handed.console, settings);
  if (const int error = platform_.adoptScreen(console_, handed.launchTerminalState, handed.keys); error != 0)
    failBeforeTheConsole(kNoTerminalLine, error);
  state_.handOverStart = true;
}

void Runtime::run(const std::function<void()>& steps) {
  try {
    steps();
    programEnd();
  } catch (const std::exception&) {
    endAfterFailure(std::current_exception());
  }
}

void Runtime::endAfterFailure(std::exception_ptr failure) {
  bool noMemory = false;
  std::string what;
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const std::bad_alloc&) {
    noMemory = true;
  } catch (const std::exception& thrown) {
    what = thrown.what();
  }
  if (console_.isOpen()) errorReport(noMemory ? kNoMemoryError : kOtherFailureError, stepPosition_);
  if (noMemory) failBeforeTheConsole(kNoMemoryLine, 0);
  failBeforeTheConsole(what.empty() ? kOtherFailureLine : std::string_view(what), 0);
}

void Runtime::failBeforeTheConsole(std::string_view what, int error) {
  holdEndRequestsToTheExit();
  // A terminal taken before the failure is given back first.
  platform_.closeScreen();
  // Written in pieces, so that no memory is needed when none is left.
  platform_.writeStandardError(kFailureLinePrefix);
  platform_.writeStandardError(what);
  if (error != 0) {
    platform_.writeStandardError(": ");
    platform_.writeStandardError(std::strerror(error));
  }
  platform_.writeStandardError("\n");
  platform_.removeHandlers();
  platform_.exitProcess(0);
  // exitProcess never returns (see programEnd).
  std::abort();
}

void Runtime::programStart() {
  honourBreak();
  // Unless this is a hand-over start the program's open files would be
  // closed here; the programs made of this runtime open none of their own.
  state_.handOverStart = false;
  state_.errorNumber = 0;
  state_.pendingNumericError = 0;
  // The break request was cleared above as it was honoured (or dropped,
  // where the flags do not honour it); one that arrives from there on
  // counts, also one that comes while this step runs, so no request is
  // cleared here without being looked at.
  setArithmeticMode();
}

void Runtime::honourBreak() {
  // Looked at before every key: plain loads while nothing is requested.
  if (!state_.endRequest.load() && !state_.breakRequest.load()) return;
  const bool endRequested = state_.endRequest.exchange(false);
  const bool breakRequested = state_.breakRequest.exchange(false);
  // A program whose flags clear bit 14 takes the break key as an ordinary
  // key: the request the watcher recorded is dropped here, never honoured.
  // The system's request to end is honoured whatever the flags.
  const bool breakHonoured = breakRequested && (identity_.flags & kFlagBreakHonoured) != 0;
  if (!endRequested && !breakHonoured) return;
  platform_.keyboard().discardTypeAhead();
  programEnd();
}

Key Runtime::readKey() {
  for (;;) {
    honourBreak();
    const KeyWait wait = platform_.keyboard().waitKey();
    if (wait.outcome == KeyWait::Outcome::Ended) endOfInput();
    if (wait.outcome == KeyWait::Outcome::Pressed) return wait.key;
  }
}

bool Runtime::keyWaiting() {
  honourBreak();
  return platform_.keyboard().keyWaiting();
}

void Runtime::endOfInput() { programEnd(); }

void Runtime::raiseError(std::uint16_t error, std::uint32_t position) { errorReport(error, position); }

void Runtime::raiseNumericError(std::uint16_t error) {
  // The first failure is the one reported; a later one does not replace it.
  if (state_.pendingNumericError == 0) state_.pendingNumericError = error;
}

void Runtime::statementEndCheck(std::uint32_t position) {
  if (state_.pendingNumericError != 0) errorReport(state_.pendingNumericError, position);
}

void Runtime::errorReport(std::uint16_t error, std::uint32_t position) {
  setArithmeticMode();
  // A pending numeric error is the one reported, whatever the failing
  // operation set.
  if (state_.pendingNumericError != 0) {
    error = state_.pendingNumericError;
    state_.pendingNumericError = 0;
  }
  state_.errorNumber = error;
  state_.failingPosition = position;

  console_.setAttribute(kDefaultAttribute);
  console_.endLine();
  console_.putText(kErrorWord);
  console_.putText(numberText(error));
  if (error < kFirstErrorWithoutPosition) {
    console_.putText(kPositionWords);
    console_.putText(numberText(position));
  }
  // No line end follows: the cursor stays after the report's last blank.
  programEnd();
}

void Runtime::holdEndRequestsToTheExit() {
  // The run is ending already: a break, SIGTERM or SIGHUP from here on asks
  // for what is under way, and stays pending until the process has exited,
  // so the exit code is the end's own. Without this, one taken once the
  // handlers are put back (a shell passes its hang-up on while a run whose
  // terminal went away ends) would end the process by the signal instead.
  platform_.holdBreakSignals();
}

void Runtime::programEnd() {
  holdEndRequestsToTheExit();
  console_.close();
  platform_.closeScreen();
  platform_.removeHandlers();
  platform_.exitProcess(state_.exitCode);
  // Never reached: exitProcess is declared never to return, but gcc does not
  // take that from a virtual call, and would warn that this function returns.
  std::abort();
}

}  // namespace herd
