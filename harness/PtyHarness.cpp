#include "harness/PtyHarness.hpp"

#include "harness/ProcessWatch.hpp"
#include "harness/ProgramEnvironment.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace herd::terminal {

namespace {

using Clock = std::chrono::steady_clock;

// How long one poll sleeps at most, so that the end of the program is seen
// even when no descriptor tells of it.
constexpr auto kPollTick = 10ms;
// How long the line discipline may take to echo the keys typed before start.
constexpr auto kEchoBound = 2s;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Example: U+2593 lies below 0x10000 and becomes the three bytes E2 96 93, which carry its top 4
// bits and then twice 6 bits.
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A cursor position report: ESC [ row ; column R.
bool isCursorReport(std::string_view bytes) {
  return bytes.size() >= 4 && bytes.substr(0, 2) == "\x1b[" && bytes.back() == 'R';
}

}  // namespace

// The emulator's callbacks, with the C signatures libvterm calls.
struct EmulatorCallbacks {
  static void output(const char* bytes, std::size_t length, void* self) {
    static_cast<PtyHarness*>(self)->answer(std::string_view(bytes, length));
  }
  static int termProp(VTermProp prop, VTermValue* value, void* self) {
    auto& harness = *static_cast<PtyHarness*>(self);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: {
        const bool visible = value->boolean != 0;
        // Only a real change is recorded; a program that hides a hidden cursor again adds nothing.
        // Shape and blink below are counted at each call instead.
        if (visible != harness.cursorVisible_) harness.visibilityChanges_.push_back(visible);
        harness.cursorVisible_ = visible;
        break;
      }
      case VTERM_PROP_CURSORSHAPE:
      case VTERM_PROP_CURSORBLINK:
        ++harness.shapeChanges_;
        break;
      default:
        break;
    }
    // libvterm takes 0 as a refusal and would not store the new value.
    return 1;
  }
  static int bell(void* self) {
    ++static_cast<PtyHarness*>(self)->bells_;
    return 1;
  }
  static constexpr VTermScreenCallbacks screen{
      nullptr, nullptr, nullptr, &termProp, &bell, nullptr, nullptr, nullptr,
  };
};

std::ostream& operator<<(std::ostream& out, const ScreenPosition& position) {
  return out << "(row " << position.row << ", column " << position.column << ")";
}

bool operator==(const TerminalModes& a, const TerminalModes& b) {
  const termios& x = a.value;
  const termios& y = b.value;
  return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag &&
         x.c_lflag == y.c_lflag && std::equal(x.c_cc, x.c_cc + NCCS, y.c_cc) &&
         cfgetispeed(&x) == cfgetispeed(&y) && cfgetospeed(&x) == cfgetospeed(&y);
}

std::ostream& operator<<(std::ostream& out, const TerminalModes& modes) {
  const termios& t = modes.value;
  std::ostringstream text;
  text << std::hex << "{iflag 0x" << t.c_iflag << ", oflag 0x" << t.c_oflag << ", cflag 0x" << t.c_cflag
       << ", lflag 0x" << t.c_lflag << ", cc";
  for (int i = 0; i < NCCS; ++i) text << ' ' << static_cast<unsigned>(t.c_cc[i]);
  text << std::dec << ", speed " << cfgetispeed(&t) << '/' << cfgetospeed(&t) << '}';
  return out << text.str();
}

PtyHarness::PtyHarness(PtyOptions options) : options_(std::move(options)) {
  vterm_ = vterm_new(options_.rows, options_.columns);
  if (!vterm_) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vterm_, 1);
  // The emulator keeps this address for its callbacks, so the harness has to stay where it was
  // built.
  vterm_output_set_callback(vterm_, &EmulatorCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &EmulatorCallbacks::screen, this);
  // A program that switched to the alternate screen would leave nothing
  // behind when it switches back: let the emulator show that.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // The reset itself reports cursor properties through termProp, so the records start from here.
  // shellText follows, and goes to the emulator without entering output_.
  cursorVisible_ = true;
  visibilityChanges_.clear();
  shapeChanges_ = 0;
  bells_ = 0;
  feedEmulator(options_.shellText);
}

PtyHarness::~PtyHarness() {
  // The job goes first, while the shell still lives: only the shell, its parent, can reap it and
  // write the end that reap(true) waits for.
  if (running()) {
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  if (shell_ > 0) {
    ::kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
  }
  if (report_ >= 0) ::close(report_);
  if (master_ >= 0) ::close(master_);
  vterm_free(vterm_);
}

void PtyHarness::start(const std::string& program, const std::vector<std::string>& arguments) {
  if (pid_ > 0) throw std::logic_error("a harness runs one program");
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) fail("grantpt/unlockpt");
  std::array<char, 128> name{};
  if (ptsname_r(master_, name.data(), name.size()) != 0) fail("ptsname_r");
  slaveName_ = name.data();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
  // Stays open until the job has been forked: closing it earlier would make the master report a
  // hang-up while the echo is awaited.
  const int slave = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) fail("open " + slaveName_);

  termios modes{};
  if (tcgetattr(slave, &modes) != 0) fail("tcgetattr");
  if (options_.adjustLaunchModes) {
    options_.adjustLaunchModes(modes);
    if (tcsetattr(slave, TCSANOW, &modes) != 0) fail("tcsetattr");
  }
  // Read back rather than copied from modes, since tcsetattr succeeds even when it could make only
  // some of the changes. pumpUntilModesTaken compares against this.
  if (tcgetattr(slave, &launchModes_.value) != 0) fail("tcgetattr");
  if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) fail("O_NONBLOCK");

  if (!options_.keysTypedBeforeStart.empty()) {
    writeKeys(options_.keysTypedBeforeStart);
    // Without ECHO there is nothing to wait for. Otherwise at least one byte is awaited for each
    // byte typed, and start goes on after kEchoBound even if they do not come. The emulator keeps
    // the echo on its screen.
    if (launchModes_.value.c_lflag & ECHO) {
      const std::size_t echoed = output_.size() + options_.keysTypedBeforeStart.size();
      pump([&] { return pendingKeys_.empty() && output_.size() >= echoed; }, kEchoBound);
    }
    // The echo belongs to the shell's time, not to the program's output.
    output_.clear();
  }

  // Everything the child needs is made before fork: it only calls
  // async-signal-safe functions before exec.
  std::vector<std::string> argumentStrings{program};
  argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentStrings = programEnvironment(options_.locale, options_.environment);
  std::vector<char*> argv = nullTerminated(argumentStrings);
  std::vector<char*> envp = nullTerminated(environmentStrings);
  const char* directory = options_.workingDirectory.empty() ? nullptr : options_.workingDirectory.c_str();
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) fail("pipe2");
  shell_ = fork();
  if (shell_ < 0) fail("fork");
  if (shell_ == 0) {
    // The stand-in for a job-control shell: it leads a session whose
    // controlling terminal is the slave, runs the program as its foreground
    // job, takes the terminal back when the job has ended, passes a hang-up
    // on to the job, and stays until the harness ends it.
    setsid();
    // Needs setsid first: only a session leader without a controlling terminal can take one.
    ioctl(slave, TIOCSCTTY, 0);
    // Once the job is in the foreground this shell belongs to a background group, and its later
    // tcsetpgrp would stop it with SIGTTOU.
    signal(SIGTTOU, SIG_IGN);
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    sigaddset(&waited, SIGHUP);
    // Blocked before the fork, so that the end of a very short job stays pending until sigwait
    // asks for it.
    sigprocmask(SIG_BLOCK, &waited, nullptr);
    const pid_t job = fork();
    if (job == 0) {
      // The job: a process group of its own in the foreground, signals as
      // a fresh shell job finds them.
      setpgid(0, 0);
      // Must come before the signals are reset: the ignored SIGTTOU inherited from the shell is
      // what lets a background group call this.
      tcsetpgrp(slave, getpid());
      inheritAs(slave, STDIN_FILENO);
      inheritAs(slave, STDOUT_FILENO);
      inheritAs(slave, STDERR_FILENO);
      for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      // The SIGCHLD and SIGHUP blocked by the shell would otherwise stay blocked in the program,
      // as execve keeps the signal mask.
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (directory && chdir(directory) != 0) _exit(126);
      // A relative program path is resolved after the chdir, so in the new directory, and PATH is
      // not searched.
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    // Parent and child both do this, so the group exists and has the terminal whichever runs
    // first.
    setpgid(job, job);
    tcsetpgrp(slave, job);
    // Nothing of the test's is held here: a master kept open would keep its
    // terminal from hanging up.
    const int out = report[1];
    // With out = 7 this closes 3 to 6 and the next call 8 upwards; with out = 3 there is nothing
    // below to close. slave goes too, which is why /dev/tty is opened later.
    if (out > 3) close_range(3, static_cast<unsigned>(out - 1), 0);
    close_range(static_cast<unsigned>(out + 1), ~0U, 0);
    // Sent after tcsetpgrp, so the job already has the foreground when start returns.
    if (::write(out, &job, sizeof job) != sizeof job) _exit(1);
    for (;;) {
      int sig = 0;
      if (sigwait(&waited, &sig) != 0) continue;
      // A hang-up reaches the session leader; the SIGCONT after it wakes a stopped job so that it
      // can act on the signal.
      if (sig == SIGHUP) {
        ::kill(-job, SIGHUP);
        ::kill(-job, SIGCONT);
        continue;
      }
      JobEnd end{};
      // SIGCHLD also tells of a job that only stopped or went on; WNOHANG then yields 0 and the
      // loop keeps waiting.
      if (wait4(job, &end.status, WNOHANG, &end.usage) != job) continue;
      const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (tty >= 0) {
        // Done before the report, so that a test that sees the status finds the terminal back with
        // the shell.
        tcsetpgrp(tty, getpgrp());
        ::close(tty);
      }
      if (::write(out, &end, sizeof end) != sizeof end) _exit(1);
      // This process leads the session, so its end would hang up the terminal, which currentModes
      // and keysLeftUnread may still ask about.
      for (;;) pause();
    }
  }
  ::close(report[1]);
  report_ = report[0];
  // The child holds the slave now; the parent reads the program's side
  // through the master only, so the master reports the end of the program's
  // output (EIO once the last slave descriptor is closed).
  ::close(slave);
  pollfd told{report_, POLLIN, 0};
  if (::poll(&told, 1, static_cast<int>(kDefaultBound.count())) != 1 || ::read(report_, &pid_, sizeof pid_) != sizeof pid_)
    fail("the job was not started");
  if (fcntl(report_, F_SETFL, fcntl(report_, F_GETFL) | O_NONBLOCK) != 0) fail("O_NONBLOCK");
}

void PtyHarness::writeKeys(std::string_view bytes) {
  // Appended behind what still waits, so keys reach the terminal in the order of the calls.
  pendingKeys_.append(bytes);
  writePendingKeys();
}

void PtyHarness::feedEmulator(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void PtyHarness::answerQueries() {
  writeKeys(heldAnswers_);
  heldAnswers_.clear();
}

void PtyHarness::answer(std::string_view bytes) {
  switch (options_.answers) {
    case QueryAnswers::All:
      break;
    case QueryAnswers::None:
      return;
    case QueryAnswers::DeviceAttributesOnly:
      if (isCursorReport(bytes)) return;
      break;
    case QueryAnswers::Held:
      heldAnswers_.append(bytes);
      return;
  }
  writeKeys(bytes);
}

void PtyHarness::writePendingKeys() {
  while (!pendingKeys_.empty() && master_ >= 0) {
    const ssize_t n = ::write(master_, pendingKeys_.data(), pendingKeys_.size());
    if (n > 0) {
      pendingKeys_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN: the terminal's input queue is full until the program reads.
      // Anything else: nobody will ever read these keys.
      if (!(n < 0 && errno == EAGAIN)) pendingKeys_.clear();
      return;
    }
  }
}

void PtyHarness::readAvailable() {
  std::array<char, 65536> buffer;
  const ssize_t n = ::read(master_, buffer.data(), buffer.size());
  if (n > 0) {
    const auto length = static_cast<std::size_t>(n);
    output_.append(buffer.data(), length);
    vterm_input_write(vterm_, buffer.data(), length);
    lastOutput_ = Clock::now();
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    // Once this is set, pump leaves the master out of its poll; a hung-up descriptor would
    // otherwise be ready at once each time and turn the wait into a spin.
    hungUp_ = true;
  }
}

void PtyHarness::reap(bool block) {
  if (!running() || report_ < 0) return;
  if (block) {
    pollfd told{report_, POLLIN, 0};
    ::poll(&told, 1, static_cast<int>(kDefaultBound.count()));
  }
  JobEnd end{};
  // Only a whole record counts; an empty pipe leaves status_ unset for the next call.
  if (::read(report_, &end, sizeof end) == sizeof end) {
    status_ = end.status;
    usage_ = end.usage;
  }
}

bool PtyHarness::pump(const std::function<bool()>& until, std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    // The end is collected before the condition is tested, and the condition before the deadline,
    // so even a bound of 0 gives one up-to-date look.
    reap(false);
    if (until()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto wait = std::min<Clock::duration>(deadline - now, kPollTick);
    pollfd fd{-1, 0, 0};
    if (master_ >= 0 && !hungUp_) {
      fd.fd = master_;
      // POLLOUT is asked for only with keys waiting, because a terminal with room for input would
      // otherwise end each poll at once.
      fd.events = static_cast<short>(POLLIN | (pendingKeys_.empty() ? 0 : POLLOUT));
    }
    // Rounded up: a rest of 0.4 ms cut to 0 would make the loop spin until the deadline.
    const int timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    if (::poll(&fd, 1, timeout) <= 0) continue;
    if (fd.revents & POLLOUT) writePendingKeys();
    if (fd.revents & (POLLIN | POLLHUP | POLLERR)) readAvailable();
  }
}

bool PtyHarness::pumpUntilShown(std::string_view text, std::chrono::milliseconds bound) {
  return pump([&] { return screenShows(text); }, bound);
}

bool PtyHarness::pumpUntilModesTaken(std::chrono::milliseconds bound) {
  return pump([&] { return master_ >= 0 && !hungUp_ && !(currentModes() == launchModes_); }, bound);
}

void PtyHarness::pumpUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds bound) {
  // Silence before the call does not count, so the wait lasts at least `quiet`, unless `bound` is
  // shorter.
  lastOutput_ = Clock::now();
  pump([&] { return Clock::now() - lastOutput_ >= quiet; }, bound);
}

std::optional<int> PtyHarness::waitExit(std::chrono::milliseconds bound) {
  // The status alone is not enough: the last output may still lie in the terminal, and the hang-up
  // shows that it has been read. A closed master has nothing left to read. When the bound passes,
  // whatever status_ holds is returned.
  pump([&] { return status_ && (master_ < 0 || hungUp_); }, bound);
  return status_;
}

std::chrono::microseconds PtyHarness::cpuTimeSoFar() const {
  // utime and stime are fields 14 and 15 of /proc/PID/stat, in clock ticks;
  // both from one read of it.
  const std::vector<std::string> fields = statFields(pid_);
  // The list starts at field 3, so fields 14 and 15 have the indices 11 and 12, and 13 entries are
  // needed. With 100 ticks a second, 250 ticks give 2,500,000 microseconds.
  if (fields.size() < 13) throw std::runtime_error("cannot read /proc/" + std::to_string(pid_) + "/stat");
  const long long ticks = std::stoll(fields[14 - 3]) + std::stoll(fields[15 - 3]);
  return std::chrono::microseconds(ticks * 1'000'000 / sysconf(_SC_CLK_TCK));
}

std::chrono::microseconds PtyHarness::cpuTimeInAll() const {
  // usage_ is filled by reap, so the sum has a meaning only after the program's end was seen.
  auto micro = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
  return micro(usage_.ru_utime) + micro(usage_.ru_stime);
}

void PtyHarness::kill(int signal) {
  if (running()) ::kill(pid_, signal);
}

void PtyHarness::closeMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  pendingKeys_.clear();
}

void PtyHarness::holdOutput(bool held) {
  const int slave = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) fail("open " + slaveName_);
  const int result = tcflow(slave, held ? TCOOFF : TCOON);
  ::close(slave);
  if (result != 0) fail("tcflow");
}

void PtyHarness::resize(int rows, int columns) {
  options_.rows = rows;
  options_.columns = columns;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the foreground job when the size has changed; the emulator
  // already has the new size by then.
  if (master_ >= 0 && ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

std::string PtyHarness::row(int r) const {
  std::string text;
  for (int c = 0; c < options_.columns; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
    // The second cell of a double-width character holds no character of its own.
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;
    // A cell without a character reads as a blank, so each row keeps its trailing blanks.
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(text, cell.chars[i]);
  }
  return text;
}

std::vector<std::string> PtyHarness::screen() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= options_.rows; ++r) rows.push_back(row(r));
  return rows;
}

std::string PtyHarness::screenDump() const {
  std::ostringstream dump;
  dump << "screen (" << options_.rows << "x" << options_.columns << "), cursor " << cursor()
       << (cursorVisible_ ? " visible" : " hidden") << ":\n";
  for (int r = 1; r <= options_.rows; ++r) dump << std::setw(2) << r << " |" << row(r) << "|\n";
  return dump.str();
}

// Looks at one row at a time, so a text that wraps onto the next row is not found. The rows are
// UTF-8, and `text` has to be too.
bool PtyHarness::screenShows(std::string_view text) const {
  for (int r = 1; r <= options_.rows; ++r)
    if (row(r).find(text) != std::string::npos) return true;
  return false;
}

bool PtyHarness::plainCell(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  const auto& a = cell.attrs;
  return VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) && !a.bold && !a.underline &&
         !a.italic && !a.blink && !a.reverse && !a.strike;
}

std::ostream& operator<<(std::ostream& out, const CellColours& colours) {
  return out << "foreground " << colours.foreground << ", background " << colours.background
             << (colours.blink ? ", blinking" : "");
}

CellColours PtyHarness::colours(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  const auto paletteNumber = [](const VTermColor& colour, bool isDefault) {
    if (isDefault) return CellColours::kDefaultColour;
    // A colour given by RGB has no palette number: it shows as none of them.
    return VTERM_COLOR_IS_INDEXED(&colour) ? int{colour.indexed.idx} : 256;
  };
  return CellColours{paletteNumber(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)),
                     paletteNumber(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)), cell.attrs.blink != 0};
}

ScreenPosition PtyHarness::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

TerminalModes PtyHarness::currentModes() const {
  TerminalModes modes;
  if (master_ < 0 || tcgetattr(master_, &modes.value) != 0) fail("tcgetattr on the master");
  return modes;
}

std::size_t PtyHarness::keysLeftUnread() const {
  const int slave = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) fail("open " + slaveName_);
  int unread = 0;
  // Counts what the terminal holds for the program; keys still in pendingKeys_ have not got that
  // far.
  const int result = ioctl(slave, FIONREAD, &unread);
  ::close(slave);
  if (result != 0) fail("FIONREAD");
  return static_cast<std::size_t>(unread);
}

bool PtyHarness::blockedInPoll() const {
  // Some architectures have no poll system call, and the C library uses ppoll there, hence the
  // #ifdef.
  const long number = currentSystemCall(pid_);
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

}  // namespace herd::terminal
