#pragma once
// The fixture of the tests that drive the console player, the runtime's
// scripted test program (its path comes from the build as CONSOLE_PLAYER).
#include <string>
#include <vector>

#include "terminal/TerminalTest.hpp"

namespace herd::terminal {

inline const std::string kConsolePlayer = CONSOLE_PLAYER;

class PlayerTest : public TerminalTest {
 protected:
  // Starts the console player on `scenario` (its name, then its arguments).
  PtyHarness& play(const std::vector<std::string>& scenario, PtyOptions options = {}) {
    return launch(kConsolePlayer, scenario, std::move(options));
  }
};

}  // namespace herd::terminal
