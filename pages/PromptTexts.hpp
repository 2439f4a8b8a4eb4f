#pragma once
// The prompts both front-ends end their pages with.
#include "console/Text.hpp"
#include "pages/DrawnText.hpp"

namespace herd {

inline constexpr Text kContinuePrompt =
    drawnText("                                                      Key ENTER to continue", 75, 54);
inline constexpr Text kMainMenuPrompt =
    drawnText("                                                  Key ENTER to go to Main Menu", 78, 50);

}  // namespace herd
