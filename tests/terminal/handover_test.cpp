// The hand-over on a real terminal. One that succeeds puts the demo
// main-menu module in the program's place: the same process on the same
// screen, with the keys typed ahead, and the module's end gives the terminal
// back as it was at the front-end's launch. One that fails reports one empty
// line below the last page's reply and gives the terminal back too.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/PlayerTest.hpp"
#include "terminal/ScratchDirectory.hpp"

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

TEST_F(HandOver, TheModuleContinuesTheScreenAndGivesTheTerminalBack) {
  PtyOptions options;
  options.workingDirectory = kRunDirectory;
  options.shellText = S + "\r\n";
  play({"handover", "HRDN40MM.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  // "42" is typed ahead of the module: the front-end may have read it already.
  term().writeKeys("1\r42");
  ASSERT_TRUE(waitShown("Key ENTER to end the demo42"));
  expectRows(1, {S, P + "1", "reply 1", "Demo main menu: took over the screen", "Module file: HRDN40MM.XMN",
                 "Process id: " + std::to_string(term().pid())});
  EXPECT_EQ(term().row(7).rfind("Keys typed ahead:", 0), 0u) << term().screenDump();
  expectCursor(8, 28);
  EXPECT_TRUE(term().cursorVisible());
  term().writeKeys("\r");
  ASSERT_TRUE(expectCleanEnd());
  expectCursor(9, 1);
  expectTerminalGivenBack();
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
  play({"handover", "SLOW.XMN"}, options);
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

}  // namespace
}  // namespace herd::terminal
