#pragma once
// Runs an installed front-end through its pages into the main-menu module
// of the folder it starts in, then plays the module: keys typed, and the
// text each brings on the screen.
#include <ostream>
#include <string>
#include <vector>

#include "terminal/TerminalTest.hpp"

namespace herd::terminal {

struct ModuleStep {
  std::string keys;
  // Texts some row holds once the keys are read (none for the keys that end the run).
  std::vector<std::string> shown;
};

struct ModuleRun {
  const char* name;
  friend void PrintTo(const ModuleRun& c, std::ostream* out) { *out << c.name; }
  std::string program;  // under the test's root folder
  int pages;
  std::string folder;  // where it starts, under the same root
  // The first step's keys are typed after the last page's Enter, ahead of
  // the module; the last step ends the run.
  std::vector<ModuleStep> steps;
};

class FrontEndSteps : public TerminalTest, public ::testing::WithParamInterface<ModuleRun> {
 protected:
  // Starts root/program in root/folder, types Enter for every page but the
  // last, and waits for the last page's prompt.
  bool throughThePages(const std::string& root) {
    const ModuleRun& run = GetParam();
    PtyOptions options;
    options.workingDirectory = root + "/" + run.folder;
    launch(root + "/" + run.program, {}, options);
    if (!term().pumpUntilModesTaken()) {
      ADD_FAILURE() << run.program << " never took the terminal\n" << term().screenDump();
      return false;
    }
    // Keys typed while a page is drawn are read by its prompt.
    term().writeKeys(std::string(static_cast<std::size_t>(run.pages - 1), '\r'));
    return term().pump([&] { return term().cursorVisible() && term().screenShows("Key ENTER to go to Main Menu"); })
               ? true
               : (ADD_FAILURE() << "the last page never waited\n" << term().screenDump(), false);
  }

  // Plays every step, then the run ends cleanly and gives the terminal back.
  void playTheModule() {
    bool first = true;
    for (const ModuleStep& step : GetParam().steps) {
      SCOPED_TRACE("keys \"" + step.keys + "\"");
      term().writeKeys(first ? "\r" + step.keys : step.keys);
      first = false;
      for (const std::string& text : step.shown)
        if (!waitShown(text)) return;
    }
    ASSERT_TRUE(expectCleanEnd());
    expectTerminalGivenBack();
  }
};

}  // namespace herd::terminal
