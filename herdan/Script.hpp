#pragma once
// The package front-end's script: its identity line, its three pages (the
// title box; information and instructions; notes on printing and full
// screen) and its main-menu module.
#include "pages/FrontEndScript.hpp"

namespace herd::herdan {

const FrontEndScript& script();

}  // namespace herd::herdan
