// Putting a module in the process's place. The module here is this test
// binary itself: started with the state variable set, it reports what it
// received on standard output and ends before any test runs.
#include "platform/linux/ModuleExec.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/InheritedState.hpp"

namespace herd {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The descriptors of this process whose target names one of ours (the code
// memfd, the state memfd or the temporary file).
int descriptorsOfOurs() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (dirent* e = ::readdir(d)) {
    char target[256] = {};
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strstr(target, "herd-") != nullptr) ++n;
  }
  ::closedir(d);
  return n;
}

int entriesIn(const char* directory) {
  if (directory == nullptr) return -1;
  const auto it = std::filesystem::directory_iterator(directory);
  return static_cast<int>(std::distance(std::filesystem::begin(it), std::filesystem::end(it)));
}

// The module's side: what it was started with, one "key value" per line.
[[noreturn]] void reportAsModule() {
  sigset_t blocked;
  ::sigprocmask(SIG_SETMASK, nullptr, &blocked);
  std::string state = "refused";
  try {
    if (auto bytes = takeInheritedStateFromEnvironment()) state.assign(bytes->begin(), bytes->end());
  } catch (const std::exception&) {
  }
  char exe[512] = {};
  if (::readlink("/proc/self/exe", exe, sizeof exe - 1) < 0) exe[0] = '?';
  std::string started = exe;
  for (char& c : started)
    if (c == ' ') c = '_';
  std::ostringstream out;
  out << "pid " << ::getpid() << "\n"
      << "exe " << started << "\n"
      << "blocked " << sigismember(&blocked, SIGQUIT) << sigismember(&blocked, SIGINT)
      << sigismember(&blocked, SIGTERM) << sigismember(&blocked, SIGHUP) << "\n"
      << "variable " << (std::getenv(kInheritedStateVariable) != nullptr ? "left" : "gone") << "\n"
      << "ours " << descriptorsOfOurs() << "\n"
      << "tmpdir " << entriesIn(std::getenv("TMPDIR")) << "\n"
      << "marker " << (std::getenv("HERD_EXEC_TEST_MARKER") != nullptr ? std::getenv("HERD_EXEC_TEST_MARKER") : "")
      << "\n"
      << "state " << state;
  const std::string text = out.str();
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) ::_exit(3);
  ::_exit(0);
}

[[maybe_unused]] const bool kStartedAsModule = [] {
  if (std::getenv(kInheritedStateVariable) != nullptr) reportAsModule();
  return false;
}();

Bytes thisExecutable() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct ModuleReport {
  pid_t child = 0;
  std::map<std::string, std::string> fields;
};

// Forks; the child points TMPDIR at an empty directory of its own, sets a
// stale state variable and a marker, and execs `executable` by `route`.
ModuleReport runAsModule(ExecutableRoute route, const Bytes& executable, const Bytes& state,
                         const std::string& temporaryDirectory) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("TMPDIR", temporaryDirectory.c_str(), 1);
    ::setenv(kInheritedStateVariable, "stale", 1);
    ::setenv("HERD_EXEC_TEST_MARKER", "kept", 1);
    const int error = execModuleImage(executable, state, route);
    std::fprintf(stdout, "exec failed %d", error);
    std::fflush(stdout);
    ::_exit(2);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;

  ModuleReport report{child, {}};
  std::istringstream lines(text);
  std::string key;
  while (lines >> key) {
    std::string value;
    if (key == "state") {
      lines.get();
      value.assign(std::istreambuf_iterator<char>(lines), {});
    } else {
      lines >> value;
    }
    report.fields[key] = value;
  }
  return report;
}

class ModuleExecRoute : public ::testing::TestWithParam<ExecutableRoute> {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/herd-exec-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string directory_;
};

TEST_P(ModuleExecRoute, StartsTheModuleInThisProcessWithItsState) {
  Bytes state;
  for (int i = 0; i < 5000; ++i) state.push_back(static_cast<std::uint8_t>('a' + i % 26));
  const ModuleReport report = runAsModule(GetParam(), thisExecutable(), state, directory_);
  auto field = [&report](const char* key) {
    const auto it = report.fields.find(key);
    return it == report.fields.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(field("pid"), std::to_string(report.child)) << "the module runs in the same process";
  EXPECT_EQ(field("state"), std::string(state.begin(), state.end()));
  EXPECT_EQ(field("blocked"), "1111") << "SIGQUIT, SIGINT, SIGTERM, SIGHUP stay blocked until the module unblocks";
  EXPECT_EQ(field("variable"), "gone") << "the module's first step removes it";
  EXPECT_EQ(field("ours"), "0") << "neither the code nor the state descriptor stays open in the module";
  EXPECT_EQ(field("tmpdir"), "0") << "no temporary file is left behind";
  EXPECT_EQ(field("marker"), "kept") << "the environment carries over";
  // A system that forbids executing memfds (vm.memfd_noexec 2) takes the
  // fallback on either route.
  std::string noexec;
  std::ifstream("/proc/sys/vm/memfd_noexec") >> noexec;
  const bool memfd = GetParam() == ExecutableRoute::Memfd && noexec != "2";
  const std::string from = memfd ? "/memfd:herd-module" : directory_ + "/herd-module-";
  EXPECT_EQ(field("exe").rfind(from, 0), 0u) << field("exe") << " is not from " << from;
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, ModuleExecRoute,
                         ::testing::Values(ExecutableRoute::Memfd, ExecutableRoute::TemporaryFile),
                         [](const ::testing::TestParamInfo<ExecutableRoute>& route) {
                           return route.param == ExecutableRoute::Memfd ? std::string("Memfd")
                                                                        : std::string("TemporaryFile");
                         });

TEST_P(ModuleExecRoute, AnImageThatCannotRunComesBackWithTheProcessAsItWas) {
  const std::string previousTmp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", directory_.c_str(), 1);
  sigset_t before;
  ::sigprocmask(SIG_SETMASK, nullptr, &before);

  const std::string text = "this is no executable\n";
  const int error = execModuleImage(Bytes(text.begin(), text.end()), Bytes{1, 2, 3}, GetParam());

  sigset_t after;
  ::sigprocmask(SIG_SETMASK, nullptr, &after);
  if (previousTmp.empty()) {
    ::unsetenv("TMPDIR");
  } else {
    ::setenv("TMPDIR", previousTmp.c_str(), 1);
  }
  EXPECT_EQ(error, ENOEXEC);
  for (int s : {SIGQUIT, SIGINT, SIGTERM, SIGHUP})
    EXPECT_EQ(sigismember(&after, s), sigismember(&before, s)) << "signal " << s << " unblocked again";
  EXPECT_EQ(descriptorsOfOurs(), 0) << "every descriptor made for the exec is closed";
  EXPECT_EQ(entriesIn(directory_.c_str()), 0) << "no temporary file is left behind";
  EXPECT_EQ(std::getenv(kInheritedStateVariable), nullptr) << "this process's environment is untouched";
}

// --- the module's side: taking the state named by the environment

int sealedMemfd(const std::string& content, bool seal = true) {
  const int fd = ::memfd_create("herd-test-state", MFD_ALLOW_SEALING | MFD_CLOEXEC);
  if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) return -1;
  if (seal) ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

enum class Outcome { Nothing, Taken, Refused };

struct TakeCase {
  const char* what;
  // Sets up what the variable names: its value, and the descriptor made (or -1).
  std::function<std::pair<std::string, int>()> name;
  Outcome outcome;
  // A refused descriptor that is not a sealed state is left open as found; a
  // sealed one was handed to this program and is closed.
  bool leftOpen = true;
};

void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.what; }

class TakeInheritedState : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeInheritedState, TakesOnlyASealedStateAndRemovesTheVariable) {
  const auto [value, fd] = GetParam().name();
  ::setenv(kInheritedStateVariable, value.c_str(), 1);
  std::optional<Bytes> taken;
  bool refused = false;
  try {
    taken = takeInheritedStateFromEnvironment();
  } catch (const std::runtime_error& e) {
    refused = true;
    EXPECT_NE(std::string(e.what()).find(kInheritedStateVariable), std::string::npos) << "names what it refused";
  }
  EXPECT_EQ(std::getenv(kInheritedStateVariable), nullptr) << "taken once, whatever it held";
  EXPECT_FALSE(takeInheritedStateFromEnvironment().has_value()) << "a second look finds nothing";
  switch (GetParam().outcome) {
    case Outcome::Taken:
      ASSERT_TRUE(taken.has_value());
      EXPECT_EQ(std::string(taken->begin(), taken->end()), "the state");
      EXPECT_FALSE(isOpen(fd)) << "the state descriptor is closed once read";
      break;
    case Outcome::Refused:
      EXPECT_TRUE(refused);
      if (fd >= 0) {
        EXPECT_EQ(isOpen(fd), GetParam().leftOpen);
      }
      break;
    case Outcome::Nothing:
      EXPECT_FALSE(refused);
      EXPECT_FALSE(taken.has_value());
      break;
  }
  if (fd >= 0 && isOpen(fd)) ::close(fd);
}

std::vector<TakeCase> takeCases() {
  auto number = [](int fd) { return std::make_pair(std::to_string(fd), fd); };
  auto text = [](const char* value) { return [value] { return std::make_pair(std::string(value), -1); }; };
  return {
      {"a sealed state", [=] { return number(sealedMemfd("the state")); }, Outcome::Taken},
      {"an empty value", text(""), Outcome::Refused},
      {"not a number", text("three"), Outcome::Refused},
      {"a sign", text("+3"), Outcome::Refused},
      {"a negative number", text("-3"), Outcome::Refused},
      {"a leading blank", text(" 3"), Outcome::Refused},
      {"a trailing blank", text("3 "), Outcome::Refused},
      {"a leading zero", text("03"), Outcome::Refused},
      {"too many digits", text("99999999999"), Outcome::Refused},
      {"a descriptor not open", text("999999"), Outcome::Refused},
      {"a pipe", [=] { int p[2]; (void)::pipe(p); ::close(p[1]); return number(p[0]); }, Outcome::Refused},
      {"an unsealed file", [=] { return number(sealedMemfd("the state", false)); }, Outcome::Refused},
      {"a sealed file larger than any state",
       [=] {
         const int fd = ::memfd_create("herd-test-state", MFD_ALLOW_SEALING | MFD_CLOEXEC);
         (void)::ftruncate(fd, off_t{1} << 30);
         ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
         return number(fd);
       },
       Outcome::Refused, false},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, TakeInheritedState, ::testing::ValuesIn(takeCases()));

TEST(TakeInheritedStateUnset, IsNothing) {
  ::unsetenv(kInheritedStateVariable);
  EXPECT_FALSE(takeInheritedStateFromEnvironment().has_value());
}

}  // namespace
}  // namespace herd
