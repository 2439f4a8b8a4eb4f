#pragma once
// One page: its lines (packed, see PackedLines.hpp), written on a cleared screen, then its "Key ENTER"
// prompt.
#include "console/ContinuePrompt.hpp"
#include "console/Text.hpp"
#include "pages/PackedLines.hpp"

namespace herd {

struct Page {
  PackedLines lines;
  Text promptText;
  // What the report names when the prompt's reply does not convert.
  PromptPositions promptPositions;
};

}  // namespace herd
