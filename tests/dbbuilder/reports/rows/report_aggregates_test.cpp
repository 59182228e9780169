// Group breaks, running aggregates and the accumulated column set.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/rows/report_aggregates.h"
#include "dbbuilder/reports/rows/report_column_set.h"
#include "tests/dbbuilder/reports/report_test_rows.h"

namespace {

using namespace Dbb;
using ReportTest::Rows;

// Feeds small in-memory tables row by row into an aggregate state and checks which group level
// breaks, what the groups and the grand total add up to, and which columns are collected for
// adding. Rows go in from first to last, because a break is a difference from the row before. The
// state keeps the open groups in current and the values of the last closed ones in previous, and
// CloseReportGroups closes what is still open after the last row. The column set built from a
// definition decides which cells AccumulateReportRow adds.
struct StateFree {
  void operator()(ReportAggState* s) const { FreeReportAggState(s); }
};
using State = std::unique_ptr<ReportAggState, StateFree>;

// The break level each row flags (-1 for none), feeding every row of the table.
std::vector<int64_t> Breaks(ReportAggState* state, const Rows& rows, const ReportColumnSet& columns = {}) {
  std::vector<int64_t> out;
  for (size_t r = 0; r < rows.cells.size(); ++r) {
    // The context parameter is not const, hence the cast. Rows::Value reads through a const
    // reference and changes just the mutable read counter.
    EXPECT_EQ(AccumulateReportRow(state, int64_t(r), Rows::Value, const_cast<Rows*>(&rows), columns), 1);
    // The level is taken only when the flag is set, so the -1 in the result means that this row
    // closed no group.
    out.push_back(state->break_flag ? state->break_level : -1);
  }
  return out;
}

TEST(ReportAggregates, EmptyValuesAndNullsBreakOnlyWhenTheyChange) {
  Rows rows;
  rows.names = {u"g"};
  rows.cells = {{u""}, {u""}, {u"x"}, {Rows::kNull}, {u""}, {u"X"}};
  State s(NewReportAggState(1, {u"g"}));
  // The first row has nothing to differ from and does not break. Rows::Value reports an empty cell
  // as null too, so going from NULL to "" in the fifth row is no change, while "x" to NULL and ""
  // to "X" are.
  EXPECT_EQ(Breaks(s.get(), rows), (std::vector<int64_t>{-1, -1, 0, 0, -1, 0}));
  EXPECT_EQ(s->current[0].value, u"X");
  EXPECT_EQ(s->previous[0].null, 1);
}

TEST(ReportAggregates, AnOuterChangeBreaksAtItsLevelAndReReadsInnerLevels) {
  Rows rows;
  rows.names = {u"Region", u"City"};
  rows.cells = {{u"N", u"a"}, {u"N", u"b"}, {u"S", u"b"}, {u"S", u"b"}, {u"S", u"c"}};
  State s(NewReportAggState(2, {u"Region", u"City"}));
  // Row 2 changes the region while the city stays "b", and the break is reported at the outer
  // level 0. A change of city alone, in rows 1 and 4, gives level 1.
  EXPECT_EQ(Breaks(s.get(), rows), (std::vector<int64_t>{-1, 1, 0, -1, 1}));
  EXPECT_EQ(s->current[0].value, u"S");
  EXPECT_EQ(s->current[1].value, u"c");
  EXPECT_EQ(s->previous[0].value, u"N");  // closed by row 2
  EXPECT_EQ(s->previous[1].value, u"b");  // closed by row 4
  // No later row will close the last groups, so this call moves their values to previous at both
  // levels.
  CloseReportGroups(s.get());
  EXPECT_EQ(s->previous[0].value, u"S");
  EXPECT_EQ(s->previous[1].value, u"c");
}

TEST(ReportAggregates, NullAndEmptyCellsAddNothingButTheirRowsCount) {
  Rows rows;
  rows.names = {u"g", u"amount"};
  rows.cells = {{u"A", u"5"}, {u"A", Rows::kNull}, {u"A", u""}, {u"A", u"-2.5"}, {u"A", u"12abc"}, {u"A", u"x"}};
  State s(NewReportAggState(1, {u"g"}));
  // The breaks are of no interest here; the call is made to feed the rows. Without the column
  // argument no cell would be added.
  Breaks(s.get(), rows, {u"amount"});
  const ReportAggregate& a = s->current[0].aggregates.at(u"amount");
  EXPECT_EQ(a.count, 4);  // 5, -2.5, 12 (from "12abc") and 0 (from "x", a text SQL counts too)
  EXPECT_EQ(a.sum, 14.5);
  EXPECT_EQ(a.min, -2.5);
  EXPECT_EQ(a.max, 12);
  // Rows are counted apart from values: the null and the empty cell are missing from the count of
  // 4 but are part of the 6.
  EXPECT_EQ(s->current[0].rows, 6);
  EXPECT_EQ(s->grand.rows, 6);
  EXPECT_EQ(s->grand.aggregates.at(u"amount").sum, 14.5);
  EXPECT_EQ(s->rows_accumulated, 6);
}

TEST(ReportAggregates, AColumnOfNullsHasAnEmptyAggregate) {
  Rows rows;
  rows.names = {u"v"};
  rows.cells = {{Rows::kNull}, {Rows::kNull}};
  State s(NewReportAggState(0, {}));
  Breaks(s.get(), rows, {u"v"});
  // The lookup with at() throws for a missing key, so the column must have an entry even though no
  // value was added.
  EXPECT_EQ(s->grand.aggregates.at(u"v").count, 0);
  EXPECT_EQ(s->grand.aggregates.at(u"v").seen, 0);
}

TEST(ReportAggregates, CellNumbersAreReadFromTheirLeadingCharacters) {
  // The longest numeric start counts and the rest is ignored: "1e" is 1 because the exponent has
  // no digits, and "1,5" is 1 because a comma is no decimal point. Text without such a start gives
  // 0, and a number too large for a double gives infinity.
  const std::pair<const char16_t*, double> cases[] = {
      {u"12abc", 12}, {u" 3.5", 3.5}, {u"-0.25", -0.25}, {u"+7", 7}, {u"1e3", 1000}, {u"2E-2x", 0.02},
      {u"1e", 1},     {u".5", 0.5},   {u"abc", 0},       {u"-", 0},  {u"", 0},     {u"1,5", 1},
      {u"1e999", HUGE_VAL}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ReportCellNumber(text), value) << std::string(text, text + 3);
}

TEST(ReportAggregates, StatesAreMadeClampedAndClearedAndNullIsHarmless) {
  State s(NewReportAggState(12, {u"a"}));
  // The group count is held between 0 and 8: 12 becomes 8 here, and -3 becomes 0 at the end. One
  // field name is enough, so levels beyond the given names exist as well.
  EXPECT_EQ(s->group_count, 8);
  EXPECT_EQ(s->current[0].group_field, u"a");
  EXPECT_EQ(s->break_level, -1);
  s->current[3].aggregates[u"x"].count = 2;
  s->grand.aggregates[u"x"].count = 2;
  s->current[3].value = u"kept";
  ClearReportAggState(s.get());
  EXPECT_TRUE(s->current[3].aggregates.empty());
  EXPECT_TRUE(s->grand.aggregates.empty());
  // Clearing empties the sums of the groups and of the grand total but leaves the group values,
  // which the next row is compared with.
  EXPECT_EQ(s->current[3].value, u"kept");
  EXPECT_EQ(AccumulateReportRow(nullptr, 0, Rows::Value, nullptr, {}), 0);
  EXPECT_EQ(AccumulateReportRow(s.get(), 0, nullptr, nullptr, {}), 0);
  ClearReportAggState(nullptr);
  CloseReportGroups(nullptr);
  FreeReportAggState(nullptr);
  EXPECT_EQ(State(NewReportAggState(-3, {}))->group_count, 0);
}

TEST(ReportAggregates, AddAndCopy) {
  ReportAggregate a;
  for (double v : {4.0, -1.0, 9.0}) AddAggregateValue(&a, v);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.sum, 12);
  EXPECT_EQ(a.min, -1);
  EXPECT_EQ(a.max, 9);
  ReportAggregateMap source{{u"x", a}}, target{{u"old", ReportAggregate{}}};
  CopyAggregateMap(&target, source);
  // The copy replaces the target and does not merge into it, so "old" is gone.
  EXPECT_EQ(target.size(), 1u);
  EXPECT_EQ(target.at(u"x").max, 9);
}

ReportWidget Widget(int64_t type, const std::u16string& column, const std::u16string& expr = u"",
                    const std::u16string& label = u"", const std::u16string& aggColumn = u"") {
  ReportWidget w;
  w.type = type;
  w.column_name = column;
  w.expr = expr;
  w.label = label;
  w.agg_column = aggColumn;
  return w;
}

TEST(ReportColumnSet, CollectsDetailColumnsAndTheColumnsOfFooterAndSummaryAggregates) {
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"");
  d.detail_band.widgets = {Widget(kWidgetField, u"Amount"), Widget(kWidgetField, u"City"),
                           Widget(kWidgetField, u"Amount")};
  ReportBand footer;
  footer.widgets = {Widget(kWidgetAggregate, u"", u"", u"", u"Amount"), Widget(kWidgetExpr, u"", u"  SUM(Total) "),
                    Widget(kWidgetExpr, u"", u"round(Qty) + sum(Other)"),
                    Widget(kWidgetStaticText, u"", u"", u"{avg(Price)} and {count(Id)} {x} {max( Cost , 1)} {nope"),
                    Widget(kWidgetExpr, u"", u"(sum)(x)"), Widget(kWidgetExpr, u"", u"median(Age)"),
                    Widget(kWidgetStaticText, u"", u"", u"{count()}")};
  d.group_footer_bands = {footer};
  d.summary_band.widgets = {Widget(kWidgetStaticText, u"", u"", u"{sum(Hidden)}")};
  d.has_summary = 0;  // an absent summary adds nothing
  // Detail columns come first, then those of the footer, without repeats. "SUM(Total)" counts
  // despite its capitals and blanks, and max yields its first argument, trimmed. Nothing comes
  // from an expression that is more than one aggregate call, such as round(Qty) + sum(Other), nor
  // from an unknown function, an empty argument or an unclosed brace.
  EXPECT_EQ(BuildReportColumnSet(d),
            (ReportColumnSet{u"Amount", u"City", u"Total", u"Price", u"Id", u"Cost"}));
  d.has_summary = 1;
  EXPECT_EQ(BuildReportColumnSet(d).back(), u"Hidden");
}

TEST(ReportColumnSet, AColumnShownAndSummedIsAddedOncePerRow) {
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"");
  d.detail_band.widgets = {Widget(kWidgetField, u"amount")};
  ReportBand footer;
  footer.widgets = {ReportTest::AggWidget(u"sum", u"amount")};
  d.group_footer_bands = {footer};
  const ReportColumnSet columns = BuildReportColumnSet(d);
  ASSERT_EQ(columns, ReportColumnSet{u"amount"});
  Rows rows;
  rows.names = {u"amount"};
  rows.cells = {{u"1"}, {u"2"}, {u"3"}};
  State s(NewReportAggState(0, {}));
  Breaks(s.get(), rows, columns);
  // Being both shown and summed must not add a value twice: three rows give count 3 and sum 1 + 2
  // + 3 = 6, where double adding would give 6 and 12.
  EXPECT_EQ(s->grand.aggregates.at(u"amount").count, 3);
  EXPECT_EQ(s->grand.aggregates.at(u"amount").sum, 6);
}

}  // namespace
