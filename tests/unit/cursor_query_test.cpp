// What the answers to the start-up cursor queries mean: a position report
// while the query is outstanding, the device attributes answer as the
// sentinel of a terminal that never reports, and keys typed meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "platform/protocol/CursorQuery.hpp"

namespace herd {
namespace {

// Hand-made input events go one at a time into a fresh CursorQuery, and what it concluded is
// compared with a table row. The result of take() divides the events: true means the query used
// the event, false leaves it to the caller, who keeps its key. The two table tests read their
// results after the last event, so a row describes the state at the end of its list.
InputEvent report(int row, int column) { return {InputEvent::Type::CursorReport, Key{}, row, column}; }
InputEvent attributes() { return {InputEvent::Type::DeviceAttributes, Key{}, 0, 0}; }
InputEvent key(std::uint8_t code) { return {InputEvent::Type::KeyPress, characterKey(code), 0, 0}; }

struct QueryCase {
  const char* name;
  std::vector<InputEvent> events;
  // Matters when no report was accepted: the position is then column 1 of this row, held to 25 (24
  // gives 24, 60 gives 25), and 0 gives row 25.
  int terminalRows;
  bool finished;
  CursorQuery::Position position;
  // Keys of the events that take() refused, in order of arrival.
  std::vector<Key> typeAhead;
};

std::string caseName(const ::testing::TestParamInfo<QueryCase>& param) { return param.param.name; }

class CursorQueryAnswers : public ::testing::TestWithParam<QueryCase> {};

TEST_P(CursorQueryAnswers, GiveTheStartPositionAndKeepTheKeys) {
  const QueryCase& c = GetParam();
  CursorQuery query;
  std::vector<Key> kept;
  // A refused event of another type would leave its empty Key here and fail the comparison, so a
  // report that comes too late must still be taken.
  for (const InputEvent& e : c.events)
    if (!query.take(e)) kept.push_back(e.key);
  EXPECT_EQ(query.finished(), c.finished);
  const CursorQuery::Position at = query.position(c.terminalRows);
  EXPECT_EQ(at.row, c.position.row);
  EXPECT_EQ(at.column, c.position.column);
  EXPECT_EQ(kept, c.typeAhead);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CursorQueryAnswers,
    ::testing::Values(
        QueryCase{"ReportThenAttributes", {report(7, 12), attributes()}, 24, true, {7, 12}, {}},
        QueryCase{"ReportOnlySoFar", {report(3, 1)}, 24, false, {3, 1}, {}},
        QueryCase{"KeysBeforeTheReportAreTypeAhead",
                  {key('a'), key('b'), report(5, 9), key('c'), attributes()},
                  24,
                  true,
                  {5, 9},
                  {characterKey('a'), characterKey('b'), characterKey('c')}},
        QueryCase{"AttributesWithoutAReportMeanTheLastRow", {attributes()}, 24, true, {24, 1}, {}},
        QueryCase{"TheLastRowIsAtMostRow25", {attributes()}, 60, true, {25, 1}, {}},
        QueryCase{"NoAnswerAtAllIsTheLastRowToo", {}, 10, false, {10, 1}, {}},
        QueryCase{"SizeNotKnownMeansRow25", {}, 0, false, {25, 1}, {}},
        QueryCase{"AReportAfterTheAttributesIsNotAnAnswer", {attributes(), report(2, 2)}, 24, true, {24, 1}, {}},
        QueryCase{"OnlyTheFirstReportCounts", {report(4, 4), report(9, 9), attributes()}, 24, true, {4, 4}, {}}),
    caseName);

// A key leaves the query waiting; either a report or the attributes answer ends the wait.
TEST(CursorQuery, ExpectsAReportOnlyWhileOutstanding) {
  CursorQuery query;
  EXPECT_TRUE(query.reportExpected());
  query.take(key('x'));
  EXPECT_TRUE(query.reportExpected());
  query.take(report(1, 1));
  EXPECT_FALSE(query.reportExpected());

  // A new query is needed, since the first one already has its report.
  CursorQuery silent;
  silent.take(attributes());
  EXPECT_FALSE(silent.reportExpected());
}

InputEvent mode(int number, int setting) { return {InputEvent::Type::ModeReport, Key{}, 0, 0, number, setting}; }

struct ModesCase {
  const char* name;
  std::vector<InputEvent> events;
  // The cursor's visibility (mode 25) comes first, auto-wrap (mode 7) second.
  FoundModes found;
};

class ModeAnswers : public ::testing::TestWithParam<ModesCase> {};

TEST_P(ModeAnswers, SayHowTheTerminalWasFound) {
  CursorQuery query;
  // Mode answers are taken even when they change nothing, so none can pass for a typed key.
  for (const InputEvent& e : GetParam().events) EXPECT_TRUE(query.take(e));
  EXPECT_EQ(query.foundModes(), GetParam().found);
}

// Settings 1 and 3 count as on, 2 and 4 as off: 25 with 3 and 7 with 4 give {true, false}.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeAnswers,
    ::testing::Values(ModesCase{"NoAnswer", {report(1, 1), attributes()}, {}},
                      ModesCase{"VisibleAndWrapping", {mode(25, 1), mode(7, 1), attributes()}, {true, true}},
                      ModesCase{"HiddenAndNotWrapping", {mode(25, 2), mode(7, 2)}, {false, false}},
                      ModesCase{"PermanentSettings", {mode(25, 3), mode(7, 4)}, {true, false}},
                      // 0: the terminal does not know the mode; another mode is not asked for.
                      ModesCase{"ModesNotRecognised", {mode(25, 0), mode(7, 0), mode(1, 1)}, {}}),
    [](const ::testing::TestParamInfo<ModesCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace herd
