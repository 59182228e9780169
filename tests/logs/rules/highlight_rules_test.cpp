// Highlight rules: matching and colours, alerts and their throttling, the tray icon, and the
// configured sets as the rules dialog edits them.
#include "logs/rules/highlight_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "logs/rules/highlight_alerts.h"
#include "logs/rules/highlight_rule_sets.h"

namespace {

using namespace HighlightAlertRules;

// The code under test keeps its rule sets, active name, alert state, tray slots and plugin hooks
// outside the fixture, so each test starts and ends with Reset. set_ is the caller's own set,
// separate from the configured ones.
class HighlightRules : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // set_ is released by hand first, because Reset clears the shared state and does not touch this
  // member.
  void TearDown() override {
    FreeCompiledRules(&set_);
    Reset();
  }
  static void Reset() {
    ClearRuleSets();
    // Assigned on top of ClearRuleSets because activating an unknown name, as one test does,
    // leaves that name in this global.
    G_ActiveRuleSetName = u"Default";
    ResetAlertState();
    RemoveTrayIcon();
    // Fresh slots drop a test's lambdas, some of which capture its locals by reference and must
    // not be called once the body has returned.
    G_HighlightTraySlots = HighlightTraySlots{};
    SetPluginRuleHooks(nullptr, nullptr);
    // Each call hands out one name and removes it, so the loop drains leftovers that a later test
    // would read as its own.
    while (!TakeTurnedOffRuleName().empty()) {
    }
  }
  // Returns an uncompiled rule: it matches nothing until the set holding it goes through
  // CompileRuleSet. Fields not set here keep their defaults.
  HighlightRule Regex(const char16_t* name, const char16_t* pattern, int64_t fg) {
    HighlightRule r;
    r.name = name;
    r.pattern = pattern;
    r.is_regex = 1;
    r.fg_color = fg;
    return r;
  }
  HighlightRuleSet set_;
};

TEST_F(HighlightRules, DefaultSetColoursTheFirstMatchingRule) {
  BuildDefaultRuleSet(&set_);
  // Appended last, so it colours a line only when the default rules have passed on it. It needs a
  // 4xx or 5xx status after the version: "HTTP/1.1 500" matches and "HTTP/1.1 200" does not.
  set_.rules.push_back(Regex(u"HTTP Error Regex", u"HTTP/\\d\\.\\d\\s+[45]\\d\\d", 255));
  set_.rules.back().gutter_icon = u"E";
  CompileRuleSet(&set_);
  // A colour of -1 means the line gets none, as for a rule without a background or a line without
  // a match.
  struct Case {
    const char16_t* line;
    int matched;
    int64_t text, back;
    const char16_t* icon;
  } cases[] = {
      {u"2026-08-21 [FATAL] System out of memory", 1, 16777215, 139, u"!"},
      {u"ERROR then FATAL on one line", 1, 16777215, 139, u"!"},  // the FATAL rule comes first
      {u"2026-08-21 [ERROR] disk", 1, 4474111, -1, u"E"},
      {u"GET /index.html HTTP/1.1 500 Internal Error", 1, 255, -1, u"E"},  // "Error" is not "ERROR"
      {u"GET /index.html HTTP/1.1 200 OK", 0, -1, -1, u""},
      {u"", 0, -1, -1, u""},
  };
  for (const Case& c : cases) {
    // A new LineVisual per case keeps the previous line's colours out of the rows that expect no
    // match.
    LineVisual v;
    EXPECT_EQ(MatchLineVisual(&set_, c.line, &v), c.matched) << Utf16ToUtf8(c.line);
    EXPECT_EQ(v.textColor, c.text) << Utf16ToUtf8(c.line);
    EXPECT_EQ(v.backColor, c.back) << Utf16ToUtf8(c.line);
    EXPECT_EQ(v.gutterIcon, c.icon) << Utf16ToUtf8(c.line);
  }
}

TEST_F(HighlightRules, CaseDisabledAndUncompiledRules) {
  HighlightRule plain;
  plain.pattern = u"ERROR";
  EXPECT_EQ(MatchRule(plain, u"an Error here"), 0);
  plain.ignore_case = 1;
  EXPECT_EQ(MatchRule(plain, u"an Error here"), 1) << "folded on the fly before any compile";
  set_.rules = {plain, Regex(u"re", u"err(or)", 1)};
  set_.rules[1].ignore_case = 1;
  EXPECT_EQ(MatchRule(set_.rules[1], u"ERROR"), 0) << "a regex without a handle never matches";
  CompileRuleSet(&set_);
  EXPECT_EQ(MatchRule(set_.rules[0], u"eRrOr"), 1);
  EXPECT_EQ(MatchRule(set_.rules[1], u"ERROR"), 1);
  // The flag is read at match time, so switching a rule off needs no new compile.
  set_.rules[0].enabled = 0;
  EXPECT_EQ(MatchRule(set_.rules[0], u"ERROR"), 0);
  // The character class is never closed, so compiling fails and marks the rule invalid. The text
  // tried below equals the pattern itself, which shows there is no fallback to a plain search.
  set_.rules.push_back(Regex(u"bad", u"([a-", 1));
  CompileRuleSet(&set_);
  EXPECT_EQ(set_.rules[2].valid, 0);
  EXPECT_EQ(MatchRule(set_.rules[2], u"([a-"), 0);
}

TEST_F(HighlightRules, PluginVisualHookAnswersOnlyForTheActiveSet) {
  // The hook must accept a null out, since callers may want just the yes or no. It returns 0
  // before writing anything.
  SetPluginRuleHooks(
      [](std::u16string_view text, LineVisual* out) {
        if (text.find(u"plugin") == std::u16string_view::npos) return 0;
        if (out) out->backColor = 7;
        return 1;
      },
      nullptr);
  LineVisual v;
  EXPECT_EQ(MatchLineVisual(nullptr, u"a plugin line", &v), 1) << "no active set: the hook";
  EXPECT_EQ(v.backColor, 7);
  BuildDefaultRuleSet(&set_);
  EXPECT_EQ(MatchLineVisual(&set_, u"a plugin line", nullptr), 0) << "a caller's own set never asks the hook";
  // Configures the default set as the active one, so the null set argument below now means real
  // rules. The line suits both the FATAL rule and the hook, and v still holds 7 from the first
  // call, so 139 proves the rule overwrote it.
  EnsureDefaultRules();
  EXPECT_EQ(MatchLineVisual(nullptr, u"FATAL plugin", &v), 1);
  EXPECT_EQ(v.backColor, 139) << "an own rule comes before the hook";
}

TEST_F(HighlightRules, PaintingTurnsARunawayRuleOffOnce) {
  BuildDefaultRuleSet(&set_);
  // Nested quantifiers can split a run of n letters in 2^(n-1) ways, about 550 billion for 40, and
  // "!" makes every split fail. Being first, the rule is tried before the FATAL rule that must
  // still colour the line.
  set_.rules.insert(set_.rules.begin(), Regex(u"Nested", u"(a+)+b", 255));
  SetActiveRuleSet(&set_);
  // The "b" after the run keeps the engine from rejecting the line at once for lack of one.
  const std::u16string line = std::u16string(40, u'a') + u"!b FATAL";
  LineVisual v;
  EXPECT_EQ(MatchLineVisualForPaint(line, &v), 1) << "the other rules still colour";
  EXPECT_EQ(v.backColor, 139);
  EXPECT_EQ(TakeTurnedOffRuleName(), u"Nested");
  EXPECT_EQ(TakeTurnedOffRuleName(), u"") << "named once";
  // The line still matches through FATAL, but Nested is already off, so no second name is queued.
  EXPECT_EQ(MatchLineVisualForPaint(line, nullptr), 1);
  EXPECT_EQ(TakeTurnedOffRuleName(), u"");
  // "aab" fits the nested pattern at once and no default rule, so 0 can only mean that the rule is
  // off.
  EXPECT_EQ(MatchLineVisualForPaint(u"aab", &v), 0) << "off until its set is compiled again";
  // Compiles the set that painting uses, reached through its accessor, which puts the rule back in
  // service.
  CompileRuleSet(ActiveRuleSetForMatching());
  EXPECT_EQ(MatchLineVisualForPaint(u"aab", nullptr), 1);
}

// Counts what the tray slots are asked to do. The lambdas hold it by reference, so it must outlive
// their use; answer is what adding the icon reports, 1 for success.
struct TraySpy {
  int added = 0, removed = 0, balloons = 0, beeps = 0, raised = 0;
  int answer = 1;
  std::u16string title, text;
};

TEST_F(HighlightRules, LiveLinesAlertAndPaintedLinesDoNot) {
  TraySpy spy;
  // Window 1 is the sole one that exists here, and the icon is requested for it.
  G_HighlightTraySlots.windowExists = [](int w) { return w == 1 ? 1 : 0; };
  G_HighlightTraySlots.addTrayIcon = [&](int, const std::u16string& tip) {
    EXPECT_EQ(tip, u"Quorvex Alert System");
    ++spy.added;
    return spy.answer;
  };
  G_HighlightTraySlots.removeTrayIcon = [&] { ++spy.removed; };
  G_HighlightTraySlots.showBalloon = [&](const std::u16string& t, const std::u16string& x, int) {
    ++spy.balloons;
    spy.title = t;
    spy.text = x;
  };
  G_HighlightTraySlots.beep = [&] { ++spy.beeps; };
  G_HighlightTraySlots.restoreAndRaiseWindow = [&](int) { ++spy.raised; };
  EnsureTrayIcon(1);
  EXPECT_EQ(IsTrayIconActive(), 1);
  EnsureDefaultRules();

  const std::u16string fatal = u"2026-08-21 12:00:03 [FATAL] Database connection pool exhausted";
  EXPECT_EQ(MatchLineVisual(nullptr, fatal, nullptr), 1);
  EXPECT_EQ(GetAlertCount(), 0) << "painting never alerts";
  EXPECT_EQ(EvaluateDeltaLineAlerts(nullptr, u"12:00:01 [INFO] Service worker initialized"), 0);
  EXPECT_EQ(EvaluateDeltaLineAlerts(nullptr, u"12:00:02 [ERROR] matched, but wants no alert"), 0);
  EXPECT_EQ(EvaluateDeltaLineAlerts(nullptr, u"  " + fatal + u"  "), 1);
  // The time in milliseconds is passed in, so the cooldown can be tested without sleeping. This
  // alert goes out at 10,000 and starts the wait.
  FlushPendingAlertsAt(0, 10'000);
  EXPECT_EQ(GetAlertCount(), 1);
  EXPECT_EQ(GetLastAlertTitle(), u"Quorvex Alert: FATAL Alert");
  EXPECT_EQ(GetLastAlertMessage(), fatal) << "trimmed";
  EXPECT_EQ(spy.balloons, 1);
  EXPECT_EQ(spy.beeps, 1);

  // A line 300 ms after that alert waits for the cooldown, then goes without a later line.
  EvaluateDeltaLineAlerts(nullptr, fatal);
  FlushPendingAlertsAt(0, 10'300);
  FlushPendingAlertsAt(0, 10'999);
  EXPECT_EQ(GetAlertCount(), 1);
  EXPECT_EQ(HasPendingAlert(), 1);
  // Exactly 1000 ms after the first alert is enough, while 999 ms above was not. The title carries
  // no count because a single line was waiting.
  FlushPendingAlertsAt(0, 11'000);
  EXPECT_EQ(GetAlertCount(), 2);
  EXPECT_EQ(GetLastAlertTitle(), u"Quorvex Alert: FATAL Alert");

  HandleTrayCallback(0, kTrayLeftButtonUp);
  HandleTrayCallback(0, kTrayBalloonClick);
  // A code that is neither of the two handled above is ignored, so the window is raised twice, not
  // three times.
  HandleTrayCallback(0, 513);
  EXPECT_EQ(spy.raised, 2);
  // Removed while spy is still alive, since the slot writes to it and TearDown runs after the
  // body's locals are gone.
  RemoveTrayIcon();
  EXPECT_EQ(IsTrayIconActive(), 0);
  EXPECT_EQ(spy.removed, 1);
}

TEST_F(HighlightRules, BurstFoldsIntoOneNotificationAndLongLinesAreCut) {
  BuildDefaultRuleSet(&set_);
  std::vector<std::u16string> lines;
  for (int i = 1; i <= 10000; ++i)
    lines.push_back(u"2026-08-21 12:00:00 [FATAL] Worker failure on thread " + Utf8ToUtf16(std::to_string(i)));
  EXPECT_EQ(EvaluateLineListAlerts(nullptr, lines), 0) << "no set and none active";
  // The result counts alerting lines, not notifications: 10,000 lines give one balloon with the
  // count in its title. The list call delivers it itself, with no flush here.
  EXPECT_EQ(EvaluateLineListAlerts(&set_, lines), 10000);
  EXPECT_EQ(GetAlertCount(), 1);
  EXPECT_EQ(GetLastAlertTitle(), u"Quorvex Alert: FATAL Alert (10000 occurrences)");
  EXPECT_EQ(GetLastAlertMessage(), lines.back()) << "the latest line is the text";
  EXPECT_EQ(HasPendingAlert(), 0);

  // Without a tray (the slot answers 0), balloons are still counted; texts are cut.
  G_HighlightTraySlots.addTrayIcon = [](int, const std::u16string&) { return 0; };
  G_HighlightTraySlots.windowExists = [](int) { return 1; };
  EnsureTrayIcon(1);
  EXPECT_EQ(IsTrayIconActive(), 0);
  // 6 + 400 = 406 characters, well over the 250 that the message keeps.
  EvaluateDeltaLineAlerts(&set_, u"FATAL " + std::u16string(400, u'x'));
  // This form takes no clock value, and the alert is expected at once even though the burst has
  // just sent one.
  FlushPendingAlerts(1);
  EXPECT_EQ(GetAlertCount(), 2);
  EXPECT_EQ(GetLastAlertMessage().size(), 250u);
}

TEST_F(HighlightRules, SavingReplacesBySameNameInAnyCase) {
  std::vector<HighlightRuleSet> work;
  CloneHighlightRuleSets(&work);
  ASSERT_EQ(G_HighlightRuleSets.size(), 1u) << "the default set is configured first";
  ASSERT_EQ(work.size(), 1u);
  // Differs from the stored "Default" in case alone, so saving must replace that set and take over
  // the new spelling. Cutting the rules to one makes the replacement visible.
  work[0].name = u"default";
  work[0].rules.resize(1);
  SaveHighlightRuleSet(work[0]);
  ASSERT_EQ(G_HighlightRuleSets.size(), 1u);
  EXPECT_EQ(G_HighlightRuleSets[0].name, u"default");
  EXPECT_EQ(G_HighlightRuleSets[0].rules.size(), 1u);
  ASSERT_NE(ActiveRuleSet(), nullptr);
  EXPECT_EQ(ActiveRuleSet()->rules.size(), 1u) << "the active set was saved";
  HighlightRuleSet blank;
  // A name of nothing but spaces counts as empty, and saving it adds no set.
  blank.name = u"   ";
  SaveHighlightRuleSet(blank);
  EXPECT_EQ(G_HighlightRuleSets.size(), 1u);
  set_.name = u"Ops";
  set_.rules = {NewHighlightRule()};
  SaveHighlightRuleSet(set_);
  EXPECT_EQ(G_HighlightRuleSets.size(), 2u);
  EXPECT_EQ(GetActiveHighlightRuleSetName(), u"default") << "another set leaves the active one";
  // The clones belong to this test, not the fixture, so TearDown would not release them.
  FreeHighlightRuleSetList(&work);
}

TEST_F(HighlightRules, DeletingAndActivatingByName) {
  DeleteHighlightRuleSet(u"nothing");
  ASSERT_EQ(G_HighlightRuleSets.size(), 1u) << "no set configured: the default appears";
  DeleteHighlightRuleSet(u" default ");
  ASSERT_EQ(G_HighlightRuleSets.size(), 1u) << "the only set comes back as Default";
  EXPECT_EQ(G_HighlightRuleSets[0].name, u"Default");
  EXPECT_EQ(G_HighlightRuleSets[0].rules.size(), 3u);
  ASSERT_NE(ActiveRuleSet(), nullptr);
  EXPECT_EQ(ActiveRuleSet()->name, u"Default");

  set_.name = u"Production";
  set_.rules = {NewHighlightRule()};
  SaveHighlightRuleSet(set_);
  ActivateHighlightRuleSet(u" production ");
  // The name is trimmed but keeps the spelling it was given, while the set found keeps its own.
  EXPECT_EQ(G_ActiveRuleSetName, u"production");
  EXPECT_EQ(ActiveRuleSet()->name, u"Production");
  // An unknown name is remembered although no set answers to it, so the global and the set in use
  // can differ. A blank name changes neither.
  ActivateHighlightRuleSet(u"missing");
  EXPECT_EQ(G_ActiveRuleSetName, u"missing");
  EXPECT_EQ(ActiveRuleSet()->name, u"Production") << "the module keeps its set";
  ActivateHighlightRuleSet(u"   ");
  EXPECT_EQ(G_ActiveRuleSetName, u"missing");

  // Brings the name and the set in use back together before the deletions below.
  ActivateHighlightRuleSet(u"Production");
  DeleteHighlightRuleSet(u"DEFAULT");
  ASSERT_EQ(G_HighlightRuleSets.size(), 1u);
  EXPECT_EQ(ActiveRuleSet()->name, u"Production") << "deleting another set leaves the active one";
  DeleteHighlightRuleSet(u"unknown");
  EXPECT_EQ(G_HighlightRuleSets.size(), 1u);
  DeleteHighlightRuleSet(u"production");
  EXPECT_EQ(G_HighlightRuleSets[0].name, u"Default");
  EXPECT_EQ(GetActiveHighlightRuleSetName(), u"Default");
  // With an empty name the getter falls back to Default and also writes it back to the global.
  G_ActiveRuleSetName.clear();
  EXPECT_EQ(GetActiveHighlightRuleSetName(), u"Default");
  EXPECT_EQ(G_ActiveRuleSetName, u"Default");
}

TEST_F(HighlightRules, DialogTexts) {
  EXPECT_EQ(HighlightColorLabel(255), u"$FF");
  EXPECT_EQ(HighlightColorLabel(16777215), u"$FFFFFF");
  EXPECT_EQ(HighlightColorLabel(-1), u"Default");
  HighlightRule r = Regex(u"Sound only", u"x+y", 1);
  r.enabled = 0;
  r.sound = 1;
  r.gutter_icon = u"S";
  // The sixth column follows the sound flag, the one switched on here; the last shows "-" for a
  // flag left unset.
  const std::array<std::u16string, 7> expected = {u"OFF", u"Sound only", u"x+y", u"Regex", u"S", u"Yes", u"-"};
  EXPECT_EQ(HighlightRuleRowTexts(r), expected);
  BuildDefaultRuleSet(&set_);
  const std::array<std::u16string, 7> first = {u"ON", u"FATAL Alert", u"FATAL", u"Text", u"!", u"Yes", u"Yes"};
  EXPECT_EQ(HighlightRuleRowTexts(set_.rules[0]), first);
  // All three default patterns must go, or another rule could still hit the sample line. Restoring
  // just the third then shows that the check looks past rules that fail.
  set_.rules[0].pattern = u"nowhere";
  set_.rules[1].pattern = u"nowhere";
  set_.rules[2].pattern = u"nowhere";
  EXPECT_EQ(TestHighlightRuleSet(&set_, u"2026-08-21 [FATAL] Database connection failed"), u"Result: NO MATCH");
  set_.rules[2].pattern = u"FATAL";
  EXPECT_EQ(TestHighlightRuleSet(&set_, u"2026-08-21 [FATAL] Database connection failed"), u"Result: MATCH (Hit)");
}

}  // namespace
