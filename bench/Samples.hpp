#pragma once
// Repeated measurements of one quantity and the figure the table reports.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace herd::bench {

struct Samples {
  std::vector<double> values;

  void add(double value) { values.push_back(value); }
  std::size_t count() const { return values.size(); }
  // The middle value (the mean of the two middle ones for an even count);
  // 0 when nothing was measured.
  double median() const {
    if (values.empty()) return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t mid = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  }
};

}  // namespace herd::bench
