// Start-up wiring of the engines' slots to the core.
#include "shell/wiring/engine_slots.h"

#include <gtest/gtest.h>

#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "tabular/session_active.h"
#include "tabular/tabular_slots.h"

namespace {

// A session created on the active tab must count as active in the tabular engine's check once
// FillEngineSlots has run. The global tab pointer is cleared because the tab is local.
TEST(EngineSlots, TabularSeesTheCoresTokenAndActiveSession) {
  FillEngineSlots();
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(IsSessionActive(s), 1);
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
}

}  // namespace
