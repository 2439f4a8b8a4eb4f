#pragma once
// What a process holds open, read from /proc: for the tests that check that
// nothing made for a hand-over stays open where it must not, and that the
// lease on the module file is given up.
#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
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

// Whether /proc/locks lists a lease on the file `inode`: one being broken
// stays listed until its holder gives it up, or the kernel's timeout of
// many seconds ends it.
inline bool leaseListed(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string tail = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find(" LEASE ") != std::string::npos && line.find(tail) != std::string::npos) return true;
  return false;
}

}  // namespace herd::testing
