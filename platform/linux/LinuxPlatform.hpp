#pragma once
// The Platform of a Linux terminal: the controlling terminal (/dev/tty, or
// standard input and output when there is none), the display writer, the
// key reader, the signal handlers and the process services.
#include <memory>

#include "run/Platform.hpp"

namespace herd {

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform();
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  int systemMajorVersion() override;
  std::uint64_t takeMemory(std::uint64_t largest) override;
  std::span<const char* const> environment() override;
  void writeStandardOutput(Text text) override;
  void writeStandardError(std::string_view text) override;
  int installHandlers(std::atomic<bool>& breakRequest, std::atomic<bool>& endRequest) override;
  void removeHandlers() override;
  void holdBreakSignals() override;
  void releaseBreakSignals() override;
  [[noreturn]] void exitProcess(int code) override;

  ScreenGeometry openScreen(TextConsole& console) override;
  int adoptScreen(TextConsole& console, const std::vector<std::uint8_t>& launchState,
                  const KeyboardState& keys) override;
  Keyboard& keyboard() override;
  void flush() override;
  void closeScreen() override;

  void beforeTheNextWait(std::function<void()> work) override;
  ModuleFileAccess& moduleFile() override;
  ModuleFileAccess& moduleFileAhead() override;
  bool prepareExecutable(const ModuleStart& start) override;
  void dropPreparedExecutable() override;
  std::vector<std::uint8_t> launchState() override;
  KeyboardState takeKeyboardState() override;
  HandedState takeInheritedState() override;
  std::uint16_t execModule(const ModuleStart& start, bool startPrepared) override;
  void giveBackRefusedTerminal() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace herd
