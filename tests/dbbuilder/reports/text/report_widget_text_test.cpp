// Widget texts: templates, fields, expressions and aggregate calls over accumulated totals.
#include <gtest/gtest.h>

#include <string>

#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/rows/report_aggregates.h"
#include "dbbuilder/reports/text/report_aggregate_text.h"
#include "dbbuilder/reports/text/report_expr_cache.h"
#include "dbbuilder/reports/text/report_widget_text.h"

namespace {

using namespace Dbb;

// Deleter for the unique_ptr below: a context made by ExprNewContext has to go back through
// ExprFreeContext, not through delete.
struct ContextFree {
  void operator()(ExprContext* c) const { ExprFreeContext(c); }
};

// Gives each test a record context and an aggregate state with known numbers. The helpers Template
// and Text pass them to the text functions, or pass null in their place, so that a test can tell
// which source a text came from. The group sums to 40 and the report to 1234.5, so a result shows
// at once which totals were read.
class ReportText : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record's fields, as a bound record's cells read.
    ctx.reset(ExprNewContext());
    Field(u"name", Value_Text, u"Alice");
    Field(u"nothing", Value_Null, u"");
    Field(u"x", Value_Integer, u"1", 1);
    Field(u"y", Value_Integer, u"2", 2);
    Field(u"amount", Value_Real, u"7.5", 7, 7.5);
    // One group level; the last closed group had 3 rows, 2 amounts (10 and 30); the report 5
    // rows, amounts summing to 1234.5.
    state.group_count = 1;
    // Level 0 holds 10 and 30: sum 40, average 20, minimum 10, maximum 30, count 2. The row count
    // of 3 differs from the count on purpose, so that count() and count(amount) can be told apart.
    AddAggregateValue(&state.previous[0].aggregates[u"amount"], 10);
    AddAggregateValue(&state.previous[0].aggregates[u"amount"], 30);
    state.previous[0].rows = 3;
    AddAggregateValue(&state.grand.aggregates[u"amount"], 1000);
    AddAggregateValue(&state.grand.aggregates[u"amount"], 234.5);
    state.grand.rows = 5;
    state.rows_accumulated = 5;
  }

  // Creates the field or overwrites it, so a test can call this again to move on to another
  // record. The caller passes the text and the numeric value separately and has to keep them in
  // agreement; isNull follows from the kind.
  void Field(const std::u16string& name, int64_t kind, const std::u16string& text, int64_t i = 0, double r = 0) {
    VarEntry& e = ctx->fields[name];
    e.kind = kind;
    e.isNull = kind == Value_Null;
    e.text = text;
    e.intValue = i;
    e.realValue = r;
  }

  // Either source can be switched off to see what a placeholder becomes without it. The defaults
  // describe the summary band, where level -1 stands for no group.
  std::string Template(const std::u16string& text, bool withContext, bool withState, int64_t kind = kBandSummary,
                       int64_t level = -1) {
    return Utf16ToUtf8(
        ExpandReportTemplate(text, withContext ? ctx.get() : nullptr, withState ? &state : nullptr, kind, level));
  }

  // The state is passed in every call; the context can be left out. Row -1 is the default for
  // bands that do not stand on a record.
  std::string Text(const ReportWidget& w, int64_t kind, int64_t level, int64_t row = -1, bool withContext = true) {
    return Utf16ToUtf8(ReportWidgetText(&w, withContext ? ctx.get() : nullptr, &state, kind, level, row));
  }

  std::unique_ptr<ExprContext, ContextFree> ctx;
  ReportAggState state;
};

// Puts the text into the one member that the widget type reads. For another type the text is
// dropped, and the test has to fill the widget itself.
ReportWidget Widget(int64_t type, const std::u16string& text) {
  ReportWidget w;
  w.type = type;
  if (type == kWidgetStaticText) w.label = text;
  if (type == kWidgetExpr) w.expr = text;
  if (type == kWidgetField) w.column_name = text;
  return w;
}

// A placeholder that cannot be resolved is written back with its delimiters but with the blanks
// inside trimmed: "<< sum(amount) >>" becomes "<<sum(amount)>>". A null field gives empty text,
// and an opening mark without its end stays as it is. "{x + 1}{amount}" gives 2 and 7.5 side by
// side, hence 27.5. In the summary COUNT(amount) gives the 5 rows, although two amounts were
// added.
TEST_F(ReportText, TemplatesReplacePlaceholdersLeftToRight) {
  const struct {
    std::u16string text;
    bool context, aggregates;
    std::string expected;
  } cases[] = {
      {u"Total: <<sum(amount)>> EUR", true, true, "Total: 1234.50 EUR"},
      {u"Total: <<sum(amount)>> EUR", false, false, "Total: <<sum(amount)>> EUR"},
      {u"Total: << sum(amount) >> EUR", false, false, "Total: <<sum(amount)>> EUR"},
      {u"{ name }", true, false, "Alice"},
      {u"[{ nothing }]", true, false, "[]"},
      {u"{ nosuchfield }", true, true, "{nosuchfield}"},
      {u"A {b", true, true, "A {b"},
      {u"A <<b", true, true, "A <<b"},
      {u"{x} <<y>>", true, false, "1 2"},
      {u"<<x>> {y}", true, false, "1 2"},
      {u"{x + 1}{amount}", true, false, "27.5"},
      {u"{count()} of {COUNT(amount)}", true, true, "5 of 5"},
      {u"{median(amount)}", true, true, "{median(amount)}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Template(c.text, c.context, c.aggregates), c.expected) << Utf16ToUtf8(c.text);
}

TEST_F(ReportText, StaticTextWithoutPlaceholdersIsKept) {
  EXPECT_EQ(Text(Widget(kWidgetStaticText, u"a >> b } c"), kBandDetail, -1), "a >> b } c");
  EXPECT_EQ(Text(Widget(kWidgetStaticText, u"Hi {name}"), kBandDetail, -1), "Hi Alice");
  ReportWidget untyped = Widget(kWidgetStaticText, u"x");
  // Type 0 matches no widget kind, so the label is ignored and the text is empty.
  untyped.type = 0;
  EXPECT_EQ(Text(untyped, kBandDetail, -1), "");
  EXPECT_EQ(ReportWidgetText(nullptr, ctx.get(), &state, kBandDetail, -1, 0), u"");
}

TEST_F(ReportText, FieldsShowTheirValueInADetailOnly) {
  EXPECT_EQ(Text(Widget(kWidgetField, u"name"), kBandDetail, -1, 0), "Alice");
  // A field widget spells out NULL, unlike a placeholder in a template, which leaves a null field
  // empty.
  EXPECT_EQ(Text(Widget(kWidgetField, u"nothing"), kBandDetail, -1, 0), "NULL");
  // The record is still bound here; it is the band that makes the field empty.
  EXPECT_EQ(Text(Widget(kWidgetField, u"name"), kBandGroupFooter, 0, -1), "");
  EXPECT_EQ(Text(Widget(kWidgetField, u"name"), kBandDetail, -1, 0, false), "");
  EXPECT_EQ(Text(Widget(kWidgetField, u"nosuchfield"), kBandDetail, -1, 0), "");
}

TEST_F(ReportText, ExpressionsTakeTheAggregatePathInFootersAndTheSummaryOnly) {
  ExprValue evaluated;
  // What the expression engine makes of SUM(amount) is computed here instead of being written
  // down, so the test pins which path is taken and not how the engine treats that call.
  const std::string asExpression =
      ExprCompileAndEvaluate(u"SUM(amount)", ctx.get(), &evaluated) ? Utf16ToUtf8(ExprValueToText(&evaluated))
                                                                     : "ERROR";
  EXPECT_EQ(Text(Widget(kWidgetExpr, u"SUM(amount)"), kBandGroupFooter, 0), "40.00");
  EXPECT_EQ(Text(Widget(kWidgetExpr, u"SUM(amount)"), kBandSummary, -1), "1234.50");
  EXPECT_EQ(Text(Widget(kWidgetExpr, u"SUM(amount)"), kBandDetail, -1, 0), asExpression);
  // The prefix test does not trim: a blank in front makes it an expression.
  EXPECT_EQ(Text(Widget(kWidgetExpr, u" sum(amount)"), kBandGroupFooter, 0), asExpression);
  EXPECT_EQ(Text(Widget(kWidgetExpr, u"x * 4"), kBandDetail, -1, 0), "4");
  // An expression that does not compile shows ERROR, while a missing context, two lines below,
  // gives empty text.
  EXPECT_EQ(Text(Widget(kWidgetExpr, u"x +"), kBandDetail, -1, 0), "ERROR");
  EXPECT_EQ(Text(Widget(kWidgetExpr, u"x * 4"), kBandDetail, -1, 0, false), "");
}

// A cache keeps the compiled expression, never a value: each record shows its own, and a
// text that does not compile fails on every record, as compiling afresh does.
TEST_F(ReportText, CachedExpressionsFollowTheRecord) {
  ReportExprCache cache;
  const ReportWidget widgets[] = {Widget(kWidgetField, u"name"), Widget(kWidgetExpr, u"x * 4"),
                                  Widget(kWidgetExpr, u"x +"), Widget(kWidgetStaticText, u"{name}/{x}"),
                                  Widget(kWidgetField, u"nosuchfield")};
  // Going back to Alice after Bob would show a value kept from either record. With x at 1, 2 and
  // 1, "x * 4" has to read 4, 8 and 4.
  for (const char16_t* name : {u"Alice", u"Bob", u"Alice"}) {
    Field(u"name", Value_Text, name);
    Field(u"x", Value_Integer, name[0] == u'B' ? u"2" : u"1", name[0] == u'B' ? 2 : 1);
    for (const ReportWidget& w : widgets) {
      // The call without a cache compiles afresh and serves as the reference for the same record.
      EXPECT_EQ(ReportWidgetText(&w, ctx.get(), &state, kBandDetail, -1, 0, &cache),
                ReportWidgetText(&w, ctx.get(), &state, kBandDetail, -1, 0))
          << Utf16ToUtf8(name) << " " << Utf16ToUtf8(w.expr + w.label + w.column_name);
    }
  }
  Field(u"name", Value_Text, u"Bob");
  EXPECT_EQ(ReportWidgetText(&widgets[0], ctx.get(), &state, kBandDetail, -1, 0, &cache), u"Bob");
  EXPECT_EQ(ReportWidgetText(&widgets[2], ctx.get(), &state, kBandDetail, -1, 0, &cache), u"ERROR");
  ExprValue failed;
  // This text has already failed several times through the same cache. The failure still has to
  // come with its error kind and a message, not as a bare 0.
  EXPECT_EQ(cache.Evaluate(u"x +", ctx.get(), &failed), 0);
  EXPECT_EQ(failed.kind, Value_Error);
  EXPECT_FALSE(failed.errorMessage.empty());
}

TEST_F(ReportText, AggregateWidgets) {
  ReportWidget w;
  w.type = kWidgetAggregate;
  w.agg_func_name = u"sum";
  w.column_name = u"amount";  // used when agg_column is empty
  EXPECT_EQ(Text(w, kBandGroupFooter, 0), "40.00");
  EXPECT_EQ(Text(w, kBandDetail, -1), "1234.50");  // level -1: the grand value
  // Without a name the number in agg_func chooses the function: 5 gives 20.00, the average of 10
  // and 30, and 0 gives empty text.
  w.agg_func_name = u"";
  w.agg_func = 5;
  EXPECT_EQ(Text(w, kBandGroupFooter, 0), "20.00");
  w.agg_func = 0;
  EXPECT_EQ(Text(w, kBandGroupFooter, 0), "");
}

// A second argument names the level and overrides the band: 0 reads the group even from the
// summary, and -1 reads the report's totals even from a group footer. A column without numbers
// gives 0.00 for avg, whereas an unknown function or a call without proper parentheses gives empty
// text.
TEST_F(ReportText, AggregateCalls) {
  const struct {
    const char16_t* call;
    // The band and level the call is made from. In the summary the level passed does not matter to
    // count(): with level 0 it still gives 5.
    int64_t kind, level;
    std::string expected;
  } cases[] = {
      {u"count()", kBandGroupFooter, 0, "3"},          // the group's rows
      {u"count(amount)", kBandGroupFooter, 0, "2"},    // the numbers it held
      {u"count(other)", kBandGroupFooter, 0, "3"},     // no aggregate: the rows
      {u"count()", kBandSummary, 0, "5"},              // every row
      {u"avg(amount)", kBandGroupFooter, 0, "20.00"},
      {u"min(amount)", kBandGroupFooter, 0, "10.00"},
      {u"MAX( amount )", kBandGroupFooter, 0, "30.00"},
      {u"avg(price)", kBandGroupFooter, 0, "0.00"},
      {u"avg(price)", kBandSummary, -1, "0.00"},
      {u"sum(amount, 0)", kBandSummary, -1, "40.00"},
      {u"sum(amount, -1)", kBandGroupFooter, 0, "1234.50"},
      {u"sum(amount, x)", kBandSummary, -1, "40.00"},  // not a number: level 0
      {u"sum(amount)", kBandGroupFooter, 1, "0.00"},   // past the group count
      {u"median(amount)", kBandGroupFooter, 0, ""},
      {u"sum amount", kBandGroupFooter, 0, ""},
      {u"sum(amount", kBandGroupFooter, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf16ToUtf8(EvalReportAggregate(&state, c.kind, c.level, c.call)), c.expected)
        << Utf16ToUtf8(c.call);
  EXPECT_EQ(EvalReportAggregate(nullptr, kBandSummary, -1, u"count()"), u"");
}

TEST_F(ReportText, AFooterBeingDrawnReadsTheTotalsItCarries) {
  ReportGroupTotals closed;
  AddAggregateValue(&closed.aggregates[u"amount"], 2.5);
  closed.rows = 4;
  // The state keeps a plain pointer to these totals, so they have to outlive the reads below. They
  // replace previous[0] as long as footer_level equals the level asked for, hence 2.50 and not
  // 40.00.
  state.footer_totals = &closed;
  state.footer_level = 0;
  EXPECT_EQ(Utf16ToUtf8(EvalReportAggregate(&state, kBandGroupFooter, 0, u"sum(amount)")), "2.50");
  EXPECT_EQ(Utf16ToUtf8(EvalReportAggregate(&state, kBandGroupFooter, 0, u"count()")), "4");
  // One amount was added although the group has 4 rows, so this count comes from the values and
  // not from the rows.
  EXPECT_EQ(GroupAggregateCount(&state, 0, u"amount"), 1);
  state.footer_level = 1;  // another level's footer: the last group of level 0
  EXPECT_EQ(GroupAggregateValue(&state, 0, u"amount", kAggSum), 40);
}

TEST(ReportTwoDecimals, LocaleFreeWithTwoDigits) {
  // 0.125 is exact in binary and lies halfway, so it goes to the even digit, 0.12. 2.675 is stored
  // slightly below its decimal value and gives 2.67. 1e20 is written out in full, without an
  // exponent.
  const std::pair<double, const char*> cases[] = {{3, "3.00"}, {-0.5, "-0.50"}, {1234.5, "1234.50"},
                                                  {0.125, "0.12"}, {2.675, "2.67"}, {1e20, "100000000000000000000.00"},
                                                  {0.005000001, "0.01"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(Utf16ToUtf8(ReportTwoDecimals(value)), text) << value;
}

}  // namespace
