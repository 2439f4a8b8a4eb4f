#pragma once
// The one table the benchmark run prints: for each measure the program's
// median, the floor it is held against and its median, the median of the
// rounds' ratios with their range, and the goal beside it.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench/Samples.hpp"

namespace herd::bench {

enum class Unit { Bytes, Milliseconds, Microseconds, Kibibytes, Calls };

// What a row must reach: the ratio's median at most `ratio`, the program's
// median at most `figure`, each when given.
struct Goal {
  std::optional<double> ratio;
  std::optional<double> figure{};
};

struct ResultRow {
  std::string measure;  // what was measured, on which program
  std::string floor;    // what it is held against
  Unit unit = Unit::Bytes;
  Paired samples;
  std::optional<Goal> goal;  // none: a row that only informs
  std::string note;          // how it was measured
};

class ResultTable {
 public:
  void section(std::string title) { sections_.push_back({std::move(title), {}}); }
  // Adds to the last section.
  void add(ResultRow row) { sections_.back().rows.push_back(std::move(row)); }
  void print(std::ostream& out) const;

 private:
  struct Section {
    std::string title;
    std::vector<ResultRow> rows;
  };
  std::vector<Section> sections_;
};

}  // namespace herd::bench
