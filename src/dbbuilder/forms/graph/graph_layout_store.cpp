// The relationship graph's stored arrangement; see graph_layout_store.h.
#include "dbbuilder/forms/graph/graph_layout_store.h"

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/forms/graph/graph_routes.h"

namespace Dbb {

namespace {

// Written in the boxes' order; read into the map-based document, which finds the place of each
// member it adds by a search (the ordered one walks every member before it: quadratic in the
// tables). Repeated keys come out the same in both: the last value, one member.
using Json = nlohmann::ordered_json;
using ReadJson = nlohmann::json;

// Positions far outside any screen are kept within a range that sums and converts safely.
constexpr double kFarthest = 1e9;

bool Coordinate(const ReadJson& member, int64_t* out) {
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

int LoadGraphLayout(DbbRelationshipGraph* g) {
  if (!g || !g->db) return 0;
  const std::u16string text = GetDbbSetting(g->db, kGraphLayoutSetting, u"");
  if (text.empty()) return 0;
  const ReadJson root = ReadJson::parse(Utf16ToUtf8(text), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return 0;
  const auto tables = root.find("tables");
  if (tables == root.end() || !tables->is_object()) return 0;
  // The members are met once each and their boxes found by name (not one search of the document
  // per box).
  std::unordered_multimap<std::string, GraphTableBox*> boxes;
  boxes.reserve(g->boxes.size());
  for (GraphTableBox& box : g->boxes) boxes.emplace(Utf16ToUtf8(box.name), &box);
  for (const auto& item : tables->items()) {
    const ReadJson& member = item.value();
    if (!member.is_object()) continue;
    const auto [first, last] = boxes.equal_range(item.key());
    for (auto it = first; it != last; ++it) {
      if (const auto x = member.find("x"); x != member.end()) Coordinate(*x, &it->second->x);
      if (const auto y = member.find("y"); y != member.end()) Coordinate(*y, &it->second->y);
    }
  }
  return 1;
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
