// A small program of the runtime for the terminal tests: it starts up like
// a front-end (LinuxPlatform, StartUp, ProgramStart), plays the scripted
// scenario named by its first argument on the console, and ends through
// ProgramEnd. Each scenario draws a screen whose every cell a test can state.
//
//   console_player glyphs              every byte that is not a control byte, 16 codes a row
//   console_player controls            what the control bytes do
//   console_player scroll              output from the bottom row: the window scrolls, row 25 stays
//   console_player long-text           one text of the largest length
//   console_player fit                 the fit rule and the column moves
//   console_player chartext256         a block character, then charText(256)
//   console_player prompt [INDENT]     one prompt, then the reply integer
//   console_player prompt-after-typing waits for a key to be typed, then one prompt
//   console_player prompt-with-a-child a child that keeps every descriptor but the terminal's
//                                      and waits for ever, then one prompt
//   console_player pages-slow [PAGES]  pages written and shown one by one, then a prompt
//   console_player handover NAME       one prompt (NAME prepared meanwhile), then the hand-over to NAME
//   console_player handover-unprepared NAME   the same without preparing NAME
//   console_player abort               three lines, the cursor home, then SIGABRT
//   console_player key-codes           the code of every key typed before Enter, as the prompt receives it
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/Keyboard.hpp"
#include "console/Text.hpp"
#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

namespace herd {
namespace {

// The byte values that act instead of showing a glyph.
constexpr std::array<std::uint8_t, 10> kControlBytes{7, 9, 10, 11, 12, 13, 28, 29, 30, 31};

constexpr Text kPromptWords = "Key ENTER to continue";
// The failing positions of the prompt's two conversions.
constexpr PromptPositions kPromptPositions{100, 200};
// The position of the hand-over step.
constexpr std::uint32_t kHandOverPosition = 4242;
constexpr int kDefaultSlowPages = 200;

struct Scene {
  Runtime& runtime;
  LinuxPlatform& platform;
  std::vector<std::string> arguments;  // after the scenario's name

  TextConsole& console() { return runtime.console(); }
  int numberArgument(std::size_t i, int otherwise) const {
    return i < arguments.size() ? std::atoi(arguments[i].c_str()) : otherwise;
  }
  void writeLine(const std::string& text) {
    console().writeText(text);
    console().endLine();
  }
  // One prompt at the cursor, then the reply integer on the line after it,
  // shown at once (with the cursor hidden again, as after every prompt).
  void promptAndShowReply(int indent) {
    const std::string promptText = std::string(static_cast<std::size_t>(indent), ' ') + std::string(kPromptWords);
    const std::int16_t reply = runtime.prompt().run(promptText, kPromptPositions);
    console().writeText("reply " + std::to_string(reply));
    platform.flush();
  }
};

bool isControlByte(int code) {
  for (std::uint8_t c : kControlBytes)
    if (c == code) return true;
  return false;
}

void playGlyphs(Scene& scene) {
  scene.console().clearScreen();
  for (int first = 0; first < 256; first += 16) {
    std::string row;
    for (int code = first; code < first + 16; ++code)
      if (!isControlByte(code)) row += static_cast<char>(code);
    scene.writeLine(row);
  }
}

void playControls(Scene& scene) {
  TextConsole& console = scene.console();
  console.writeText("cleared by byte 12");
  console.putText("\x0c");
  scene.writeLine("A\tB");          // a tab from column 2 reaches column 9
  scene.writeLine("1234567\t|");    // a tab at column 8 writes one space
  console.writeText("abc");
  console.putText("\x1d\x1dX");     // two left, then X over b
  console.putText("\x1c\x1cY");     // two right: Y in column 5
  console.putText("\x1eU");         // one up: U in row 2, column 6
  console.putText("\x1f\x1f" "D");  // two down: D in row 4, column 7
  console.putText("\x0bH");         // home: H over A
  console.putText("\x0d");          // line end from row 1
  console.putText("\x0a");          // and another: row 3
  console.putText("\x07");          // a tone; the cursor stays
  console.putText("Z");             // Z over a
  console.endLine();                // row 4
  console.endLine();                // row 5
  scene.writeLine("\x08\x1b");      // backspace and escape show as glyphs
  console.writeText("\x1d");        // from column 1: column 80 of the row above
  console.writeText("<");
}

void playScroll(Scene& scene) {
  scene.writeLine("bottom row");
  for (int line = 1; line <= 30; ++line) scene.writeLine("line " + std::to_string(line));
  // A text that fills row 24 owes a scroll; the line end after it scrolls twice.
  scene.writeLine(std::string(80, '='));
  scene.console().writeText("end");
}

void playLongText(Scene& scene) {
  scene.console().clearScreen();
  std::string text(kMaxTextLength, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
  scene.console().writeText(text);
}

void playFit(Scene& scene) {
  TextConsole& c = scene.console();
  c.clearScreen();
  c.writeText("x");
  c.writeText(std::string(80, 'b'));  // 80 bytes at column 2: a line end first
  c.writeText("y");
  c.writeText(std::string(79, 'c'));  // 79 bytes at column 2: fits, ends in column 80
  c.moveToColumn(40);
  c.writeText(std::string(100, 'd'));  // longer than a row: no line end first
  c.moveToColumn(78);
  c.writeText("ab");
  c.writeText(c.charText(kBlockCharacter));  // one byte in column 80 fits
  c.writeText(std::string(78, 'e'));
  c.moveToColumn(78);  // from column 79: a line end, then 77 blanks
  c.writeText("f");
  c.moveToColumn(1);
  c.writeText("1234");
  c.moveToColumn(5);  // the column the cursor stands on: a new line
  c.writeText("g");
  c.moveToColumn(1);
  c.moveToColumn(1);  // from column 1: an empty row
  c.writeText("h");
  c.moveToColumn(0);
  c.writeText("i");
  c.moveToColumn(-3);
  c.writeText("j");
  c.moveToColumn(300);
  c.writeText("k");
  c.moveToColumn(85);  // column 5
  c.writeText("l");
  c.moveToColumn(256);  // column 16
  c.writeText("m");
  c.moveToColumn(81);  // column 1: a new line
  c.writeText("n");
  for (int line = 16; line <= 24; ++line) c.endLine();
  c.writeText(std::string(80, 'r'));  // fills row 24: a scroll is owed
  c.writeText("");                      // writes nothing, owes the scroll still
  c.moveToColumn(10);                   // the owed scroll, then 9 blanks
  c.writeText("s");
}

void playCharText256(Scene& scene) {
  scene.console().writeText("block ");
  scene.console().writeText(scene.console().charText(kBlockCharacter));
  scene.console().writeText(scene.console().charText(256));
}

void playPrompt(Scene& scene) { scene.promptAndShowReply(scene.numberArgument(0, 0)); }

// The child holds what the program holds (the guardian's pipe among it),
// not the terminal, so the terminal hangs up once the program is gone.
void playPromptWithAChild(Scene& scene) {
  if (::fork() == 0) {
    for (int fd = 0; fd < 1024; ++fd)
      if (::isatty(fd)) ::close(fd);
    for (;;) ::pause();
  }
  scene.promptAndShowReply(0);
}

void playPromptAfterTyping(Scene& scene) {
  scene.console().writeText("type now");
  scene.platform.flush();
  // The screen is also standard input here; a key waiting there is read by
  // the prompt, not by this wait.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (poll(&input, 1, -1) < 0) {
  }
  scene.console().endLine();
  scene.promptAndShowReply(0);
}

void playPagesSlow(Scene& scene) {
  const int pages = scene.numberArgument(0, kDefaultSlowPages);
  for (int page = 1; page <= pages; ++page) {
    scene.console().clearScreen();
    for (int line = 1; line <= 23; ++line)
      scene.writeLine("page " + std::to_string(page) + " line " + std::to_string(line) +
                      " of a screen written and shown before the next one");
    scene.platform.flush();
  }
  scene.promptAndShowReply(0);
}

void playKeyCodes(Scene& scene) {
  scene.writeLine("type now");
  std::string codes = "codes:";
  for (;;) {
    const KeyWait wait = scene.platform.keyboard().waitKey();
    if (wait.outcome == KeyWait::Outcome::Ended) break;
    if (wait.outcome == KeyWait::Outcome::Woken) {
      scene.runtime.honourBreak();
      continue;
    }
    if (wait.key.kind == KeyKind::Enter) break;
    codes += " " + std::to_string(wait.key.code);
  }
  scene.writeLine(codes);
}

void handOverAfterAPrompt(Scene& scene, bool prepared) {
  const std::string name = scene.arguments.empty() ? std::string() : scene.arguments[0];
  // As a front-end's last page: the module is prepared while the prompt waits.
  if (prepared) scene.runtime.prepareHandOver(name);
  scene.promptAndShowReply(0);
  scene.console().endLine();
  scene.runtime.handOver(name, kHandOverPosition);
}
void playHandOver(Scene& scene) { handOverAfterAPrompt(scene, true); }
void playHandOverUnprepared(Scene& scene) { handOverAfterAPrompt(scene, false); }

// The fatal-signal road: the cursor stands above the lowest row drawn when
// the process dies.
void playAbort(Scene& scene) {
  for (const char* line : {"line 1", "line 2", "line 3"}) scene.writeLine(line);
  scene.console().putText(scene.console().charText(control::kHome));
  scene.platform.flush();
  std::abort();
}

struct Scenario {
  std::string_view name;
  void (*play)(Scene&);
};

constexpr std::array kScenarios{
    Scenario{"glyphs", playGlyphs},
    Scenario{"controls", playControls},
    Scenario{"scroll", playScroll},
    Scenario{"long-text", playLongText},
    Scenario{"fit", playFit},
    Scenario{"chartext256", playCharText256},
    Scenario{"prompt", playPrompt},
    Scenario{"prompt-with-a-child", playPromptWithAChild},
    Scenario{"prompt-after-typing", playPromptAfterTyping},
    Scenario{"pages-slow", playPagesSlow},
    Scenario{"handover", playHandOver},
    Scenario{"handover-unprepared", playHandOverUnprepared},
    Scenario{"abort", playAbort},
    Scenario{"key-codes", playKeyCodes},
};

}  // namespace
}  // namespace herd

int main(int argc, char** argv) {
  const std::string_view name = argc > 1 ? argv[1] : "";
  const herd::Scenario* scenario = nullptr;
  for (const auto& s : herd::kScenarios)
    if (s.name == name) scenario = &s;
  if (!scenario) {
    std::cerr << "console_player: no scenario named \"" << name << "\"\n";
    return 2;
  }
  herd::LinuxPlatform platform;
  herd::Runtime runtime(platform, herd::ProgramIdentity{});
  runtime.run([&] {
    runtime.startUp();
    runtime.programStart();
    herd::Scene scene{runtime, platform, std::vector<std::string>(argv + 2, argv + argc)};
    scenario->play(scene);
  });
}
