#pragma once
// The run behind herdan::Module: one Runtime on a LinuxPlatform per process.
// Not installed: the kit's own C++ and C interfaces share it.
#include <vector>

#include <herdan/Module.hpp>

#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

namespace herdan {

struct Module::Run {
  herd::LinuxPlatform platform;
  herd::Runtime runtime{platform, herd::ProgramIdentity{}};
  // The keys typed ahead, as the interface names them.
  std::vector<Key> inheritedKeys;
  Module module{*this};
};

// The run of this process while runModule's menu runs; nullptr before.
Module::Run* currentRun();

}  // namespace herdan
