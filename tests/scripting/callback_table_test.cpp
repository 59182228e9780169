// The editor host table at start-up: the layout guard and the registration.
#include "scripting/callback_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scripting/host/js_host.h"
#include "scripting/host/js_host_exporters.h"
#include "scripting/plugins/plugin_registry.h"
#include "scripting/script_run_state.h"

namespace {

TEST(CallbackTableGuard, SilentForTheRightTable) {
  std::vector<std::string> lines;
  // 1 means the layouts agree; each mismatch would add a line to the list. The second check does
  // the same for the built-in tables and must leave stderr empty.
  EXPECT_EQ(CheckCallbackTableLayout(JsHostQvTableLayout(), &lines), 1);
  EXPECT_TRUE(lines.empty());
  testing::internal::CaptureStderr();
  EXPECT_EQ(CheckCallbackTableABI(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  JsHostTableLayout program = ProgramQvTableLayout();
  // With 8-byte slots, 304 bytes are 38 slots, the last at 304 - 8 = 296 and the middle probe at
  // slot 26, 26 x 8 = 208.
  EXPECT_EQ(program.size, 304u);
  EXPECT_EQ(program.firstOffset, 0u);
  EXPECT_EQ(program.midOffset, 208u);
  EXPECT_EQ(program.lastOffset, 296u);
  JsHostTableLayout dbb = JsHostDbbTableLayout();
  EXPECT_EQ(dbb.size, sizeof(DBBCallbackTable));
  EXPECT_EQ(dbb.size, uint64_t(kDbbCallbackSlotCount) * 8u);
  EXPECT_EQ(dbb.size, 248u);
  EXPECT_EQ(dbb.midOffset, 112u);
  EXPECT_EQ(dbb.lastOffset, 232u);
}

TEST(CallbackTableGuard, OneSlotLongerGivesTheSizeAndLastOffsetLines) {
  // Size, first, middle and last offset. One more slot adds 8 to the size and to the last offset
  // only, so exactly two of the four comparisons fail.
  JsHostTableLayout longer{312, 0, 208, 304};
  std::vector<std::string> lines;
  EXPECT_EQ(CheckCallbackTableLayout(longer, &lines), 0);
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 tests the beginning of the line, so any text after the numbers is left
  // open.
  EXPECT_EQ(lines[0].rfind("ABI GUARD FAILURE: QVCallbackTable size mismatch: bridge=312 program=304", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("ABI GUARD FAILURE: QVCallbackTable last offset mismatch: bridge=304 program=296", 0), 0u)
      << lines[1];
}

TEST(RegisterJsHostCallbacks, FillsTheTableOnceWithOneScriptLock) {
  EXPECT_EQ(RegisterJsHostCallbacks(), 0);
  std::mutex* lock = G_ScriptLock;
  ASSERT_NE(lock, nullptr);
  // A copy of the whole table, compared byte by byte after the second registration to show that no
  // slot changed.
  QVCallbackTable first = G_QVCallbackTable;
  EXPECT_EQ(G_QVCallbackTable.fsReadFile, nullptr);
  EXPECT_EQ(G_QVCallbackTable.reserved33, nullptr);
  EXPECT_EQ(G_QVCallbackTable.reserved34, nullptr);

  EXPECT_EQ(RegisterJsHostCallbacks(), 0);
  EXPECT_EQ(G_ScriptLock, lock);
  EXPECT_EQ(std::memcmp(&first, &G_QVCallbackTable, sizeof first), 0);
  // Sets the registry's global procedures to null, so later tests do not inherit them.
  PluginRegistry_SetBridgeProcs(nullptr, nullptr);
}

TEST(RegisterJsHostCallbacks, UnfilledSlotsAnswerUnboundHost) {
  RegisterJsHostCallbacks();
  JsHostContext* context = JsHostCreateEditorContext(nullptr, &G_QVCallbackTable);
  ASSERT_NE(context, nullptr);
  char out[128];
  // The eval succeeds although the call throws, because the script catches the error and its text
  // becomes the result. The slot behind fs.readFile is the null one checked above.
  EXPECT_EQ(JsHostEval(context, "try { fs.readFile('/x'); } catch (e) { String(e) }", out, sizeof out), 0);
  EXPECT_STREQ(out, "InternalError: Unbound host");
  JsHostDestroyContext(context);
}

}  // namespace
