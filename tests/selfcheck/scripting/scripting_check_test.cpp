// The scripting self-check: every case passes with the edit guards answered as at start-up, and
// the user's Scripts folder and the temp folder are left as they were (the file cases' folders
// included).
#include "selfcheck/scripting/scripting_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/console/cli_console.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/os/folders.h"
#include "scripting/hotkeys/script_hotkey_file.h"
#include "scripting/runs/script_files.h"
#include "shell/settings/hotkeys.h"
#include "tests/sql/engine_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Runs the scripting suite once through RunScriptingTests against the bundled script library, then
// checks its report, its console text and the folders around it. The script folders, the command
// slots and the grid hook are program-wide, so they are set before the run and reset after the
// last check. The folder snapshots are taken before the run and compared afterwards. The checks
// are EXPECTs, which carry on after a failure, so a failed one still reaches the cleanup at the
// end.
TEST(ScriptingCheck, EveryCasePassesAndTheUserScriptsFolderIsUntouched) {
  EngineTest::UseBuiltLibrary();
  SetScriptFolders("", QUORVEX_SOURCE_DIR "/data/scripts/bundled");  // the shipped library
  G_ScriptCommandSlots.hotkeyOwnerText = HotkeyOwnerText;  // as start-up fills it
  // The grid question the edit guards ask, as start-up answers it.
  auto& hooks = Document_Core::G_DocumentHooks;
  const auto savedGridView = hooks.isCsvGridView;
  // Answers 1 only when table mode and grid view are both on; a null session gives 0 before any
  // state is read.
  hooks.isCsvGridView = [](EditorSession* s) { return s && TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView ? 1 : 0; };
  const std::string userFolder = GetScriptsFolder();
  // Planted before the snapshot, so the user's folder holds a file that the run could lose or
  // overwrite.
  QuorvexTest::WriteBytes(userFolder + "mine.js", "'mine'");
  const std::vector<std::string> userBefore = QuorvexTest::FolderEntries(userFolder);
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  const std::vector<std::string> tempBefore = QuorvexTest::FolderEntries(temp);

  CliOutputCapture capture;
  std::string details;
  EXPECT_EQ(RunScriptingTests(&details), 1) << details;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test; a match further on would not count.
  EXPECT_EQ(details.rfind("mode=test-scripting\r\n", 0), 0u);
  // Each fragment is searched from the start of the report, so the order of this list proves
  // nothing. Fragments that end in an open value, such as "(dur_ms=", stop there because the
  // number changes from run to run. Those that span two lines also prove that the case line
  // directly follows its last sub-case.
  for (const char* line : {"case_1_1m_scan=PASS (dur_ms=", "case_2_timeout_interrupt=PASS (abort_ms=",
                           "case_3_batch_undo=PASS (undo_depth=1)\r\n", "case_4_filter_lock=PASS\r\n",
                           "case_6_file_exec=PASS\r\n", "case_8_results_panel=PASS\r\n",
                           "case_5_macro_to_js=PASS\r\n", "case_7_hotkeys=PASS\r\n",
                           "case_9_script_library=PASS (12/12)\r\n", "  script_4=pii_masking.js (PASS)\r\n",
                           "case_9c_pii_content_verification=PASS\r\n",
                           "  sub_16_c=PASS (app.mergeFiles strict)\r\ncase_16_app_split_merge=PASS\r\n",
                           "  sub_17_b=PASS (Log Report CopyStructure lifecycle)\r\n", "case_17_log_generate_report=PASS\r\n",
                           "  sub_18_b=PASS (csv.profileColumn)\r\ncase_18_csv_profile=PASS\r\n",
                           "  sub_19_a=PASS (csv.diff)\r\ncase_19_csv_diff=PASS\r\n",
                           "  sub_13_h=PASS (SpiderMonkey catchable EditorMutationError)\r\ncase_13_mutation_locks_matrix=PASS\r\n",
                           "case_12_bulk_operations=PASS\r\n", "case_14_bulk_scaling_guard=PASS (ratio=",
                           "case_15_l2_canary_tight_loop_replace=MONITORING (dur_ms="})
    EXPECT_NE(details.find(line), std::string::npos) << line << "\n" << details;
  EXPECT_TRUE(details.ends_with("status=PASS\r\n")) << details;
  // A passing status is not enough here: the SQL projection cases can report "not built" and still
  // leave the overall result at passed, so the words are searched for separately.
  EXPECT_EQ(details.find("not built"), std::string::npos) << details;
  EXPECT_NE(capture.lines.find(" Quorvex Scripting Engine Validation Suite (SpiderMonkey)\n"), std::string::npos);
  EXPECT_NE(capture.lines.find("  -> SUCCESS: Mutation correctly blocked under active filter (Blocked: "
                               "EditorMutationError: CSV cell editing is blocked when a filter is active.)\n"),
            std::string::npos)
      << capture.lines;
  EXPECT_TRUE(capture.lines.ends_with("Overall Status: ALL SCRIPTING TESTS PASSED\n")) << capture.lines;

  EXPECT_EQ(GetScriptsFolder(), userFolder) << "the run's own folder is given back";
  EXPECT_EQ(QuorvexTest::FolderEntries(userFolder), userBefore);
  // The listing is compared on its own above; reading the bytes back also catches a run that
  // rewrote the file under the same name.
  EXPECT_EQ(QuorvexTest::ReadBytes(userFolder + "mine.js"), "'mine'");
  EXPECT_EQ(QuorvexTest::FolderEntries(temp), tempBefore);
  std::filesystem::remove(userFolder + "mine.js");
  // The slots and the script folders go back to empty values, while the grid hook gets back the
  // function saved before the run.
  G_ScriptCommandSlots = {};
  hooks.isCsvGridView = savedGridView;
  SetScriptFolders("", "");
}

}  // namespace
