#pragma once
// What the benchmarks know of the two front-ends: how each of their pages is
// recognised on the emulated screen when its prompt waits (taken from the
// page tables the tests compare the programs with), and how a run is driven
// from page to page.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "harness/PtyHarness.hpp"

namespace herd::bench {

// A page's prompt waits when the page's marker text is on the screen, the
// prompt's text is on the prompt's row, and the cursor stands, shown, right
// after the prompt text.
struct PageSignature {
  std::string marker;
  std::string prompt;
  terminal::ScreenPosition promptCursor;
};

struct FrontEnd {
  std::string name;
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

// How long one step of a run may take before the run counts as failed; a
// 512 MiB hand-over under a system-call watch takes the longest.
inline constexpr std::chrono::milliseconds kStepBound{30000};

// How long the output must stay quiet before a waiting page counts as
// drawn whole: what a flush might still send after the cursor is shown.
inline constexpr std::chrono::milliseconds kDrawnQuiet{5};

// One page as a run showed it: the bytes the program had written when the
// page's prompt began to wait, from the start of the run, and the screen.
struct ShownPage {
  std::size_t outputBefore = 0;  // when the key that led to this page was sent
  std::size_t outputAtPrompt = 0;
  std::vector<std::string> screen;
};

// Starts `frontEnd` on `harness` and goes through its first `count` pages
// (all when 0), Enter at each but the last, which is left waiting. Returns
// the pages shown; fewer when a page did not come within kStepBound.
std::vector<ShownPage> walkPages(terminal::PtyHarness& harness, const FrontEnd& frontEnd, std::size_t count = 0);

// The peak resident memory of a running process (VmHWM of /proc/PID/status,
// KiB); 0 when it cannot be read.
double peakResidentKibibytes(pid_t pid);

// What a front-end writes from its launch until page 1's prompt waits, cut
// after its queries (the device attributes query, ESC [ c, is the last): the
// anchor page program is given both and writes them the same way.
struct LaunchBytes {
  std::string queries;
  std::string page;
};
LaunchBytes launchBytesOf(const FrontEnd& frontEnd);

// The anchor page program's arguments for `bytes`, then `more`.
std::vector<std::string> pageArguments(const LaunchBytes& bytes, std::vector<std::string> more = {});

}  // namespace herd::bench
