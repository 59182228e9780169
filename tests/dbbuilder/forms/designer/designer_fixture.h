// What the designer tests share: a designer record over a real database file, callbacks that
// note what the model asked of the window and of the undo history, and gesture helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/forms/designer/designer_events.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

namespace DesignerTest {

using namespace Dbb;

// Drives the designer model without a window, with member state that tests read directly. SetUp
// hooks callbacks into designer_ that count redraws, keep the last cursor, and copy geometry steps
// into steps_. Tests place widgets with Add, then send gestures through Down, Move, Up and Key,
// which all end in HandleDesignerCanvasEvent. A list test calls MakeList before OpenDb and before
// its first event, because the layout name and the default canvas both follow from the kind.
inline constexpr int64_t kFormCanvas = 11;
inline constexpr int64_t kHeaderCanvas = 21, kBodyCanvas = 22, kFooterCanvas = 23;

// One call of record_geometry_step. The snapshots are copies, so they still hold the old geometry
// after the widgets move on.
struct RecordedStep {
  std::u16string label;
  std::vector<DesignerWidgetSnapshot> before, after;
  std::u16string primary;
};

class DesignerFixture : public ::testing::Test {
 protected:
  // A derived fixture that installs its own callbacks has to run this first, or these assignments
  // would replace them. The gadget_exists callback stays unset, and events still arrive.
  void SetUp() override {
    designer_.canvas = kFormCanvas;
    designer_.calls.redraw = [this](DbbLayoutDesigner*) { ++redraws_; };
    designer_.calls.set_cursor = [this](int64_t, DesignerCursor c) { cursor_ = c; };
    // The values are matched by position, so their order must follow the members of
    // DesignerWidgetSnapshot; two swapped geometry numbers would still compile.
    designer_.calls.take_widget_snapshot = [](const DbbDesignerWidget& w, DesignerWidgetSnapshot* s) {
      *s = DesignerWidgetSnapshot{w.id,          w.x,          w.y,         w.width,       w.height,
                                  w.label_x,     w.label_y,    w.label_width, w.label_height, w.anchor_left,
                                  w.anchor_top,  w.anchor_right, w.anchor_bottom, w.group_id, w.band};
    };
    // Keeps a step even when before and after are equal, so a plain click shows up here as well.
    designer_.calls.record_geometry_step = [this](DbbLayoutDesigner*, const std::u16string& label,
                                                  const std::vector<DesignerWidgetSnapshot>& before,
                                                  const std::vector<DesignerWidgetSnapshot>& after,
                                                  const std::u16string& primary) {
      steps_.push_back({label, before, after, primary});
      return int64_t(1);
    };
  }
  // The expression source access is global and the log is a file, so both would otherwise carry
  // over into the next test.
  void TearDown() override {
    file_.reset();
    Dbb::G_ExprSourceAccess = Dbb::ExprSourceAccess{};
    unlink(Dbb::DbbLogPath().c_str());
  }

  // A database with metadata and the statements given, attached to the designer.
  sqlite3* OpenDb(const std::string& sql, const std::u16string& table) {
    file_ = std::make_unique<DbbTest::TestDb>(sql, true);
    designer_.db = file_->db;
    designer_.table_name = table;
    // Derived from the kind at this moment: table items gives "items Form", or "items List" once
    // the kind is list.
    designer_.layout_name = table + (designer_.kind == u"list" ? u" List" : u" Form");
    return file_->db;
  }

  // Takes the form canvas away with -1 and gives each band its own, after which Send aims at the
  // body canvas by default.
  void MakeList() {
    designer_.kind = u"list";
    designer_.canvas = -1;
    designer_.header_canvas = kHeaderCanvas;
    designer_.body_canvas = kBodyCanvas;
    designer_.footer_canvas = kFooterCanvas;
  }

  // A field widget with its label rectangle (none given: an empty one at the widget's corner, so
  // that it adds nothing to the widget's box).
  DbbDesignerWidget& Add(const std::u16string& id, int64_t x, int64_t y, int64_t w, int64_t h, int64_t lx = 0,
                         int64_t ly = 0, int64_t lw = 0, int64_t lh = 0, const std::u16string& band = u"form") {
    DbbDesignerWidget widget;
    widget.id = id;
    widget.type = u"field";
    widget.x = x, widget.y = y, widget.width = w, widget.height = h;
    widget.label_x = lx, widget.label_y = ly, widget.label_width = lw, widget.label_height = lh;
    widget.band = band;
    // Only four zeros count as no label. A label passed as 200, 4, 0, 0 is kept as given.
    if (lx == 0 && ly == 0 && lw == 0 && lh == 0) widget.label_x = x, widget.label_y = y;
    designer_.widgets.push_back(widget);
    // The reference points into the vector and the next Add may move its elements, so use it at
    // once, as in Add(...).group_id = id.
    return designer_.widgets.back();
  }
  // Looks the widget up anew on each call, so it still works after a reorder. The id must exist,
  // since the result is dereferenced unchecked.
  DbbDesignerWidget& W(const std::u16string& id) { return *FindDesignerWidget(&designer_, id); }

  void Send(int64_t type, int64_t x, int64_t y, int64_t mods = 0, int64_t gadget = -2) {
    DesignerCanvasEvent e;
    // The default is -2 because -1 already marks a canvas that is not there.
    e.gadget = gadget == -2 ? (designer_.kind == u"list" ? kBodyCanvas : kFormCanvas) : gadget;
    e.type = type;
    e.x = x, e.y = y, e.modifiers = mods;
    HandleDesignerCanvasEvent(&designer_, e);
  }
  void Down(int64_t x, int64_t y, int64_t mods = 0, int64_t gadget = -2) { Send(kDesignerLeftDown, x, y, mods, gadget); }
  void Move(int64_t x, int64_t y, int64_t mods = 0, int64_t gadget = -2) { Send(kDesignerMouseMove, x, y, mods, gadget); }
  void Up(int64_t x, int64_t y, int64_t mods = 0, int64_t gadget = -2) { Send(kDesignerLeftUp, x, y, mods, gadget); }
  void Key(int64_t key) {
    DesignerCanvasEvent e;
    e.gadget = designer_.kind == u"list" ? kBodyCanvas : kFormCanvas;
    e.type = kDesignerKeyDown;
    e.key = key;
    HandleDesignerCanvasEvent(&designer_, e);
  }

  // The ids come in the order of the widgets, not in the order in which they were selected.
  std::vector<std::u16string> SelectedIds() const {
    std::vector<std::u16string> ids;
    for (const DbbDesignerWidget& w : designer_.widgets)
      if (w.selected) ids.push_back(w.id);
    return ids;
  }

  DbbLayoutDesigner designer_;
  std::vector<RecordedStep> steps_;
  int redraws_ = 0;
  // Starts as the arrow, so an expected arrow proves a change only after another cursor has been
  // seen.
  DesignerCursor cursor_ = DesignerCursor::kArrow;
  std::unique_ptr<DbbTest::TestDb> file_;
};

inline std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

}  // namespace DesignerTest
