#include "console/ContinuePrompt.hpp"

#include "console/NumberScanner.hpp"

namespace herd {
namespace {

// The run-time error of a conversion that cannot hold the reply's value.
constexpr std::uint16_t kOverflowError = 6;

constexpr Text kSpaceText = " ";

}  // namespace

std::int16_t ContinuePrompt::run(Text promptText, PromptPositions positions) {
  console_.putText(promptText);
  readReply();
  console_.endLine();
  long double value = nextNumber(reply_);

  // Each rounding is a statement of its own, followed by its statement-end
  // check; the check finds the overflow that the rounding raised.
  float single = 0;
  if (!roundToSingle(value, single)) hooks_.raiseNumericError(kOverflowError);
  replyValue_ = single;
  hooks_.statementEndCheck(positions.singlePrecision);

  std::int16_t integer = 0;
  if (!roundToInteger(replyValue_, integer)) hooks_.raiseNumericError(kOverflowError);
  replyInteger_ = integer;
  hooks_.statementEndCheck(positions.integer);
  return replyInteger_;
}

void ContinuePrompt::readReply() {
  reply_.length = 0;
  const bool shownHere = !console_.cursorShown();
  if (shownHere) console_.setCursorShown(true);

  for (;;) {
    // A break pending before the look at the keyboard ends the run here,
    // with nothing written.
    hooks_.honourBreak();
    const KeyWait wait = keyboard_.waitKey();
    if (wait.outcome == KeyWait::Outcome::Ended) hooks_.endOfInput();
    if (wait.outcome == KeyWait::Outcome::Woken) continue;  // look at the requests again
    const Key& key = wait.key;

    switch (key.kind) {
      case KeyKind::Enter:
        reply_.characters[reply_.length] = 0;
        reply_.readPosition = 0;
        reply_.remaining = reply_.length;
        if (shownHere) console_.setCursorShown(false);
        return;
      case KeyKind::Backspace:
      case KeyKind::LeftArrow:
        if (reply_.length > 0) {
          --reply_.length;
          eraseOneCell();
        }
        break;
      case KeyKind::Escape:
        while (reply_.length > 0) {
          --reply_.length;
          eraseOneCell();
        }
        break;
      default:
        // A character, or a named key (code 0: an empty cell). A full reply
        // ignores further characters without a sign.
        if (reply_.length < ReplyBuffer::kCapacity) {
          reply_.characters[reply_.length++] = key.code;
          console_.putText(console_.charText(key.code));
        }
        break;
    }
  }
}

// One cell back, a space over what stood there, and back again: the cursor
// ends on the erased cell whatever the erased byte did on the screen.
void ContinuePrompt::eraseOneCell() {
  const Text cursorLeft = console_.charText(control::kCursorLeft);
  console_.putText(cursorLeft);
  console_.putText(kSpaceText);
  console_.putText(cursorLeft);
}

}  // namespace herd
