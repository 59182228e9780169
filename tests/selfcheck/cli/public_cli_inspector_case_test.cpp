// Case 25 of the public command-line contract check: the inspector, reached through the command
// services as start-up fills them, leaves the document it explains as it was; an inspector that
// edits the document fails the case, and without one the case says what is not built.
#include <gtest/gtest.h>

#include "cli/console/cli_console.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "search/ui/value_inspector_window.h"
#include "selfcheck/cli/public_cli_frame.h"
#include "shell/commands/command_services.h"
#include "tests/sql/engine_test_support.h"

namespace {

const char kPass[] =
    "  [PASS] Strict read-only invariance verified (Revision & DocumentRev unchanged, byte-identical text).";
const char kFail[] = "  [FAIL] Document mutation detected during cell inspection!";

std::string ServiceCaseLines(const std::function<void(EditorSession*)>& inspector) {
  EngineTest::UseBuiltLibrary();
  const auto saved = G_CommandServices.showSmartValueInspector;
  G_CommandServices.showSmartValueInspector = inspector;
  PublicCliCheck::Frame frame;
  frame.dir = EngineTest::TestFolder();
  std::string lines;
  {
    CliOutputCapture out;
    PublicCliCheck::ServiceCases(frame);
    lines = out.lines;
  }
  G_CommandServices.showSmartValueInspector = saved;
  return lines;
}

TEST(PublicCliInspectorCase, TheInspectorLeavesTheDocumentAsItWas) {
  const std::string lines = ServiceCaseLines([](EditorSession* s) { ShowSmartValueInspector(s); });
  EXPECT_NE(lines.find(kPass), std::string::npos) << lines;
  EXPECT_EQ(lines.find(kFail), std::string::npos) << lines;
}

TEST(PublicCliInspectorCase, AnEditOrAMissingInspectorFails) {
  const struct {
    std::function<void(EditorSession*)> inspector;
    const char* line;
  } rows[] = {
      {[](EditorSession* s) { Document_Core::InsertText(s->text, 0, u"x"); }, "\n"},
      {[](EditorSession* s) { ++s->serials.textRevision; }, "\n"},
      {nullptr, " (not built: the inspector window)\n"},
  };
  for (const auto& row : rows) {
    const std::string lines = ServiceCaseLines(row.inspector);
    EXPECT_NE(lines.find(kFail + std::string(row.line)), std::string::npos) << row.line << "\n" << lines;
    EXPECT_EQ(lines.find(kPass), std::string::npos) << lines;
  }
}

}  // namespace
