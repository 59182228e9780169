// The Relationship Graph Editor opened from a DB Builder window (command 1034) and driven through
// its canvas, buttons and the Add Foreign Key Relationship dialog with simulated mouse input over
// a real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <cstdlib>

#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/schema/change_road.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/forms/graph/graph_events.h"
#include "dbbuilder/ui/graph/graph_draw.h"
#include "dbbuilder/ui/graph/graph_window.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

namespace {

using namespace Dbb;
using namespace DialogTest;

// Runs the graph window's own event loop and acts on it from inside, through a list of scripted
// steps. Each test builds its script first and then sends command 1034, which comes back only when
// a step has closed the window; results are checked in the steps and again in the database
// afterwards. Much of the input is handled after the step that sent it, so an action and the check
// of its effect stand in separate steps. The four tables here are already in name order, and tests
// use their positions 0 to 3 in combo boxes and in the graph's boxes.
constexpr char16_t kShop[] =
    u"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
    u"CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES orders(id) ON DELETE CASCADE, "
    u"qty INTEGER);"
    u"CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER, placed TEXT);"
    u"CREATE TABLE scribbles (text_only TEXT);"
    u"INSERT INTO customers VALUES (1, 'Ann');"
    u"INSERT INTO orders VALUES (1, 1, 'today');"
    u"INSERT INTO order_lines VALUES (3, 1, 4), (8, 1, 2);";

constexpr char16_t kTitle[] = u"Relationship Graph Editor";
constexpr char16_t kAddTitle[] = u"Add Foreign Key Relationship";

class GraphWindow : public DbbWindowTest::DbbWindowFixture {
 protected:
  // Asks for the running graph on each call instead of keeping it. It is null once the window has
  // closed, so the helpers built on it work only inside script steps.
  static DbbRelationshipGraph* G() { return RunningRelationshipGraph(); }
  static std::u16string Status() { return Ui::GetGadgetText(int(G()->status_text)); }
  static void ClickCanvas(int x, int y) { Ui::SimulateMouse(int(G()->canvas), Ui::Mouse_Click, x, y); }
  static void ClickButton(int64_t button) { Ui::SimulateMouse(int(button), Ui::Mouse_Click, 5, 5); }
  // Setting the state only moves the selection; the posted change event is what makes the dialog
  // react. It waits in the queue, so lists that depend on the choice are read or used in a later
  // step.
  static void Choose(int combo, int index) {
    Ui::SetGadgetState(combo, index);
    Ui::PostEvent(Ui::Ev_Gadget, Ui::GadgetWindow(combo), combo, 0, Ui::TypeChange);
  }
  static std::vector<std::u16string> Items(int combo) {
    std::vector<std::u16string> out;
    for (int i = 0; i < Ui::CountGadgetItems(combo); ++i) out.push_back(Ui::GetGadgetItemText(combo, i));
    return out;
  }
  // In the Add dialog: child table orders, parent customers (its id chosen with it).
  static Step ChooseOrdersToCustomers() {
    // The dialog's combo boxes count from 0: child table, child column, parent table, parent
    // column. Item 2 is orders and item 0 is customers.
    return InDialog(kAddTitle, [](int w) {
      Choose(NthGadget(w, Ui::Gadget_ComboBox, 0), 2);
      Choose(NthGadget(w, Ui::Gadget_ComboBox, 2), 0);
    });
  }
  // Then the child column customer_id, and Create FK.
  static Step CreateOnCustomerId() {
    // A step of its own, because the column list is filled only after the table choice has been
    // handled. Item 1 of id, customer_id, placed is customer_id.
    return Do([](int w) {
      Choose(NthGadget(w, Ui::Gadget_ComboBox, 1), 1);
      Click(w, u"Create FK");
    });
  }
  // Joins title and text, so one comparison checks both, and the position in the list gives the
  // order in which the boxes came up.
  std::vector<std::u16string> MessageTexts() const {
    std::vector<std::u16string> out;
    for (const Ui::RequesterCall& c : Messages()) out.push_back(c.title + u": " + c.text);
    return out;
  }
};

// Boxes start on the grid: customers at 40, order_lines at 320, orders at 600, scribbles at 40, 280.
// The order_lines line leaves at x 540, y 93 (its order_id row) towards orders.
TEST_F(GraphWindow, SelectsDeletesAndAddsRelationshipsFromTheWindow) {
  DbbSession* s = OpenInWindow("shop.db", kShop);
  ASSERT_NE(s, nullptr);
  SwitchDbbTable(u"order_lines", s);
  // What the window's source says of order_id: it follows each change at once.
  const auto windowSeesForeignKey = [s] {
    // A new column is filled on each call, so nothing from an earlier answer remains. Index 1 is
    // order_id, after id.
    DbbColumn column;
    DbbTableSource_GetColumn(s->source, 1, &column);
    return column.IsForeignKey != 0 && column.FkTable == u"orders";
  };
  // Checked before anything is dropped; otherwise the later false would prove nothing.
  ASSERT_TRUE(windowSeesForeignKey());
  std::u16string opened;
  DialogScript script({
      InDialog(kTitle,
               [&](int w) {
                 // Kept for a check after the run, because the status text changes with the first
                 // click.
                 opened = Status();
                 EXPECT_EQ(Ui::WindowWidth(w), 900);
                 EXPECT_EQ(Ui::WindowHeight(w), 650);
                 // The canvas gets the window's height less 62, here 588; the resize test expects
                 // the same 62 at another size.
                 EXPECT_EQ(Ui::GadgetHeight(int(G()->canvas)), 650 - 62);
                 EXPECT_FALSE(Ui::IsGadgetEnabled(int(G()->delete_button)));
                 // Six pixels below the line, which must still count as a hit. The x is 15 past
                 // the edge of the order_lines box, so the box is not hit instead.
                 ClickCanvas(555, 93 + 6);
               }),
      Do([&](int) {
        EXPECT_EQ(Status(), u"Selected Relationship: order_lines.order_id -> orders.id (1:M, ON DELETE CASCADE)");
        EXPECT_TRUE(Ui::IsGadgetEnabled(int(G()->delete_button)));
        // Inside the orders box, which starts at x 600. Selecting a table takes the place of the
        // selected relationship, so Delete is disabled again.
        ClickCanvas(700, 100);
      }),
      Do([&](int) {
        EXPECT_EQ(Status(), u"Selected Table: orders");
        EXPECT_FALSE(Ui::IsGadgetEnabled(int(G()->delete_button)));
        // The relationship has to be selected once more, now with a click exactly on the line,
        // before Delete can work on it.
        ClickCanvas(555, 93);
      }),
      Do([&](int) {
        // The answer is set before the click, since the confirmation is asked while the click is
        // being handled and no step can run in between to give it.
        Answer(Ui::Answer_Yes);
        ClickButton(G()->delete_button);
      }),
      InDialog(kTitle,
               [&](int) {
                 EXPECT_TRUE(G()->relationships.empty());
                 EXPECT_EQ(Status(), kGraphReadyStatus);
                 // The window's table source must notice the drop while the graph is still open,
                 // without the table being switched again.
                 EXPECT_FALSE(windowSeesForeignKey());
                 ClickButton(G()->add_button);
               }),
      InDialog(kAddTitle,
               [&](int w) {
                 const int childTables = NthGadget(w, Ui::Gadget_ComboBox, 0);
                 const int parentTables = NthGadget(w, Ui::Gadget_ComboBox, 2);
                 EXPECT_EQ(Items(childTables),
                           (std::vector<std::u16string>{u"customers", u"order_lines", u"orders", u"scribbles"}));
                 EXPECT_EQ(Items(NthGadget(w, Ui::Gadget_ComboBox, 4)).size(), 5u);
                 Choose(parentTables, 3);  // scribbles: no key column to offer
               }),
      Do([&](int w) {
        // Without a parent column the dialog refuses and stays open, as the next step finds it
        // under the same title. This makes the second message checked below.
        EXPECT_TRUE(Items(NthGadget(w, Ui::Gadget_ComboBox, 3)).empty());
        Click(w, u"Create FK");
      }),
      InDialog(kAddTitle,
               [&](int w) {
                 // Order_lines is item 1 and orders item 2: the relationship that was just dropped
                 // is made again.
                 Choose(NthGadget(w, Ui::Gadget_ComboBox, 0), 1);
                 Choose(NthGadget(w, Ui::Gadget_ComboBox, 2), 2);
               }),
      Do([&](int w) {
        EXPECT_EQ(Ui::GetGadgetText(NthGadget(w, Ui::Gadget_ComboBox, 1)), u"id");
        // Orders has three columns, but only its key is offered as a parent column.
        EXPECT_EQ(Items(NthGadget(w, Ui::Gadget_ComboBox, 3)), std::vector<std::u16string>{u"id"});
        // The child column starts at id, the first one, so order_id has to be chosen by hand.
        Choose(NthGadget(w, Ui::Gadget_ComboBox, 1), 1);  // order_id
        Click(w, u"Create FK");
      }),
      InDialog(kTitle,
               [&](int w) {
                 ASSERT_EQ(G()->relationships.size(), 1u);
                 EXPECT_EQ(G()->relationships[0].from_column, u"order_id");
                 EXPECT_TRUE(windowSeesForeignKey());
                 Ui::SimulateCloseRequest(w);
               }),
  });
  // Does not return before the last step closes the window, so the script must already be in place
  // and the checks below see the finished result.
  HandleDbbWindowEvent(1034, s);
  EXPECT_TRUE(script.AllRun()) << script.StepsRun();
  EXPECT_EQ(script.Overrun(), 0);
  EXPECT_EQ(opened, kGraphReadyStatus);
  const std::vector<std::u16string> messages = MessageTexts();
  // One confirmation and one refusal; the drop and the add that succeeded show no box of their
  // own.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], u"Confirm Delete: Are you sure you want to drop this foreign key relationship?");
  EXPECT_EQ(messages[1], u"Validation Error: Please select source and target tables and columns.");
  std::vector<DbbForeignKeyInfo> fks;
  DBB_LoadForeignKeys(G_DbbDatabase, u"order_lines", fks);
  ASSERT_EQ(fks.size(), 1u);
  // The key in kShop had CASCADE and no action was chosen in the dialog, so NO ACTION proves that
  // this is the new key and not the old one left in place.
  EXPECT_EQ(fks[0].on_delete, u"NO ACTION");
  EXPECT_EQ(RunningRelationshipGraph(), nullptr);
}

TEST_F(GraphWindow, AFailedAddOrDropSaysWhyAndKeepsTheDialogAndSelection) {
  DbbSession* s = OpenInWindow("shop.db", kShop);
  ASSERT_NE(s, nullptr);
  // Accepted because orders has no foreign key yet. With the key in place this row would point to
  // a customer that does not exist, so adding it has to fail.
  ASSERT_EQ(DbExec(G_DbbDatabase, u"INSERT INTO orders VALUES (9, 77, 'x');"), 0);
  DialogScript script({
      InDialog(kTitle, [&](int) { ClickButton(G()->add_button); }),
      ChooseOrdersToCustomers(),
      CreateOnCustomerId(),  // customer 77 does not exist
      InDialog(kAddTitle, [&](int w) {
        // The dialog is still open after the error, with the user's column choice as it was.
        EXPECT_EQ(Ui::GetGadgetText(NthGadget(w, Ui::Gadget_ComboBox, 1)), u"customer_id");
        Click(w, u"Cancel");
      }),
      InDialog(kTitle,
               [&](int) {
                 EXPECT_EQ(G()->relationships.size(), 1u);
                 // Changes only the graph's copy in memory; the database keeps order_id. The line
                 // is still drawn in the same place, so the click below selects it and the drop
                 // then looks for a key that is not there.
                 G()->relationships[0].from_column = u"no_such_column";  // the drop cannot find it
                 ClickCanvas(555, 93);
               }),
      Do([&](int) {
        ASSERT_FALSE(G()->selected_rel_id.empty());
        Answer(Ui::Answer_Yes);
        ClickButton(G()->delete_button);
      }),
      InDialog(kTitle, [&](int w) {
        // A failed drop keeps the selection, so the user can see what the message was about.
        EXPECT_FALSE(G()->selected_rel_id.empty());
        Ui::SimulateCloseRequest(w);
      }),
  });
  HandleDbbWindowEvent(1034, s);
  EXPECT_TRUE(script.AllRun()) << script.StepsRun();
  const std::vector<std::u16string> messages = MessageTexts();
  // The failed add, the confirmation of the drop, and the failed drop, in that order.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].rfind(u"Error: Failed to add foreign key relationship:\n", 0), 0u) << Utf16ToUtf8(messages[0]);
  // Longer than the heading alone, so a reason follows it. Its wording is left open, unlike that
  // of the failed drop.
  EXPECT_GT(messages[0].size(), std::u16string(u"Error: Failed to add foreign key relationship:\n").size());
  EXPECT_EQ(messages[2], u"Error: Failed to drop relationship:\nTable order_lines has no foreign key from no_such_column to "
                         u"orders.id.");
  std::vector<DbbForeignKeyInfo> fks;
  DBB_LoadForeignKeys(G_DbbDatabase, u"orders", fks);
  EXPECT_TRUE(fks.empty());
}

// The rebuild behind an added foreign key holds at its first step until the progress window's
// Cancel was clicked; meanwhile the window's thread runs its loop (the step runs elsewhere). The
// change then rolls back: no key, every row kept, no error box, the Add dialog still open.
std::atomic<int> g_released{0};
// Atomic, like the flag above, because the hook may run on a different thread from the one that
// sets and reads these.
std::atomic<int> g_stepsOnWindowThread{0};
std::thread::id g_windowThread;
// Called at each step of a schema change. It first counts steps taken on the window's thread, then
// holds only at rebuild_created. The wait is bounded at 10000 sleeps of a millisecond, about ten
// seconds, so a Cancel that never comes fails the test instead of hanging it.
void HoldTheRebuild(const char* step) {
  if (std::this_thread::get_id() == g_windowThread) ++g_stepsOnWindowThread;
  if (std::string(step) != "rebuild_created") return;
  for (int i = 0; i < 10000 && !g_released.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(GraphWindow, AnAddRunsOffTheWindowThreadWithItsProgressAndCancelRollsItBack) {
  std::u16string shop = kShop;
  // Adds the ids 10 to 5000, which is 4991 rows, all for customer 1. That customer exists, so the
  // key itself would be valid and only Cancel can keep it from being made.
  shop += u"WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
          u" INSERT INTO orders SELECT i, 1, 'then' FROM n;";
  DbbSession* s = OpenInWindow("shop.db", shop);
  ASSERT_NE(s, nullptr);
  g_released = 0;
  g_stepsOnWindowThread = 0;
  // Set before the hook is installed, as the hook compares against it from its first call.
  g_windowThread = std::this_thread::get_id();
  SetSchemaStepHookForTest(HoldTheRebuild);
  // The destructor removes the hook on every way out, also when an ASSERT returns early, so later
  // tests do not run into it.
  struct Reset {
    ~Reset() { SetSchemaStepHookForTest(nullptr); }
  } reset;
  std::u16string progressText;
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  } progressBox, addDialog;
  const auto rectOf = [](int w) { return Rect{Ui::WindowX(w), Ui::WindowY(w), Ui::WindowWidth(w), Ui::WindowHeight(w)}; };
  DialogScript script({
      InDialog(kTitle, [&](int) { ClickButton(G()->add_button); }),
      ChooseOrdersToCustomers(),
      CreateOnCustomerId(),
      InDialog(u"Adding foreign key",
               [&](int w) {
                 // Read while the rebuild is held, so the text cannot have moved on yet.
                 progressText = Ui::GetGadgetText(NthGadget(w, Ui::Gadget_Text, 0));
                 progressBox = rectOf(w);
                 Click(w, u"Cancel");
                 // Released only after the click. The other way round, the rebuild could finish
                 // before Cancel was seen.
                 g_released = 1;
               }),
      InDialog(kAddTitle, [&](int w) {
        EXPECT_EQ(Ui::GetGadgetText(NthGadget(w, Ui::Gadget_ComboBox, 1)), u"customer_id") << "the choices stay";
        // Measured when the dialog is back in front; nothing in the script has moved it since the
        // progress box was shown.
        addDialog = rectOf(w);
        Click(w, u"Cancel");
      }),
      InDialog(kTitle, [&](int w) { Ui::SimulateCloseRequest(w); }),
  });
  HandleDbbWindowEvent(1034, s);
  EXPECT_TRUE(script.AllRun()) << script.StepsRun();
  // Zero means that no step of the change called the hook on the window's thread.
  EXPECT_EQ(g_stepsOnWindowThread.load(), 0) << "the schema change ran on the window's thread";
  EXPECT_EQ(progressText, u"Preparing the change…");
  // The progress box leaves the Add dialog in sight: their rectangles do not meet.
  ASSERT_GT(addDialog.w, 0);
  // Two rectangles are apart when one ends before the other begins on either axis. Edges may
  // touch: a box from x 0 to 300 and another starting at 300 pass.
  EXPECT_TRUE(progressBox.x >= addDialog.x + addDialog.w || addDialog.x >= progressBox.x + progressBox.w ||
              progressBox.y >= addDialog.y + addDialog.h || addDialog.y >= progressBox.y + progressBox.h)
      << "progress " << progressBox.x << "," << progressBox.y << " " << progressBox.w << "x" << progressBox.h
      << ", dialog " << addDialog.x << "," << addDialog.y << " " << addDialog.w << "x" << addDialog.h;
  // Front is evaluated only when the expectation fails, that is, when there is a message to print.
  EXPECT_TRUE(MessageTexts().empty()) << Utf16ToUtf8(MessageTexts().front());
  std::vector<DbbForeignKeyInfo> fks;
  DBB_LoadForeignKeys(G_DbbDatabase, u"orders", fks);
  EXPECT_TRUE(fks.empty());
  // The 4991 rows added above and the one in kShop: the rollback lost none and doubled none.
  EXPECT_EQ(DbQueryInt(G_DbbDatabase, u"SELECT count(*) FROM orders;", -1), 4992);
}

TEST_F(GraphWindow, PansWithTheMiddleButtonAndUndoesADragFromItsButtons) {
  DbbSession* s = OpenInWindow("shop.db", kShop);
  ASSERT_NE(s, nullptr);
  // The buttons are passed as numbers: 4 is the middle one, 1 the left, and 0 a move with none
  // held.
  const auto mouse = [](int action, int x, int y, int button) {
    Ui::SimulateMouse(int(G()->canvas), action, x, y, button);
  };
  DialogScript script({
      InDialog(kTitle,
               [&](int) {
                 mouse(Ui::Mouse_Press, 450, 300, 4);
                 mouse(Ui::Mouse_Move, 470, 310, 4);
                 mouse(Ui::Mouse_Release, 470, 310, 4);
                 // A move after the release, which must not pan any further: the pan stays at 20,
                 // 10, the distance covered with the button down.
                 mouse(Ui::Mouse_Move, 600, 400, 0);
               }),
      Do([&](int) {
        EXPECT_EQ(G()->pan_x, 20);
        EXPECT_EQ(G()->pan_y, 10);
        EXPECT_EQ(G()->panning, 0);
        // The orders header (600, 40 on the layout) is at 620, 50 on the canvas now.
        mouse(Ui::Mouse_Press, 625, 55, 1);
        // A drag by 40, 40. The box goes from 600, 40 to 640, 80 on the layout; the pan of 20, 10
        // must not be added to its position.
        mouse(Ui::Mouse_Move, 665, 95, 1);
        mouse(Ui::Mouse_Release, 665, 95, 1);
      }),
      Do([&](int) {
        ASSERT_EQ(G()->boxes.size(), 4u);
        EXPECT_EQ(G()->boxes[2].x, 640);
        EXPECT_EQ(G()->boxes[2].y, 80);
        ClickButton(G()->undo_button);
      }),
      Do([&](int) {
        EXPECT_EQ(G()->boxes[2].x, 600);
        ClickButton(G()->redo_button);
      }),
      Do([&](int) {
        EXPECT_EQ(G()->boxes[2].x, 640);
        ClickButton(G()->reset_button);
      }),
      Do([&](int w) {
        EXPECT_EQ(G()->boxes[2].x, 600);
        // After the drag, undo, redo and reset, a single step is left to undo.
        EXPECT_EQ(G()->undo_steps.size(), 1u);
        Ui::ResizeWindow(w, Ui::Any, Ui::Any, 700, 500);
      }),
      Do([&](int w) {
        // Compared with the window's real size and not with 700 by 500, so the check also holds if
        // the window ends up at another size.
        EXPECT_EQ(Ui::GadgetWidth(int(G()->canvas)), Ui::WindowWidth(w));
        EXPECT_EQ(Ui::GadgetHeight(int(G()->canvas)), Ui::WindowHeight(w) - 62);
        Ui::SimulateCloseRequest(w);
      }),
  });
  HandleDbbWindowEvent(1034, s);
  EXPECT_TRUE(script.AllRun()) << script.StepsRun();
}

// A key whose straight route would cross a third table's box goes around it: its vertical
// segment stands clear of the box, no pixel of the line is drawn inside the box, and the label
// sits beside the vertical segment, not on it.
TEST_F(GraphWindow, ALineGoesAroundABoxInItsWayWithItsLabelBesideIt) {
  // The stored layout is written with the tables, before the graph opens and reads it. Middle
  // stands between the other two, so a vertical segment halfway between parent and child would cut
  // through it. The insert relies on _dbb_settings existing by the time this SQL runs.
  DbbSession* s = OpenInWindow(
      "route.db",
      u"CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT);"
      u"CREATE TABLE middle (id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
      u"CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id));"
      u"INSERT INTO _dbb_settings (setting_key, setting_val) VALUES ('relationship_graph.layout', "
      u"'{\"version\": 1, \"tables\": {\"parent\": {\"x\": 40, \"y\": 40}, \"middle\": {\"x\": 330, "
      u"\"y\": 40}, \"child\": {\"x\": 640, \"y\": 200}}}');");
  ASSERT_NE(s, nullptr);
  const int kLineColor = Ui::Rgb(120, 140, 170);
  DialogScript script({InDialog(kTitle, [&](int w) {
    DbbRelationshipGraph* g = G();
    ASSERT_EQ(g->relationships.size(), 1u);
    const GraphRelationship& r = g->relationships[0];
    const GraphTableBox* middle = nullptr;
    for (const GraphTableBox& box : g->boxes)
      if (box.name == u"middle") middle = &box;
    ASSERT_NE(middle, nullptr);
    // Shows that the stored positions were used; with automatic placing the checks below would
    // test some other arrangement.
    ASSERT_EQ(middle->x, 330);
    EXPECT_TRUE(r.mid_x < middle->x || r.mid_x > middle->x + middle->width) << r.mid_x;
    EXPECT_GT(r.mid_x, r.x2) << "still between the two boxes";
    // The line starts at the child, on the right, so x1 is the larger end and x2, at the parent,
    // the smaller. The detour must stay between them.
    EXPECT_LT(r.mid_x, r.x1);
    // With no pan, layout coordinates are canvas pixels, so the box and line positions can be used
    // directly to read the image. The graph is drawn again before the image is taken.
    g->pan_x = g->pan_y = 0;
    DrawGraph(g);
    const int image = Ui::GrabGadgetImage(int(g->canvas), Ui::Any);
    int inside = 0, onVertical = 0;
    for (int y = int(middle->y); y < int(middle->y + middle->height); ++y)
      for (int x = int(middle->x); x < int(middle->x + middle->width); ++x)
        inside += (Ui::GetImagePixel(image, x, y) & 0xFFFFFF) == kLineColor;
    // The vertical segment runs through the label's rows without a break.
    for (int y = int(std::min(r.y1, r.y2)) + 2; y < int(std::max(r.y1, r.y2)) - 2; ++y)
      onVertical += (Ui::GetImagePixel(image, int(r.mid_x), y) & 0xFFFFFF) == kLineColor;
    Ui::FreeImage(image);
    EXPECT_EQ(inside, 0) << "line pixels inside the box in the way";
    // Two rows at each end are left out, where the horizontal parts join. For ends at y 93 and 253
    // the loop covers 95 to 250, which is 156 rows, or 160 less 4. One row hidden by the label
    // makes the count too small.
    EXPECT_EQ(onVertical, int(std::max(r.y1, r.y2) - std::min(r.y1, r.y2)) - 4) << "the label covers the line";
    Ui::SimulateCloseRequest(w);
  })});
  HandleDbbWindowEvent(1034, s);
  EXPECT_TRUE(script.AllRun()) << script.StepsRun();
}

// A null database gives 0 back at once; no script is needed, as no window loop starts.
TEST_F(GraphWindow, DoesNotOpenWithoutAConnection) { EXPECT_EQ(OpenRelationshipGraph(-1, nullptr, u""), 0); }

}  // namespace

namespace {

// A key column's tag and its name do not touch, also in a font that draws the tag wider than
// the 26 pixels the layout leaves it.
TEST(GraphDrawing, AKeyTagLeavesRoomForTheNameInAWideFont) {
  // Needs no database and no event loop: the graph is filled by hand and drawn straight onto a
  // canvas.
  const int window = Ui::OpenWindow(Ui::Any, 0, 0, 400, 200, u"graph", 0);
  ASSERT_GE(window, 0);
  Dbb::DbbRelationshipGraph g;
  g.canvas = Ui::CanvasGadget(Ui::Any, {window, -1, 0, 0, 400, 200});
  // At this size the tag is meant to outgrow its usual space, so a name placed at a fixed offset
  // would run into it.
  g.font = Ui::LoadFont(Ui::Any, u"DejaVu Sans", 16);
  Dbb::GraphTableBox box;
  box.name = box.display_name = u"t";
  box.x = box.y = 10;
  box.height = 100;
  box.column_count = box.visible_rows = 1;
  box.columns.push_back({u"IIII", u"INTEGER", 1, 0, u""});
  g.boxes.push_back(box);
  Dbb::DrawGraph(&g);
  const int img = Ui::GrabGadgetImage(int(g.canvas), Ui::Any);
  ASSERT_GE(img, 0);
  // In the column's row: the rightmost orange (tag) pixel and the leftmost light grey (name) one.
  int tagRight = -1, nameLeft = 10000;
  // The box begins at y 10, and its first column row comes right under the header. Six more pixels
  // allow for glyphs that reach below the row.
  const int top = 10 + int(Dbb::kGraphHeaderHeight), bottom = top + int(Dbb::kGraphRowHeight) + 6;
  for (int y = top; y < bottom && y < Ui::ImageHeight(img); ++y)
    for (int x = 12; x < 200; ++x) {
      const int c = Ui::GetImagePixel(img, x, y);
      const int r = Ui::RedOf(c), gr = Ui::GreenOf(c), b = Ui::BlueOf(c);
      // Orange has far more red than blue, while grey has all three nearly equal. A pixel of 230,
      // 160, 60 differs by 170 and counts as tag; 200, 200, 200 counts as name. Blended edge
      // pixels such as 140, 100, 60 match neither and are passed over.
      if (r > 150 && r - b > 90) tagRight = std::max(tagRight, x);
      else if (r > 120 && std::abs(r - b) < 30 && std::abs(r - gr) < 30) nameLeft = std::min(nameLeft, x);
    }
  // Image, font and window are released before the checks, because a failing ASSERT leaves the
  // test at once.
  Ui::FreeImage(img);
  Ui::FreeFont(int(g.font));
  Ui::CloseWindow(window);
  ASSERT_GT(tagRight, 0) << "the tag is drawn";
  // Asks for two empty pixels between them: a tag ending at x 40 needs the name to start at 43 or
  // later.
  EXPECT_LT(tagRight + 2, nameLeft) << "the name starts after the tag";
}

}  // namespace
