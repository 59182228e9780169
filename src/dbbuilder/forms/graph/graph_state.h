// The relationship graph's record: the user tables as boxes, their relationships as routed
// lines, the pan, the selection and the box-move history. Headless: the window fills the gadget
// numbers and the calls, and draws what the record holds (dbbuilder/ui/graph).
//
// Coordinates are layout units; the display scale converts them to device pixels. GUI thread,
// on the shared DB Builder connection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbbuilder/data/schema/alter_ops.h"

struct sqlite3;

namespace Dbb {

struct GraphBoxColumn {
  std::u16string name;
  std::u16string type;  // declared type, upper-cased
  int64_t pk = 0;       // non-zero: part of the primary key
  int64_t fk = 0;       // 1: the child column of one of the table's foreign keys
  std::u16string field_id;
};

inline constexpr int64_t kGraphBoxWidth = 220, kGraphHeaderHeight = 26, kGraphRowHeight = 18;
// Between the vertical segments of two keys that join the same tables (wider than a label).
inline constexpr int64_t kGraphParallelGap = 34;
// How far a line keeps from a box that is not one of its ends, in layout units.
inline constexpr int64_t kGraphBoxClearance = 6;
inline constexpr int64_t kGraphMaxRows = 10;

struct GraphTableBox {
  std::u16string name;
  std::u16string display_name;
  int64_t x = -1, y = -1;  // -1 while not placed
  int64_t width = kGraphBoxWidth;
  int64_t height = 0;
  int64_t header_height = kGraphHeaderHeight, row_height = kGraphRowHeight;
  int64_t column_count = 0;
  int64_t visible_rows = 0;
  std::vector<GraphBoxColumn> columns;
  int64_t selected = 0;
  int64_t origin_x = 0, origin_y = 0;  // the position when it was last pressed
};

struct GraphRelationship {
  std::u16string rel_id;
  std::u16string from_table, from_column;  // the child side
  std::u16string to_table, to_column;      // the parent side
  std::u16string cardinality = u"1:M";
  std::u16string on_delete = u"NO ACTION", on_update = u"NO ACTION";
  int64_t cascade_delete = 0;
  int64_t selected = 0;
  int64_t x1 = -1, y1 = -1, mid_x = -1, x2 = -1, y2 = -1;  // x1 -1: a box is missing, no route
};

struct GraphBoxPosition {
  std::u16string name;
  int64_t x = 0, y = 0;
};

struct GraphUndoStep {
  std::u16string label;
  std::vector<GraphBoxPosition> before, after;
};

enum class GraphCursor { kArrow, kHand };

struct DbbRelationshipGraph;

// What the record asks of its window; unset calls do nothing.
struct GraphCalls {
  std::function<void(DbbRelationshipGraph*)> redraw;
  std::function<void(DbbRelationshipGraph*, const std::u16string&)> set_status;
  std::function<void(DbbRelationshipGraph*, bool)> set_delete_enabled;
  std::function<void(DbbRelationshipGraph*, GraphCursor)> set_cursor;
  // After a foreign key was added or dropped: the tables the change rebuilt.
  std::function<void(DbbRelationshipGraph*, const std::vector<std::u16string>&)> schema_changed;
  // Runs the schema-change batch of an add or a drop (the window runs it on a worker with its
  // progress and Cancel): 1 when it committed, with the batch's tables in touched; else 0, with
  // the reason in DBB_Alter_GetLastError. Unset: the batch runs here, on the calling thread.
  std::function<int(DbbRelationshipGraph*, const std::vector<DbbAlterOp>&, std::vector<std::u16string>* touched)>
      run_schema_batch;
};

struct DbbRelationshipGraph {
  int64_t window = -1, canvas = -1, toolbar = -1, status_text = -1;
  int64_t laid_out_width = -1, laid_out_height = -1;  // the window size the gadgets were placed for
  int64_t add_button = -1, delete_button = -1, reset_button = -1, undo_button = -1, redo_button = -1;
  sqlite3* db = nullptr;
  std::u16string db_path;
  int64_t pan_x = 0, pan_y = 0;
  int64_t panning = 0;
  int64_t pan_by_left = 0;  // the pan is a left drag with Space held: the left release ends it
  int64_t pan_mouse_x = 0, pan_mouse_y = 0;
  int64_t pan_start_x = 0, pan_start_y = 0;
  int64_t dragging = 0;
  int64_t drag_x = 0, drag_y = 0;
  std::u16string selected_table;
  std::u16string selected_rel_id;
  int64_t grid = 8;
  int64_t snap_enabled = 1;
  std::vector<GraphTableBox> boxes;
  std::vector<GraphRelationship> relationships;
  std::vector<GraphBoxPosition> drag_before;
  std::vector<GraphUndoStep> undo_steps, redo_steps;  // oldest first
  int64_t font = -1;
  double display_scale = 1.0;  // device pixels per layout unit
  std::u16string status;       // the text last shown in the status line
  GraphCalls calls;
};

DbbRelationshipGraph* NewGraphState(sqlite3* db, const std::u16string& path);
void FreeGraphState(DbbRelationshipGraph* g);

// Rebuilds the boxes and relationships from the database: the relationship rows synced with the
// foreign keys first, positions kept by table name, the stored arrangement applied, unplaced
// boxes put on the grid (and the arrangement stored then). 0 without a connection.
int LoadGraphTables(DbbRelationshipGraph* g);

// The box of that name, nullptr when there is none.
GraphTableBox* FindGraphBox(DbbRelationshipGraph* g, const std::u16string& name);
const GraphRelationship* FindGraphRelationship(const DbbRelationshipGraph* g, const std::u16string& relId);

// The height of a box with that many columns: header, the shown rows, the more-line and a margin.
int64_t GraphBoxHeight(int64_t columnCount);
// The grid place of box i: 40 + 280 × (i mod 3), 40 + 240 × (i div 3).
void GraphGridPosition(int64_t index, int64_t* x, int64_t* y);

void GraphRedraw(DbbRelationshipGraph* g);

}  // namespace Dbb
