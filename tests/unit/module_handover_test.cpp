// The hand-over from the last page to the main-menu module, on module files
// that each case builds in a fresh directory: every check failing in turn,
// in its order, with exactly the report line the user sees; and the modules
// that start, with what they inherit.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "run/InheritedState.hpp"
#include "run/ModuleHeader.hpp"
#include "run/Runtime.hpp"
#include "unit/FakePlatform.hpp"

namespace herd {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakePlatform;
using testing::ModuleStarted;
using testing::ProcessExit;

// What the program holds in every case, so that the memory checks have a
// known bound.
constexpr std::uint64_t kHeld = 1024 * 1024;

struct Parts {
  Bytes code{0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 'c', 'o', 'd', 'e', 0, 0, 0, 0};
  Bytes data{'d', 'a', 't', 'a', 0};
  Bytes constants{'K', 'O', 'N', 'S'};
  std::uint32_t relocationCount = 2;
  // The list as it stands in the file: two entries, the file ending inside
  // the list's only unit.
  Bytes relocationList{1, 0, 0, 2, 0, 0};
};

// A module file: the header with the sizes of `parts`, changed by `tweak`
// (which may make it lie), then the parts.
Bytes moduleFile(const std::function<void(ModuleHeader&)>& tweak = {}, const Parts& parts = {}) {
  ModuleHeader h;
  h.codeSize = static_cast<std::uint32_t>(parts.code.size());
  h.dataSize = static_cast<std::uint32_t>(parts.data.size());
  h.constantsSize = static_cast<std::uint32_t>(parts.constants.size());
  h.relocationCount = parts.relocationCount;
  h.memoryNeeded = 64 * 1024;
  if (tweak) tweak(h);
  const ModuleHeaderBytes header = serializeModuleHeader(h);
  Bytes file(header.begin(), header.end());
  for (const Bytes* part : {&parts.code, &parts.data, &parts.constants, &parts.relocationList})
    file.insert(file.end(), part->begin(), part->end());
  return file;
}

Bytes withParts(const std::function<void(Parts&)>& change, const std::function<void(ModuleHeader&)>& tweak = {}) {
  Parts parts;
  change(parts);
  return moduleFile(tweak, parts);
}

// A program file of the front-ends' own kind: the header length in
// paragraphs at offset 8, the module place word at 16 * paragraphs + 0xBA,
// and `module` at `moduleAt`.
Bytes programFile(std::uint16_t paragraphs, std::uint16_t place, std::size_t moduleAt, const Bytes& module) {
  Bytes file(std::max<std::size_t>(moduleAt + module.size(), 16u * paragraphs + 0xBC), 0x90);
  file[0] = 'M';
  file[1] = 'Z';
  file[8] = static_cast<std::uint8_t>(paragraphs);
  file[9] = static_cast<std::uint8_t>(paragraphs >> 8);
  const std::size_t placeAt = 16u * paragraphs + 0xBA;
  file[placeAt] = static_cast<std::uint8_t>(place);
  file[placeAt + 1] = static_cast<std::uint8_t>(place >> 8);
  std::copy(module.begin(), module.end(), file.begin() + static_cast<std::ptrdiff_t>(moduleAt));
  return file;
}

void writeFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << name;
}

std::function<void()> file(std::string name, Bytes bytes) {
  return [name = std::move(name), bytes = std::move(bytes)] { writeFile(name, bytes); };
}
std::function<void()> headerModule(const std::function<void(ModuleHeader&)>& tweak = {}) {
  return file("HRNT40MM.TBC", moduleFile(tweak));
}

struct HandOverCase {
  const char* what;
  std::function<void()> make;  // fills the current directory
  std::string report;          // the report line; empty when the module starts
  std::string name = "HRNT40MM.TBC";
  std::uint32_t position = 1106;
  std::vector<std::string> env = {};
  int execResult = 0;
  Parts expected = {};  // what a module that starts is given
  std::uint16_t moduleFlags = kFlagBreakHonoured;
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.what; }

int openDescriptors() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (::readdir(d) != nullptr) ++n;
  ::closedir(d);
  return n;
}

class ModuleHandOverTest : public ::testing::TestWithParam<HandOverCase> {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/herd-handover-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  std::string rowText(int row, int fromColumn, int toColumn) {
    std::string text;
    for (int c = fromColumn; c <= toColumn; ++c) text += static_cast<char>(runtime.console().cell(row, c).character);
    return text;
  }

  FakePlatform platform;
  Runtime runtime{platform, ProgramIdentity{}};

 private:
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

TEST_P(ModuleHandOverTest, ReportsOrStartsTheModule) {
  const HandOverCase& c = GetParam();
  c.make();
  platform.env = c.env;
  platform.memoryLimit = kHeld;
  platform.execResult = c.execResult;
  runtime.startUp();
  ASSERT_EQ(runtime.memoryHeld(), kHeld);
  // The last page's prompt line with its reply, ended, as the runner leaves it.
  runtime.console().putText("Key ENTER to continue 7");
  runtime.console().endLine();
  const ConsoleState lastPage = runtime.console().state();
  // Keys typed ahead, one of them still a partial sequence; a break made
  // during the last reply's line end.
  platform.pendingKeys.partialSequence = "\x1b[";
  platform.typeText("m1");
  platform.typeKey(kEnterKey);
  runtime.state().breakRequest.store(true);
  const int descriptorsBefore = openDescriptors();

  try {
    runtime.handOver(c.name, c.position);
    FAIL() << "the hand-over returned";
  } catch (const ProcessExit& exit) {
    ASSERT_FALSE(c.report.empty()) << "the run ended instead of starting the module";
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(platform.breakSignalsHeld) << "a failed exec gives the break signals back";
    const int row = runtime.console().row();
    const int column = runtime.console().column();
    EXPECT_EQ(row, lastPage.row + 1) << "one empty line above the report";
    EXPECT_EQ(rowText(row, 1, column - 1), c.report);
    EXPECT_EQ(rowText(row, column, kMaxColumns), std::string(kMaxColumns - column + 1, ' '));
    for (int r = 1; r <= kRows; ++r) {
      if (r == row) continue;
      EXPECT_EQ(runtime.console().state().cells[r - 1], lastPage.cells[r - 1]) << "row " << r;
    }
  } catch (const ModuleStarted& started) {
    ASSERT_TRUE(c.report.empty()) << "the module started instead of " << c.report;
    const Parts& parts = c.expected;
    EXPECT_EQ(started.executable, parts.code);
    const auto state = decodeInheritedState(started.state);
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->run.handOverStart);
    EXPECT_TRUE(state->run.breakRequest) << "a pending break is honoured at the module's start";
    EXPECT_EQ(state->run.startDisplayMode, 80);
    EXPECT_EQ(state->moduleFlags, c.moduleFlags);
    EXPECT_EQ(state->memoryHeld, kHeld);
    EXPECT_EQ(state->coprocessorInUse, c.env.empty());
    EXPECT_EQ(state->console, lastPage) << "the module continues the screen as the last page left it";
    EXPECT_EQ(state->launchTerminalState, platform.launchStateBytes);
    const KeyboardState typed{{characterKey('m'), characterKey('1'), kEnterKey}, "\x1b["};
    EXPECT_EQ(state->keys, typed);
    EXPECT_EQ(state->parts.data, parts.data);
    EXPECT_EQ(state->parts.constants, parts.constants);
    EXPECT_GE(platform.flushes, 1) << "the screen is written out before the exec";
    EXPECT_TRUE(platform.breakSignalsHeldAtExec) << "a break made during the exec would be lost";
  }
  EXPECT_EQ(openDescriptors(), descriptorsBefore) << "the module file is closed on every road";
}

const Bytes kGood = moduleFile();

std::vector<HandOverCase> cases() {
  return {
      // The module starts.
      {"a good module", headerModule(), ""},
      {"the bare name opens the .TBC file", headerModule(), "", "HRNT40MM"},
      {"an empty name opens .TBC", file(".TBC", kGood), "", ""},
      {"a name with a path", [] { ::mkdir("mods", 0755); writeFile("mods/MENU.TBC", kGood); }, "", "mods/MENU"},
      {"bit 15 while a coprocessor is in use", headerModule([](auto& h) { h.flags |= kFlagNeedsCoprocessor; }), "",
       "HRNT40MM.TBC", 1106, {}, 0, {}, kFlagBreakHonoured | kFlagNeedsCoprocessor},
      {"bit 14 clear", headerModule([](auto& h) { h.flags = 0; }), "", "HRNT40MM.TBC", 1106, {}, 0, {}, 0},
      {"the memory needed is all that is held", headerModule([](auto& h) { h.memoryNeeded = kHeld; h.relocationCount = 0; }),
       ""},
      {"the relocation list fills what is left", headerModule([](auto& h) { h.memoryNeeded = kHeld - 16; }), ""},
      {"the relocation list padded to its whole unit",
       file("HRNT40MM.TBC", withParts([](Parts& p) { p.relocationList.resize(16, 0xEE); })), ""},
      {"a program file", file("HRNT40MM.TBC", programFile(4, 0x84 + 20, 64 + 320, kGood)), ""},
      {"a program file whose place wraps past 64 KiB",
       file("HRNT40MM.TBC", programFile(2, 0x84 + 4096 + 30, 512, kGood)), ""},
      {"a program file whose place lies below its image",
       file("HRNT40MM.TBC", programFile(16, 0x84 - 4, 256 - 64, kGood)), ""},

      // The file cannot be opened.
      {"a missing file", [] {}, "Error 53  at pgm-ctr: 1106 "},
      {"the bare name of herdan's module", file("HRDN40MM.XMN", kGood), "Error 53  at pgm-ctr: 1106 ", "HRDN40MM"},
      {"a missing directory in the name", [] {}, "Error 76  at pgm-ctr: 1106 ", "NODIR/HRNT40MM.TBC"},
      {"a file where a directory should be", file("NODIR", kGood), "Error 76  at pgm-ctr: 1106 ",
       "NODIR/HRNT40MM.TBC"},
      {"a directory named like the module", [] { ::mkdir("HRNT40MM.TBC", 0755); }, "Error 75  at pgm-ctr: 1106 "},
      {"a FIFO named like the module", [] { ::mkfifo("HRNT40MM.TBC", 0644); }, "Error 75  at pgm-ctr: 1106 "},

      // The header checks, each failing in turn, and in their order.
      {"fewer than 128 bytes", file("HRNT40MM.TBC", Bytes(kGood.begin(), kGood.begin() + 127)),
       "Error 206  at pgm-ctr: 1106 "},
      {"a short text file", file("HRNT40MM.TBC", Bytes{'m', 'e', 'n', 'u', '\n'}), "Error 206  at pgm-ctr: 1106 "},
      {"a long text file", file("HRNT40MM.TBC", Bytes(200, 'A')), "Error 206  at pgm-ctr: 1106 "},
      {"header format 2", headerModule([](auto& h) { h.format = 2; }), "Error 206  at pgm-ctr: 1106 "},
      {"run-time version 0x0111", headerModule([](auto& h) { h.runtimeVersion = 0x0111; }), "Error 205  at pgm-ctr: 1106 "},
      {"run-time edition 0x42", headerModule([](auto& h) { h.runtimeEdition = 0x42; }), "Error 205  at pgm-ctr: 1106 "},
      {"bit 15 with the coprocessor set to no", headerModule([](auto& h) { h.flags |= kFlagNeedsCoprocessor; }),
       "Error 204  at pgm-ctr: 1106 ", "HRNT40MM.TBC", 1106, {"87=N"}},
      {"compatibility stamp 0x0441", headerModule([](auto& h) { h.compatibilityStamp = 0x0441; }),
       "Error 203  at pgm-ctr: 1106 "},
      {"format before version", headerModule([](auto& h) { h.format = 0; h.runtimeVersion = 0; }),
       "Error 206  at pgm-ctr: 1106 "},
      {"version before stamp", headerModule([](auto& h) { h.runtimeEdition = 0; h.compatibilityStamp = 0; }),
       "Error 205  at pgm-ctr: 1106 "},
      {"coprocessor before stamp",
       headerModule([](auto& h) { h.flags |= kFlagNeedsCoprocessor; h.compatibilityStamp = 0; }),
       "Error 204  at pgm-ctr: 1106 ", "HRNT40MM.TBC", 1106, {"87=F"}},
      {"the position of herdnote's step", headerModule([](auto& h) { h.compatibilityStamp = 0; }),
       "Error 203  at pgm-ctr: 1402 ", "HRNT40MM.TBC", 1402},

      // The program-file kind that leads nowhere.
      {"a program file whose place word lies past its end",
       file("HRNT40MM.TBC", [] { Bytes b(128, 0); b[0] = 'M'; b[1] = 'Z'; b[9] = 0x10; return b; }()),
       "Error 206  at pgm-ctr: 1106 "},
      {"a program file whose place points past its end",
       file("HRNT40MM.TBC", programFile(4, 0x84 + 1000, 64 + 320, kGood)), "Error 206  at pgm-ctr: 1106 "},
      {"a program file whose place has no signature",
       file("HRNT40MM.TBC", programFile(4, 0x84 + 21, 64 + 320, kGood)), "Error 206  at pgm-ctr: 1106 "},

      // Loading.
      {"more memory than is held", headerModule([](auto& h) { h.memoryNeeded = kHeld + 1; }), "Error 258 "},
      {"no memory left for the relocation list", headerModule([](auto& h) { h.memoryNeeded = kHeld - 15; }),
       "Error 7  at pgm-ctr: 1106 "},
      {"a huge relocation count", headerModule([](auto& h) { h.relocationCount = UINT32_MAX; }),
       "Error 7  at pgm-ctr: 1106 "},
      {"constants beyond the text space",
       file("HRNT40MM.TBC", withParts([](Parts& p) { p.constants.assign(65536, 'k'); })),
       "Error 14  at pgm-ctr: 1106 "},
      {"the text space filled", file("HRNT40MM.TBC", withParts([](Parts& p) { p.constants.assign(65535, 'k'); })),
       "", "HRNT40MM.TBC", 1106, {}, 0, [] { Parts p; p.constants.assign(65535, 'k'); return p; }()},
      {"huge declared constants", headerModule([](auto& h) { h.constantsSize = UINT32_MAX; }),
       "Error 14  at pgm-ctr: 1106 "},
      {"the file ends inside the code", headerModule([](auto& h) { h.codeSize += 40; h.relocationCount = 0; }),
       "Error 5  at pgm-ctr: 1106 "},
      {"the file ends inside the data", headerModule([](auto& h) { h.dataSize += 40; h.relocationCount = 0; }),
       "Error 5  at pgm-ctr: 1106 "},
      {"huge declared code", headerModule([](auto& h) { h.codeSize = UINT32_MAX; }), "Error 5  at pgm-ctr: 1106 "},
      {"huge declared data", headerModule([](auto& h) { h.dataSize = UINT32_MAX; }), "Error 5  at pgm-ctr: 1106 "},
      {"the file ends inside the constants", headerModule([](auto& h) { h.constantsSize += 40; h.relocationCount = 0; }),
       "Error 206  at pgm-ctr: 1106 "},
      {"the file ends before the last relocation entry", headerModule([](auto& h) { h.relocationCount = 3; }),
       "Error 206  at pgm-ctr: 1106 "},
      {"memory before a short code part", headerModule([](auto& h) { h.memoryNeeded = kHeld + 1; h.codeSize = 1000; }),
       "Error 258 "},
      {"a short code part before the text space",
       headerModule([](auto& h) { h.codeSize = UINT32_MAX; h.constantsSize = UINT32_MAX; }), "Error 5  at pgm-ctr: 1106 "},

      // The exec itself fails.
      {"the exec refuses the image", headerModule(), "Error 51  at pgm-ctr: 1106 ", "HRNT40MM.TBC", 1106, {}, ENOEXEC},
      {"the exec finds no memory", headerModule(), "Error 7  at pgm-ctr: 1106 ", "HRNT40MM.TBC", 1106, {}, ENOMEM},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleHandOverTest, ::testing::ValuesIn(cases()));

}  // namespace
}  // namespace herd
