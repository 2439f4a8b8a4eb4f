#pragma once
// The terminal device the console is shown on: the controlling terminal,
// opened as /dev/tty, or standard input and output when there is none (no
// raw mode then, and no cursor query). It keeps the modes found at launch
// and the list of steps that undo what the console changed, run in reverse.
#include <termios.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/protocol/TerminalOutput.hpp"
#include "platform/protocol/TerminalSize.hpp"

namespace herd {

class Terminal final : public TerminalOutput {
 public:
  Terminal() = default;
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Opens /dev/tty for reading and writing; when there is none (no
  // controlling terminal) standard input and output are used instead.
  // `useTerminal` false goes straight to standard input and output. Returns
  // 0, or the errno value of an open that failed for want of descriptors or
  // memory (EMFILE, ENFILE, ENOMEM): a terminal may well be there, so the
  // fallback is not taken and nothing is open.
  int open(bool useTerminal = true);
  // True when the console runs on a terminal device (not the fallback).
  bool isTerminal() const { return isTerminal_; }
  int inputFd() const { return inputFd_; }
  int outputFd() const { return outputFd_; }

  // The modes the terminal has now; nullopt in the fallback.
  std::optional<termios> currentModes() const;
  // Sets `modes` at once (TCSANOW: the input queue is never flushed, so
  // keys typed ahead survive a change of modes). Returns 0 or an errno value.
  int setModes(const termios& modes);
  TerminalSize size() const;

  // Writes every byte, going on after a partial write or EINTR. When the
  // terminal is gone (EIO after a hang-up, EPIPE from a standard output
  // nobody reads) all further output is dropped, and the next key wait ends
  // the run.
  void write(std::string_view bytes) override;
  // The terminal hung up or stopped taking output or giving input.
  void markGone();
  bool gone() const { return gone_; }

  // Adds a step that undoes a change; close runs them last first. The
  // change's emergency undo is armed before the change goes out
  // (EmergencyRestore.hpp), this step at the latest when it has.
  void addUndo(std::function<void()> step);
  // Runs the undo steps in reverse, then closes the device.
  void close();

 private:
  // A write failed: all further output is dropped.
  void markOutputGone();

  int inputFd_ = -1;
  int outputFd_ = -1;
  bool isTerminal_ = false;
  bool gone_ = false;
  bool outputGone_ = false;
  std::vector<std::function<void()>> undo_;
};

}  // namespace herd
