// herd-guardian PID: the guardian of one program's terminal (Guardian.cpp
// in the folder above says what it promises). Started by the program with
// its descriptors laid out as GuardianProtocol.hpp says; it forks once and
// the first process ends at once, so the guardian is no child of the
// program. It makes POSIX calls only and holds no heap: while a module runs
// it holds a few pages of its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/GuardianProtocol.hpp"

namespace herd::guardian {
namespace {

// What the messages said so far.
struct Watch {
  Setup setup{};
  Findings findings{};
  bool messagesOpen = true;
  char pending[sizeof(Setup) + 1] = {};
  std::size_t pendingLength = 0;
};

void take(Watch& w, const char* record) {
  switch (static_cast<Message>(record[0])) {
    case Message::Setup:
      std::memcpy(&w.setup, record + 1, sizeof w.setup);
      if (w.setup.undoLength > kUndoCapacity) w.setup.undoLength = kUndoCapacity;
      if (w.setup.screenUndoLength > kUndoCapacity) w.setup.screenUndoLength = kUndoCapacity;
      w.findings.setUp = true;
      break;
    case Message::Taken: std::memcpy(&w.setup.taken, record + 1, sizeof w.setup.taken); break;
    case Message::GivenBack: w.findings.givenBack = true; break;
    case Message::TakenAgain: w.findings.givenBack = false; break;
    case Message::Dismissed: w.findings.dismissed = true; break;
  }
}

// Reads what the pipe holds now; whole messages are taken, a part waits for
// the rest. Unknown bytes end the messages: nothing after them is trusted.
void readMessages(Watch& w) {
  while (w.messagesOpen) {
    char buffer[512];
    const ssize_t n = ::read(kMessagesFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    // The end of the pipe says only that no more messages come (a module
    // not built on the runtime closed it in its exec).
    if (n <= 0) {
      w.messagesOpen = false;
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      w.pending[w.pendingLength++] = buffer[i];
      const char kind = w.pending[0];
      if (!isMessage(kind)) {
        w.messagesOpen = false;
        return;
      }
      if (w.pendingLength == 1 + payloadSize(kind)) {
        take(w, w.pending);
        w.pendingLength = 0;
      }
    }
  }
}

void writeAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(kTerminalFd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The program's process has ended: the messages it sent before are all in
// the pipe by now.
void atTheEnd(Watch& w) {
  readMessages(w);
  w.findings.foreground = ::tcgetpgrp(kTerminalFd);
  w.findings.modesKnown = ::tcgetattr(kTerminalFd, &w.findings.now) == 0;
  switch (whatToGiveBack(w.setup, w.findings)) {
    case GiveBack::Nothing: return;
    case GiveBack::Whole:
      writeAll(w.setup.undo, w.setup.undoLength);
      ::tcsetattr(kTerminalFd, TCSANOW, &w.setup.launch);
      return;
    case GiveBack::ScreenOnly: writeAll(w.setup.screenUndo, w.setup.screenUndoLength); return;
  }
}

int guard() {
  Watch w;
  // Read only what is there: a child the program forked may hold the pipe's
  // write end for as long as it likes, and the wait is the pidfd's.
  ::fcntl(kMessagesFd, F_SETFL, O_NONBLOCK);
  for (;;) {
    pollfd fds[2] = {{kProgramFd, POLLIN, 0}, {kMessagesFd, POLLIN, 0}};
    const int n = ::poll(fds, w.messagesOpen ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) continue;
    // A guardian started without its descriptors has nothing to watch.
    if (n < 0 || (fds[0].revents & POLLNVAL) != 0) return 1;
    if (w.messagesOpen && fds[1].revents != 0) {
      readMessages(w);
      if (w.findings.dismissed) return 0;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      atTheEnd(w);
      return 0;
    }
  }
}

}  // namespace
}  // namespace herd::guardian

int main() {
  // The process the program started ends at once and the program reaps it;
  // its child, the guardian, is adopted by the system's reaper, never by a
  // module of the program's.
  const pid_t child = ::fork();
  if (child != 0) return child < 0 ? 1 : 0;
  return herd::guardian::guard();
}
