#pragma once
// The main of a front-end: --help and --version answered on the standard
// output before the terminal is touched, every other argument ignored, then
// the script played from start-up to the hand-over.
#include <string_view>

#include "pages/FrontEndScript.hpp"

namespace herd {

struct FrontEndWords {
  std::string_view help;
  std::string_view version;  // "herdan 4.0"
};

int frontEndMain(int argc, char** argv, const FrontEndScript& script, const FrontEndWords& words);

}  // namespace herd
