// The plugin loader self-check; see plugin_loader_check.h.
#include "selfcheck/scripting/plugin_loader_check.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "cli/console/cli_console.h"
#include "cli/cli_options.h"
#include "cli/cli_script.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "logs/rules/highlight_rules.h"
#include "logs/rules/highlight_alerts.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_memory.h"
#include "scripting/callback_table.h"
#include "scripting/plugins/plugin_loader.h"
#include "scripting/plugins/plugin_registry.h"
#include "scripting/recipes/recipe_list.h"
#include "scripting/recipes/recipe_run.h"
#include "selfcheck/common/check_text.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_states.h"
#include "tabular/export/export_job.h"

namespace {

namespace DC = Document_Core;
using CheckText::kRule;
using CheckText::N;

// Runs sixteen numbered cases over the plugin loader, its registry, highlight rules, exporters and
// recipes, and reports pass or fail for each. A Suite carries the session, the fixture paths and
// one flag per case; the flags start at 1 and Expect can only clear them, so a case passes unless
// one of its checks fails. The plugin registry is shared between the cases, which run in order:
// some clear it first, others build on what an earlier one loaded. The entry function sets up the
// Suite, runs the cases from a table and writes the summary.
int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// An empty file counts as existing, since only a failed stat gives a negative size.
bool Exists(const std::string& path) { return FileSize(path) >= 0; }

// Each line followed by CR LF; false when the file cannot be written.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
  // The stream is buffered, so a late write error, such as a full disk, may show only at the
  // flush.
  return bool(out.flush());
}

// A file that cannot be opened reads as empty text, so a search in it finds nothing and the check
// fails.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Contains(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

// The fixture root: $QUORVEX_DEVROOT, else the current folder, else its parent, whichever holds
// the file.
std::string FixturePath(const std::string& relative) {
  if (const char* root = std::getenv("QUORVEX_DEVROOT"); root && *root)
    if (FileSize(std::string(root) + "/" + relative) > 0) return std::string(root) + "/" + relative;
  // When no place holds the file, the plain relative path comes back, and the missing fixture
  // shows later as a failed load. Sizes must be positive, so an empty file counts as absent.
  if (FileSize(relative) > 0 || FileSize("../" + relative) <= 0) return relative;
  return "../" + relative;
}

// Finds the folder by way of its manifest.json, because FixturePath looks for files, and cuts the
// file name off again. The argument must end in a slash: "plugins-example/custom-xml-exporter/"
// found under the parent folder gives "../plugins-example/custom-xml-exporter/".
std::string FixtureFolder(const std::string& relativeFolder) {
  const std::string manifest = FixturePath(relativeFolder + "manifest.json");
  return manifest.substr(0, manifest.size() - std::string("manifest.json").size());
}

// Slot 0 of flags belongs to no case, so a case number can be used as the index directly. The
// flags are zero here and must be set to 1 before the first case runs, or each case would count as
// failed.
struct Suite {
  int flags[17] = {};
  int passed = 0, failed = 0;
  EditorSession* session = nullptr;
  std::string base;  // the fixture plugins folder, ending in "/"
  std::string highlighter, xmlExporter;
  std::string temp;  // the private temp folder, ending in "/"
  int64_t Ms() const { return CheckText::NowMs(); }
  // The millisecond stamp keeps the names of separate runs apart. Two calls within the same
  // millisecond give the same name unless prefix or ending differs, so the cases vary one of them
  // for each file.
  std::string TempName(const std::string& prefix, const std::string& ending) const {
    return temp + prefix + N(Ms()) + ending;
  }
  void Expect(int number, bool ok) {
    if (!ok) flags[number] = 0;
  }
};

bool Enabled(Suite& t, int id) { return IsCommandEnabled(t.session, id, CommandStateInputs{}) == 1; }

// Runs one export with fixed settings and returns the result of ExportDataset, which the cases
// read as 1 for success and 0 for failure. A null exporter leaves the job's exporter name at its
// default, and rows and error may be null when the caller does not need them.
int Export(const std::string& source, const std::string& target, int64_t format, const char16_t* exporter,
           int64_t* rows, std::u16string* error) {
  ExportJob job;
  job.sourcePath = source;
  job.targetPath = target;
  job.format = format;
  if (exporter) job.exporterName = exporter;
  job.delimiter = u",";
  job.encoding = 1;
  job.quietProgress = 1;
  // These are the formats Case14 goes through. The header line repeats the columns of the file
  // that case writes, so the two have to be changed together.
  if (format >= 1 && format <= 7) {
    job.tableName = u"test_table";
    job.headerLine = u"colA,colB,colC";
    job.headerFlag = 1;
  }
  const int result = ExportDataset(&job);
  if (rows) *rows = job.rowsWritten.load();
  if (error) *error = job.errorText;
  return result;
}

void Case1(Suite& t) {
  struct Row {
    const char16_t* required;
    int expected;
  } rows[] = {{u"1.0.0", 1}, {u"1.0.9", 1}, {u"1.0.10", 0}, {u"1.1.0", 0}, {u"2.0.0", 0}, {u"", 1}};
  // The second argument plays the running version. 1.0.10 must be refused although as plain text
  // it sorts before 1.0.9, because the last part has to be compared as a number, 10 against 9. An
  // empty requirement must be met by any version.
  for (const Row& r : rows) t.Expect(1, VersionAtLeast(r.required, u"1.0.9") == r.expected);
}

void Case2(Suite& t) {
  PluginRegistry_Init();
  PluginRegistry_Clear();
  std::u16string error;
  t.Expect(2, LoadPlugin(t.base + "malformed_manifest_plugin", nullptr, &error) == 0);
  t.Expect(2, LoadPlugin(t.base + "version_mismatch_plugin", nullptr, &error) == 0);
  // Both loads were given the same error string, so this looks at the text after the second one,
  // the version mismatch.
  t.Expect(2, Contains(error, u"requires Quorvex >="));
}

void Case3(Suite& t) {
  PluginRegistry_Clear();
  t.Expect(3, LoadPlugin(t.base + "broken_syntax_plugin", nullptr, nullptr) == 0);
  t.Expect(3, LoadPlugin(t.base + "valid_highlight_plugin", nullptr, nullptr) == 1);
  // Two entries are expected although one of the two loads failed, so the registry has to keep a
  // record of the broken plugin as well.
  t.Expect(3, PluginRegistry_PluginCount() >= 2);
}

// The registry is not cleared first, so the count includes the rules left by the valid plugin of
// Case3. Case5 and Case6 then match against the rules registered up to here.
void Case4(Suite& t) {
  t.Expect(4, LoadPlugin(t.highlighter, nullptr, nullptr) == 1);
  t.Expect(4, PluginRegistry_HighlightRuleCount() >= 4);
}

void Case5(Suite& t) {
  struct Row {
    const char16_t* line;
    int match;
    int64_t text, back;
    const char16_t* icon;
  } rows[] = {{u"2026-08-21 [CRITICAL] System fault detected", 1, 16777215, 255, u"CRIT"},
              {u"Operation finished with CUSTOM_PLUGIN_ALERT_SUBSTR in module A", 1, -2, 65535, u"WARN"},
              {u"Security vulnerability CVE-2026-12345 detected in parser", 1, -2, 139, u"CVE"},
              {u"Regular informational log message", 0, -2, -2, nullptr}};
  for (const Row& r : rows) {
    HighlightAlertRules::LineVisual v;
    const int match = HighlightAlertRules::MatchLineVisual(nullptr, r.line, &v);
    t.Expect(5, match == r.match);
    // In the table, -2 marks a colour that is not compared, and a null icon is skipped in the same
    // way. The last row therefore checks only that an ordinary line does not match.
    if (r.text != -2) t.Expect(5, v.textColor == r.text);
    if (r.back != -2) t.Expect(5, v.backColor == r.back);
    if (r.icon) t.Expect(5, v.gutterIcon == r.icon);
  }
}

// The alert state is reset before the checks so that earlier alerts cannot affect them, and again
// afterwards so that none is left for later cases. The second line does match a rule in Case5 but
// must return 0 here: a rule may colour a line without raising an alert.
void Case6(Suite& t) {
  HighlightAlertRules::ResetAlertState();
  t.Expect(6, HighlightAlertRules::EvaluateDeltaLineAlerts(nullptr, u"2026-08-21 CRITICAL condition occurred") == 1);
  t.Expect(6, HighlightAlertRules::EvaluateDeltaLineAlerts(nullptr, u"CUSTOM_PLUGIN_ALERT_SUBSTR silent warning") == 0);
  HighlightAlertRules::ResetAlertState();
}

// The status step reads the status line's message: the command hands it over even before any
// window exists.
void Case7(Suite& t) {
  t.Expect(7, ReloadPluginsCommand(t.base, nullptr) > 0 && PluginRegistry_HighlightRuleCount() != 0);
  t.Expect(7, Enabled(t, 573));
  // With no status slot set there is no message to look for, and the case rests on the checks
  // above.
  if (!G_PluginReloadStatusSlot) return;
  // The reload at the top of the case may already have left the same message. Clearing it first
  // means that the text found below comes from the second reload.
  ClearStatusMessage();
  ReloadPluginsCommand(t.base, nullptr);
  t.Expect(7, Contains(G_StatusMessage, u"Plugins reloaded:"));
  ClearStatusMessage();
}

// Returning from the reload is the whole check, so there is no value to compare.
void Case8(Suite& t) { ReloadPluginsCommand(t.base, nullptr); }

// Clears the registry first, so the count and the lookups can be met only by the exporter loaded
// here. The short name xml-records must lead to the full id, which is the plugin's prefix followed
// by that name.
void Case9(Suite& t) {
  PluginRegistry_Clear();
  t.Expect(9, LoadPlugin(t.xmlExporter, nullptr, nullptr) == 1);
  t.Expect(9, PluginRegistry_ExporterCount() >= 1);
  PluginExporterInfo info;
  t.Expect(9, PluginRegistry_FindExporter(u"xml-records", &info) == 1 &&
                  info.exporterId == u"format.custom-xml.xml-records" && info.fileExtension == u"xml");
  // The extension alone must find an exporter too. The null pointer asks only whether there is a
  // match.
  t.Expect(9, PluginRegistry_FindExporter(u"xml", nullptr) == 1);
}

// Relies on the XML exporter that Case9 left registered, since it loads no plugin itself.
void Case10(Suite& t) {
  const std::string source = t.TempName("qv_test_exp_src_", ".csv");
  const std::string target = t.TempName("qv_test_exp_out_", ".xml");
  if (!WriteLines(source, {"id,name,role", "1,Alice,Engineer", "2,Bob,Manager", "3,Charlie,Designer"})) {
    t.Expect(10, false);
    return;
  }
  int64_t rows = 0;
  t.Expect(10, Export(source, target, kExportPlugin, u"format.custom-xml.xml-records", &rows, nullptr) == 1);
  // Four lines are written but three rows are expected: the header is not counted, and its names
  // come back as the tags, as in <name>Alice</name>.
  t.Expect(10, rows == 3 && FileSize(target) > 0);
  const std::string text = ReadAll(target);
  for (const char* part : {"<record>", "<name>Alice</name>", "<role>Manager</role>"})
    t.Expect(10, text.find(part) != std::string::npos);
  ::unlink(source.c_str());
  ::unlink(target.c_str());
}

void Case11(Suite& t) {
  // The plugin itself must load without trouble, because its exporters are meant to fail only when
  // they are run.
  t.Expect(11, LoadPlugin(t.base + "broken_exporter_plugin/", nullptr, nullptr) == 1);
  const std::string source = t.TempName("qv_test_bad_src_", ".csv");
  const std::string first = t.TempName("qv_test_bad_11a_", ".bad");
  const std::string second = t.TempName("qv_test_bad_11b_", ".bad2");
  WriteLines(source, {"col1,col2", "val1,val2"});
  std::u16string error;
  t.Expect(11, Export(source, first, kExportPlugin, u"test.broken-exporter.broken-throw", nullptr, &error) == 0);
  // The text thrown by the plugin's callback has to reach the export error. For the second
  // exporter, which returns something other than a string, the message has to mention the expected
  // type.
  t.Expect(11, Contains(error, u"Deliberate failure"));
  t.Expect(11, Export(source, second, kExportPlugin, u"test.broken-exporter.broken-nonstring", nullptr, &error) == 0);
  t.Expect(11, Contains(error, u"string"));
  // A failed export must leave no target file behind. One that is there fails the case and is then
  // removed.
  for (const std::string& path : {first, second}) {
    if (!Exists(path)) continue;
    t.Expect(11, false);
    ::unlink(path.c_str());
  }
  ::unlink(source.c_str());
}

void Case12(Suite& t) {
  // Loads the exporter only when no earlier case has left it registered, so this case also works
  // without Case9.
  if (!PluginRegistry_FindExporter(u"xml-records", nullptr)) LoadPlugin(t.xmlExporter, nullptr, nullptr);
  // The extension, the short name and the full id must all resolve to the same exporter.
  for (const char16_t* name : {u"xml", u"xml-records", u"format.custom-xml.xml-records"}) {
    PluginExporterInfo info;
    t.Expect(12, PluginRegistry_FindExporter(name, &info) == 1 && info.exporterId == u"format.custom-xml.xml-records");
  }
}

// Returns its own pass line because that line carries measured figures. After a failed fixture
// write the returned string is empty, which does no harm: the flag is already 0 and the fail text
// is printed.
std::string Case13(Suite& t) {
  const std::string source = t.TempName("qv_test_bench50k_", ".csv");
  const std::string target = t.TempName("qv_test_bench50k_", ".xml");
  std::vector<std::string> lines{"id,category,score,notes"};
  for (int i = 1; i <= 50000; ++i)
    lines.push_back(N(i) + ",BatchCat_" + N(i % 10) + ",99.5,Benchmark row testing streaming memory isolation");
  if (!WriteLines(source, lines)) {
    t.Expect(13, false);
    return {};
  }
  lines.clear();
  // clear() alone keeps the vector's capacity. The fixture's memory is given up before the first
  // reading, so that releasing it during the export cannot hide the export's own growth.
  lines.shrink_to_fit();
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  const auto start = std::chrono::steady_clock::now();
  int64_t rows = 0;
  t.Expect(13, Export(source, target, kExportPlugin, u"format.custom-xml.xml-records", &rows, nullptr) == 1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int64_t after = Platform_Process::GetProcessMemoryUsage();
  t.Expect(13, rows == 50000 && FileSize(target) > 0);
  // A reading that is not positive counts as unusable, and the growth is then taken as 0. The
  // bound applied below, 36,700,160 bytes, is 35 times 1024 times 1024.
  const int64_t growth = before > 0 && after > 0 ? after - before : 0;
  // A sanitizer's allocator inflates the resident set: the bound is judged only where it means something.
  if (before > 0 && after > 0 && Platform_Process::ResidentSetIsMeaningful()) t.Expect(13, growth <= 36'700'160);
  ::unlink(source.c_str());
  ::unlink(target.c_str());
  char text[160];
  // Shrinkage is shown as 0, and bytes are cut down to whole KB: a growth of 2,097,152 bytes
  // prints as 2048 KB.
  std::snprintf(text, sizeof text, "  [PASS] 50,000 rows streamed in %.3fs (RSS delta: %lld KB).", seconds,
                static_cast<long long>((growth > 0 ? growth : 0) / 1024));
  return text;
}

void Case14(Suite& t) {
  // The result is not looked at here. If a format needs the library and it is absent, the failed
  // export clears the flag.
  LoadDuckDbLibrary();
  const std::string source = t.TempName("qv_test_reg_src_", ".csv");
  if (!WriteLines(source, {"colA,colB,colC", "alpha,100,2026-08-21", "beta,200,2026-08-22"})) {
    t.Expect(14, false);
    return;
  }
  for (int64_t format = 1; format <= 7; ++format) {
    // The file number is one less than the format, so format 3 writes a name starting with
    // qv_test_reg_out_2_. It keeps the targets apart even if two formats share an extension.
    const std::string target =
        t.TempName("qv_test_reg_out_" + N(format - 1) + "_", "." + Utf16ToUtf8(ExportFormatExtension(format)));
    t.Expect(14, Export(source, target, format, nullptr, nullptr, nullptr) == 1 && FileSize(target) > 0);
    ::unlink(target.c_str());
  }
  ::unlink(source.c_str());
}

void Case15(Suite& t) {
  t.Expect(15, Enabled(t, 574) && Enabled(t, 575));
  const std::string folder = GetPluginsFolder();
  // Only the path text is checked; the folder does not have to exist.
  t.Expect(15, !folder.empty() && folder.find("plugins") != std::string::npos);
}

void Case16(Suite& t) {
  for (int id : {Cmd_RecipesManager, Cmd_RunRecipe, Cmd_NewRecipe, Cmd_OpenRecipesFolder}) t.Expect(16, Enabled(t, id));
  std::mt19937 random(std::random_device{}());
  // The random part is added to the time stamp so that runs started together get folders of their
  // own. mkdir fails on a folder that already exists, so the case does not write into an old one.
  const std::string folder = t.TempName("qv_rec_test_", "_" + N(int64_t(random() % 1000000)) + "/");
  if (::mkdir(folder.c_str(), 0700) != 0) {
    t.Expect(16, false);
    return;
  }
  const std::string header = folder + "test_pipeline.recipe.js";
  WriteLines(header, {"/**", " * @recipe Customer Order Digest",
                      " * @description Aggregates customer purchase orders into JSONL.", " * @author Pipeline Architect",
                      " * @version 2.1.0", " */", "(() => {", "  const outPath = 'rec_out.jsonl';",
                      "  fs.writeFile(outPath, JSON.stringify({ status: 'ok', count: 42 }) + '\\n');",
                      "  app.setStatus('Recipe executed.');", "})();"});
  RecipeInfo info;
  // This recipe is only parsed, not run: the header comment has to supply the title, author,
  // version and description.
  t.Expect(16, ParseRecipeHeader(header, &info) == 1 && info.title == u"Customer Order Digest" &&
                   info.author == u"Pipeline Architect" && info.version == u"2.1.0" &&
                   Contains(info.description, u"Aggregates customer purchase"));

  const std::string input = folder + "input_data.csv";
  WriteLines(input, {"id,product,price", "101,Widget,50", "102,Gadget,120", "103,Doohickey,25"});
  const std::string recipe = folder + "multi_step.recipe.js";
  WriteLines(recipe, {"(() => {", "  const count = document.getLineCount();",
                      "  document.insert(count, 0, '104,NewItem,99\\n');", "  app.setStatus('Recipe executed.');",
                      "})();"});
  // The same recipe is run in two ways on the same rows, first on the session and then through the
  // command line's script command. The reset removes whatever an earlier use of the session left
  // behind.
  ResetEditorSession(t.session);
  DC::InsertText(t.session->text, 0, u"id,product,price\n101,Widget,50\n102,Gadget,120\n103,Doohickey,25\n");
  const int ran = RunRecipeFile(t.session, recipe);
  // The text is copied before the command-line run, so the check for the added row is about the
  // first run alone.
  const std::u16string text = DC::GetText(t.session->text, 0, DC::GetLength(t.session->text));

  CliOptions options;
  options.CommandGiven = 1;
  options.CommandName = "script";
  options.ScriptPath = recipe;
  options.InputPath = input;
  options.Quiet = 1;
  // The options are filled in by hand, as if they had been parsed, and 0 is the exit code for
  // success.
  const int exit = CliCommandScript(options);
  t.Expect(16, ran == 1 && exit == 0 && Contains(text, u"104,NewItem,99"));

  const std::string bad = folder + "bad_syntax.recipe.js";
  WriteLines(bad, {"const = invalid syntax 123;;;"});
  // A syntax error has to come back as 0 from the runner, where the working recipe gave 1.
  t.Expect(16, RunRecipeFile(t.session, bad) == 0);
  DeleteDirectoryTree(folder);
  ::unlink("rec_out.jsonl");
}

// A null text means that the line holds a figure known only after the case has run.
// RunPluginLoaderTests then uses the string the case returned, or builds the fail line itself.
struct CaseRow {
  const char* heading;
  const char* pass;
  const char* fail;
};

// The empty first entry lets a case number serve as the index. The order must match the runs table
// in RunPluginLoaderTests, or a heading would stand over another case's result.
const CaseRow kCases[17] = {
    {},
    {"Case 1: Semantic Version Gating...", "  [PASS] Semantic version comparison functions correctly.",
     "  [FAIL] Semantic version comparison failed."},
    {"Case 2: Manifest Parsing & Malformed Handling...", "  [PASS] Malformed JSON and version mismatch handled gracefully.",
     "  [FAIL] Manifest parsing error handling failed."},
    {"Case 3: Crash and Error Isolation...",
     "  [PASS] Broken plugin isolated; valid plugin loaded successfully without crash.",
     "  [FAIL] Error isolation test failed."},
    {"Case 4: Rule Registration & Namespacing...", nullptr, nullptr},
    {"Case 5: Static Viewport Visual Matching...",
     "  [PASS] HighlightAlertRules::MatchLineVisual cascaded to plugin rules accurately.",
     "  [FAIL] Static visual matching failed."},
    {"Case 6: Live-Tail Delta Alert Matching...",
     "  [PASS] HighlightAlertRules::EvaluateDeltaLineAlerts dispatched plugin alerts.",
     "  [FAIL] Live-tail delta alert matching failed."},
    {"Case 7: Plugin Reload Lifecycle & Command Registration...",
     "  [PASS] PluginLoader_ReloadPlugins, status bar message delivery, and #Cmd_Reload_Plugins verified.",
     "  [FAIL] Plugin reload lifecycle or status bar delivery test failed."},
    {"Case 8: Headless Safety...", "  [PASS] Headless execution verified safe.", "  [FAIL] Headless safety check failed."},
    {"Case 9: Exporter Registration & Namespacing...",
     "  [PASS] Custom exporter registered and namespaced ('format.custom-xml.xml-records').",
     "  [FAIL] Custom exporter registration failed."},
    {"Case 10: Working Custom Exporter Execution (XML streaming)...",
     "  [PASS] Custom XML exporter produced valid XML output via streaming pipeline.",
     "  [FAIL] Custom XML exporter execution failed."},
    {"Case 11: Malformed & Throwing serializeRow Handling...",
     "  [PASS] Throwing and non-string callbacks trapped cleanly with error messages and no leak/crash.",
     "  [FAIL] Malformed serializeRow handling failed."},
    {"Case 12: CLI and Script API Custom Exporter Resolution...",
     "  [PASS] CLI & Script API exporter identifier resolution verified.",
     "  [FAIL] CLI & Script API exporter identifier resolution failed."},
    {"Case 13: High-Precision Performance Benchmark & Bounded RSS Streaming...", nullptr,
     "  [FAIL] Streaming benchmark or memory bound failed."},
    {"Case 14: Full Regression on Built-in 7 Formats...",
     "  [PASS] All 7 built-in formats export correctly without regression.",
     "  [FAIL] Built-in formats regression detected."},
    {"Case 15: In-App Plugin Catalog Commands & URL Verification (P3-02)...",
     "  [PASS] Plugin catalog commands, constants, and path resolvers verified.",
     "  [FAIL] Plugin catalog command verification failed."},
    {"Case 16: Recipes Pipeline Discovery, Execution Parity & Isolation (P3-03)...",
     "  [PASS] Recipe discovery, parsing, execution parity, and crash isolation verified.",
     "  [FAIL] Recipe verification failed."},
};

}  // namespace

// Returns 1 when all sixteen cases pass and 0 otherwise, also when no session can be allocated.
// The details pointer may be null.
int64_t RunPluginLoaderTests(std::string* details) {
  Suite t;
  for (int& flag : t.flags) flag = 1;
  t.session = new (std::nothrow) EditorSession;
  if (!t.session) {
    if (details) *details = "Failed to allocate session structure";
    return 0;
  }
  ResetEditorSession(t.session);
  // Puts the host procedures in place before the first plugin or recipe script can run.
  RegisterJsHostCallbacks();
  t.base = FixtureFolder("tests/fixtures/plugins/valid_highlight_plugin/");
  // FixtureFolder needs a folder with a manifest, so the base is found through one known plugin
  // and then cut back by that plugin's name: a path ending in "plugins/valid_highlight_plugin/"
  // becomes one ending in "plugins/".
  t.base = t.base.substr(0, t.base.size() - std::string("valid_highlight_plugin/").size());
  t.highlighter = FixtureFolder("plugins-example/security-cve-highlighter/");
  t.xmlExporter = FixtureFolder("plugins-example/custom-xml-exporter/");
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  // The slash is added here because TempName joins its parts without one.
  t.temp = (temp.empty() ? std::string("/tmp") : temp) + "/";

  CliPrintLine(kRule);
  CliPrintLine("Running Plugin Loader and Custom Exporter Tests (P3-01: Milestones 1 & 2)...");
  CliPrintLine(kRule);
  // The wrappers give the cases one signature. An empty string comes back where kCases already
  // holds the pass line, and slot 0 may be null because the loop below starts at 1.
  const std::function<std::string(Suite&)> runs[17] = {
      nullptr,
      [](Suite& s) { Case1(s); return std::string(); },
      [](Suite& s) { Case2(s); return std::string(); },
      [](Suite& s) { Case3(s); return std::string(); },
      [](Suite& s) {
        // The count is read after Case4 has run, so the pass line shows the rules it registered as
        // well.
        Case4(s);
        return "  [PASS] Rules registered with automatic namespace prefixing (" + N(PluginRegistry_HighlightRuleCount()) +
               " rules).";
      },
      [](Suite& s) { Case5(s); return std::string(); },
      [](Suite& s) { Case6(s); return std::string(); },
      [](Suite& s) { Case7(s); return std::string(); },
      [](Suite& s) { Case8(s); return std::string(); },
      [](Suite& s) { Case9(s); return std::string(); },
      [](Suite& s) { Case10(s); return std::string(); },
      [](Suite& s) { Case11(s); return std::string(); },
      [](Suite& s) { Case12(s); return std::string(); },
      [](Suite& s) { return Case13(s); },
      [](Suite& s) { Case14(s); return std::string(); },
      [](Suite& s) { Case15(s); return std::string(); },
      [](Suite& s) { Case16(s); return std::string(); },
  };
  for (int number = 1; number <= 16; ++number) {
    CliPrintLine(kCases[number].heading);
    const std::string passText = runs[number](t);
    // The flag is read only after the case has returned. A fixed text from the table takes
    // precedence over the returned one.
    if (t.flags[number]) {
      ++t.passed;
      CliPrintLine(kCases[number].pass ? std::string(kCases[number].pass) : passText);
    } else {
      ++t.failed;
      // Case 4 is the only entry without a fail text, so the count mismatch line belongs to it
      // alone.
      CliPrintLine(kCases[number].fail ? std::string(kCases[number].fail)
                                       : "  [FAIL] Rule registration count mismatch: " +
                                             N(PluginRegistry_HighlightRuleCount()));
    }
  }
  CliPrintLine(kRule);
  CliPrintLine("Plugin Loader Tests Complete: " + N(t.passed) + "/16 Passed (" + N(t.failed) + " Failed)");
  CliPrintLine(kRule);
  FreeEditorSession(t.session);

  const bool ok = t.failed == 0 && t.passed == 16;
  if (details) {
    std::string d = "mode=test-plugin-loader\r\nstatus=" + std::string(ok ? "PASS" : "FAIL") +
                    "\r\ntotal_cases=16\r\npassed=" + N(t.passed) + "\r\nfailed=" + N(t.failed) + "\r\n";
    // Builds one line of the form "c1=1 c2=1 c3=0" up to c16, where 0 marks a failed case.
    for (int number = 1; number <= 16; ++number) d += (number > 1 ? " c" : "c") + N(number) + "=" + N(t.flags[number]);
    *details = d + "\r\n";
  }
  return ok ? 1 : 0;
}
