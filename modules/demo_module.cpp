// herd-demo-module: a demo module the demo main menu starts. It leaves the
// menu's screen as it was handed over and draws a box in colour over its
// lower part: its title, its module file, the process, the keys typed ahead
// and the cursor and attribute it was handed. Any key hands back to the
// main menu.
//
// Its constants part holds two lines: its title, and the main menu's module
// file it goes back to.
#include <unistd.h>

#include <string>
#include <vector>

#include <herdan/Module.hpp>

#include "DemoScreen.hpp"

namespace {

// White on blue.
constexpr std::uint8_t kBox = 0x1F;
constexpr int kBoxRow = 14;
constexpr std::string_view kBackHint = "Any key goes back to the menu";
// Run directly, it goes back to herdan's main menu.
constexpr std::string_view kDefaultMenu = "HRDN40MM.XMN";
// Where the hand-over back to the menu is reported when it fails.
constexpr std::uint32_t kHandOverPosition = 2201;

void demoModule(herdan::Module& module) {
  const int handedRow = module.cursorRow();
  const int handedColumn = module.cursorColumn();
  const int handedAttribute = module.attribute();
  std::vector<std::string> names = herd::demo::constantLines(module.constants());
  names.resize(2);
  if (names[1].empty()) names[1] = kDefaultMenu;

  const std::vector<std::string> lines{
      names[0].empty() ? std::string("Demo module, run directly") : names[0],
      "Process id: " + std::to_string(::getpid()),
      herd::demo::keysTypedAheadLine(module.inheritedKeys(), herd::demo::kFrameWidth - 3),
      "Cursor handed over: " + std::to_string(handedRow) + ", " + std::to_string(handedColumn),
      "Attribute handed over: " + std::to_string(handedAttribute),
      std::string(kBackHint)};
  module.setAttribute(kBox);
  const herd::demo::FrameLines& frame = herd::demo::kSingleFrame;
  herd::demo::drawFrameEdge(module, kBoxRow, true, frame);
  for (std::size_t i = 0; i < lines.size(); ++i)
    herd::demo::drawFrameRow(module, kBoxRow + 1 + static_cast<int>(i), lines[i], frame, kBox);
  const int lastRow = kBoxRow + static_cast<int>(lines.size()) + 1;
  herd::demo::drawFrameEdge(module, lastRow, false, frame);
  module.moveTo(lastRow + 1, 1);
  module.readKey();
  module.handOver(names[1], kHandOverPosition);
}

}  // namespace

int main() { herdan::runModule(demoModule); }
