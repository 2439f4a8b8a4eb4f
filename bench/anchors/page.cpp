// The page program built as the front-ends are (C++, their standard library
// and their link options): what the language's run time costs by itself.
// The arguments travel as std::string, so the standard library is linked in
// and started as it is for a front-end.
#include <string>
#include <vector>

#include "page.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return runPage(argc, pointers.data());
}
