#pragma once
// What a program started by a test or the bench inherits: a fixed, small environment, so
// that the test run's own settings never change what the program does, and
// its standard descriptors.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace herd::terminal {

// PATH, HOME, TERM=xterm-256color, LANG and LC_ALL set to `locale`, the
// sanitizers' settings of the test run (a sanitizer build needs them), then
// `extra` ("NAME=VALUE" strings), each in place of a variable of its name.
std::vector<std::string> programEnvironment(const std::string& locale, const std::vector<std::string>& extra = {});

// Puts `fd` at `target` for the program to inherit: dup2, or, when it is
// there already (the test runs with that descriptor closed), only clears its
// close-on-exec flag.
inline void inheritAs(int fd, int target) {
  if (fd == target)
    fcntl(fd, F_SETFD, 0);
  else
    dup2(fd, target);
}

// Pointers into `strings` ending with a null pointer, as execve takes them.
std::vector<char*> nullTerminated(std::vector<std::string>& strings);

}  // namespace herd::terminal
