#include "pages/PageRunner.hpp"

#include <array>
#include <cstddef>

#include "pages/ComputedJump.hpp"

namespace herd {

namespace {

void writePageItem(TextConsole& console, const PageItem& item) {
  switch (item.kind) {
    case PageItem::Kind::Write:
      console.writeText(item.text);
      break;
    case PageItem::Kind::Column:
      console.moveToColumn(item.number);
      break;
    case PageItem::Kind::Block: {
      const Text block = console.charText(kBlockCharacter);
      for (int counter = 1; counter <= item.number; ++counter) console.writeText(block);
      break;
    }
  }
}

}  // namespace

void writePageLine(TextConsole& console, const PageLine& line) {
  for (const PageItem& item : line.items()) writePageItem(console, item);
  if (line.ends()) console.endLine();
}

void writePageLines(TextConsole& console, const PackedLines& lines) {
  for (const PackedLine& line : lines.lines) {
    for (const PackedItem& item : lines.itemsOf(line)) writePageItem(console, lines.item(item));
    if (line.ends) console.endLine();
  }
}

void PageRunner::run(const FrontEndScript& script) {
  runtime_.programStart();
  TextConsole& console = runtime_.console();
  // Start-up does not clear the screen: this line goes wherever the cursor
  // stood at launch, and the first page's clear wipes it.
  console.writeText(script.identity);
  console.endLine();

  std::size_t step = 0;
  while (step < script.pages.size()) {
    const Page& page = script.pages[step];
    console.clearScreen();
    writePageLines(console, page.lines);
    // The hand-over follows the last page's reply: its module can be
    // prepared while that prompt waits.
    if (step + 1 == script.pages.size()) runtime_.prepareHandOver(script.moduleName);
    const std::int16_t reply = runtime_.prompt().run(page.promptText, page.promptPositions);
    // The reply picks the continuation through a table of one entry; the
    // entry and the fall-through are both the next step, so every reply that
    // converted leads on.
    const std::size_t nextStep = step + 1;
    const std::array<std::size_t, 1> replyTargets{nextStep};
    step = computedJump<std::size_t>(reply, replyTargets, nextStep);
  }
  // The last page stays on the screen: no clear before the hand-over.
  runtime_.handOver(script.moduleName, script.handOverPosition);
}

}  // namespace herd
