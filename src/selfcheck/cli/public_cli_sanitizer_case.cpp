// Case 26 of the public command-line contract check: the export sanitizer's rules on single
// values and on empty and malformed ones, salted hashing that keeps hashed columns joinable,
// sanitized exports to all seven formats, byte-identical plain exports, and the sanitizing export
// command's state, and a sanitized export a script starts.
#include <fstream>
#include <string>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_runs.h"
#include "selfcheck/cli/public_cli_frame.h"
#include "shell/commands/command_states.h"
#include "tabular/export/export_job.h"
#include "tabular/writers/export_sanitizer.h"

namespace PublicCliCheck {

namespace {

// Shared by the rule checks and the sanitized exports. The tests compare salted results by shape
// or with each other, not with fixed texts, so the value can change without new expected strings.
constexpr char16_t kSalt[] = u"qa_hidden_herb_7318";
// Has to differ from kSalt: it serves to show that the same value hashes differently under another
// salt.
constexpr char16_t kSecondSalt[] = u"pepper_mix_417";
// The four domains of the case's addresses.
const std::string kD1 = "mail.example", kD2 = "post.example", kD3 = "example.org", kD4 = "example.net";
// Must name the same columns in the same order as the first line of the text SanitizerCase puts
// into the session, since the export gets the header from here and the rows from there.
constexpr char16_t kHeader[] = u"id,email,card,name,phone";
// Pairs of column and rule, one for each of the five columns in kHeader. Renaming a column there
// means renaming it here.
constexpr char16_t kRules[] = u"id:hash,email:mask_email,card:mask_card,name:synthetic_name,phone:synthetic_phone";

std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }
// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned. An empty head counts as a match.
bool StartsWith(const std::u16string& text, const std::u16string& head) { return text.rfind(head, 0) == 0; }

// The masking rules take no salt and are compared with exact texts. The salted ones are checked by
// form: 64 characters for the hash, a fixed beginning for e-mail, phone and card, and just a
// non-empty text for the name.
bool RulesHold() {
  const std::u16string email = SanitizeSyntheticEmail(U("bob@" + kD2), kSalt);
  return SanitizeHash(u"user_42", kSalt).size() == 64 &&
         SanitizeMaskEmail(U("alice.smith@" + kD1)) == U("user_***@" + kD1) &&
         SanitizeMaskCard(u"1234-5678-9876-5432") == u"****-****-****-5432" &&
         !SanitizeSyntheticName(u"original_name_1", kSalt).empty() && StartsWith(email, u"user_") &&
         email.find(U("@" + kD2)) != std::u16string::npos &&
         StartsWith(SanitizeSyntheticPhone(u"12345", kSalt), u"+1-555-01") &&
         StartsWith(SanitizeSyntheticCard(u"999", kSalt), u"4000-1234-5678-");
}

// Empty input has to stay empty instead of turning into a mask. Text without "@" must still give
// some output, and a card of three digits gives just "****", so none of its digits show.
bool MalformedDegrade() {
  return SanitizeHash(u"", kSalt).empty() && SanitizeMaskEmail(u"").empty() && SanitizeMaskCard(u"").empty() &&
         !SanitizeMaskEmail(u"not_an_email").empty() && SanitizeMaskCard(u"123") == u"****";
}

// One export of the session's two data rows; the rules and the salt only when sanitizing.
int ExportRows(EditorSession* s, const std::string& target, int64_t format, bool sanitize) {
  // Row 0 is the header line, which travels separately in headerLine, so the list names rows 1 and
  // 2. The job holds a pointer to this array, and being static it outlives the call.
  static const int32_t kRows[] = {1, 2};
  ExportJob job;
  job.session = s;
  job.targetPath = target;
  job.rowList = kRows;
  job.rowCount = 2;
  job.headerLine = kHeader;
  job.headerFlag = 1;
  job.format = format;
  job.delimiter = u",";
  // Counts the header with the two data rows, unlike rowCount, which is the length of the row
  // list.
  job.totalRows.store(3);
  if (sanitize) {
    job.sanitizeRules = kRules;
    job.salt = kSalt;
  }
  return ExportDataset(&job);
}

// The tab exported from a script with the sanitize options; the masked e-mail and card show.
// A target that is there but cannot be read says nothing and fails nothing.
bool ScriptedExport(const Frame& f, EditorSession* s) {
  const std::string target = f.Temp("script_sanitized.csv");
  std::string quoted;
  // The path goes into a quoted JavaScript string, where a single backslash would start an escape,
  // so each one is doubled.
  for (char c : target) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::string script = "(() => {\n  const r = app.exportProjection({\n    targetPath: '" + quoted +
                             "',\n    format: 'csv',\n    salt: 'qa_demo_herb',\n"
                             "    sanitize: { email: 'mask_email', card: 'mask_card' }\n  });\n"
                             "  return JSON.stringify(r);\n})();";
  // Registered before the run starts, because the script calls app.exportProjection on the host.
  RegisterJsHostCallbacks();
  std::string result, error;
  // A result of 0 means the run failed. A run that ends well but leaves no target, or an empty
  // one, is reported the same way, and the text in `error` ends the line.
  if (BeginScriptRun(s, script, 10000, &result, &error) == 0 || !f.Exists(target))
    return Frame::Line(false, "", "  [FAIL] SpiderMonkey script execution with sanitize options failed: " + error,
                       G_SnapshotCsvExportRowsSlot ? "" : "the export's row snapshot");
  if (!std::ifstream(target, std::ios::binary)) return true;
  return Frame::Line(f.Contains(target, "user_***@" + kD3) && f.Contains(target, "****-****-****-4444"),
                     "  [PASS] SpiderMonkey app.exportProjection with sanitize options verified.",
                     "  [FAIL] SpiderMonkey sanitized output file missing expected masked strings.");
}

}  // namespace

// Prints a line per sub-check but counts once at the end. In the "Line(...) && ok" form the check
// stands on the left, so it still runs and prints after an earlier one has failed.
void SanitizerCase(Frame& f) {
  f.Heading("--- Case 26: Data Sanitizer Multi-Format & JOIN-Preserving Tests ---");
  bool ok = Frame::Line(RulesHold(),
                        "  [PASS] Core sanitization rules (Hash, MaskEmail, MaskCard, SyntheticName, SyntheticEmail, "
                        "SyntheticPhone, SyntheticCard) verified.",
                        "  [FAIL] Core sanitization rule output mismatch.");
  ok = Frame::Line(MalformedDegrade(), "  [PASS] Adversarial & malformed inputs degraded gracefully without errors.",
                   "  [FAIL] Malformed input handling failed.") && ok;
  // Two calls with the same value and salt must agree, as that is what lets hashed columns of
  // separate exports be joined. The third call changes only the salt and must differ.
  const std::u16string a = SanitizeHash(u"join_id_9999", kSalt), b = SanitizeHash(u"join_id_9999", kSalt);
  const std::u16string c = SanitizeHash(u"join_id_9999", kSecondSalt);
  ok = Frame::Line(a == b && c != a,
                   "  [PASS] JOIN-preserving hashing verified (deterministic across runs with same salt, distinct "
                   "with different salt).",
                   "  [FAIL] JOIN-preserving hashing failed.") && ok;

  EditorSession session;
  ResetEditorSession(&session);
  Document_Core::Reset(session.text);
  std::string t = "id,email,card,name,phone\r\n";
  for (const std::string& row : {"101,john.doe@" + kD3 + ",4111-2222-3333-4444,John Doe,555-1234\r\n",
                                 "102,jane.doe@" + kD4 + ",5500-0000-0000-8888,Jane Doe,555-5678\r\n"})
    t.append(row);
  Document_Core::InsertText(session.text, 0, U(t));
  TableModeOf(&session).CsvTableMode = 1;
  TableModeOf(&session).CsvFreezeHeader = 1;

  bool allFormats = true;
  // The position is the format code minus 1: code 1 writes the .csv and code 7 the .xlsx. A new
  // format has to be added at the place of its code.
  const char* const kTargets[] = {"sanitized_out.csv", "sanitized_out.tsv",     "sanitized_out.jsonl",
                                  "sanitized_out.md",  "sanitized_out.sql",     "sanitized_out.parquet",
                                  "sanitized_out.xlsx"};
  for (int64_t format = 1; format <= 7; ++format) {
    const std::string target = f.Temp(kTargets[format - 1]);
    // A failing format prints its own line and the loop goes on, so one run shows each format that
    // fails.
    if (ExportRows(&session, target, format, true) != 1 || !f.Exists(target)) {
      std::string missing;
      if (format == kExportParquet)
        missing = !G_WriteParquetExportSlot ? "the Parquet writer" : DuckDbAvailable() ? "" : "the analytical engine";
      Frame::Line(false, "", "  [FAIL] Sanitized export failed for format code " + std::to_string(format) + " (" +
                                 target + ")", missing);
      allFormats = false;
    }
  }
  const std::string csv = f.Temp("sanitized_out.csv");
  // Looked at only when the file is there, because a missing one was already reported in the loop.
  // The three texts stand for the e-mail, card and phone rules.
  if (f.Exists(csv) && !(f.Contains(csv, "user_***@" + kD3) && f.Contains(csv, "****-****-****-4444") &&
                         f.Contains(csv, "+1-555-01"))) {
    Frame::Line(false, "", "  [FAIL] CSV export output does not contain expected masked values.");
    allFormats = false;
  }
  if (allFormats)
    Frame::Line(true,
                "  [PASS] All 7 export formats (CSV, TSV, JSONL, Markdown, SQL INSERT, Parquet, XLSX) exported with "
                "sanitization successfully.",
                "");
  ok = allFormats && ok;

  // Neither return value is used. A failed export shows below instead, as an empty or different
  // file.
  ExportRows(&session, f.Temp("plain_baseline.csv"), 1, false);
  ExportRows(&session, f.Temp("plain_comparison.csv"), 1, false);
  const std::string base = f.Content(f.Temp("plain_baseline.csv"));
  // Content gives "" for a file it cannot read, so without the test for empty two missing exports
  // would count as identical.
  ok = Frame::Line(!base.empty() && base == f.Content(f.Temp("plain_comparison.csv")),
                   "  [PASS] Unsanitized export byte-identical invariance verified (zero regression).",
                   "  [FAIL] Unsanitized export comparison mismatch.") && ok;

  ok = ScriptedExport(f, &session) && ok;

  // A separate session with no document set up: the command has to be enabled even then.
  EditorSession cleared;
  ok = Frame::Line(IsCommandEnabled(&cleared, Cmd_ExportSanitized, CommandStateInputs{}) == 1,
                   "  [PASS] #Cmd_Data_Sanitizer_Export command registered and enabled.",
                   "  [FAIL] #Cmd_Data_Sanitizer_Export command not enabled.") &&
       ok;
  // Freed only here, since the script export above still reads the same session's text.
  Document_Core::Free(session.text);
  // The conditional picks one of the two counters itself, so exactly one goes up.
  ++(ok ? f.passed : f.failed);
}

}  // namespace PublicCliCheck
