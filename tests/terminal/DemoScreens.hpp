#pragma once
// What the demo modules (modules/demo_menu.cpp, modules/demo_module.cpp)
// show, row by row as the emulator reads them, for the tests that run them.
#include <string>
#include <vector>

namespace herd::terminal::demo {

inline const std::string kTookOver = "Demo main menu: took over the screen";
// The last row of the menu drawn: once it shows, the menu waits for a key.
inline const std::string kMenuDrawn = "Enter starts, Esc or 0 ends";
inline constexpr int kFrameRow = 6;
inline constexpr int kFirstChoiceRow = 9;
inline constexpr int kChoices = 3;
// The row that says a key chose nothing ("No choice: key 97 a"), and where
// the menu leaves the cursor (hidden), below it.
inline constexpr int kNoChoiceRow = 16;
inline constexpr int kCursorRow = 17;
// The first and last rows of a demo module's box, and where it leaves the cursor.
inline constexpr int kBoxRow = 14;
inline constexpr int kBoxLastRow = 21;
inline constexpr int kBoxCursorRow = 22;

inline std::string repeated(const std::string& glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

// A row of a frame 38 columns wide: `text` from its third column, the sides
// in `side`.
inline std::string framed(const std::string& side, const std::string& text) {
  return side + " " + text + std::string(35 - text.size(), ' ') + side;
}

// Rows 1 to 15 of the main menu: what it says of itself, then the frame.
inline std::vector<std::string> menuRows(const std::string& moduleFile, int pid, const std::string& keysTypedAhead) {
  return {kTookOver,
          "Module file: " + moduleFile,
          "Process id: " + std::to_string(pid),
          "Keys typed ahead: " + keysTypedAhead,
          "",
          "╔" + repeated("═", 36) + "╗",
          framed("║", "Main menu"),
          framed("║", ""),
          framed("║", "1  Herd register"),
          framed("║", "2  Sampling plan"),
          framed("║", "0  End"),
          "╚" + repeated("═", 36) + "╝",
          "",
          "Arrows or a number choose,",
          "Enter starts, Esc or 0 ends"};
}

// Rows 14 to 21: a demo module's box over the menu's lower rows.
inline std::vector<std::string> moduleBoxRows(const std::string& title, int pid, const std::string& keysTypedAhead,
                                              int handedRow, int handedColumn, int handedAttribute) {
  return {"┌" + repeated("─", 36) + "┐",
          framed("│", title),
          framed("│", "Process id: " + std::to_string(pid)),
          framed("│", "Keys typed ahead: " + keysTypedAhead),
          framed("│", "Cursor handed over: " + std::to_string(handedRow) + ", " + std::to_string(handedColumn)),
          framed("│", "Attribute handed over: " + std::to_string(handedAttribute)),
          framed("│", "Any key goes back to the menu"),
          "└" + repeated("─", 36) + "┘"};
}

}  // namespace herd::terminal::demo
