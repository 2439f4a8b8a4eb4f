#pragma once
// The main of a front-end: --help and --version answered on the standard
// output before the terminal is touched (a failed write reported on the
// standard error, exit status 1), every other argument ignored, then
// the script played from start-up to the hand-over.
#include <string_view>

#include "pages/FrontEndScript.hpp"

namespace herd {

struct FrontEndWords {
  std::string_view help;
  std::string_view name;  // "herdan", as --version and its messages name it
};

int frontEndMain(int argc, char** argv, const FrontEndScript& script, const FrontEndWords& words);

}  // namespace herd
