// Putting a module in the process's place. The module here is this test
// binary itself, copied from an in-memory module file: started with the
// state variable set, it reports what it received on standard output and
// ends before any test runs.
#include "platform/linux/ModuleExec.hpp"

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
#include <utility>
#include <vector>

#include "CaseNames.hpp"
#include "platform/linux/InheritedDescriptors.hpp"
#include "platform/linux/Signals.hpp"
#include "run/InheritedState.hpp"
#include "unit/MemoryModuleFile.hpp"
#include "unit/ProcessDescriptors.hpp"

namespace herd {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::MemoryFolder;
using testing::MemoryModuleFile;
using testing::descriptorsOf;

// The name the module file has in these tests.
constexpr const char* kModuleName = "MENU.TBC";

// The descriptors of this process that are ours: the code memfd (named
// after the module), the state memfd, or the temporary file.
int descriptorsOfOurs() {
  // The three counts are added, so a descriptor that matches two of the names counts twice. The
  // tests compare the sum with 0 only, where this makes no difference.
  const char* tmp = std::getenv("TMPDIR");
  return descriptorsOf("self", "herd-") + descriptorsOf("self", kModuleName) +
         (tmp != nullptr ? descriptorsOf("self", tmp) : 0);
}

// Gives -1 for no directory at all, so an unset TMPDIR in the module cannot pass for an empty
// folder. The iterator skips the dot entries, so 0 means really empty, and it throws when the
// folder cannot be opened.
int entriesIn(const char* directory) {
  if (directory == nullptr) return -1;
  const auto it = std::filesystem::directory_iterator(directory);
  return static_cast<int>(std::distance(std::filesystem::begin(it), std::filesystem::end(it)));
}

// The module's side: what it was started with, one "key value" per line.
[[noreturn]] void reportAsModule() {
  // With no new set given, sigprocmask only reads the mask. A mask survives an exec, so this is
  // what the starting process had blocked.
  sigset_t blocked;
  ::sigprocmask(SIG_SETMASK, nullptr, &blocked);
  // Stays "refused" when no state was named or the state was turned down; the comparison with the
  // expected bytes then fails with a word that tells why.
  std::string state = "refused";
  // Must come before the report is put together: taking the state removes the variable and closes
  // its descriptor, and the "variable" and "ours" lines below report on just that.
  if (const HandedState taken = takeInheritedStateFromEnvironment(); taken.named && taken.refusal.empty())
    state.assign(taken.bytes.begin(), taken.bytes.end());
  // readlink writes no terminating zero. The zeroed array and the one byte held back keep the path
  // a proper string even when it is cut.
  char exe[512] = {};
  if (::readlink("/proc/self/exe", exe, sizeof exe - 1) < 0) exe[0] = '?';
  std::string started = exe;
  // The parent reads a value up to the next blank, and the link of an unlinked file ends in "
  // (deleted)". So "/memfd:MENU.TBC (deleted)" is sent as "/memfd:MENU.TBC_(deleted)".
  for (char& c : started)
    if (c == ' ') c = '_';
  std::string comm;
  std::ifstream("/proc/self/comm") >> comm;
  // Each line before the state must be a key and one word without blanks, as runAsModule reads
  // them in pairs. The state goes last, with no newline added, because it is read raw up to the
  // end of the output.
  std::ostringstream out;
  out << "pid " << ::getpid() << "\n"
      << "exe " << started << "\n"
      << "argv0 " << program_invocation_name << "\n"
      << "comm " << comm << "\n"
      << "blocked " << sigismember(&blocked, SIGQUIT) << sigismember(&blocked, SIGINT)
      << sigismember(&blocked, SIGTERM) << sigismember(&blocked, SIGHUP) << "\n"
      << "variable " << (std::getenv(kInheritedStateVariable) != nullptr ? "left" : "gone") << "\n"
      << "ours " << descriptorsOfOurs() << "\n"
      << "tmpdir " << entriesIn(std::getenv("TMPDIR")) << "\n"
      << "marker " << (std::getenv("HERD_EXEC_TEST_MARKER") != nullptr ? std::getenv("HERD_EXEC_TEST_MARKER") : "")
      << "\n"
      << "state " << state;
  const std::string text = out.str();
  // The state alone can be 75003 bytes, more than a pipe holds by default, so this write may block
  // until the parent drains it. _exit flushes no stdio buffers, which loses nothing here since the
  // text goes straight to the descriptor.
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) ::_exit(3);
  ::_exit(0);
}

// The initialiser runs while the binary starts, before main, so a copy started as a module reports
// and ends without reaching the test runner. In an ordinary run the variable is unset and this is
// just false. Tests that set the variable later are not affected, since it is looked at once.
[[maybe_unused]] const bool kStartedAsModule = [] {
  if (std::getenv(kInheritedStateVariable) != nullptr) reportAsModule();
  return false;
}();

// The bytes of the running binary, read through its /proc link so that neither its path nor the
// current folder matters. They serve as the code part of a module that can really be executed.
Bytes thisExecutable() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What runAsModule brings back: the pid fork returned, which an exec does not change and which can
// therefore be compared with the "pid" the module reports, and the reported values by key.
struct ModuleReport {
  pid_t child = 0;
  std::map<std::string, std::string> fields;
};

// A module file that passes every call on to `Inner` (a file, or a reference
// to one) but the copy, which each fake makes its own.
template <class Inner>
class ForwardingFile : public CopyableModuleFile {
 public:
  // Takes whatever `Inner` is built from: a MemoryFolder for a file held by value, or the file
  // itself when `Inner` is a reference.
  template <class Argument>
  explicit ForwardingFile(Argument&& argument) : inner_(std::forward<Argument>(argument)) {}
  int open(const std::string& name) override { return inner_.open(name); }
  int openWatched(const std::string& name) override { return inner_.openWatched(name); }
  bool unchangedSinceOpened() const override { return inner_.unchangedSinceOpened(); }
  FileKey key() const override { return inner_.key(); }
  std::uint64_t size() const override { return inner_.size(); }
  ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override { return inner_.readAt(offset, into); }
  int close() override { return inner_.close(); }

 protected:
  // When `Inner` is a reference, the file belongs to the caller and must outlive this object.
  Inner inner_;
};

// An in-memory module file the exec copies from, through a buffer.
class CopyableMemoryFile final : public ForwardingFile<MemoryModuleFile> {
 public:
  explicit CopyableMemoryFile(MemoryFolder& folder) : ForwardingFile(folder) {}
  ReadResult copyTo(std::uint64_t offset, std::uint64_t length, int to) override {
    // Holds the whole requested length at once. The read may give fewer bytes, and only those it
    // gave are written on and reported.
    Bytes bytes(length);
    const ReadResult read = inner_.readAt(offset, bytes);
    if (read.error != 0) return read;
    if (::write(to, bytes.data(), read.bytes) != static_cast<ssize_t>(read.bytes)) return {0, errno};
    return read;
  }
};

// A module file of `code`, `data` and `constants`, one after the other, and
// the start that hands them over with `stateHead`.
struct ModuleInMemory {
  MemoryFolder folder;
  ModuleStart start;
};

// The offsets follow from the sizes: with 100 bytes of code, 70000 of data and 3 of constants, the
// data part starts at 100 and the constants part at 70100. The loop must append the parts in that
// same order, or the offsets point into the wrong part. The state's head is not in the file; it
// travels in the start.
ModuleInMemory moduleInMemory(const Bytes& code, const Bytes& stateHead, const Bytes& data, const Bytes& constants) {
  ModuleInMemory m;
  Bytes& file = m.folder.files[kModuleName];
  for (const Bytes* part : {&code, &data, &constants}) file.insert(file.end(), part->begin(), part->end());
  m.start.name = kModuleName;
  m.start.code = FilePart{0, code.size(), kErrorPartShort};
  m.start.stateHead = stateHead;
  m.start.data = FilePart{code.size(), data.size(), kErrorPartShort};
  m.start.constants = FilePart{code.size() + data.size(), constants.size(), kErrorNotAModule};
  return m;
}

// Forks; the child points TMPDIR at an empty directory of its own, sets a
// stale state variable and a marker, and execs the module by `route`, its
// state in a descriptor made ahead when `stateMadeAhead`.
ModuleReport runAsModule(ExecutableRoute route, ModuleInMemory& module, const std::string& temporaryDirectory,
                         bool stateMadeAhead = false) {
  // The module's standard output comes back through this pipe. The read loop ends only when no
  // write end is left open, which is why the parent closes its own before reading and the child
  // keeps none but its standard output.
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  // Every path in the child has to end in _exit, or a second copy of the test runner would go on
  // with the remaining tests. The status tells where it stopped: 4 the module file, 5 the state
  // descriptor, 2 an exec that came back, 3 the module's own report. "stale" is no descriptor
  // number, so a module that still received it would report its state as refused.
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("TMPDIR", temporaryDirectory.c_str(), 1);
    ::setenv(kInheritedStateVariable, "stale", 1);
    ::setenv("HERD_EXEC_TEST_MARKER", "kept", 1);
    // As the hand-over does: the break signals held across the exec.
    const sigset_t breaks = breakSignalSet();
    ::sigprocmask(SIG_BLOCK, &breaks, nullptr);
    CopyableMemoryFile file(module.folder);
    if (file.open(kModuleName) != 0) ::_exit(4);
    // An invalid descriptor leaves it to the exec to make one. Either way ownership moves into the
    // call below.
    FileDescriptor state = stateMadeAhead ? prepareStateDescriptor() : FileDescriptor();
    if (stateMadeAhead && !state.valid()) ::_exit(5);
    // Comes back only on failure; on success the module has taken over the process and nothing
    // below runs.
    const std::uint16_t error = execModuleImage(file, module.start, route, {}, std::move(state));
    // Goes down the same pipe, so the parent shows it as the message of its failed status check.
    // The flush is needed because _exit would drop the buffered text.
    std::fprintf(stdout, "exec failed %d", error);
    std::fflush(stdout);
    ::_exit(2);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  // Reads to the end of the output before waiting for the child. The other way round, a child
  // blocked on a full pipe would never end and the wait would not return. An interrupted read is
  // tried again; any other error ends the loop with what has come so far.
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
  // Takes pairs of words until "state". There the one blank after the key is dropped and
  // everything left, newlines included, is the value. A script's "script /dev/fd/5 state " and
  // newline thus gives script = /dev/fd/5 and a state of one newline.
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

// Runs each test once per route, with a fresh empty folder as the place for temporary files, so
// that whatever an exec leaves there can be counted.
class ModuleExecRoute : public ::testing::TestWithParam<ExecutableRoute> {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one. mkdtemp overwrites the six X in place, so the
    // string itself becomes the folder's name.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/herd-exec-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string directory_;
};

TEST_P(ModuleExecRoute, StartsTheModuleInThisProcessWithItsState) {
  // Letters in a cycle of 26 make a lost or shifted piece of the head visible. The head ends in
  // 'h', the data is all 'D' and the constants are "CON", so the borders between the parts can be
  // told apart as well.
  Bytes head;
  for (int i = 0; i < 5000; ++i) head.push_back(static_cast<std::uint8_t>('a' + i % 26));
  const Bytes data(70000, 'D');
  const Bytes constants{'C', 'O', 'N'};
  ModuleInMemory module = moduleInMemory(thisExecutable(), head, data, constants);
  // The state's descriptor made by the exec, and the empty one made ahead
  // of it, which the exec fills and lets through.
  for (const bool stateMadeAhead : {false, true}) {
    SCOPED_TRACE(stateMadeAhead ? "state descriptor made ahead" : "state descriptor made by the exec");
    const ModuleReport report = runAsModule(GetParam(), module, directory_, stateMadeAhead);
    // A key the module did not report reads as "(none)", so a missing line fails its own
    // comparison instead of throwing out of the test.
    auto field = [&report](const char* key) {
      const auto it = report.fields.find(key);
      return it == report.fields.end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(field("pid"), std::to_string(report.child)) << "the module runs in the same process";
    EXPECT_EQ(field("state"), std::string(head.begin(), head.end()) + std::string(data.begin(), data.end()) + "CON")
        << "the state's head, then the data and constants parts as they lie in the file";
    EXPECT_EQ(field("blocked"), "1111") << "SIGQUIT, SIGINT, SIGTERM, SIGHUP stay blocked until the module unblocks";
    EXPECT_EQ(field("variable"), "gone") << "the module's first step removes it";
    EXPECT_EQ(field("ours"), "0") << "neither the code nor the state descriptor stays open in the module";
    EXPECT_EQ(field("tmpdir"), "0") << "no temporary file is left behind";
    EXPECT_EQ(field("marker"), "kept") << "the environment carries over";
    EXPECT_EQ(field("argv0"), kModuleName) << "the module is started by its file's name";
    // A system that forbids executing memfds (vm.memfd_noexec 2) takes the
    // fallback on either route.
    std::string noexec;
    // Where the kernel has no such setting the file cannot be read and the string stays empty;
    // that is not "2", so the memfd route is expected to hold.
    std::ifstream("/proc/sys/vm/memfd_noexec") >> noexec;
    const bool memfd = GetParam() == ExecutableRoute::Memfd && noexec != "2";
    // The /proc link of a temporary file that never had a name shows its folder, then "/#" and a
    // number. Only the start is compared, since the number and the " (deleted)" after it vary.
    const std::string from = memfd ? std::string("/memfd:") + kModuleName : directory_ + "/#";
    EXPECT_EQ(field("exe").rfind(from, 0), 0u) << field("exe") << " is not from " << from;
    if (memfd) {
      // The kernel keeps 15 characters of a process name. "memfd:MENU.TBC" has 14 and fits whole;
      // the cut matters once kModuleName grows by two or more.
      EXPECT_EQ(field("comm"), (std::string("memfd:") + kModuleName).substr(0, 15)) << "the process is named by its memfd";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, ModuleExecRoute,
                         ::testing::Values(ExecutableRoute::Memfd, ExecutableRoute::TemporaryFile),
                         [](const ::testing::TestParamInfo<ExecutableRoute>& route) {
                           // The result becomes part of the test's name, where gtest accepts only
                           // letters, digits and underscores.
                           return route.param == ExecutableRoute::Memfd ? std::string("Memfd")
                                                                        : std::string("TemporaryFile");
                         });

// The exec is called in the test process itself, without a fork, so that the process can be
// examined afterwards. That works only because the image cannot run: one that could would replace
// the test runner.
TEST_P(ModuleExecRoute, AnImageThatCannotRunComesBackWithTheProcessAsItWas) {
  // Copied into a string because setenv may invalidate the pointer getenv gave. Empty stands for
  // unset, and the variable is then removed again below.
  const std::string previousTmp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", directory_.c_str(), 1);
  sigset_t before;
  ::sigprocmask(SIG_SETMASK, nullptr, &before);

  // Has neither an executable's header nor a "#!" line, so the kernel turns it down with ENOEXEC,
  // after the code has been copied and everything for the exec made ready.
  const std::string text = "this is no executable\n";
  ModuleInMemory module = moduleInMemory(Bytes(text.begin(), text.end()), Bytes{1, 2, 3}, {}, {});
  CopyableMemoryFile file(module.folder);
  ASSERT_EQ(file.open(kModuleName), 0);
  const std::uint16_t error = execModuleImage(file, module.start, GetParam());

  sigset_t after;
  ::sigprocmask(SIG_SETMASK, nullptr, &after);
  if (previousTmp.empty()) {
    ::unsetenv("TMPDIR");
  } else {
    ::setenv("TMPDIR", previousTmp.c_str(), 1);
  }
  EXPECT_EQ(error, fileErrorNumber(ENOEXEC));
  EXPECT_EQ(module.folder.openFiles, 0) << "the module file is closed";
  for (int s : {SIGQUIT, SIGINT, SIGTERM, SIGHUP})
    EXPECT_EQ(sigismember(&after, s), sigismember(&before, s)) << "signal " << s << " unblocked again";
  EXPECT_EQ(descriptorsOfOurs(), 0) << "every descriptor made for the exec is closed";
  EXPECT_EQ(entriesIn(directory_.c_str()), 0) << "no temporary file is left behind";
  EXPECT_EQ(std::getenv(kInheritedStateVariable), nullptr) << "this process's environment is untouched";
}

TEST_P(ModuleExecRoute, AScriptRunsWithItsInterpreter) {
  // $0 is the path the interpreter was given for the script. The ${...:+named} part prints "named"
  // only if the variable is set and not empty, so a leftover "stale" from runAsModule would show
  // too.
  const std::string script = "#!/bin/sh\necho \"script $0 state ${HERD_HANDOVER_FD:+named}\"\n";
  ModuleInMemory module = moduleInMemory(Bytes(script.begin(), script.end()), Bytes{1, 2, 3}, {}, {});
  module.start.kind = CodeKind::Script;
  const ModuleReport report = runAsModule(GetParam(), module, directory_);
  const auto it = report.fields.find("script");
  ASSERT_NE(it, report.fields.end()) << "the script did not run";
  EXPECT_EQ(it->second.rfind("/dev/fd/", 0), 0u) << "the interpreter reads the script through its descriptor";
  EXPECT_EQ(report.fields.at("state"), "\n") << "a script is handed no state, nor a variable naming one";
}

// A module file whose copies stop half-way until the process is killed: the
// moment a kill during the copy meets.
class StalledModuleFile final : public ForwardingFile<CopyableModuleFile&> {
 public:
  StalledModuleFile(CopyableModuleFile& file, int tell) : ForwardingFile(file), tell_(tell) {}
  ReadResult copyTo(std::uint64_t offset, std::uint64_t length, int to) override {
    // Half is written before the parent is told, so the kill meets a destination that already
    // holds part of the image. pause returns after a handled signal, hence the loop around it.
    const ReadResult half = inner_.copyTo(offset, length / 2, to);
    if (length > 1000 && ::write(tell_, "c", 1) == 1)
      for (;;) ::pause();
    return half;
  }

 private:
  int tell_;
};

TEST_P(ModuleExecRoute, AKillDuringTheCopyLeavesNothingBehind) {
  ModuleInMemory module = moduleInMemory(thisExecutable(), Bytes{1, 2, 3}, {}, {});
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(told[0]);
    ::setenv("TMPDIR", directory_.c_str(), 1);
    CopyableMemoryFile memory(module.folder);
    StalledModuleFile file(memory, told[1]);
    if (file.open(kModuleName) != 0) ::_exit(4);
    execModuleImage(file, module.start, GetParam());
    ::_exit(2);
  }
  ::close(told[1]);
  char c = 0;
  // A child that ends without a word closes the last write end, so the read gives 0 and the test
  // fails instead of hanging. The kill and the wait come before the assertion, so no child is left
  // over either way.
  const bool copying = ::read(told[0], &c, 1) == 1;
  ::close(told[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(copying) << "the copy never began";
  // Shows that the child was still in the copy and did not end by itself. SIGKILL cannot be
  // caught, so none of its cleanup ran, and the folder is empty only if the file had no name there
  // while it was being filled.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(entriesIn(directory_.c_str()), 0) << "a file was left in the temporary folder";
}

// Where memfds may not be executed and no file can be made in the temporary
// folder, the refusal of the memfd is what the user is told: access denied.
TEST(ModuleExecFallback, WithNoUsableTemporaryFolderTheRefusalStands) {
  // Two ways for a folder to be unusable: one that does not exist, and a path that is a file and
  // not a folder.
  for (const char* folder : {"/nonexistent-herd-folder", "/proc/self/status"}) {
    const std::string previousTmp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", folder, 1);
    ModuleInMemory module = moduleInMemory(thisExecutable(), Bytes{1, 2, 3}, {}, {});
    CopyableMemoryFile file(module.folder);
    ASSERT_EQ(file.open(kModuleName), 0);
    const std::uint16_t error = execModuleImage(file, module.start, ExecutableRoute::TemporaryFile);
    if (previousTmp.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", previousTmp.c_str(), 1);
    }
    EXPECT_EQ(error, 75) << folder;
    EXPECT_EQ(module.folder.openFiles, 0);
  }
}

// --- the module's side: taking the state named by the environment

int sealedMemfd(const std::string& content, bool seal = true) {
  // Sealing has to be allowed when the memfd is made; otherwise adding seals is refused later. The
  // content is written first because the write seal forbids it afterwards. That leaves the file
  // offset at the end, so a reader must start from offset 0 by itself.
  const int fd = ::memfd_create("herd-test-state", MFD_ALLOW_SEALING | MFD_CLOEXEC);
  if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) return -1;
  if (seal) ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

// F_GETFD changes nothing and fails for a number that is not an open descriptor.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

enum class Outcome { Nothing, Taken, Refused };

// The value and descriptor come from a function, so the descriptor is made when its test runs and
// not when the table is built, before any test.
struct TakeCase {
  const char* what;
  // Sets up what the variable names: its value, and the descriptor made (or -1).
  std::function<std::pair<std::string, int>()> name;
  Outcome outcome;
  // A refused descriptor that is not a sealed state is left open as found; a
  // sealed one was handed to this program and is closed.
  bool leftOpen = true;
};

// Without this, gtest would print the raw bytes of the case in its messages.
void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.what; }

class TakeInheritedState : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeInheritedState, TakesOnlyASealedStateAndRemovesTheVariable) {
  const auto [value, fd] = GetParam().name();
  ::setenv(kInheritedStateVariable, value.c_str(), 1);
  const HandedState taken = takeInheritedStateFromEnvironment();
  const bool refused = !taken.refusal.empty();
  if (refused) {
    EXPECT_NE(taken.refusal.find(kInheritedStateVariable), std::string::npos) << "names what it refused";
  }
  EXPECT_EQ(std::getenv(kInheritedStateVariable), nullptr) << "taken once, whatever it held";
  EXPECT_FALSE(takeInheritedStateFromEnvironment().named) << "a second look finds nothing";
  switch (GetParam().outcome) {
    case Outcome::Taken:
      ASSERT_TRUE(taken.named && !refused) << taken.refusal;
      EXPECT_EQ(std::string(taken.bytes.begin(), taken.bytes.end()), "the state");
      EXPECT_FALSE(isOpen(fd)) << "the state descriptor is closed once read";
      break;
    case Outcome::Refused:
      EXPECT_TRUE(refused);
      // The cases that are only text make no descriptor and carry -1, so there is nothing to look
      // at.
      if (fd >= 0) {
        EXPECT_EQ(isOpen(fd), GetParam().leftOpen);
      }
      break;
    case Outcome::Nothing:
      EXPECT_FALSE(refused);
      EXPECT_FALSE(taken.named);
      break;
  }
  // Closes what a refusal left open, so that no descriptor made here is carried into the tests
  // that count the process's own.
  if (fd >= 0 && isOpen(fd)) ::close(fd);
}

// The helpers are captured by value because the table's functions run long after this one has
// returned. The pointers kept by `text` stay valid because they are string literals.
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
         // One GiB in size but sparse, so no memory is filled for it. It carries the same seals as
         // a good state, which leaves its size as the reason for the refusal, and as a sealed file
         // it is expected to be closed.
         const int fd = ::memfd_create("herd-test-state", MFD_ALLOW_SEALING | MFD_CLOEXEC);
         (void)::ftruncate(fd, off_t{1} << 30);
         ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
         return number(fd);
       },
       Outcome::Refused, false},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, TakeInheritedState, ::testing::ValuesIn(takeCases()),
    herd::test::CaseNamedBy<&TakeCase::what>());

TEST(TakeInheritedStateUnset, IsNothing) {
  ::unsetenv(kInheritedStateVariable);
  // Unset is the ordinary start of a program and no error, unlike the empty value in the table
  // above, which is refused.
  const HandedState taken = takeInheritedStateFromEnvironment();
  EXPECT_FALSE(taken.named);
  EXPECT_TRUE(taken.refusal.empty());
}

}  // namespace
}  // namespace herd
