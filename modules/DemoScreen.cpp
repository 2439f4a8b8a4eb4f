/*
 * Draws a frame row by row through herdan::Module, and turns raw bytes and typed-ahead keys into
 * lines of text.
 */
#include "DemoScreen.hpp"

namespace herd::demo {

void drawFrameEdge(herdan::Module& module, int row, bool top, const FrameLines& lines) {
  std::string edge(1, top ? lines.topLeft : lines.bottomLeft);
  edge.append(kFrameWidth - 2, lines.horizontal);
  edge += top ? lines.topRight : lines.bottomRight;
  module.moveTo(row, 1);
  module.writeText(edge);
}

void drawFrameRow(herdan::Module& module, int row, std::string_view text, const FrameLines& lines,
                  std::uint8_t inside) {
  // Kept so that the right side matches the left and the caller's attribute is back afterwards.
  const std::uint8_t sides = module.attribute();
  const std::string side(1, lines.vertical);
  std::string line(" ");
  // Cut here and padded below, the inside is exactly kFrameWidth - 2 wide, so the right side stays
  // in its column.
  line.append(text.substr(0, kFrameWidth - 3));
  line.resize(kFrameWidth - 2, ' ');
  module.moveTo(row, 1);
  module.writeText(side);
  module.setAttribute(inside);
  module.writeText(line);
  module.setAttribute(sides);
  module.writeText(side);
}

std::vector<std::string> constantLines(std::span<const std::uint8_t> constants) {
  // Starts with one line: empty input gives one empty line, and a final newline adds another.
  std::vector<std::string> lines(1);
  for (std::uint8_t byte : constants) {
    if (byte == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(byte));
  }
  return lines;
}

std::string keysTypedAheadLine(std::span<const herdan::Key> keys, int width) {
  constexpr std::string_view kCut = " ...";
  std::string line = "Keys typed ahead:";
  if (keys.empty()) return line + " none";
  const auto room = static_cast<std::size_t>(width);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string code = " " + std::to_string(keys[i].code);
    // The last code needs no room for the cut after it.
    const std::size_t after = i + 1 < keys.size() ? kCut.size() : 0;
    // At width 25 the 17-character heading takes " 65" (20); a second such code fits if last (23),
    // otherwise 27 is too much and the cut ends the line at 24.
    if (line.size() + code.size() + after > room) return line.append(kCut);
    line += code;
  }
  return line;
}

}  // namespace herd::demo
