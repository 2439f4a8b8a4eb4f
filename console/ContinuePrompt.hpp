#pragma once
// The "Key ENTER" prompt that ends every page: writes the prompt text, reads
// a reply line with a small editor, and converts its first number to a 16-bit
// integer.
#include <cstdint>

#include "console/ConsoleHooks.hpp"
#include "console/Keyboard.hpp"
#include "console/ReplyBuffer.hpp"
#include "console/Text.hpp"
#include "console/TextConsole.hpp"

namespace herd {

// The two positions a prompt's failing conversion names: the rounding to
// single precision, and the rounding to an integer.
struct PromptPositions {
  std::uint32_t singlePrecision;
  std::uint32_t integer;
};

class ContinuePrompt {
 public:
  ContinuePrompt(TextConsole& console, Keyboard& keyboard, ConsoleHooks& hooks, ReplyBuffer& reply)
      : console_(console), keyboard_(keyboard), hooks_(hooks), reply_(reply) {}

  // Does not return when a break ends the run or the conversion fails.
  std::int16_t run(Text promptText, PromptPositions positions);
  // The reply editor: fills the reply buffer until Enter.
  void readReply();

  float replyValue() const { return replyValue_; }
  std::int16_t replyInteger() const { return replyInteger_; }

 private:
  void eraseOneCell();

  TextConsole& console_;
  Keyboard& keyboard_;
  ConsoleHooks& hooks_;
  ReplyBuffer& reply_;
  float replyValue_ = 0;
  std::int16_t replyInteger_ = 0;
};

}  // namespace herd
