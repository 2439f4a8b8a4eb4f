#pragma once
// What the terminal tests and the bench look at in /proc: a process's state
// and the system call it is in, a process found by its command line (the
// guardian of a run is "herd-guardian PID"), and the end of a process waited
// for through a pidfd.
#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace herd::terminal {

// The fields of /proc/PID/stat after the command name, the state letter
// first (field 3); empty when there is no such process.
inline std::vector<std::string> statFields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end = line.rfind(')');
  if (end == std::string::npos) return {};
  std::istringstream in(line.substr(end + 1));
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// Field `number` of /proc/PID/stat as a number (4 is the parent, 6 the
// session, 14 and 15 the user and system time; field 3, the state, is a
// letter: processState); -1 when there is none.
inline long long statNumber(pid_t pid, std::size_t number) {
  const std::vector<std::string> fields = statFields(pid);
  return number >= 3 && number - 3 < fields.size() ? std::stoll(fields[number - 3]) : -1;
}

// The process state letter ('T' when stopped, 'Z' a zombie, '?' when there
// is no such process).
inline char processState(pid_t pid) {
  const std::vector<std::string> fields = statFields(pid);
  return fields.empty() ? '?' : fields.front().front();
}

// The children of `pid`'s main thread, from /proc (none when there is no
// such process).
inline std::vector<pid_t> childrenOf(pid_t pid) {
  const std::string self = std::to_string(pid);
  std::ifstream in("/proc/" + self + "/task/" + self + "/children");
  std::vector<pid_t> children;
  for (pid_t child = 0; in >> child;) children.push_back(child);
  return children;
}

// The number after `key` on its line of a /proc file of name-value lines
// (status, smaps_rollup), in the file's unit; 0 when there is none.
inline double procField(const std::string& path, std::string_view key) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line))
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr);
  return 0;
}

// The number of the system call `pid` is in, from /proc/PID/syscall (-1
// when it runs, or there is no such process).
inline long currentSystemCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return (in >> number) ? number : -1;
}

inline std::vector<std::string> commandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
  return words;
}

// The parent's process ID (-1 when there is no such process).
inline pid_t parentOf(pid_t pid) { return static_cast<pid_t>(statNumber(pid, 4)); }

// The session's ID (-1 when there is no such process).
inline pid_t sessionOf(pid_t pid) { return static_cast<pid_t>(statNumber(pid, 6)); }

// The process whose command line is exactly `words`, if one runs (and is
// no child of `notChildOf`, when given).
inline std::optional<pid_t> processWithCommandLine(const std::vector<std::string>& words, pid_t notChildOf = -1) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  std::optional<pid_t> found;
  while (dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    const std::vector<std::string> stat = statFields(static_cast<pid_t>(pid));
    if (stat.size() < 2 || stat[0] == "Z" || commandLine(static_cast<pid_t>(pid)) != words) continue;
    if (notChildOf < 0 || std::stoll(stat[1]) != notChildOf) {
      found = static_cast<pid_t>(pid);
      break;
    }
  }
  ::closedir(proc);
  return found;
}

// The guardian of `program`: not the program's child that becomes it and
// ends at once (it bears the same command line for a moment), but the
// process that child forks, which watches.
inline std::optional<pid_t> guardianOf(pid_t program) {
  return processWithCommandLine({"herd-guardian", std::to_string(program)}, program);
}

// Waits for the end of `pid` (true at once when it is gone already).
inline bool awaitEnd(pid_t pid, std::chrono::milliseconds bound) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;
  pollfd ended{fd, POLLIN, 0};
  const bool gone = ::poll(&ended, 1, static_cast<int>(bound.count())) == 1;
  ::close(fd);
  return gone;
}

// The targets of the descriptors of `pid`, by number.
inline std::vector<std::pair<int, std::string>> descriptorTargets(pid_t pid) {
  std::vector<std::pair<int, std::string>> targets;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return targets;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    char target[512] = {};
    const std::string link = folder + "/" + e->d_name;
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0) targets.emplace_back(std::stoi(e->d_name), target);
  }
  ::closedir(d);
  return targets;
}

// The environment of `pid`, one "NAME=VALUE" a string.
inline std::vector<std::string> environmentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::vector<std::string> entries;
  for (std::string entry; std::getline(in, entry, '\0');) entries.push_back(entry);
  return entries;
}

}  // namespace herd::terminal
