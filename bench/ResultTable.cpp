/*
 * Prints the collected sections as aligned text columns, one line a row, with an indented note
 * below when there is one. A row's samples are reduced only at print time: medians for the two
 * figures, the rounds' ratios for the ratio cell and the verdict. Small formatters turn each value
 * into text, and padded() sets it in its column.
 */
#include "bench/ResultTable.hpp"

#include <cstdio>

namespace herd::bench {
namespace {

constexpr int kMeasureWidth = 42;
constexpr int kFigureWidth = 12;
constexpr int kFloorWidth = 34;
constexpr int kRatioWidth = 22;
constexpr int kGoalWidth = 16;

std::string formatFigure(double value, Unit unit) {
  char text[64];
  switch (unit) {
    case Unit::Bytes: std::snprintf(text, sizeof text, "%.0f B", value); break;
    case Unit::Kibibytes: std::snprintf(text, sizeof text, "%.0f KiB", value); break;
    case Unit::Milliseconds: std::snprintf(text, sizeof text, "%.3f ms", value); break;
    case Unit::Microseconds: std::snprintf(text, sizeof text, "%.1f us", value); break;
    case Unit::Calls: std::snprintf(text, sizeof text, "%.2f", value); break;
  }
  return text;
}

// Rounds whose anchor is not above zero give no ratio, so this can be n/a while the row still
// counts rounds. Ratios 1, 2 and 3 give "2.00x [1.00-3.00]".
std::string formatRatio(const Paired& samples) {
  if (samples.ratios().empty()) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, "%.2fx [%.2f-%.2f]", samples.ratioMedian(), samples.ratioMin(),
                samples.ratioMax());
  return text;
}

std::string formatGoal(const ResultRow& row) {
  if (!row.goal) return "-";
  char text[64];
  std::string goal;
  if (row.goal->ratio) {
    std::snprintf(text, sizeof text, "<= %.2fx", *row.goal->ratio);
    goal = text;
  }
  // The comma comes only after a ratio limit: 1.05 and 3 give "<= 1.05x, <= 3", 3 alone gives "<=
  // 3".
  if (row.goal->figure) {
    std::snprintf(text, sizeof text, "%s<= %.0f", goal.empty() ? "" : ", ", *row.goal->figure);
    goal += text;
  }
  return goal;
}

std::string verdict(const ResultRow& row) {
  if (!row.goal) return "";
  if (row.samples.ratios().empty()) return "not measured";
  // A limit not given counts as met. Medians are compared unrounded: 1.054 prints as 1.05x yet
  // misses a goal of 1.05.
  bool met = !row.goal->ratio || row.samples.ratioMedian() <= *row.goal->ratio;
  if (row.goal->figure) met = met && median(row.samples.program) <= *row.goal->figure;
  return met ? "met" : "NOT met";
}

// Text longer than the width is kept whole and pushes the rest of its line right; the closing
// space still parts it from the next cell.
std::string padded(const std::string& text, int width) {
  std::string cell = text;
  for (int shown = static_cast<int>(text.size()); shown < width; ++shown) cell += ' ';
  return cell + ' ';
}

}  // namespace

void ResultTable::print(std::ostream& out) const {
  const std::string header = padded("measure", kMeasureWidth) + padded("program", kFigureWidth) +
                             padded("floor", kFloorWidth) + padded("floor's", kFigureWidth) +
                             padded("ratio [min-max]", kRatioWidth) + padded("goal", kGoalWidth) + "     rounds";
  out << header << '\n' << std::string(header.size(), '-') << '\n';
  for (const Section& section : sections_) {
    out << section.title << '\n';
    for (const ResultRow& row : section.rows) {
      const bool measured = row.samples.rounds() > 0;
      out << padded("  " + row.measure, kMeasureWidth)
          << padded(measured ? formatFigure(median(row.samples.program), row.unit) : "n/a", kFigureWidth)
          << padded(row.floor, kFloorWidth)
          << padded(measured ? formatFigure(median(row.samples.anchor), row.unit) : "n/a", kFigureWidth)
          << padded(formatRatio(row.samples), kRatioWidth) << padded(formatGoal(row), kGoalWidth)
          << padded(verdict(row), 8) << row.samples.rounds() << '\n';
      if (!row.note.empty()) out << "      " << row.note << '\n';
    }
  }
}

}  // namespace herd::bench
