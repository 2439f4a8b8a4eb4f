#pragma once
#include "console/Display.hpp"
#include "console/TextConsole.hpp"

namespace herd::test {

// A console shown on `display` from the start, as a platform shows one
// once its screen is open.
inline TextConsole consoleShownOn(Display& display, ConsoleHooks& hooks) {
  TextConsole console(hooks);
  console.showOn(display);
  return console;
}

}  // namespace herd::test
