#pragma once
// The framed title box that opens the first page of each front-end: a border
// row, framed rows, a border row.
#include <cstdint>
#include <stdexcept>

#include "console/Text.hpp"
#include "pages/PageLine.hpp"

namespace herd {

struct BannerBox {
  static constexpr Text kBorderLead = "  ";
  static constexpr std::int16_t kBorderBlocks = 76;
  static constexpr std::int16_t kLeftFrameColumn = 3;
  static constexpr std::int16_t kRightFrameColumn = 78;
  // A caption starts right of the cell after the left frame (a move to the
  // column the cursor stands on would start a new row) and ends two columns
  // before the right frame (one more, and the cursor would stand on the
  // frame's column, so the move there would start a new row).
  static constexpr int kFirstCaptionColumn = kLeftFrameColumn + 2;
  static constexpr int kLastCaptionColumn = kRightFrameColumn - 2;

  // Two spaces and the blocks, left open at the column after the right
  // frame: the next step's move (or line end) breaks the line.
  static constexpr PageLine borderRow() { return PageLine{{textItem(kBorderLead), blockItem(kBorderBlocks)}, false}; }

  static constexpr PageLine framedRow() {
    return PageLine{{columnItem(kLeftFrameColumn), blockItem(), columnItem(kRightFrameColumn), blockItem()}, true};
  }

  // A caption that does not fit between the frames does not compile.
  static constexpr PageLine framedRow(std::int16_t captionColumn, Text caption) {
    if (captionColumn < kFirstCaptionColumn ||
        captionColumn + static_cast<int>(caption.size()) - 1 > kLastCaptionColumn)
      throw std::out_of_range("a caption stands between the frames, from column 5 to column 76");
    return PageLine{{columnItem(kLeftFrameColumn), blockItem(), columnItem(captionColumn), textItem(caption),
                     columnItem(kRightFrameColumn), blockItem()},
                    true};
  }
};

// The border fills the columns from the left frame to the right frame.
static_assert(BannerBox::kBorderLead.size() + 1 == BannerBox::kLeftFrameColumn);
static_assert(BannerBox::kLeftFrameColumn + BannerBox::kBorderBlocks - 1 == BannerBox::kRightFrameColumn);

}  // namespace herd
