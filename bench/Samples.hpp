#pragma once
// Repeated measurements of a program and of its anchor, taken in pairs: each
// round measures both, one right after the other, so that what the machine
// does meanwhile falls on both alike. A row's figure is the median of the
// rounds' ratios, with their smallest and largest.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace herd::bench {

// The middle value (the mean of the two middle ones for an even count); 0
// when there is none.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Paired {
  std::vector<double> program;
  std::vector<double> anchor;

  // One round; a round where either side was not measured is dropped.
  void add(double programValue, double anchorValue) {
    program.push_back(programValue);
    anchor.push_back(anchorValue);
  }
  std::size_t rounds() const { return program.size(); }
  std::vector<double> ratios() const {
    std::vector<double> r;
    for (std::size_t i = 0; i < program.size(); ++i)
      if (anchor[i] > 0) r.push_back(program[i] / anchor[i]);
    return r;
  }
  double ratioMedian() const { return median(ratios()); }
  double ratioMin() const {
    const std::vector<double> r = ratios();
    return r.empty() ? 0 : *std::min_element(r.begin(), r.end());
  }
  double ratioMax() const {
    const std::vector<double> r = ratios();
    return r.empty() ? 0 : *std::max_element(r.begin(), r.end());
  }
};

}  // namespace herd::bench
