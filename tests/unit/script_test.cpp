// The texts the build makes of a wording file: byte for byte what the file
// holds, and, for the default wording, the lengths the pages are drawn with.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "herdan/Wording.hpp"
#include "herdnote/Wording.hpp"
#include "wording_test/EveryByte.hpp"

namespace herd {
namespace {

// The file's lines as the build reads them: split at LF, a CR before the LF
// dropped, no line after a last LF.
std::vector<std::string> linesOf(const char* path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

template <typename... Groups>
std::vector<std::string> joined(const Groups&... groups) {
  std::vector<std::string> all;
  auto add = [&all](const auto& group) {
    if constexpr (std::is_convertible_v<decltype(group), Text>) {
      all.emplace_back(group);
    } else {
      for (Text text : group) all.emplace_back(text);
    }
  };
  (add(groups), ...);
  return all;
}

std::vector<std::string> herdanTexts() { return joined(herdan::wording::kAuthorCaption); }

std::vector<std::string> herdnoteTexts() {
  namespace w = herdnote::wording;
  return joined(w::kAuthorLine, w::kFormerPosts, w::kWebAddress, w::kArticles, w::kBooks, w::kBibliographyEntries1To6,
                w::kBibliographyEntries7To16);
}

std::string byteRange(int first, int last) {
  std::string bytes;
  for (int b = first; b <= last; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(WordingTexts, EveryByteComesThroughUnchanged) {
  namespace w = wording_test;
  EXPECT_EQ(w::kSingleColumn, 5);
  EXPECT_EQ(w::kLinesColumn, 1);
  EXPECT_EQ(w::kSingle, "single");
  using namespace std::string_literals;
  const std::vector<std::string> expected{
      byteRange(128, 191),
      byteRange(192, 255),
      R"("quoted" \back\slash ;semi;colon [bracket] ??= ${var} @at@ #hash)",
      // A byte above 127 followed by characters that could extend an escape.
      "\xB2"s + "7Af" + "\x80"s + "012",
      "a\0b"s,
      byteRange(1, 6) + "\b" + byteRange(14, 27) + "\x7F",
      // Its line ended in CR LF.
      "crlf line",
      "",
      std::string(79, 'M'),
      // The file's last line has no line end.
      "no final line end",
  };
  ASSERT_EQ(w::kLines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(w::kLines[i], expected[i]) << "line " << i + 2;
}

struct WordingFile {
  const char* name;
  const char* path;
  std::vector<std::string> (*texts)();
};

class ConfiguredWordingTest : public ::testing::TestWithParam<WordingFile> {};

TEST_P(ConfiguredWordingTest, TheTextsAreTheFilesLinesInOrder) {
  const WordingFile& c = GetParam();
  EXPECT_EQ(c.texts(), linesOf(c.path));
}

INSTANTIATE_TEST_SUITE_P(Files, ConfiguredWordingTest,
                         ::testing::Values(WordingFile{"herdan", HERDAN_WORDING_FILE, herdanTexts},
                                           WordingFile{"herdnote", HERDNOTE_WORDING_FILE, herdnoteTexts}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// --- the default wording: placeholders of the lengths the pages are drawn with

struct Shape {
  std::size_t length;
  std::size_t lead;
};

std::size_t leadOf(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

struct DefaultWording {
  const char* name;
  const char* path;
  std::vector<Shape> shapes;
};

class DefaultWordingTest : public ::testing::TestWithParam<DefaultWording> {};

TEST_P(DefaultWordingTest, EachLineHasItsLayoutsLengthAndLead) {
  const DefaultWording& c = GetParam();
  const std::vector<std::string> lines = linesOf(c.path);
  ASSERT_EQ(lines.size(), c.shapes.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), c.shapes[i].length) << "line " << i + 1 << ": " << lines[i];
    EXPECT_EQ(leadOf(lines[i]), c.shapes[i].lead) << "line " << i + 1 << ": " << lines[i];
  }
}

const std::vector<Shape> kHerdnoteShapes{
    // page 1: the author line and the eight lines of former posts
    {48, 0},
    {70, 0},
    {70, 0},
    {70, 0},
    {71, 0},
    {62, 0},
    {70, 0},
    {70, 0},
    {74, 0},
    // page 2: the web address and three articles
    {30, 0},
    {77, 3},
    {67, 3},
    {78, 3},
    // page 3: three books, two lines each
    {62, 6},
    {77, 10},
    {72, 6},
    {35, 10},
    {62, 6},
    {49, 10},
    // entries 1) to 6)
    {74, 0},
    {78, 3},
    {77, 0},
    {62, 3},
    {69, 0},
    {46, 3},
    {61, 0},
    {47, 3},
    {69, 0},
    {36, 3},
    {75, 0},
    {63, 3},
    // page 4: entries 7) to 16); 9) has three lines, 9) and 10) are indented by two
    {75, 0},
    {38, 3},
    {73, 0},
    {66, 3},
    {76, 0},
    {74, 2},
    {37, 2},
    {73, 0},
    {47, 2},
    {79, 0},
    {58, 3},
    {69, 0},
    {51, 3},
    {73, 0},
    {52, 3},
    {75, 0},
    {61, 3},
    {74, 0},
    {44, 3},
    {75, 0},
    {49, 3}};

INSTANTIATE_TEST_SUITE_P(Files, DefaultWordingTest,
                         ::testing::Values(DefaultWording{"herdan", HERDAN_DEFAULT_WORDING_FILE, {{26, 0}}},
                                           DefaultWording{"herdnote", HERDNOTE_DEFAULT_WORDING_FILE, kHerdnoteShapes}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(DefaultWording, BibliographyEntriesBeginWithTheirNumbers) {
  const std::vector<std::string> lines = linesOf(HERDNOTE_DEFAULT_WORDING_FILE);
  ASSERT_EQ(lines.size(), 52u);
  // Entry n's first line, counted from the first bibliography line (20).
  const std::vector<std::size_t> firstLines{20, 22, 24, 26, 28, 30, 32, 34, 36, 39, 41, 43, 45, 47, 49, 51};
  for (std::size_t entry = 1; entry <= firstLines.size(); ++entry)
    EXPECT_TRUE(lines[firstLines[entry - 1] - 1].starts_with(std::to_string(entry) + ") "))
        << lines[firstLines[entry - 1] - 1];
}

}  // namespace
}  // namespace herd
