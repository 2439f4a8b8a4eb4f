#pragma once
// What the demo modules draw alike: a frame of code-page-437 lines, and the
// lines that say what a module was handed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <herdan/Module.hpp>

namespace herd::demo {

// Wide enough for the 40-column screen too.
inline constexpr int kFrameWidth = 38;

// The parts of a frame: corners, then the horizontal and the vertical line.
struct FrameLines {
  char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
inline constexpr FrameLines kDoubleFrame{'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};
inline constexpr FrameLines kSingleFrame{'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};

// The top or the bottom of a frame at `row`, from column 1, in the
// attribute set. Each row of a frame is written whole, left to right, so
// that a terminal shown as a plain text stream shows the frame too.
void drawFrameEdge(herdan::Module& module, int row, bool top, const FrameLines& lines);
// A row inside a frame: its sides in the attribute set, and between them
// `text` from the second inner column, with blanks up to the right side, in
// `inside`.
void drawFrameRow(herdan::Module& module, int row, std::string_view text, const FrameLines& lines,
                  std::uint8_t inside);

// The lines of the module file's constants part (a demo module's names).
std::vector<std::string> constantLines(std::span<const std::uint8_t> constants);

// "Keys typed ahead: 97 98", the codes of the keys handed over, cut with
// " ..." where the row ends.
std::string keysTypedAheadLine(std::span<const herdan::Key> keys, int width);

}  // namespace herd::demo
