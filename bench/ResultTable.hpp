#pragma once
// The one table the benchmark run prints: each figure beside the anchor it
// was measured against in the same run, their ratio, and how many samples
// each median is made of.
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench/Samples.hpp"

namespace herd::bench {

enum class Unit { Bytes, Milliseconds, Microseconds, Kibibytes };

struct ResultRow {
  std::string measure;  // what was measured, on which program
  Samples figure;       // the program's samples (in `unit`)
  std::string anchor;   // what it is compared with
  Samples anchorFigure; // the anchor's samples (in `unit`)
  Unit unit = Unit::Bytes;
  std::string note;     // how it was measured, or why a row is missing
};

class ResultTable {
 public:
  void section(std::string title) { sections_.push_back({std::move(title), {}}); }
  // Adds to the last section (a first section is opened if none was).
  void add(ResultRow row);
  void print(std::ostream& out) const;

 private:
  struct Section {
    std::string title;
    std::vector<ResultRow> rows;
  };
  std::vector<Section> sections_;
};

}  // namespace herd::bench
