// A main menu in C++: a framed list of choices on a cleared screen, the
// selection moved with the Up and Down arrows and shown in colour, started
// with Enter or its number. "About" hands over to another module, which
// hands back; Esc or 0 ends the run.
#include <array>
#include <string>
#include <string_view>

#include <herdan/Module.hpp>

namespace {

constexpr std::array<std::string_view, 3> kChoices{"1  Keys typed ahead", "2  About", "0  End"};
constexpr int kTop = 3;              // the frame's first row
constexpr int kWidth = 30;           // the frame's columns, sides included
constexpr std::uint8_t kPlain = 0x07;    // light grey on black
constexpr std::uint8_t kFrame = 0x0E;    // yellow on black
constexpr std::uint8_t kChosen = 0x1F;   // white on blue
constexpr std::uint32_t kHandOverPosition = 3103;

void drawChoice(herdan::Module& module, int index, bool chosen) {
  std::string text(" ");
  text += kChoices[static_cast<std::size_t>(index)];
  text.resize(kWidth - 2, ' ');
  module.moveTo(kTop + 1 + index, 2);
  module.setAttribute(chosen ? kChosen : kPlain);
  module.writeText(text);
}

void drawMenu(herdan::Module& module, int chosen) {
  module.setAttribute(kPlain);
  module.clearScreen();
  module.moveTo(1, 1);
  module.writeText(herdan::cp437FromUtf8("Main menu · arrows, a number, Enter; Esc ends"));
  const int rows = static_cast<int>(kChoices.size());
  module.setAttribute(kFrame);
  // Code-page-437 double lines: corners C9 BB C8 BC, sides CD and BA.
  module.moveTo(kTop, 1);
  module.writeText("\xC9" + std::string(kWidth - 2, '\xCD') + "\xBB");
  for (int r = 1; r <= rows; ++r) {
    module.moveTo(kTop + r, 1);
    module.writeText("\xBA");
    module.moveTo(kTop + r, kWidth);
    module.writeText("\xBA");
  }
  module.moveTo(kTop + rows + 1, 1);
  module.writeText("\xC8" + std::string(kWidth - 2, '\xCD') + "\xBC");
  for (int i = 0; i < rows; ++i) drawChoice(module, i, i == chosen);
  module.setAttribute(kPlain);
  module.moveTo(kTop + rows + 3, 1);
}

void showKeysTypedAhead(herdan::Module& module) {
  std::string text = "Keys typed ahead:";
  if (module.inheritedKeys().empty()) text += " none";
  for (const herdan::Key& key : module.inheritedKeys()) text += " " + std::to_string(key.code);
  module.moveTo(kTop + static_cast<int>(kChoices.size()) + 3, 1);
  module.writeText(text);
}

// Starts choice `index`; false when it ends the menu.
bool start(herdan::Module& module, int index) {
  if (index == 0) showKeysTypedAhead(module);
  if (index == 1) module.handOver("HRDNABOU.XMN", kHandOverPosition);
  return index != 2;
}

void menu(herdan::Module& module) {
  int chosen = 0;
  const int last = static_cast<int>(kChoices.size()) - 1;
  drawMenu(module, chosen);
  for (;;) {
    const herdan::Key key = module.readKey();
    int next = chosen;
    if (key.kind == herdan::KeyKind::Escape) return;
    if (key.kind == herdan::KeyKind::Up) next = chosen == 0 ? last : chosen - 1;
    if (key.kind == herdan::KeyKind::Down) next = chosen == last ? 0 : chosen + 1;
    if (key.kind == herdan::KeyKind::Enter && !start(module, chosen)) return;
    for (int i = 0; i <= last; ++i)
      if (key.kind == herdan::KeyKind::Character && key.code == kChoices[static_cast<std::size_t>(i)][0] &&
          !start(module, i))
        return;
    if (next != chosen) {
      drawChoice(module, chosen, false);
      drawChoice(module, next, true);
      chosen = next;
      module.setAttribute(kPlain);
    }
  }
}

}  // namespace

int main() { herdan::runModule(menu); }
