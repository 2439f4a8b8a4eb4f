#pragma once
// One page: its lines, written on a cleared screen, then its "Key ENTER"
// prompt.
#include <span>

#include "console/ContinuePrompt.hpp"
#include "console/Text.hpp"
#include "pages/PageLine.hpp"

namespace herd {

struct Page {
  std::span<const PageLine> lines;
  Text promptText;
  // What the report names when the prompt's reply does not convert.
  PromptPositions promptPositions;
};

}  // namespace herd
