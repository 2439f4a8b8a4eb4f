// herd-demo-menu: the demo main-menu module, packed as both front-ends'
// main-menu files. It draws a framed menu of two demo modules, moves the
// selection with the arrow keys (Home and End: the first and the last), and
// starts the chosen one by its number or with Enter, handing over to its
// module file; each goes back to this menu the same way. Esc or 0 ends the
// run; any other key is shown as no choice. Keys typed ahead during the
// pages are the menu's first keys.
//
// Its constants part names the module files, one a line: its own, then the
// two demo modules'.
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include <herdan/Module.hpp>

#include "DemoScreen.hpp"

namespace {


constexpr std::string_view kTookOver = "Demo main menu: took over the screen";
constexpr std::string_view kModuleFile = "Module file: ";
// A module run directly, not started by a front-end, carries no constants.
constexpr std::string_view kRunDirectly = "(none, run directly)";
constexpr std::string_view kProcessId = "Process id: ";
constexpr std::string_view kTitle = "Main menu";
constexpr std::array<std::string_view, 2> kHints{"Arrows or a number choose,", "Enter starts, Esc or 0 ends"};
// Run directly, the menu starts herdan's demo modules.
constexpr std::array<std::string_view, 2> kDefaultModules{"HRDNDEM1.XMN", "HRDNDEM2.XMN"};

struct Choice {
  char number;
  std::string_view text;
};
// The last choice ends the run.
constexpr std::array<Choice, 3> kChoices{{{'1', "Herd register"}, {'2', "Sampling plan"}, {'0', "End"}}};
constexpr int kEndChoice = static_cast<int>(kChoices.size()) - 1;

// Rows of the screen.
constexpr int kFirstInfoRow = 1;
constexpr int kFrameRow = 6;
constexpr int kFirstChoiceRow = kFrameRow + 3;
constexpr int kFrameRows = 3 + static_cast<int>(kChoices.size()) + 1;
constexpr int kHintRow = kFrameRow + kFrameRows + 1;
// What a key that chooses nothing shows; the cursor waits below it.
constexpr int kNoChoiceRow = kHintRow + static_cast<int>(kHints.size());
constexpr int kCursorRow = kNoChoiceRow + 1;
constexpr std::string_view kNoChoice = "No choice: key ";

constexpr const herd::demo::FrameLines& kFrame = herd::demo::kDoubleFrame;
// Light grey on black, and the selection: black on light grey.
constexpr std::uint8_t kPlain = 0x07;
constexpr std::uint8_t kSelected = 0x70;
// Where the hand-over to a demo module is reported when it fails.
constexpr std::uint32_t kHandOverPosition = 2103;

void drawChoice(herdan::Module& module, int index, bool selected) {
  std::string text(1, kChoices[static_cast<std::size_t>(index)].number);
  text += "  ";
  text += kChoices[static_cast<std::size_t>(index)].text;
  herd::demo::drawFrameRow(module, kFirstChoiceRow + index, text, kFrame, selected ? kSelected : kPlain);
}

void drawMenu(herdan::Module& module, const std::string& ownName, int selected) {
  module.setAttribute(kPlain);
  module.clearScreen();
  module.moveTo(kFirstInfoRow, 1);
  // Written from the program's own bytes of the line, which a test changes
  // in a module file to tell two builds apart.
  module.writeText(kTookOver);
  const std::vector<std::string> lines{
      std::string(kModuleFile) + (ownName.empty() ? std::string(kRunDirectly) : ownName),
      std::string(kProcessId) + std::to_string(::getpid()),
      herd::demo::keysTypedAheadLine(module.inheritedKeys(), module.width())};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    module.moveTo(kFirstInfoRow + 1 + static_cast<int>(i), 1);
    module.writeText(lines[i]);
  }
  herd::demo::drawFrameEdge(module, kFrameRow, true, kFrame);
  herd::demo::drawFrameRow(module, kFrameRow + 1, kTitle, kFrame, kPlain);
  herd::demo::drawFrameRow(module, kFrameRow + 2, "", kFrame, kPlain);
  for (int i = 0; i < static_cast<int>(kChoices.size()); ++i) drawChoice(module, i, i == selected);
  herd::demo::drawFrameEdge(module, kFrameRow + kFrameRows - 1, false, kFrame);
  for (std::size_t i = 0; i < kHints.size(); ++i) {
    module.moveTo(kHintRow + static_cast<int>(i), 1);
    module.writeText(kHints[i]);
  }
  module.moveTo(kCursorRow, 1);
}

// "No choice: key 178 \xB2" (the character itself where it is no control
// byte), over what the last such key showed.
void showNoChoice(herdan::Module& module, const herdan::Key& key) {
  std::string line(kNoChoice);
  line += std::to_string(key.code);
  if (key.code >= ' ') {
    line += ' ';
    line += static_cast<char>(key.code);
  }
  line.resize(static_cast<std::size_t>(module.width()) - 1, ' ');
  module.moveTo(kNoChoiceRow, 1);
  module.writeText(line);
  module.moveTo(kCursorRow, 1);
}

void menu(herdan::Module& module) {
  std::vector<std::string> names = herd::demo::constantLines(module.constants());
  if (names.size() < 3) names = {names[0], std::string(kDefaultModules[0]), std::string(kDefaultModules[1])};
  int selected = 0;
  drawMenu(module, names[0], selected);
  const int last = static_cast<int>(kChoices.size()) - 1;
  for (;;) {
    const herdan::Key key = module.readKey();
    int next = selected;
    switch (key.kind) {
      case herdan::KeyKind::Up: next = selected == 0 ? last : selected - 1; break;
      case herdan::KeyKind::Down: next = selected == last ? 0 : selected + 1; break;
      case herdan::KeyKind::Home: next = 0; break;
      case herdan::KeyKind::End: next = last; break;
      case herdan::KeyKind::Escape: return;
      case herdan::KeyKind::Enter:
        if (selected == kEndChoice) return;
        module.handOver(names[static_cast<std::size_t>(selected) + 1], kHandOverPosition);
      case herdan::KeyKind::Character:
        for (int i = 0; i < static_cast<int>(kChoices.size()); ++i) {
          if (key.code != static_cast<std::uint8_t>(kChoices[static_cast<std::size_t>(i)].number)) continue;
          if (i == kEndChoice) return;
          module.handOver(names[static_cast<std::size_t>(i) + 1], kHandOverPosition);
        }
        showNoChoice(module, key);
        continue;
      default: showNoChoice(module, key); continue;
    }
    if (next == selected) continue;
    drawChoice(module, selected, false);
    drawChoice(module, next, true);
    selected = next;
    module.moveTo(kCursorRow, 1);
  }
}

}  // namespace

int main() { herdan::runModule(menu); }
