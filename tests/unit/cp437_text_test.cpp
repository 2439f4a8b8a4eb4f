#include "platform/protocol/Cp437Text.hpp"

#include <gtest/gtest.h>

#include "CaseNames.hpp"

#include <ostream>
#include <string>

namespace herd {
namespace {

struct Utf8Case {
  const char* name;
  friend void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }
  std::string utf8;
  std::string cp437;
};

class Cp437FromUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Cp437FromUtf8, MakesOneByteOrAStandInPerCharacter) { EXPECT_EQ(cp437FromUtf8(GetParam().utf8), GetParam().cp437); }

// Each fault stands for one '?' (a byte no character starts with, or a
// character cut short, up to the byte that cannot continue it), and the
// bytes after it are read afresh.
INSTANTIATE_TEST_SUITE_P(
    Table, Cp437FromUtf8,
    ::testing::Values(Utf8Case{"Ascii", "Main menu 1-9", "Main menu 1-9"}, Utf8Case{"Empty", "", ""},
                      Utf8Case{"TwoBytes", "\xc3\xa9\xc3\x9f", "\x82\xe1"},
                      Utf8Case{"ThreeBytes", "\xe2\x95\x94\xe2\x96\x93", "\xc9\xb2"},
                      Utf8Case{"SmilingFaceIsByte1", "\xe2\x98\xba", "\x01"},
                      Utf8Case{"NoCodePage437Character", "\xe2\x82\xac\xf0\x9f\x90\x84", "??"},
                      Utf8Case{"LoneContinuationByte", "a\x80" "b", "a?b"},
                      Utf8Case{"CutShortByAnAsciiByte", "\xe2\x95" "a", "?a"},
                      Utf8Case{"CutShortAtTheEnd", "a\xe2\x95", "a?"},
                      Utf8Case{"OverlongForm", "\xc0\xaf\xe0\x80\xaf", "?????"},
                      Utf8Case{"Surrogate", "\xed\xa0\x80", "???"},
                      Utf8Case{"BeyondU10FFFF", "\xf4\x90\x80\x80", "????"}),
    test::CaseNamedBy<&Utf8Case::name>());

}  // namespace
}  // namespace herd
