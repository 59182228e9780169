// A window to test in: window 1, 400 x 300, shown and active, on the offscreen platform; every
// event left over is drained before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ASSERT_EQ(Ui::OpenWindow(1, 10, 10, 400, 300, u"Test window", Ui::Window_SizeGadget), 1);
    Ui::ActivateWindow(1);
    Ui::FlushToolkit();
    TakeAll();
  }
  void TearDown() override {
    Ui::CloseWindow(1);
    Ui::SetPopupMenuHook({});
    Ui::FlushToolkit();
    TakeAll();
  }
  // Every event waiting now, in order.
  static std::vector<Ui::UiEvent> TakeAll() {
    std::vector<Ui::UiEvent> out;
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) out.push_back(Ui::CurrentEvent());
    return out;
  }
  // The waiting gadget events of one gadget and type.
  static std::vector<Ui::UiEvent> GadgetEvents(const std::vector<Ui::UiEvent>& all, int gadget, int type) {
    std::vector<Ui::UiEvent> out;
    for (const auto& e : all)
      if (e.kind == Ui::Ev_Gadget && e.gadget == gadget && e.type == type) out.push_back(e);
    return out;
  }
  static std::vector<Ui::UiEvent> OfKind(const std::vector<Ui::UiEvent>& all, int kind) {
    std::vector<Ui::UiEvent> out;
    for (const auto& e : all)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
};
