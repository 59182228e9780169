// The modal loop of the dialogs: the owner disabled while it runs, the dialog's events to its
// handler, other windows' custom events kept and posted again in order, their input dropped, and
// the ways a dialog ends (its handler, a router, the idle call, its window gone), nesting.
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// The dialog under test; window 1 is its owner in the tests that use Run.
constexpr int kDialog = 7;

// Gives each test an open, invisible dialog window owned by window 1, and a way to script what
// happens while the modal loop blocks the calling thread.
class ModalLoop : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(Ui::OpenWindow(kDialog, 0, 0, 200, 100, u"Dialog", Ui::Window_Invisible, 1), kDialog);
  }
  void TearDown() override {
    Ui::SetModalIdleHook({});
    // The modal loop closes the dialog when it ends, so after most tests the window is already
    // gone.
    if (Ui::IsWindow(kDialog)) Ui::CloseWindow(kDialog);
    UiTest::TearDown();
  }
  // Runs the dialog with each idle turn handing over the next of these actions.
  void Run(Ui::ModalDialog d, std::vector<std::function<void()>> actions) {
    size_t next = 0;
    // The hook refers to locals of Run, so it must be cleared before Run returns.
    Ui::SetModalIdleHook([&](int window) {
      EXPECT_EQ(window, kDialog);
      EXPECT_EQ(Ui::CurrentModalWindow(), kDialog);
      EXPECT_FALSE(Ui::IsWindowEnabled(1)) << "the owner waits";
      // One action runs per idle turn, and further turns do nothing. The actions or the dialog's
      // own handlers must therefore end the loop, or Run never returns.
      if (next < actions.size()) actions[next++]();
    });
    // The dialog was passed by value, so these settings replace whatever the test put in them
    // without touching its copy.
    d.window = kDialog;
    d.owner = 1;
    d.pollMs = 5;
    Ui::RunModalDialog(d);
    Ui::SetModalIdleHook({});
    // Fails if the loop ended before all the actions had their turn.
    EXPECT_EQ(next, actions.size());
  }
};

TEST_F(ModalLoop, OtherWindowsCustomEventsComeBackInOrderAndTheirInputIsDropped) {
  std::vector<int> handled;
  Ui::ModalDialog d;
  // Records only custom events and the close request, so other events the dialog may receive do
  // not upset the comparison below.
  d.onEvent = [&](const Ui::UiEvent& e) {
    if (e.kind >= Ui::Ev_FirstCustom || e.kind == Ui::Ev_CloseWindow) handled.push_back(e.kind);
    return e.kind == Ui::Ev_CloseWindow ? int(Ui::Modal_End) : int(Ui::Modal_Continue);
  };
  // The events are posted in one idle turn and the close request comes in the next, so the loop
  // can handle the first batch before it ends.
  Run(d, {[] {
            Ui::PostEvent(0x10001, 1, 5, 11);
            Ui::SimulateWindowClick(1, 5, 5);  // input of the disabled owner (dropped by the toolkit or the loop)
            Ui::PostEvent(0x10002, 2, 6, 12, 3);
            Ui::PostEvent(0x10003, kDialog, 0, 0);
          },
          [] { Ui::SimulateCloseRequest(kDialog); }});
  EXPECT_EQ(handled, (std::vector<int>{0x10003, Ui::Ev_CloseWindow}));
  EXPECT_FALSE(Ui::IsWindow(kDialog)) << "the loop closes the dialog";
  EXPECT_TRUE(Ui::IsWindowEnabled(1));
  EXPECT_EQ(Ui::CurrentModalWindow(), -1);
  const std::vector<Ui::UiEvent> after = TakeAll();
  std::vector<int> kinds;
  std::vector<Ui::UiEvent> custom;
  // Other kinds may be waiting too; only the custom ones are compared for order.
  for (const auto& e : after)
    if (e.kind >= Ui::Ev_FirstCustom) custom.push_back(e);
  for (const auto& e : custom) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<int>{0x10001, 0x10002}));
  EXPECT_TRUE(OfKind(after, Ui::Ev_LeftClick).empty()) << "the owner's stale input";
  ASSERT_EQ(custom.size(), 2u);
  // An event that was held back must return with all its fields: window 2, gadget 6, data 12 and
  // type 3, as posted.
  EXPECT_EQ(custom[1].window, 2);
  EXPECT_EQ(custom[1].gadget, 6);
  EXPECT_EQ(custom[1].data, 12);
  EXPECT_EQ(custom[1].type, 3);
}

TEST_F(ModalLoop, EachWayOfEnding) {
  const struct {
    const char* what;
    std::function<void(Ui::ModalDialog&)> setup;
    std::function<void()> act;
    // How many close requests should be in the queue after the loop has ended.
    size_t reposted;
  } cases[] = {
      {"the default handler ends on the close box", [](Ui::ModalDialog&) {},
       [] { Ui::SimulateCloseRequest(kDialog); }, 0},
      {"a router keeps the owner's close request and ends",
       [](Ui::ModalDialog& d) {
         // The router decides about events of other windows. Continue drops 0x10009, which would
         // be kept without a router, while KeepAndEnd posts the owner's close request again and
         // ends the loop.
         d.onOtherEvent = [](const Ui::UiEvent& e) {
           return e.kind == Ui::Ev_CloseWindow ? int(Ui::Modal_KeepAndEnd) : int(Ui::Modal_Continue);
         };
       },
       [] {
         Ui::PostEvent(0x10009, 1, 0, 0);  // routed away: not kept
         Ui::SimulateCloseRequest(1);
       },
       1},
      {"the idle call ends", [](Ui::ModalDialog& d) {
         // The counter lives in the lambda, hence mutable. Calls 1 to 39 return true and the 40th
         // returns false, which ends the loop but leaves turns enough for the scripted action.
         d.onIdle = [n = 0]() mutable { return ++n < 40; };
       },
       [] {}, 0},
      {"the handler closes its own window",
       [](Ui::ModalDialog& d) {
         d.onEvent = [](const Ui::UiEvent& e) {
           // The handler still returns Continue, so the loop has to notice by itself that its
           // window is gone.
           if (e.kind == 0x10004) Ui::CloseWindow(kDialog);
           return int(Ui::Modal_Continue);
         };
       },
       [] { Ui::PostEvent(0x10004, kDialog, 0, 0); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case leaves the dialog closed, so every case after the first opens it again.
    if (!Ui::IsWindow(kDialog)) Ui::OpenWindow(kDialog, 0, 0, 200, 100, u"Dialog", Ui::Window_Invisible, 1);
    Ui::ModalDialog d;
    c.setup(d);
    Run(d, {c.act});
    EXPECT_FALSE(Ui::IsWindow(kDialog));
    EXPECT_TRUE(Ui::IsWindowEnabled(1));
    const std::vector<Ui::UiEvent> after = TakeAll();
    EXPECT_EQ(OfKind(after, Ui::Ev_CloseWindow).size(), c.reposted);
    EXPECT_TRUE(OfKind(after, 0x10009).empty());
  }
}

TEST_F(ModalLoop, NestedDialogsKnowTheInnermost) {
  ASSERT_EQ(Ui::OpenWindow(8, 0, 0, 100, 50, u"Inner", Ui::Window_Invisible, kDialog), 8);
  std::vector<int> seen;
  Ui::ModalDialog outer;
  outer.window = kDialog;
  outer.owner = 1;
  outer.pollMs = 5;
  // Runs the inner loop from within the outer one. RunModalDialog returns only once the inner
  // dialog has ended, so the lines after it see the outer dialog as the innermost again, and
  // enabled.
  outer.onShown = [&] {
    Ui::ModalDialog inner;
    inner.window = 8;
    inner.owner = kDialog;
    inner.pollMs = 5;
    inner.onShown = [&] {
      seen.push_back(Ui::CurrentModalWindow());
      EXPECT_FALSE(Ui::IsWindowEnabled(kDialog));
      Ui::SimulateCloseRequest(8);
    };
    Ui::RunModalDialog(inner);
    seen.push_back(Ui::CurrentModalWindow());
    EXPECT_TRUE(Ui::IsWindowEnabled(kDialog));
    Ui::SimulateCloseRequest(kDialog);
  };
  Ui::RunModalDialog(outer);
  EXPECT_EQ(seen, (std::vector<int>{8, kDialog}));
  EXPECT_TRUE(Ui::IsWindowEnabled(1));

  // A dialog over an owner that an outer one disabled leaves it disabled.
  Ui::DisableWindow(1, true);
  // Number 8 is free again because the inner loop closed its window.
  ASSERT_EQ(Ui::OpenWindow(8, 0, 0, 100, 50, u"Box", Ui::Window_Invisible, 1), 8);
  Ui::ModalDialog box;
  box.window = 8;
  box.owner = 1;
  box.pollMs = 5;
  box.onShown = [] { Ui::SimulateCloseRequest(8); };
  Ui::RunModalDialog(box);
  EXPECT_FALSE(Ui::IsWindowEnabled(1));
  // The loop left the owner as it found it, so the test has to enable it again itself.
  Ui::DisableWindow(1, false);
  EXPECT_EQ(Ui::CurrentModalWindow(), -1);
  EXPECT_FALSE(Ui::IsWindow(8));
}

}  // namespace
