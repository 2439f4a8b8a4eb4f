#pragma once
// Runs one program on a new pseudo-terminal and reads what it draws through
// libvterm, a terminal emulator independent of the program's own display
// writer. Everything the program writes is fed to the emulator; the
// emulator's answers to the program's queries (cursor position report,
// device attributes) go back to the program as input, unless the terminal is
// made not to answer. The program runs as the foreground job of a session
// whose leader stands in for a job-control shell: it takes the terminal back
// to its own process group when the job has ended, and passes a hang-up on
// to the job.
//
// Every wait is bounded: a test that fails must fail, not hang.
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace herd::terminal {

using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy machine; a failing test waits
// this long at most for each step.
inline constexpr std::chrono::milliseconds kDefaultBound = 10s;

// Which of the program's queries the terminal answers.
enum class QueryAnswers {
  All,                   // the cursor position report and the device attributes
  None,                  // a terminal that never answers anything
  DeviceAttributesOnly,  // answers the device attributes but never reports the cursor
  Held,                  // answers everything, but only at answerQueries()
};

struct ScreenPosition {
  int row = 1;  // from 1
  int column = 1;
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};
std::ostream& operator<<(std::ostream& out, const ScreenPosition& position);

// The colours of one cell as the emulator shows them: palette numbers 0-15,
// or kDefaultColour for the terminal's own; and whether it blinks.
struct CellColours {
  static constexpr int kDefaultColour = -1;
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};
std::ostream& operator<<(std::ostream& out, const CellColours& colours);

// The modes of the terminal (termios), compared field by field: input,
// output, control and local flags, the control characters and the speeds.
struct TerminalModes {
  termios value{};
  friend bool operator==(const TerminalModes& a, const TerminalModes& b);
};
std::ostream& operator<<(std::ostream& out, const TerminalModes& modes);

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // LANG and LC_ALL of the program.
  std::string locale = "C.UTF-8";
  // Further "NAME=VALUE" strings of the program's environment.
  std::vector<std::string> environment;
  // Where the program starts; empty: the test's own directory.
  std::string workingDirectory;
  QueryAnswers answers = QueryAnswers::All;
  // Shown on the terminal before the program starts, as a shell would have
  // left it; the program's cursor query finds the cursor where it ends.
  std::string shellText;
  // Typed before the program starts. The terminal is still in its launch
  // modes then, so its line discipline echoes them as it would under a shell.
  std::string keysTypedBeforeStart;
  // Changes the terminal's modes before the program starts (the launch state
  // the program must give back).
  std::function<void(termios&)> adjustLaunchModes;
};

class PtyHarness {
 public:
  explicit PtyHarness(PtyOptions options = {});
  // A program still running is killed (SIGKILL) and reaped.
  ~PtyHarness();
  PtyHarness(const PtyHarness&) = delete;
  PtyHarness& operator=(const PtyHarness&) = delete;

  // Starts `program` with `arguments` (argv[1] on) on the terminal. Throws
  // std::runtime_error when the terminal or the process cannot be made.
  void start(const std::string& program, const std::vector<std::string>& arguments = {});

  // Types bytes on the keyboard. What the terminal cannot take at once is
  // kept and written while pump() runs, so a large paste never blocks.
  void writeKeys(std::string_view bytes);
  // With QueryAnswers::Held: sends the answers held so far.
  void answerQueries();
  // Shows bytes on the terminal without the program, as if the shell printed
  // them after it.
  void feedEmulator(std::string_view bytes);

  // Reads the program's output into the emulator until `until` holds or
  // `bound` has passed; returns whether it held.
  bool pump(const std::function<bool()>& until, std::chrono::milliseconds bound = kDefaultBound);
  // Pumps until some row holds `text`.
  bool pumpUntilShown(std::string_view text, std::chrono::milliseconds bound = kDefaultBound);
  // Pumps until the program has taken the terminal (its modes differ from
  // the launch modes): its handlers are in place from then on.
  bool pumpUntilModesTaken(std::chrono::milliseconds bound = kDefaultBound);
  // Pumps until no output has come for `quiet` (the program waits for a key
  // and has shown everything), at most `bound`.
  void pumpUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds bound = kDefaultBound);

  // Pumps until the program has ended and all its output is read; returns
  // its wait status, or nullopt when it still runs at `bound`.
  std::optional<int> waitExit(std::chrono::milliseconds bound = kDefaultBound);
  bool running() const { return pid_ > 0 && !status_; }
  pid_t pid() const { return pid_; }
  // The program is blocked in poll: it waits for input, past everything it
  // does before that wait.
  bool blockedInPoll() const;
  // The program's resource usage (CPU time), once it has ended.
  const rusage& usage() const { return usage_; }
  // The CPU time the program has used so far (user and system), while it runs.
  std::chrono::microseconds cpuTimeSoFar() const;
  // The CPU time the program used in all, once it has ended.
  std::chrono::microseconds cpuTimeInAll() const;
  void kill(int signal);
  // Closes the terminal's master side: a hang-up for the program.
  void closeMaster();
  // The terminal stops taking the program's output (as after Ctrl+S: a
  // write waits), and takes it again.
  void holdOutput(bool held);
  // The terminal changes size (the program receives SIGWINCH); the
  // emulator keeps what fits, as a terminal window does.
  void resize(int rows, int columns);

  int rows() const { return options_.rows; }
  int columns() const { return options_.columns; }
  // Row r (from 1) as UTF-8 text of all its cells, an empty cell as a space.
  std::string row(int r) const;
  std::vector<std::string> screen() const;
  // The whole screen with row numbers, for failure messages.
  std::string screenDump() const;
  bool screenShows(std::string_view text) const;
  // The cell at row r, column c (from 1) has the terminal's default colours
  // and no bold, blink, underline, italic or reverse.
  bool plainCell(int r, int c) const;
  CellColours colours(int r, int c) const;
  ScreenPosition cursor() const;
  bool cursorVisible() const { return cursorVisible_; }
  // Each change of the cursor's visibility, in order (the emulator starts
  // with the cursor visible).
  const std::vector<bool>& cursorVisibilityChanges() const { return visibilityChanges_; }
  // How often the program changed the cursor's shape or blinking.
  int cursorShapeChanges() const { return shapeChanges_; }
  // How often the terminal rang its bell.
  int bells() const { return bells_; }
  // Every byte the program wrote to the terminal.
  const std::string& output() const { return output_; }

  TerminalModes launchModes() const { return launchModes_; }
  // The terminal's modes now (read through the master, which reports the
  // program's side).
  TerminalModes currentModes() const;
  // Bytes typed and not read by anything: what the next program on the
  // terminal (the shell) would receive.
  std::size_t keysLeftUnread() const;

 private:
  friend struct EmulatorCallbacks;
  void answer(std::string_view bytes);
  void writePendingKeys();
  void readAvailable();
  void reap(bool block);

  // What the session's leader reports of its job's end.
  struct JobEnd {
    int status;
    rusage usage;
  };

  PtyOptions options_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
  // The session's leader, and the pipe it reports the job's end through.
  pid_t shell_ = -1;
  int report_ = -1;
  std::optional<int> status_;
  rusage usage_{};
  bool hungUp_ = false;
  std::string pendingKeys_;
  std::string heldAnswers_;
  std::string output_;
  TerminalModes launchModes_;
  bool cursorVisible_ = true;
  std::vector<bool> visibilityChanges_;
  int shapeChanges_ = 0;
  int bells_ = 0;
  std::chrono::steady_clock::time_point lastOutput_{};
};

}  // namespace herd::terminal
