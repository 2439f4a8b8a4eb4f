#include "harness/ProgramEnvironment.hpp"

#include <array>
#include <cstdlib>

namespace herd::terminal {

namespace {

// Variables of the test run that reach the program unchanged.
constexpr std::array kPassedThrough{"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

}  // namespace

std::vector<std::string> programEnvironment(const std::string& locale, const std::vector<std::string>& extra) {
  std::vector<std::string> environment{
      "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/tmp", "TERM=xterm-256color",
      "LANG=" + locale,                    "LC_ALL=" + locale,
  };
  for (const char* name : kPassedThrough)
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  // getenv finds the first of two variables of one name: an extra one
  // ("TERM=dumb") takes the place of the fixed one.
  for (const std::string& variable : extra) {
    const std::string name = variable.substr(0, variable.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    environment.push_back(variable);
  }
  return environment;
}

std::vector<char*> nullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace herd::terminal
