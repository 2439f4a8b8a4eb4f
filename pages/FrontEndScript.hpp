#pragma once
// What a front-end shows and where it goes: its identity line, its pages in
// order, and the main-menu module it hands over to.
#include <cstdint>
#include <span>

#include "console/Text.hpp"
#include "pages/Page.hpp"

namespace herd {

struct FrontEndScript {
  Text identity;
  std::span<const Page> pages;
  Text moduleName;
  // The position every failure of the hand-over names.
  std::uint32_t handOverPosition;
};

}  // namespace herd
