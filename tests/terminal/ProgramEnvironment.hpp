#pragma once
// The environment a test gives a program it starts: a fixed, small one, so
// that the test run's own settings never change what the program does.
#include <string>
#include <vector>

namespace herd::terminal {

// PATH, HOME, TERM=xterm-256color, LANG and LC_ALL set to `locale`, the
// sanitizers' settings of the test run (a sanitizer build needs them), then
// `extra` ("NAME=VALUE" strings).
std::vector<std::string> programEnvironment(const std::string& locale, const std::vector<std::string>& extra = {});

// Pointers into `strings` ending with a null pointer, as execve takes them.
std::vector<char*> nullTerminated(std::vector<std::string>& strings);

}  // namespace herd::terminal
