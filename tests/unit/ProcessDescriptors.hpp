#pragma once
// What a process holds open, read from /proc: for the tests that check that
// nothing made for a hand-over stays open where it must not.
#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace herd::testing {

// The descriptors of process `pid` ("self", or its number) whose target
// names `mark`; -1 when its descriptors cannot be read (it has ended).
inline int descriptorsOf(const std::string& pid, const std::string& mark) {
  int n = 0;
  const std::string folder = "/proc/" + pid + "/fd";
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return -1;
  while (dirent* e = ::readdir(d)) {
    char target[512] = {};
    const std::string link = folder + "/" + e->d_name;
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strstr(target, mark.c_str()) != nullptr) ++n;
  }
  ::closedir(d);
  return n;
}

}  // namespace herd::testing
