// The relationship graph's stored arrangement; see graph_layout_store.h.
#include "dbbuilder/forms/graph/graph_layout_store.h"

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/forms/graph/graph_routes.h"

namespace Dbb {

namespace {

using Json = nlohmann::ordered_json;

// Positions far outside any screen are kept within a range that sums and converts safely.
constexpr double kFarthest = 1e9;

bool Coordinate(const Json& member, int64_t* out) {
  if (!member.is_number()) return false;
  double v = member.get<double>();
  if (std::isnan(v)) return false;
  v = v < -kFarthest ? -kFarthest : (v > kFarthest ? kFarthest : v);
  *out = member.is_number_float() ? int64_t(std::llround(v)) : int64_t(v);
  return true;
}

}  // namespace

std::u16string GraphLayoutJson(const DbbRelationshipGraph* g) {
  Json tables = Json::object();
  if (g)
    for (const GraphTableBox& box : g->boxes) tables[Utf16ToUtf8(box.name)] = Json{{"x", box.x}, {"y", box.y}};
  Json root = Json::object();
  root["version"] = 1;
  root["tables"] = std::move(tables);
  return Utf8ToUtf16(root.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool SaveGraphLayout(DbbRelationshipGraph* g) {
  if (!g || !g->db) return false;
  return SetDbbSetting(g->db, kGraphLayoutSetting, GraphLayoutJson(g));
}

namespace {

// Reads the stored text as it streams by, keeping only each box's "x" and "y": no document of
// hundreds of members is built. What it finds is what the parsed document would give: a repeated
// key's last value wins, and nothing is applied unless the whole text parses.
class LayoutReader {
 public:
  using Number = Json::number_integer_t;
  using Unsigned = Json::number_unsigned_t;
  using Float = Json::number_float_t;

  explicit LayoutReader(DbbRelationshipGraph* g) : g_(g), pending_(g->boxes.size()) {
    boxes_.reserve(g->boxes.size());
    for (size_t i = 0; i < g->boxes.size(); ++i) boxes_.emplace(Utf16ToUtf8(g->boxes[i].name), i);
  }

  // 1 when the root is an object whose "tables" is an object (its members then applied), else 0.
  int Apply() {
    if (!tablesObject_) return 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (!pending_[i].object) continue;
      Coordinate(pending_[i].x, &g_->boxes[i].x);
      Coordinate(pending_[i].y, &g_->boxes[i].y);
    }
    return 1;
  }

  bool null() { return Value(Json()); }
  bool boolean(bool) { return Value(Json()); }
  bool number_integer(Number v) { return Value(Json(v)); }
  bool number_unsigned(Unsigned v) { return Value(Json(v)); }
  bool number_float(Float v, const std::string&) { return Value(Json(v)); }
  bool string(std::string&) { return Value(Json()); }
  bool binary(Json::binary_t&) { return Value(Json()); }
  bool start_object(size_t) { return Open(true); }
  bool start_array(size_t) { return Open(false); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    if (depth_ == 1) {
      tablesKey_ = name == "tables";
    } else if (depth_ == 2 && inTables_) {
      const auto [first, last] = boxes_.equal_range(name);
      member_.clear();
      for (auto it = first; it != last; ++it) member_.push_back(it->second);
    } else if (depth_ == 3 && inMember_) {
      coordinate_ = name == "x" ? 'x' : name == "y" ? 'y' : 0;
    }
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  struct Pending {
    bool object = false;  // the member's last value is an object
    Json x, y;            // its last "x" and "y" (null when absent)
  };

  // A value at the current depth; `scalar` is null for an object or array. False stops the read.
  bool Value(const Json& scalar, bool object = false) {
    if (depth_ == 0) return object;  // any other root gives nothing: no need to read on
    if (depth_ == 1 && tablesKey_) {
      tablesObject_ = object;  // the last "tables" replaces any before it
      for (Pending& p : pending_) p = Pending();
    } else if (depth_ == 2 && inTables_) {
      for (size_t i : member_) pending_[i] = Pending{object, Json(), Json()};
    } else if (depth_ == 3 && inMember_ && coordinate_) {
      for (size_t i : member_) (coordinate_ == 'x' ? pending_[i].x : pending_[i].y) = scalar;
    }
    return true;
  }

  bool Open(bool object) {
    if (!Value(Json(), object)) return false;
    if (object && depth_ == 1 && tablesKey_) inTables_ = true;
    if (object && depth_ == 2 && inTables_) {
      inMember_ = true;
      coordinate_ = 0;
    }
    ++depth_;
    return true;
  }

  bool Close() {
    --depth_;
    if (depth_ == 2) inMember_ = false;
    if (depth_ == 1) inTables_ = false;
    return true;
  }

  DbbRelationshipGraph* g_;
  std::unordered_multimap<std::string, size_t> boxes_;  // box indexes by name
  std::vector<Pending> pending_;                        // by box index
  std::vector<size_t> member_;                          // the boxes of the member being read
  int depth_ = 0;
  bool tablesKey_ = false;     // the root's member being read is "tables"
  bool tablesObject_ = false;  // the last "tables" is an object
  bool inTables_ = false;      // reading that object's members
  bool inMember_ = false;      // reading a member object of it
  char coordinate_ = 0;
};

}  // namespace

int LoadGraphLayout(DbbRelationshipGraph* g) {
  if (!g || !g->db) return 0;
  const std::u16string text = GetDbbSetting(g->db, kGraphLayoutSetting, u"");
  if (text.empty()) return 0;
  LayoutReader reader(g);
  if (!Json::sax_parse(Utf16ToUtf8(text), &reader)) return 0;
  return reader.Apply();
}

int ResetGraphLayout(DbbRelationshipGraph* g) {
  if (!g) return 0;
  for (size_t i = 0; i < g->boxes.size(); ++i) GraphGridPosition(int64_t(i), &g->boxes[i].x, &g->boxes[i].y);
  StoreGraphLayoutOrSay(g);
  ComputeRelationshipRoutes(g);
  return 1;
}

bool StoreGraphLayoutOrSay(DbbRelationshipGraph* g) {
  if (!g) return false;
  if (SaveGraphLayout(g)) return true;
  if (!g->db) return false;
  g->status = sqlite3_db_readonly(g->db, "main") == 1 ? std::u16string(kGraphReadOnlyStatus)
                                                       : u"The arrangement could not be stored.";
  if (g->calls.set_status) g->calls.set_status(g, g->status);
  return false;
}

}  // namespace Dbb
