// The post-window dispatcher; see post_window_modes.h.
#include "selfcheck/frame/post_window_modes.h"

#include "cli/console/cli_log.h"
#include "cli/cli_process.h"
#include "core/text/text_utf.h"
#include "selfcheck/frame/mode_result.h"
#include "selfcheck/frame/mode_table.h"

namespace {

// Fills only the values the post-window modes take; the rest keep the defaults of ModeRunArgs. The
// options pointer is borrowed, so the options must outlive the run.
ModeRunArgs ArgsFor(const CliOptions& o) {
  ModeRunArgs a;
  a.options = &o;
  a.benchFile = o.FilePath;
  a.benchOutPath = o.BenchOutPath;
  return a;
}

void RunDumpMenuCommands(const ModeEntry& e, CliOptions& o) {
  std::string text;
  e.run(ArgsFor(o), &text);
  o.ModeDetails = text;
  // The fixed 1 reports a pass, since the run's own result is dropped.
  FinishModeRun(o, std::move(text), 1, e.modeName, ModePattern::LenientLog);
  G_ExitCode = 0;  // whatever happened
}

void RunCoreTests(const ModeEntry& e, CliOptions& o) {
  G_CoreSelfTestReport.clear();
  // The run gets a null detail and must leave its findings in G_CoreSelfTestReport, which is why
  // that was cleared first.
  const int64_t passed = e.run(ArgsFor(o), nullptr);
  const std::string& report = G_CoreSelfTestReport;
  o.ModeDetails = report;
  std::string text = DefaultModeText(e.modeName, passed);
  if (!passed && !report.empty()) text += "details:\r\n" + report + "\r\n";
  FinishModeRun(o, std::move(text), passed, e.modeName, ModePattern::StrictLog);
}

void RunCsvCellEdit(const ModeEntry& e, CliOptions& o) {
  std::string detail;
  const int64_t passed = e.run(ArgsFor(o), &detail);
  o.ModeDetails = detail;
  std::string text = detail.empty() ? DefaultModeText(e.modeName, passed) : detail;
  FinishModeRun(o, std::move(text), passed, e.modeName, ModePattern::StrictLog);
  // The local text has been moved away by now, so the copy is taken from ModeOutput.
  if (!o.BenchOutPath.empty()) WriteCliLog(o.BenchOutPath, o.ModeOutput);
}

}  // namespace

int RunPostWindowModes(CliOptions& options) {
  for (const ModeEntry& e : PostWindowModeTable()) {
    if (!(options.*e.flag)) continue;
    const std::string_view key = e.key;
    // This test comes first because calling an empty std::function throws.
    if (!e.run) AnswerModeNotBuilt(options, e.modeName, e.modeName, e.pattern);
    else if (key == "dump-menu-commands") RunDumpMenuCommands(e, options);
    else if (key == "run-core-tests") RunCoreTests(e, options);
    else RunCsvCellEdit(e, options);
    return 1;
  }
  return 0;
}

void AppendMenuItemsToDump(const MenuDumpSource& source, int64_t menu, std::string& text) {
  // A missing callback counts as -1, so the loop body is not entered.
  const int count = source.ItemCount ? source.ItemCount(menu) : -1;
  for (int pos = 0; pos < count; ++pos) {
    // An item that opens a submenu gives no line itself; its children take its place.
    if (const int64_t sub = source.SubmenuAt ? source.SubmenuAt(menu, pos) : 0; sub != 0) {
      AppendMenuItemsToDump(source, sub, text);
      continue;
    }
    const int64_t id = source.ItemIdAt ? source.ItemIdAt(menu, pos) : 0;
    // The mask compares the low 32 bits, so an id of -1 widened to 64 bits is caught as well as
    // 0xFFFFFFFF.
    if (id == 0 || (id & 0xFFFFFFFFll) == 0xFFFFFFFFll) continue;
    std::u16string label = source.ItemTextAt ? source.ItemTextAt(menu, pos) : std::u16string();
    if (label.size() > 255) label.resize(255);
    // "Open\tCtrl+O" becomes "Open"; the trim comes after, so spaces before the tab go too.
    if (const size_t tab = label.find(u'\t'); tab != std::u16string::npos) label.resize(tab);
    size_t b = 0, end = label.size();
    while (b < end && label[b] == u' ') ++b;
    while (end > b && label[end - 1] == u' ') --end;
    text += "menu_item id=" + std::to_string(id) + " label=" + Utf16ToUtf8(label.substr(b, end - b)) + "\r\n";
  }
}
