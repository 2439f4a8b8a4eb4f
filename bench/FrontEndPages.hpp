#pragma once
// What the benchmarks know of the two front-ends: how each of their pages is
// recognised on the emulated screen when its prompt waits, and how a run is
// driven from page to page.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/PtyHarness.hpp"

namespace herd::bench {

// A page's prompt waits when the page's marker text is on the screen and
// the cursor stands, shown, right after the prompt text.
struct PageSignature {
  std::string_view marker;
  terminal::ScreenPosition promptCursor;
};

struct FrontEnd {
  std::string_view name;
  std::string program;
  std::vector<PageSignature> pages;
};

FrontEnd herdanFrontEnd(const std::string& program);
FrontEnd herdnoteFrontEnd(const std::string& program);

bool promptWaits(const terminal::PtyHarness& harness, const PageSignature& page);

// Keys a reply is ended with, and the break key (the terminal's quit
// character, Ctrl+\).
inline constexpr std::string_view kEnterKey = "\r";
inline constexpr std::string_view kBreakKey = "\x1c";

// How long one step of a run may take before the run counts as failed.
inline constexpr std::chrono::milliseconds kStepBound{5000};

// One page as a run showed it: the bytes the program had written when the
// page's prompt began to wait, from the start of the run, and the screen.
struct ShownPage {
  std::size_t outputBefore = 0;  // when the key that led to this page was sent
  std::size_t outputAtPrompt = 0;
  std::vector<std::string> screen;
};

// Starts `frontEnd` on `harness` and goes through its pages, Enter at each
// but the last, which is left waiting. Returns the pages shown; fewer than
// the front-end has when a page did not come within kStepBound.
std::vector<ShownPage> walkPages(terminal::PtyHarness& harness, const FrontEnd& frontEnd);

}  // namespace herd::bench
