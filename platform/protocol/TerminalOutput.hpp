#pragma once
#include <string_view>

namespace herd {

// Where the display writer's bytes go: the terminal, or a test's recorder.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  // All of `bytes`, in one write where the device takes them whole.
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace herd
