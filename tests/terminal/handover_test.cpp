// A hand-over that fails, on a real terminal: the report stands one empty
// line below the last page's reply, and the terminal is given back as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string S = "$ console_player handover";
const std::string P = "Key ENTER to continue";

// A directory of its own for each test, removed after it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "handover-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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
  awaitScreen({S, P + "1", "reply 1", "", report}, {5, static_cast<int>(report.size()) + 2});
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

}  // namespace
}  // namespace herd::terminal
