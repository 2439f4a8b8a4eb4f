#pragma once
// Everything a main-menu module written in C++ needs: the runtime it is made
// of (start-up, the console, the prompt, the inherited keys and parts, the
// end) and the Linux platform it runs on.
//
//   herd::LinuxPlatform platform;
//   herd::Runtime runtime(platform, herd::ProgramIdentity{});
//   runtime.startUp();
//   runtime.programStart();
//   ...
//   runtime.programEnd();
#include "herdan/platform/linux/LinuxPlatform.hpp"
#include "herdan/run/Runtime.hpp"
