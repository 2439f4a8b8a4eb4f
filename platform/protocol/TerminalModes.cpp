#include "platform/protocol/TerminalModes.hpp"

#include <unistd.h>

#include "console/Cell.hpp"

namespace herd {

termios rawModesFrom(const termios& launch) {
  termios raw = launch;

  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);    // Ctrl+S and Ctrl+Q arrive as characters 19 and 17
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);   // Enter arrives as CR, not turned into LF
  raw.c_iflag &= ~static_cast<tcflag_t>(INLCR);   // LF arrives as LF
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNCR);   // CR is not dropped
  raw.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);  // 8-bit input: UTF-8 keys keep their high bit
  raw.c_iflag &= ~static_cast<tcflag_t>(INPCK);   // no parity check on input
  raw.c_iflag &= ~static_cast<tcflag_t>(PARMRK);  // no parity marks inserted into the key bytes
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT);  // a line break is no SIGINT: only Ctrl+\ breaks

  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // bytes go out as written: LF is a bare line feed

  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;  // 8-bit characters, no parity

  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO);    // the reply editor echoes what it accepts itself
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHONL);  // nor an echoed LF
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // keys one by one, no line editing by the tty
  raw.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);  // Ctrl+V and Ctrl+O arrive as characters
  raw.c_lflag |= ISIG;                            // kept on for the quit character only (below)
  raw.c_lflag |= NOFLSH;                          // a break keeps the type-ahead until it is honoured

  raw.c_cc[VMIN] = 1;  // a read returns as soon as one byte is there
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;     // Ctrl+C is the ordinary character 3
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;     // Ctrl+Z is the ordinary character 26
  raw.c_cc[VQUIT] = kBreakCharacter;     // Ctrl+\ raises SIGQUIT: the break key
  return raw;
}

termios cookedModesFrom(const termios& modes) {
  termios cooked = modes;
  cooked.c_iflag |= ICRNL | IXON | BRKINT;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_lflag |= ECHO | ECHOE | ECHOK | ICANON | IEXTEN | ISIG;
  cooked.c_lflag &= ~static_cast<tcflag_t>(NOFLSH);
  cooked.c_cc[VINTR] = kInterruptCharacter;
  cooked.c_cc[VQUIT] = kBreakCharacter;
  cooked.c_cc[VSUSP] = kSuspendCharacter;
  return cooked;
}

termios modesToGiveBack(const std::optional<termios>& handedLaunch, const termios& present) {
  return handedLaunch ? *handedLaunch : cookedModesFrom(present);
}

int consoleWidthFor(int terminalColumns) {
  return terminalColumns >= kNarrowColumns && terminalColumns < kMaxColumns ? kNarrowColumns : kMaxColumns;
}

}  // namespace herd
