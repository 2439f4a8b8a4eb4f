#pragma once
// Names of the rows of a parameterised test, as the test log and ctest show
// them: a row is named by what its case is ("lone_esc_waits"), never by its
// data, and a row without such a name keeps its number.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace herd::test {

// The text as a test name: letters and digits kept, every other run of
// characters one '_' ("magic, first byte" is "magic_first_byte").
inline std::string testName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter) {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += c;
  }
  return name;
}

// Names each row by the text of one of its fields:
// INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::Values(...), CaseNamedBy<&Case::what>()).
template <auto field>
struct CaseNamedBy {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return testName(info.param.*field);
  }
};

}  // namespace herd::test
