#include "bench/FrontEndPages.hpp"

namespace herd::bench {
namespace {

// How long the output must stay quiet before a waiting page counts as
// drawn whole: what a flush might still send after the cursor is shown.
constexpr std::chrono::milliseconds kDrawnQuiet{5};

}  // namespace

// Markers are fixed texts of each page, never supplied wording; the prompt
// cursor is where the prompt text of that page ends.
FrontEnd herdanFrontEnd(const std::string& program) {
  return {"herdan",
          program,
          {
              {"H   E   R   D   A   N", {23, 76}},
              {"I N F O R M A T I O N   AND   I N S T R U C T I O N S :", {24, 76}},
              {"Printing of HERDAN window contents", {24, 79}},
          }};
}

FrontEnd herdnoteFrontEnd(const std::string& program) {
  return {"herdnote",
          program,
          {
              {"H E R D N O T E", {24, 76}},
              {"I N F O R M A T I O N   AND  I N S T R U C T I O N S:", {24, 75}},
              {"Sources of HERDAN software methodology:", {24, 75}},
              {"Key ENTER to go to Main Menu", {24, 79}},
          }};
}

bool promptWaits(const terminal::PtyHarness& harness, const PageSignature& page) {
  return harness.cursorVisible() && harness.cursor() == page.promptCursor &&
         harness.row(page.promptCursor.row).find("Key ENTER to") != std::string::npos &&
         harness.screenShows(page.marker);
}

std::vector<ShownPage> walkPages(terminal::PtyHarness& harness, const FrontEnd& frontEnd) {
  std::vector<ShownPage> shown;
  harness.start(frontEnd.program);
  for (std::size_t i = 0; i < frontEnd.pages.size(); ++i) {
    ShownPage page;
    page.outputBefore = harness.output().size();
    if (i > 0) harness.writeKeys(kEnterKey);
    if (!harness.pump([&] { return promptWaits(harness, frontEnd.pages[i]); }, kStepBound)) break;
    harness.pumpUntilQuiet(kDrawnQuiet, kStepBound);
    page.outputAtPrompt = harness.output().size();
    page.screen = harness.screen();
    shown.push_back(std::move(page));
  }
  return shown;
}

}  // namespace herd::bench
