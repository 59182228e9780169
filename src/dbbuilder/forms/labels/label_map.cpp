// The DB Builder label map; see label_map.h.
#include "dbbuilder/forms/labels/label_map.h"

#include <map>

namespace Dbb {

namespace {

struct LabelMap {
  bool filled = false;
  std::map<std::u16string, std::u16string> texts;
};

// The map is built on the first call and shared by both functions below.
LabelMap& Labels() {
  static LabelMap map;
  return map;
}

}  // namespace

void DBB_InitLabelMap() {
  LabelMap& map = Labels();
  if (map.filled) return;
  map.texts[u"app.title"] = u"DB Builder";
  map.filled = true;
}

std::u16string DBB_GetLabelText(const std::u16string& key, const std::u16string& defaultText) {
  // Filling here means a caller need not call the init first.
  DBB_InitLabelMap();
  const auto it = Labels().texts.find(key);
  if (it != Labels().texts.end()) return it->second;
  // An unknown key "a.b" gives "a.b" when the default is empty.
  return defaultText.empty() ? key : defaultText;
}

}  // namespace Dbb
