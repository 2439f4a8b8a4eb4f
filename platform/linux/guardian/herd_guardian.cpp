// herd-guardian PID: the guardian of one program's terminal (Guardian.cpp
// in the folder above says what it promises). Started by the program with
// its descriptors laid out as GuardianProtocol.hpp says; it forks once and
// the first process ends at once, so the guardian is no child of the
// program. It makes POSIX calls only and allocates nothing. While a module
// runs, what it holds of its own is what the C library's start wrote before
// the fork (data, stack, the thread's block) and the page or two of code it
// waits with: a static link lays that code out in one place
// (watch-text.ld), which it keeps in a mapping of its own (WatchPages.h).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/linux/GuardianProtocol.hpp"
#include "platform/linux/guardian/WatchPages.h"

namespace herd::guardian {
namespace {

// What the messages said so far.
struct Watch {
  Setup setup{};
  Findings findings{};
  bool messagesOpen = true;
};

void take(Watch& w, Message kind) {
  switch (kind) {
    case Message::Setup:
      if (w.setup.undoLength > kUndoCapacity) w.setup.undoLength = kUndoCapacity;
      if (w.setup.screenUndoLength > kUndoCapacity) w.setup.screenUndoLength = kUndoCapacity;
      w.findings.setUp = true;
      break;
    case Message::Taken: break;
    case Message::GivenBack: w.findings.givenBack = true; break;
    case Message::TakenAgain: w.findings.givenBack = false; break;
    case Message::Dismissed: w.findings.dismissed = true; break;
  }
}

// Where a message's record goes, and its size: read straight into place,
// nothing copied. A message without a record has none.
struct Record {
  void* place = nullptr;
  std::size_t size = 0;
};

Record recordOf(Watch& w, Message kind) {
  switch (kind) {
    case Message::Setup: return {&w.setup, sizeof w.setup};
    case Message::Taken: return {&w.setup.taken, sizeof w.setup.taken};
    default: return {};
  }
}

// Reads what the pipe holds now. Every message is written whole in one
// write of at most PIPE_BUF bytes, so its record is in the pipe with its
// first byte. Unknown bytes end the messages: nothing after them is
// trusted.
void readMessages(Watch& w) {
  while (w.messagesOpen) {
    char kind = 0;
    const ssize_t n = ::read(kMessagesFd, &kind, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    // The end of the pipe says only that no more messages come (a module
    // not built on the runtime closed it in its exec).
    if (n <= 0 || !isMessage(kind)) {
      w.messagesOpen = false;
      return;
    }
    const Message message = static_cast<Message>(kind);
    if (const Record record = recordOf(w, message); record.place != nullptr) {
      ssize_t got = 0;
      while ((got = ::read(kMessagesFd, record.place, record.size)) < 0 && errno == EINTR) {
      }
      if (got != static_cast<ssize_t>(record.size)) {
        w.messagesOpen = false;
        return;
      }
    }
    take(w, message);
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
  // The modes first, then the foreground group. A shell that takes the
  // terminal back puts its own group in the foreground before it sets its
  // modes, so modes that are no longer the program's are seen with the
  // shell's group, never with the program's (read the other way round, the
  // group could be read just before the shell's two steps and the modes
  // just after them, and the shell's prompt would be left as the program
  // left the screen).
  w.findings.modesKnown = ::tcgetattr(kTerminalFd, &w.findings.now) == 0;
  w.findings.foreground = ::tcgetpgrp(kTerminalFd);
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
  herdKeepTheWatchToItsOwnPages();
  // Read only what is there: a child the program forked may hold the pipe's
  // write end for as long as it likes, and the wait is the pidfd's.
  ::fcntl(herd::guardian::kMessagesFd, F_SETFL, O_NONBLOCK);
  // The process the program started ends at once and the program reaps it;
  // its child, the guardian, is adopted by the system's reaper, never by a
  // module of the program's. _Fork: no fork handler of the C library runs
  // in the child, which touches none of their code or data; nothing is
  // flushed at the end.
  const pid_t child = ::_Fork();
  if (child != 0) ::_exit(child < 0 ? 1 : 0);
  ::_exit(herd::guardian::guard());
}
