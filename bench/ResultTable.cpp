#include "bench/ResultTable.hpp"

#include <cstdio>
#include <sstream>

namespace herd::bench {
namespace {

constexpr int kMeasureWidth = 54;
constexpr int kFigureWidth = 12;
constexpr int kAnchorWidth = 30;
constexpr int kRatioWidth = 8;

const char* unitName(Unit unit) {
  switch (unit) {
    case Unit::Bytes: return "B";
    case Unit::Milliseconds: return "ms";
    case Unit::Microseconds: return "us";
    case Unit::Kibibytes: return "KiB";
  }
  return "";
}

std::string formatFigure(const Samples& samples, Unit unit) {
  if (samples.count() == 0) return "n/a";
  char text[64];
  const double value = samples.median();
  switch (unit) {
    case Unit::Bytes:
    case Unit::Kibibytes: std::snprintf(text, sizeof text, "%.0f %s", value, unitName(unit)); break;
    case Unit::Milliseconds: std::snprintf(text, sizeof text, "%.3f %s", value, unitName(unit)); break;
    case Unit::Microseconds: std::snprintf(text, sizeof text, "%.1f %s", value, unitName(unit)); break;
  }
  return text;
}

std::string formatRatio(const ResultRow& row) {
  if (row.figure.count() == 0 || row.anchorFigure.count() == 0 || row.anchorFigure.median() <= 0) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", row.figure.median() / row.anchorFigure.median());
  return text;
}

std::string padded(const std::string& text, int width) {
  std::string cell = text;
  // Count code points, not bytes, so a UTF-8 arrow does not shift a column.
  int shown = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++shown;
  for (; shown < width; ++shown) cell += ' ';
  return cell;
}

}  // namespace

void ResultTable::add(ResultRow row) {
  if (sections_.empty()) sections_.push_back({"", {}});
  sections_.back().rows.push_back(std::move(row));
}

void ResultTable::print(std::ostream& out) const {
  const std::string header = padded("measure", kMeasureWidth) + " " + padded("median", kFigureWidth) + "  " +
                             padded("anchor (same run)", kAnchorWidth) + " " + padded("median", kFigureWidth) +
                             " " + padded("ratio", kRatioWidth) + " samples";
  out << header << '\n' << std::string(header.size(), '-') << '\n';
  for (const Section& section : sections_) {
    if (!section.title.empty()) out << section.title << '\n';
    for (const ResultRow& row : section.rows) {
      std::ostringstream counts;
      counts << row.figure.count() << " / " << row.anchorFigure.count();
      out << padded("  " + row.measure, kMeasureWidth) << " " << padded(formatFigure(row.figure, row.unit), kFigureWidth)
          << "  " << padded(row.anchor, kAnchorWidth) << " "
          << padded(formatFigure(row.anchorFigure, row.unit), kFigureWidth) << " "
          << padded(formatRatio(row), kRatioWidth) << " " << counts.str() << '\n';
      if (!row.note.empty()) out << "      " << row.note << '\n';
    }
  }
}

}  // namespace herd::bench
