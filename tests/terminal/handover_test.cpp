// The hand-over on a real terminal. One that succeeds puts the demo
// main-menu module in the program's place: the same process on the same
// screen, with the keys typed ahead, and the module's end gives the terminal
// back as it was at the front-end's launch. One that fails reports one empty
// line below the last page's reply and gives the terminal back too. The
// module's code part is prepared while the last prompt waits; whatever
// happens to its file meanwhile, Enter starts what the file holds then, or
// reports what the hand-over finds then.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/DemoScreens.hpp"
#include "terminal/PlayerTest.hpp"
#include "terminal/ScratchDirectory.hpp"
#include "unit/ProcessDescriptors.hpp"

namespace herd::terminal {
namespace {

const std::string S = "$ console_player handover";
const std::string P = "Key ENTER to continue";

struct FailingModule {
  const char* name;
  friend void PrintTo(const FailingModule& c, std::ostream* out) { *out << c.name; }
  void (*make)(const std::filesystem::path& file);  // what stands under the module's name
  const char* report;
};

class FailingHandOver : public PlayerTest, public ::testing::WithParamInterface<FailingModule> {};

TEST_P(FailingHandOver, ReportsBelowTheReplyAndGivesTheTerminalBack) {
  ScratchDirectory directory;
  GetParam().make(directory.path() / "MENU.XMN");
  PtyOptions options;
  options.workingDirectory = directory.path().string();
  options.shellText = S + "\r\n";
  play({"handover", "MENU.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  term().writeKeys("1\r");
  ASSERT_TRUE(expectCleanEnd());
  const std::string report = GetParam().report;
  awaitScreen({S, P + "1", "reply 1", "", report}, {6, 1});
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, FailingHandOver,
    ::testing::Values(FailingModule{"Missing", [](const std::filesystem::path&) {}, "Error 53  at pgm-ctr: 4242"},
                      FailingModule{"ADirectory",
                                    [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
                                    "Error 75  at pgm-ctr: 4242"},
                      FailingModule{"ShorterThanAHeader",
                                    [](const std::filesystem::path& file) { std::ofstream(file) << "not a module"; },
                                    "Error 206  at pgm-ctr: 4242"}),
    CaseName());

const std::string kRunDirectory = HERD_RUN_DIRECTORY;

class HandOver : public PlayerTest {};

TEST_F(HandOver, TheModuleTakesOverTheProcessAndGivesTheTerminalBack) {
  PtyOptions options;
  options.workingDirectory = kRunDirectory;
  options.shellText = S + "\r\n";
  play({"handover", "HRDN40MM.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  // "ab" is typed ahead of the module: the front-end may have read it already.
  term().writeKeys("1\rab");
  ASSERT_TRUE(waitShown(demo::kTookOver));
  const std::vector<std::string> menu = demo::menuRows("HRDN40MM.XMN", term().pid(), "");
  ASSERT_TRUE(waitShown(menu.back()));
  expectRows(1, {menu.begin(), menu.begin() + 3});
  EXPECT_EQ(term().row(4).rfind("Keys typed ahead:", 0), 0u) << term().screenDump();
  expectRows(5, {menu.begin() + 4, menu.end()});
  // ps and pgrep know the process by the module's file name.
  std::string comm;
  std::ifstream("/proc/" + std::to_string(term().pid()) + "/comm") >> comm;
  EXPECT_EQ(comm, "HRDN40MM.XMN");
  std::string commandLine;
  std::getline(std::ifstream("/proc/" + std::to_string(term().pid()) + "/cmdline"), commandLine, '\0');
  EXPECT_EQ(commandLine, "HRDN40MM.XMN");
  expectCursor(demo::kCursorRow, 1);
  EXPECT_FALSE(term().cursorVisible());
  term().writeKeys("0");
  ASSERT_TRUE(expectCleanEnd());
  expectCursor(demo::kCursorRow, 1);
  expectTerminalGivenBack();
}

// A program that finds a state named that it cannot take ends before it
// shows anything, and leaves the terminal in line modes, whatever modes the
// front-end that started it had left.
TEST_F(HandOver, ARefusedStateLeavesTheTerminalInLineModes) {
  PtyOptions options;
  options.environment = {"HERD_HANDOVER_FD=0"};
  options.adjustLaunchModes = [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG); };
  play({"handover", "HRDN40MM.XMN"}, options);
  const std::optional<int> status = term().waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
  const termios now = term().currentModes().value;
  EXPECT_EQ(now.c_lflag & (ECHO | ICANON | ISIG), static_cast<tcflag_t>(ECHO | ICANON | ISIG));
}

// The bytes the process has read so far (its rchar), from /proc.
std::uint64_t bytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value)
    if (field == "rchar:") return value;
  return 0;
}

// The demo module with its code part grown by `padding` zero bytes (an ELF
// executable runs the same with bytes after its end), so that loading it
// takes long enough to be caught in the middle.
void writeSlowModule(const std::filesystem::path& from, const std::filesystem::path& to, std::uint32_t padding) {
  std::ifstream in(from, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 128u);
  auto field = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  constexpr std::size_t kCodeSizeField = 20;
  const std::uint32_t codeSize = field(kCodeSizeField);
  ASSERT_GE(bytes.size(), 128u + codeSize) << from << " is shorter than its code part";
  const std::uint32_t grown = codeSize + padding;
  for (std::size_t i = 0; i < 4; ++i) bytes[kCodeSizeField + i] = static_cast<char>((grown >> (8 * i)) & 0xFF);
  bytes.insert(bytes.begin() + 128 + codeSize, padding, '\0');
  std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(HandOver, ABreakMadeDuringTheHandOverEndsTheRunBeforeTheModuleShowsAnything) {
  ScratchDirectory directory;
  constexpr std::uint32_t kPadding = 128u << 20;
  writeSlowModule(std::filesystem::path(kRunDirectory) / "HRDN40MM.XMN", directory.path() / "SLOW.XMN", kPadding);
  PtyOptions options;
  options.workingDirectory = directory.path().string();
  options.shellText = S + "\r\n";
  // Nothing is copied ahead, so the hand-over itself copies the code part.
  play({"handover-unprepared", "SLOW.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  const std::uint64_t before = bytesRead(term().pid());
  term().writeKeys("\r");
  // Once half the code part is read the front-end is inside the hand-over:
  // the reply is taken and the module has not started.
  ASSERT_TRUE(term().pump([&] { return bytesRead(term().pid()) >= before + kPadding / 2; }))
      << "the hand-over never read the module";
  term().writeKeys("\x1c");
  ASSERT_TRUE(expectCleanEnd());
  // The last page's reply line ended (the hand-over began); nothing of the
  // module is on the screen.
  awaitScreen({S, P, "reply 0"}, {4, 1});
  EXPECT_FALSE(term().screenShows("Demo main menu")) << term().screenDump();
  expectTerminalGivenBack();
}

const std::string kModulePacker = HERD_MODULE_PACKER;
const std::string kDemoModule = kRunDirectory + "/HRDN40MM.XMN";
const char* const kDemoLine = demo::kTookOver.c_str();

// How many descriptors of all processes name `mark` (a process that ends
// meanwhile holds none).
int descriptorsOfAllProcessesTo(const std::string& mark) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") == std::string::npos) n += std::max(0, testing::descriptorsOf(pid, mark));
  }
  return n;
}

// A module whose code part is a shell script that prints `line` and ends.
void packScriptModule(const std::filesystem::path& module, const std::string& line) {
  const std::filesystem::path script = module.string() + ".sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '" << line << "\\r\\n'\n";
  const std::string command = kModulePacker + " --code '" + script.string() + "' --output '" + module.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::filesystem::remove(script);
}

class LastPrompt : public PlayerTest {
 protected:
  // The console player's hand-over to `module`, up to its prompt waiting
  // for a key, past the preparing.
  void playToTheWait(const std::filesystem::path& module) {
    PtyOptions options;
    options.workingDirectory = module.parent_path().string();
    options.shellText = S + "\r\n";
    play({"handover", module.filename().string()}, options);
    ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
    ASSERT_TRUE(term().pump([&] { return term().blockedInPoll(); })) << "the prompt never waits";
  }
  ScratchDirectory directory_;
};

TEST_F(LastPrompt, TheCodeCopiedWhileItWaitsIsWhatEnterStarts) {
  const std::filesystem::path module = directory_.path() / "MENU.XMN";
  std::filesystem::copy_file(kDemoModule, module);
  const std::uint64_t codeBytes = std::filesystem::file_size(module) - 128;
  playToTheWait(module);
  const std::uint64_t beforeEnter = bytesRead(term().pid());
  EXPECT_GE(beforeEnter, codeBytes) << "the code part was not copied while the prompt waited";
  term().writeKeys("1\r");
  ASSERT_TRUE(waitShown(kDemoLine));
  EXPECT_LT(bytesRead(term().pid()) - beforeEnter, codeBytes / 2) << "the code part was copied again after Enter";
  term().writeKeys("0");
  ASSERT_TRUE(expectCleanEnd());
}

TEST_F(LastPrompt, AWriterIsNeverKeptWaitingByTheCopyMadeAhead) {
  const std::filesystem::path module = directory_.path() / "MENU.XMN";
  std::filesystem::copy_file(kDemoModule, module);
  playToTheWait(module);
  struct stat st {};
  ASSERT_EQ(::stat(module.c_str(), &st), 0);
  ASSERT_TRUE(testing::leaseListed(st.st_ino)) << "the file copied from is not leased";
  // A writer that does not wait only starts the lease's break.
  EXPECT_EQ(::open(module.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_TRUE(term().pump([&] { return !testing::leaseListed(st.st_ino); }))
      << "the program does not give the lease up";
  const int writer = ::open(module.c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_GE(writer, 0);
  ::close(writer);
  term().writeKeys("1\r");
  EXPECT_TRUE(waitShown(kDemoLine));
}

// The demo module's line as another build of it would show it: the same
// module, the same size and parts, other bytes in its code.
constexpr const char* kOtherDemoLine = "Demo main menu: TOOK OVER the screen";

// Changes the demo module at `module` in place to show kOtherDemoLine.
void makeOtherDemo(const std::filesystem::path& module) {
  std::fstream file(module, std::ios::in | std::ios::out | std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::size_t at = bytes.find(kDemoLine);
  ASSERT_NE(at, std::string::npos) << "the demo module does not hold its line";
  file.seekp(static_cast<std::streamoff>(at));
  file << kOtherDemoLine;
}

void demoModule(const std::filesystem::path& module) { std::filesystem::copy_file(kDemoModule, module); }

// Where kDemoLine lies in the demo module at `module`.
std::size_t demoLineAt(const std::filesystem::path& module) {
  std::ifstream file(module, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return bytes.find(kDemoLine);
}

// A writable shared mapping of the demo module, made and written before the
// program starts: the file stays open for writing through it, and a later
// write through it moves no time stamp (its page is dirty already).
struct DemoMapping {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t lineAt = 0;
};
DemoMapping demoMapping;

void mappedDemoModule(const std::filesystem::path& module) {
  demoModule(module);
  demoMapping.lineAt = demoLineAt(module);
  ASSERT_NE(demoMapping.lineAt, std::string::npos);
  demoMapping.size = std::filesystem::file_size(module);
  const int fd = ::open(module.c_str(), O_RDWR | O_CLOEXEC);
  void* map = ::mmap(nullptr, demoMapping.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(map, MAP_FAILED);
  demoMapping.bytes = static_cast<char*>(map);
  // Dirtied with the byte it holds.
  demoMapping.bytes[demoMapping.lineAt] = kDemoLine[0];
}

void writeThroughTheMapping(const std::filesystem::path&) {
  std::copy_n(kOtherDemoLine, std::strlen(kOtherDemoLine), demoMapping.bytes + demoMapping.lineAt);
  ::munmap(demoMapping.bytes, demoMapping.size);
}

// The same size, and the file's times as they were before.
void makeOtherDemoWithTheTimesPutBack(const std::filesystem::path& module) {
  struct stat st {};
  ASSERT_EQ(::stat(module.c_str(), &st), 0);
  makeOtherDemo(module);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, module.c_str(), times, 0), 0);
}

struct LastPromptChange {
  const char* name;
  friend void PrintTo(const LastPromptChange& c, std::ostream* out) { *out << c.name; }
  void (*before)(const std::filesystem::path& module);  // what stands under the name while the prompt waits
  void (*change)(const std::filesystem::path& module);  // what is done to it before Enter
  const char* shows;  // the module's line that Enter leads to, or else
  const char* report;  // the report that Enter leads to
};

class ChangedAtTheLastPrompt : public LastPrompt, public ::testing::WithParamInterface<LastPromptChange> {};

TEST_P(ChangedAtTheLastPrompt, EnterStartsOrReportsWhatTheFileHoldsThen) {
  const std::filesystem::path module = directory_.path() / "MENU.XMN";
  GetParam().before(module);
  playToTheWait(module);
  GetParam().change(module);
  term().writeKeys("1\r");
  if (GetParam().shows != nullptr) {
    EXPECT_TRUE(waitShown(GetParam().shows));
    return;
  }
  ASSERT_TRUE(expectCleanEnd());
  awaitScreen({S, P + "1", "reply 1", "", GetParam().report}, {6, 1});
}

void nothing(const std::filesystem::path&) {}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAtTheLastPrompt,
    ::testing::Values(
        LastPromptChange{"Removed", demoModule, [](const auto& m) { std::filesystem::remove(m); }, nullptr,
                         "Error 53  at pgm-ctr: 4242"},
        LastPromptChange{"CutShort", demoModule, [](const auto& m) { std::filesystem::resize_file(m, 100); }, nullptr,
                         "Error 206  at pgm-ctr: 4242"},
        LastPromptChange{"ReplacedByAnotherBuild", demoModule,
                         [](const auto& m) {
                           demoModule(m.string() + ".new");
                           makeOtherDemo(m.string() + ".new");
                           std::filesystem::rename(m.string() + ".new", m);
                         },
                         kOtherDemoLine, nullptr},
        LastPromptChange{"RewrittenInPlace", demoModule, makeOtherDemo, kOtherDemoLine, nullptr},
        LastPromptChange{"RewrittenWithItsTimesPutBack", demoModule, makeOtherDemoWithTheTimesPutBack,
                         kOtherDemoLine, nullptr},
        LastPromptChange{"WrittenThroughAMappingMadeBefore", mappedDemoModule, writeThroughTheMapping,
                         kOtherDemoLine, nullptr},
        LastPromptChange{"ReplacedByAScript", demoModule,
                         [](const auto& m) {
                           packScriptModule(m.string() + ".new", "a script module");
                           std::filesystem::rename(m.string() + ".new", m);
                         },
                         "a script module", nullptr},
        // What the preparing met is not reported: Enter meets what is there then.
        LastPromptChange{"MissingUntilEnter", nothing, demoModule, kDemoLine, nullptr},
        LastPromptChange{"NoModuleUntilEnter", [](const auto& m) { std::ofstream(m) << "not a module"; },
                         [](const auto& m) {
                           demoModule(m.string() + ".new");
                           std::filesystem::rename(m.string() + ".new", m);
                         },
                         kDemoLine, nullptr}),
    CaseName());

// An ext2 file system of one-second time stamps (128-byte inodes), made in
// an image and mounted on a loop device for one test, where the machine
// lets the test do that; `reason` says why not otherwise.
class CoarseTimeStampMount {
 public:
  explicit CoarseTimeStampMount(const std::filesystem::path& folder)
      : image_(folder / "ext2.img"), mountPoint_(folder / "ext2") {
    std::filesystem::create_directory(mountPoint_);
    if (!run("truncate -s 32M '" + image_.string() + "'") ||
        !run("mkfs.ext2 -q -F -I 128 '" + image_.string() + "'") ||
        !run("mount -o loop '" + image_.string() + "' '" + mountPoint_.string() + "'"))
      return;
    mounted_ = true;
  }
  ~CoarseTimeStampMount() {
    // Lazily: the program may still have its folder there.
    if (mounted_) run("umount -l '" + mountPoint_.string() + "'");
  }
  CoarseTimeStampMount(const CoarseTimeStampMount&) = delete;
  CoarseTimeStampMount& operator=(const CoarseTimeStampMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const std::filesystem::path& path() const { return mountPoint_; }

 private:
  bool run(const std::string& command) {
    const std::string quiet = command + " 2>&1";
    FILE* out = ::popen(quiet.c_str(), "r");
    std::string said;
    char buffer[256];
    while (out != nullptr && std::fgets(buffer, sizeof buffer, out) != nullptr) said += buffer;
    const int status = out != nullptr ? ::pclose(out) : -1;
    if (status == 0) return true;
    reason_ = "\"" + command + "\" failed: " + said;
    return false;
  }
  std::filesystem::path image_;
  std::filesystem::path mountPoint_;
  bool mounted_ = false;
  std::string reason_;
};

TEST_F(LastPrompt, OnAFileSystemOfCoarseTimeStampsARewriteBeforeEnterIsWhatEnterStarts) {
  CoarseTimeStampMount ext2(directory_.path());
  if (!ext2.mounted()) GTEST_SKIP() << "no file system of coarse time stamps can be made here: " << ext2.reason();
  const std::filesystem::path module = ext2.path() / "MENU.XMN";
  demoModule(module);
  playToTheWait(module);
  EXPECT_GE(bytesRead(term().pid()), std::filesystem::file_size(module) - 128) << "the code part was not copied ahead";
  // Within the second of the copy, most likely: no time stamp shows it.
  makeOtherDemo(module);
  term().writeKeys("1\r");
  EXPECT_TRUE(waitShown(kOtherDemoLine));
}

// Where Enter at the console player's hand-over to `module` leads under a
// limit of `descriptors` open files: "no prompt" when the program ends
// before its prompt, "started" when the module shows its first line, else
// the report under the last page.
std::string enterUnderALimit(const std::string& scenario, int descriptors, const std::filesystem::path& module) {
  PtyOptions options;
  options.workingDirectory = module.parent_path().string();
  options.shellText = S + "\r\n";
  PtyHarness harness(options);
  harness.start("/usr/bin/prlimit",
                {"--nofile=" + std::to_string(descriptors), kConsolePlayer, scenario, module.filename().string()});
  const bool prompted = harness.pump([&] {
    return (harness.cursorVisible() && harness.screenShows(P) && harness.blockedInPoll()) || !harness.running();
  });
  if (!prompted || !harness.running()) return "no prompt";
  harness.writeKeys("1\r");
  harness.pump([&] { return harness.screenShows(kDemoLine) || !harness.running(); });
  if (harness.screenShows(kDemoLine)) return "started";
  harness.waitExit();
  return std::string(withoutTrailingBlanks(harness.row(5)));
}

// The copy prepared while the prompt waits holds descriptors: under a limit
// of open files the hand-over still starts, or reports, what it does when
// nothing was prepared, from the fewest descriptors a prompt runs with on.
TEST_F(LastPrompt, UnderADescriptorLimitEnterLeadsWhereItLeadsWithoutPreparing) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' checks need a pipe of their own, which the limits leave no room for";
  const std::filesystem::path module = directory_.path() / "MENU.XMN";
  demoModule(module);
  int fewest = 3;
  while (fewest < 64 && enterUnderALimit("handover-unprepared", fewest, module) == "no prompt") ++fewest;
  // Up to the fewest descriptors the module starts with.
  std::vector<std::string> unprepared;
  for (int descriptors = fewest; descriptors < fewest + 16 && (unprepared.empty() || unprepared.back() != "started");
       ++descriptors) {
    unprepared.push_back(enterUnderALimit("handover-unprepared", descriptors, module));
    EXPECT_EQ(enterUnderALimit("handover", descriptors, module), unprepared.back())
        << "under a limit of " << descriptors << " descriptors";
  }
  // The limits cover a hand-over that runs out of descriptors and one that does not.
  EXPECT_EQ(unprepared.front(), "Error 67  at pgm-ctr: 4242");
  EXPECT_EQ(unprepared.back(), "started");
}

struct LastPromptEnd {
  const char* name;
  friend void PrintTo(const LastPromptEnd& c, std::ostream* out) { *out << c.name; }
  void (*end)(PtyHarness&);
};

class EndedAtTheLastPrompt : public LastPrompt, public ::testing::WithParamInterface<LastPromptEnd> {};

TEST_P(EndedAtTheLastPrompt, LeavesNothingOfThePreparedModule) {
  // A name of this case's own: no other test's process holds its memfd.
  const std::string name = std::string(GetParam().name) + ".XMN";
  const std::filesystem::path module = directory_.path() / name;
  demoModule(module);
  playToTheWait(module);
  const std::string copy = "memfd:" + name;
  EXPECT_EQ(testing::descriptorsOf(std::to_string(term().pid()), copy), 1) << "the code part was not prepared";
  GetParam().end(term());
  ASSERT_TRUE(expectCleanEnd());
  EXPECT_EQ(descriptorsOfAllProcessesTo(copy), 0) << "a process still holds the prepared copy";
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedAtTheLastPrompt,
                         ::testing::Values(LastPromptEnd{"BreakKey", [](PtyHarness& h) { h.writeKeys("\x1c"); }},
                                           LastPromptEnd{"Terminate", [](PtyHarness& h) { h.kill(SIGTERM); }}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal
