#pragma once
// What the program and its guardian share: the descriptors the guardian is
// started with, the messages the program sends it, and the rule by which it
// gives the terminal back (Guardian.cpp says why the rule is what it is).
// Both sides use POSIX types only: the guardian program is built from this
// header and its own main, nothing else.
#include <limits.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace herd::guardian {

// The guardian's descriptors, as the program's spawn lays them out: 0-2 are
// /dev/null (or closed where there is none), nothing above 5 is open.
inline constexpr int kProgramFd = 3;   // a pidfd of the program's process
inline constexpr int kTerminalFd = 4;  // the program's descriptor of the terminal
inline constexpr int kMessagesFd = 5;  // the read end of the messages' pipe

// The guardian program's file name, beside the program or where it is
// installed.
inline constexpr const char* kProgramName = "herd-guardian";

// The undo bytes the guardian writes before it puts the modes back.
inline constexpr std::size_t kUndoCapacity = 64;

// One message a byte long names what happened; the setup and the modes
// taken carry the fixed records below right after their byte. Every
// message is written whole in one write of at most PIPE_BUF bytes, so the
// pipe never interleaves two.
enum class Message : char {
  Setup = 'S',       // followed by a Setup record, first of all
  Taken = 'T',       // followed by a termios: the modes the program set
  GivenBack = 'g',   // a stop gave the terminal back
  TakenAgain = 't',  // the continue after it takes it again
  Dismissed = 'd',   // the clean end gave the terminal back; nothing to do
};

struct Setup {
  termios launch;      // the modes to put back
  termios taken;       // the modes the program sets
  pid_t programGroup;  // the program's process group
  pid_t shellGroup;    // the group of the program's parent at start
  pid_t sessionGroup;  // the group of the session's leader (the login shell)
  std::uint32_t undoLength;
  char undo[kUndoCapacity];  // the screen's state, a fresh line, the modes
  std::uint32_t screenUndoLength;
  char screenUndo[kUndoCapacity];  // the screen's state alone
};

// Each message is written whole in one write that the pipe keeps whole.
static_assert(1 + sizeof(Setup) <= PIPE_BUF && 1 + sizeof(termios) <= PIPE_BUF);

inline bool isMessage(char kind) {
  switch (static_cast<Message>(kind)) {
    case Message::Setup:
    case Message::Taken:
    case Message::GivenBack:
    case Message::TakenAgain:
    case Message::Dismissed: return true;
  }
  return false;
}

// The modes as the guardian tells them apart: flags, control characters and
// speeds; a change of any is someone's change. The program tells the
// guardian the modes it takes by the same rule, so no change the guardian
// would see goes untold.
inline bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// What the guardian knows once the program's process has ended.
struct Findings {
  bool setUp = false;      // a Setup came
  bool dismissed = false;  // the clean end said so
  bool givenBack = false;  // stopped and given back, not taken again since
  // The terminal's foreground process group; -1 when it cannot be had (the
  // session is gone, or the terminal is no longer this session's).
  pid_t foreground = -1;
  bool modesKnown = false;
  termios now{};
};

enum class GiveBack {
  Nothing,
  Whole,       // the undo bytes, then the launch modes
  ScreenOnly,  // the screen's state alone: a shell holds the terminal in modes of its own
};

// The give-back rule (Guardian.cpp has it in words).
inline GiveBack whatToGiveBack(const Setup& setup, const Findings& f) {
  if (!f.setUp || f.dismissed || f.givenBack || f.foreground < 0 || !f.modesKnown) return GiveBack::Nothing;
  const bool own = f.foreground == setup.programGroup;
  const bool shells = f.foreground == setup.shellGroup || f.foreground == setup.sessionGroup;
  if (!own && !shells) return GiveBack::Nothing;
  if (sameModes(f.now, setup.taken) && !sameModes(f.now, setup.launch)) return GiveBack::Whole;
  if (shells && !own) return GiveBack::ScreenOnly;
  return GiveBack::Nothing;
}

}  // namespace herd::guardian
