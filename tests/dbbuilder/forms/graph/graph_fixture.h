// What the relationship graph tests share: a graph record over a real DB Builder database, its
// window calls noted, and the mouse as the canvas delivers it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/forms/graph/graph_events.h"
#include "dbbuilder/forms/graph/graph_state.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

namespace GraphTest {

using namespace Dbb;

// Orders and their lines, and customers the orders point at.
inline constexpr char kShopSql[] =
    "PRAGMA foreign_keys = ON;"
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), placed TEXT);"
    "CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES orders(id) ON DELETE CASCADE, "
    "qty INTEGER);";

class GraphFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeGraphState(graph_);
    graph_ = nullptr;
    file_.reset();
    unlink(Dbb::DbbLogPath().c_str());
  }

  // A database with metadata and the statements given, and the graph loaded over it.
  DbbRelationshipGraph* Open(const std::string& sql) {
    file_ = std::make_unique<DbbTest::TestDb>(sql, true);
    return Reopen();
  }
  // A new record over the same connection (the editor opened again).
  DbbRelationshipGraph* Reopen() {
    FreeGraphState(graph_);
    graph_ = NewGraphState(file_->db, Utf8ToUtf16(file_->path));
    graph_->calls.redraw = [this](DbbRelationshipGraph*) { ++redraws_; };
    graph_->calls.set_delete_enabled = [this](DbbRelationshipGraph*, bool on) { delete_enabled_ = on; };
    EXPECT_EQ(LoadGraphTables(graph_), 1);
    return graph_;
  }

  GraphTableBox& Box(const std::u16string& name) {
    GraphTableBox* box = FindGraphBox(graph_, name);
    EXPECT_NE(box, nullptr) << DbbTest::U8(name);
    static GraphTableBox none;
    return box ? *box : none;
  }
  const GraphRelationship& Line(const std::u16string& from) const {
    for (const GraphRelationship& r : graph_->relationships)
      if (r.from_table == from) return r;
    ADD_FAILURE() << "no line from " << DbbTest::U8(from);
    static GraphRelationship none;
    return none;
  }

  void Mouse(int type, int64_t x, int64_t y, bool shift = false, int64_t notches = 0, bool space = false) {
    GraphCanvasEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.shift = shift;
    e.wheel_notches = notches;
    e.space = space;
    HandleGraphCanvasEvent(graph_, e);
  }
  // A left drag from (x, y) by (dx, dy) in one move, the pan taken into account by the caller.
  void Drag(int64_t x, int64_t y, int64_t dx, int64_t dy) {
    Mouse(kGraphLeftDown, x, y);
    Mouse(kGraphMouseMove, x + dx, y + dy);
    Mouse(kGraphLeftUp, x + dx, y + dy);
  }

  std::unique_ptr<DbbTest::TestDb> file_;
  DbbRelationshipGraph* graph_ = nullptr;
  int redraws_ = 0;
  bool delete_enabled_ = false;
};

}  // namespace GraphTest
