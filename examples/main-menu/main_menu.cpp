// An example main-menu module: it continues the screen the front-end left,
// draws a framed menu below the last page, and reads numbered choices with
// the prompt. Keys typed ahead of it (during the pages) are shown, and are
// the first keys its prompt reads: a user who typed "2" and Enter ahead has
// chosen before the menu is drawn.
#include <string>

#include "herdan/Module.hpp"

namespace {

// Code-page-437 box-drawing characters.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';
// Wide enough for the 40-column screen too.
constexpr std::size_t kFrameWidth = 40;

// The places the prompt's two conversions are reported at.
constexpr herd::PromptPositions kChoicePositions{3101, 3102};

void line(herd::TextConsole& console, const std::string& text) {
  console.writeText(text);
  console.endLine();
}

void framedMenu(herd::TextConsole& console) {
  const std::string rule(kFrameWidth - 2, kHorizontal);
  const auto row = [&](const std::string& text) {
    return kVertical + (" " + text).append(kFrameWidth - 3 - text.size(), ' ') + kVertical;
  };
  console.endLine();
  line(console, kTopLeft + rule + kTopRight);
  line(console, row("Main menu"));
  line(console, row(""));
  line(console, row("1  Keys typed ahead"));
  line(console, row("2  About this module"));
  line(console, row("0  End"));
  line(console, kBottomLeft + rule + kBottomRight);
}

std::string keyName(const herd::Key& key) {
  switch (key.kind) {
    case herd::KeyKind::Enter: return "Enter";
    case herd::KeyKind::Backspace: return "Backspace";
    case herd::KeyKind::LeftArrow: return "Left";
    case herd::KeyKind::Escape: return "Esc";
    case herd::KeyKind::Character: break;
  }
  if (key.code == 0) return "(key without a character)";
  if (key.code < 32) return "#" + std::to_string(key.code);
  return std::string(1, static_cast<char>(key.code));
}

void showKeysTypedAhead(herd::Runtime& runtime) {
  const auto& keys = runtime.inheritedKeys().keys;
  std::string text = "Keys typed ahead:";
  if (keys.empty()) text += " none";
  for (const herd::Key& key : keys) text += " " + keyName(key);
  line(runtime.console(), text);
}

void showAbout(herd::Runtime& runtime) {
  // The module file's constants part holds the module's own description.
  const auto& constants = runtime.moduleParts().constants;
  std::string about(constants.begin(), constants.end());
  while (!about.empty() && (about.back() == '\n' || about.back() == '\r')) about.pop_back();
  line(runtime.console(), about.empty() ? "Run directly: no module file" : about);
  line(runtime.console(), "Screen width: " + std::to_string(runtime.console().width()));
}

}  // namespace

int main() {
  herd::LinuxPlatform platform;
  herd::Runtime runtime(platform, herd::ProgramIdentity{});
  runtime.startUp();
  runtime.programStart();

  herd::TextConsole& console = runtime.console();
  framedMenu(console);
  for (;;) {
    const int choice = runtime.prompt().run("Choice: ", kChoicePositions);
    if (choice == 0) break;
    if (choice == 1)
      showKeysTypedAhead(runtime);
    else if (choice == 2)
      showAbout(runtime);
    else
      line(console, "No choice " + std::to_string(choice));
  }
  line(console, "End of the main menu");
  runtime.programEnd();
}
