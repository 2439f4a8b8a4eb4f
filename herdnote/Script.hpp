#pragma once
// The methods-guide front-end's script: its identity line, its four pages
// (the title box with the author block; information and instructions; the
// sources with bibliography entries 1) to 6); entries 7) to 16)) and its
// main-menu module.
#include "pages/FrontEndScript.hpp"

namespace herd::herdnote {

const FrontEndScript& script();

}  // namespace herd::herdnote
