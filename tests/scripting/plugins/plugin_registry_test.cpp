// The plugin registry: rule and exporter options from JSON, namespaced keys, the exporter
// look-up, the line hooks (first match wins, alerts through the pending alert) and the summary.
#include "scripting/plugins/plugin_registry.h"

#include <gtest/gtest.h>

#include "logs/rules/highlight_alerts.h"

namespace {

// Drives the process-wide plugin registry through its public calls and reads back what it kept.
// The fixture empties the registry and the alert state before and after each test, because both
// outlive a test. Rules and exporters go in as JSON or direct arguments and come out through the
// line hooks, the exporter look-up, the plugin records and the summary. Tests that read a plugin's
// counts upsert it before registering anything for it. Alerts take two steps: the alert hook
// leaves a line pending, and a flush delivers it and sets the last title and message.
class PluginRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PluginRegistry_Init();
    PluginRegistry_Clear();
    HighlightAlertRules::ResetAlertState();
  }
  void TearDown() override {
    PluginRegistry_Clear();
    PluginRegistry_SetLoadingPluginId(u"");
    HighlightAlertRules::SetPluginRuleHooks(nullptr, nullptr);
    HighlightAlertRules::ResetAlertState();
  }
};

TEST_F(PluginRegistryTest, RuleOptionsAreReadByTypeAndRefusedWithTheirMessage) {
  struct Case {
    const char* json;
    const char16_t* error;
  } refused[] = {{"", u"Empty JSON options"},
                 {"{ nope", u"Invalid JSON in registerHighlightRule"},
                 {"[1,2]", u"Rule options must be a JSON object"},
                 {"{\"id\":\"x\"}", u"Missing required 'pattern' field in highlight rule options"},
                 {"{\"pattern\":\"(\",\"isRegex\":true}", u"Regex compilation failed for pattern: ("}};
  for (const Case& c : refused) {
    std::u16string error;
    EXPECT_EQ(RegisterHighlightRuleFromJson(u"p", c.json, &error), 0) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
  EXPECT_EQ(PluginRegistry_HighlightRuleCount(), 0);

  // A number counts as a switch; a colour given as a string keeps its default.
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"p", R"({"pattern":"E[0-9]+","isRegex":1,"fgColor":"red","bgColor":255})",
                                          nullptr),
            1);
  HighlightAlertRules::LineVisual v;
  // isRegex was given as 1. Read as plain text, E[0-9]+ would not occur in this line, so the match
  // proves that the number switched regex on.
  ASSERT_EQ(PluginHighlightLineHook(u"code E42", &v), 1);
  EXPECT_EQ(v.textColor, -1);
  EXPECT_EQ(v.backColor, 255);
  EXPECT_EQ(PluginHighlightLineHook(u"code E", &v), 0);
  EXPECT_EQ(PluginHighlightLineHook(u"", &v), 0);
}

TEST_F(PluginRegistryTest, KeysAreNamespacedByPlugin) {
  PluginRegistry_UpsertPlugin(u"security", u"S", u"1", u"", u"index.js", u"/x/", u"Loaded", u"");
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"security", R"({"id":"cve","pattern":"CVE-"})", nullptr), 1);
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"security", R"({"id":"security.kept","pattern":"K"})", nullptr), 1);
  // Without an id the key is made from a number: this is the plugin's third rule, so it becomes
  // security.rule_3, as its alert title shows.
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"security", R"({"pattern":"third","notify":1})", nullptr), 1);
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"", R"({"id":"a","pattern":"anon","notify":true})", nullptr), 1);
  EXPECT_EQ(PluginRegistry_HighlightRuleCount(), 4);
  PluginRecord record;
  ASSERT_EQ(PluginRegistry_GetPlugin(0, &record), 1);
  // Three, not four: the rule registered with an empty plugin id goes under anonymous and does not
  // count for security.
  EXPECT_EQ(record.ruleCount, 3);

  // The keys show in the alert titles.
  EXPECT_EQ(PluginAlertLineHook(u"anon line"), 1);
  // Flushing after each match keeps the alerts apart. Left pending, the next match would join this
  // one under the title of anonymous.a.
  HighlightAlertRules::FlushPendingAlerts(1);
  EXPECT_EQ(HighlightAlertRules::GetLastAlertTitle(), u"Plugin Alert: anonymous.a");
  EXPECT_EQ(PluginAlertLineHook(u"the third"), 1);
  HighlightAlertRules::FlushPendingAlerts(1);
  EXPECT_EQ(HighlightAlertRules::GetLastAlertTitle(), u"Plugin Alert: security.rule_3");
  EXPECT_EQ(HighlightAlertRules::GetLastAlertMessage(), u"the third");
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"security", R"({"id":"k1","pattern":"CVE-","sound":1})", nullptr), 1);
  // The visual hook takes the silent security.cve for "CVE-"; the alert hook passes it over for
  // the sounding security.k1. A burst keeps its first title and counts the lines.
  HighlightAlertRules::LineVisual v;
  EXPECT_EQ(PluginHighlightLineHook(u"CVE-1", &v), 1);
  EXPECT_EQ(PluginAlertLineHook(u"CVE-1"), 1);
  EXPECT_EQ(PluginAlertLineHook(u"the third"), 1);
  HighlightAlertRules::FlushPendingAlerts(1);
  // Three hook calls were made, but only the two to the alert hook count; the visual hook raises
  // no alert.
  EXPECT_EQ(HighlightAlertRules::GetLastAlertTitle(), u"Plugin Alert: security.k1 (2 occurrences)");
}

// A burst of matching lines is one delivery: the plugin's alerts share the rules module's cooldown.
TEST_F(PluginRegistryTest, AlertBurstsAreBatched) {
  int beeps = 0;
  static int* counter = nullptr;
  // A lambda without captures cannot reach the local beeps, so it goes through the static pointer,
  // which is set anew because each run has its own local.
  counter = &beeps;
  G_HighlightTraySlots.beep = [] { ++*counter; };
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"p", R"({"id":"crit","pattern":"CRITICAL","sound":true})", nullptr), 1);
  for (int i = 0; i < 10000; ++i) PluginAlertLineHook(u"CRITICAL thing");
  HighlightAlertRules::FlushPendingAlertsAt(0, 1'000'000);
  HighlightAlertRules::FlushPendingAlertsAt(0, 1'000'100);  // nothing new, nothing delivered
  EXPECT_EQ(beeps, 1);
  PluginAlertLineHook(u"CRITICAL again");
  HighlightAlertRules::FlushPendingAlertsAt(0, 1'000'200);  // inside the cooldown
  EXPECT_EQ(beeps, 1);
  // The alert held back at 1'000'200, 200 after the first delivery, is kept rather than dropped
  // and goes out now, 1'200 after that delivery.
  HighlightAlertRules::FlushPendingAlertsAt(0, 1'001'200);
  EXPECT_EQ(beeps, 2);
  // The slot is global and its lambda writes to a local of this test, so it is emptied before the
  // test returns.
  G_HighlightTraySlots.beep = nullptr;
}

// A matching rule without colours still ends the walk and changes nothing.
TEST_F(PluginRegistryTest, FirstMatchingRuleDecidesEvenWithoutColours) {
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"p", R"({"pattern":"warn","ignoreCase":true})", nullptr), 1);
  ASSERT_EQ(RegisterHighlightRuleFromJson(u"p", R"({"pattern":"WARN","bgColor":65535,"gutterIcon":"W"})", nullptr), 1);
  HighlightAlertRules::LineVisual v;
  // A value neither rule sets, so a change by the second rule (65535) or a reset to a default
  // would both show.
  v.backColor = 7;
  EXPECT_EQ(PluginHighlightLineHook(u"a WARN line", &v), 1);
  EXPECT_EQ(v.backColor, 7);
  EXPECT_TRUE(v.gutterIcon.empty());
  EXPECT_EQ(PluginAlertLineHook(u"a WARN line"), 0);  // neither sound nor notify
}

TEST_F(PluginRegistryTest, ExportersAreKeyedAndFoundByKeyShortIdAndExtension) {
  PluginRegistry_UpsertPlugin(u"format.custom-xml", u"X", u"1", u"", u"index.js", u"/x/", u"Loaded", u"");
  ASSERT_EQ(RegisterExporterFromJson(u"format.custom-xml", R"({"id":"xml-records","fileExtension":".XML"})", 3, nullptr),
            1);
  PluginExporterInfo info;
  // Four spellings lead to one exporter: full key, short id, extension in capitals, and extension
  // with a dot and spaces around it. The registered .XML is stored as xml, without its dot and in
  // lower case.
  for (const char16_t* name : {u"format.custom-xml.xml-records", u"xml-records", u"XML", u" .xml "}) {
    ASSERT_EQ(PluginRegistry_FindExporter(name, &info), 1) << std::string(name, name + 3);
    EXPECT_EQ(info.exporterId, u"format.custom-xml.xml-records");
    EXPECT_EQ(info.fileExtension, u"xml");
    EXPECT_EQ(info.label, u"format.custom-xml.xml-records (*.xml)");
    EXPECT_EQ(info.bridgeSlot, 3);
  }
  EXPECT_EQ(PluginRegistry_FindExporter(u"   ", &info), 0);
  EXPECT_EQ(PluginRegistry_FindExporter(u"", &info), 0);

  // fileExtension present but not a string: "extension" is not consulted, the default applies.
  ASSERT_EQ(RegisterExporterFromJson(u"other", R"({"id":"t","fileExtension":5,"extension":"csv"})", 4, nullptr), 1);
  ASSERT_EQ(PluginRegistry_FindExporter(u"other.t", &info), 1);
  EXPECT_EQ(info.fileExtension, u"txt");
  // Registering a key again replaces it and leaves the count.
  ASSERT_EQ(RegisterExporterFromJson(u"format.custom-xml", R"({"id":"xml-records","label":"L"})", 9, nullptr), 1);
  ASSERT_EQ(PluginRegistry_FindExporter(u"xml-records", &info), 1);
  EXPECT_EQ(info.bridgeSlot, 9);
  EXPECT_EQ(info.label, u"L");
  PluginRecord record;
  ASSERT_EQ(PluginRegistry_GetPlugin(0, &record), 1);
  EXPECT_EQ(record.exporterCount, 1);
  // The plugin id "other" was not upserted here, yet its exporter counts in the total: other.t and
  // xml-records make two.
  EXPECT_EQ(PluginRegistry_ExporterCount(), 2);

  struct Case {
    const char* json;
    const char16_t* error;
  } refused[] = {{"", u"Empty JSON options"},
                 {"nope", u"Invalid JSON in registerExporter"},
                 {"7", u"Exporter options must be a JSON object"},
                 {"{\"id\":3}", u"Missing required 'id' field in exporter options"}};
  for (const Case& c : refused) {
    std::u16string error;
    EXPECT_EQ(RegisterExporterFromJson(u"p", c.json, 1, &error), 0);
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(PluginRegistry_AddExporter(u"p", u"", u"", u"", 1, nullptr), 0);
  EXPECT_EQ(PluginRegistry_ExporterCount(), 2);
}

// A load that fails withdraws what it registered, so no look-up reaches its destroyed context.
TEST_F(PluginRegistryTest, AFailedLoadWithdrawsItsExporters) {
  static int destroyed = 0;
  destroyed = 0;
  PluginRegistry_SetBridgeProcs(nullptr, [](JsHostContext*) { ++destroyed; });
  PluginRegistry_UpsertPlugin(u"a", u"a", u"1", u"", u"index.js", u"/a/", u"Loaded", u"");
  ASSERT_EQ(PluginRegistry_AddExporter(u"a", u"kept", u"", u"k", 1, nullptr), 1);
  // Plugin b is still in the Loading state when EndLoad runs, which makes this a failed load; a's
  // exporter was added before BeginLoad and is not withdrawn.
  PluginRegistry_UpsertPlugin(u"b", u"b", u"1", u"", u"index.js", u"/b/", u"Loading", u"");
  PluginRegistry_BeginLoad();
  ASSERT_EQ(PluginRegistry_AddExporter(u"b", u"gone", u"", u"g", 2, nullptr), 1);
  // The address points at no object: the destroy callback set above counts its calls and never
  // reads through it.
  PluginRegistry_EndLoad(reinterpret_cast<JsHostContext*>(0x10));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(PluginRegistry_FindExporter(u"gone", nullptr), 0);
  EXPECT_EQ(PluginRegistry_FindExporter(u"kept", nullptr), 1);
  PluginRecord record;
  ASSERT_EQ(PluginRegistry_GetPlugin(1, &record), 1);
  EXPECT_EQ(record.exporterCount, 0);
  PluginRegistry_SetBridgeProcs(nullptr, nullptr);
}

TEST_F(PluginRegistryTest, SummaryCountsStatesRulesAndExporters) {
  EXPECT_EQ(PluginRegistry_Summary(), u"0 loaded (0 rules)");
  PluginRegistry_UpsertPlugin(u"a", u"", u"", u"", u"", u"", u"Loaded", u"");
  PluginRegistry_UpsertPlugin(u"b", u"", u"", u"", u"", u"", u"loaded", u"");
  PluginRegistry_UpsertPlugin(u"c", u"", u"", u"", u"", u"", u"Failed", u"x");
  for (const char* json : {R"({"pattern":"1"})", R"({"pattern":"2"})", R"({"pattern":"3"})"})
    ASSERT_EQ(RegisterHighlightRuleFromJson(u"a", json, nullptr), 1);
  ASSERT_EQ(PluginRegistry_AddExporter(u"b", u"e", u"", u"", 0, nullptr), 1);
  // Case does not matter in the state, so a and b both count as loaded. Exporters and failures
  // appear only above zero, while loaded and rules are given even at zero.
  EXPECT_EQ(PluginRegistry_Summary(), u"2 loaded (3 rules, 1 exporters), 1 failed");
  // Upserting a known id replaces its state instead of adding a plugin, so the failure is gone and
  // c counts as skipped.
  PluginRegistry_UpsertPlugin(u"c", u"", u"", u"", u"", u"", u"Skipped", u"y");
  EXPECT_EQ(PluginRegistry_Summary(), u"2 loaded (3 rules, 1 exporters), 1 skipped");
}

}  // namespace
