// Layout probes of the host tables and the guard's comparison (see js_host_table_layout.h).
#include "scripting/host/js_host_table_layout.h"

#include <cstddef>

#include "core/text/number_text.h"
#include "scripting/host/js_host_tables.h"

uint64_t JsHostQvTableSize() { return sizeof(QVCallbackTable); }
uint64_t JsHostQvTableFirstOffset() { return offsetof(QVCallbackTable, documentGetLineCount); }
uint64_t JsHostQvTableMidOffset() { return offsetof(QVCallbackTable, showMessage); }
uint64_t JsHostQvTableLastOffset() { return offsetof(QVCallbackTable, registerExporter); }
uint64_t JsHostDbbTableSize() { return sizeof(DBBCallbackTable); }
uint64_t JsHostDbbTableFirstOffset() { return offsetof(DBBCallbackTable, goToRecord); }
uint64_t JsHostDbbTableMidOffset() { return offsetof(DBBCallbackTable, exportFoundSet); }
uint64_t JsHostDbbTableLastOffset() { return offsetof(DBBCallbackTable, debugStep); }

static_assert(sizeof(QVCallbackTable) == kQvCallbackSlotCount * 8, "QVCallbackTable has 38 slots of 8 bytes");
static_assert(sizeof(DBBCallbackTable) == kDbbCallbackSlotCount * 8, "DBBCallbackTable has 31 slots of 8 bytes");

JsHostTableLayout JsHostQvTableLayout() {
  return {JsHostQvTableSize(), JsHostQvTableFirstOffset(), JsHostQvTableMidOffset(), JsHostQvTableLastOffset()};
}

JsHostTableLayout JsHostDbbTableLayout() {
  return {JsHostDbbTableSize(), JsHostDbbTableFirstOffset(), JsHostDbbTableMidOffset(),
          JsHostDbbTableLastOffset()};
}

int CompareCallbackTableLayout(const char* tableName, const JsHostTableLayout& bridge,
                               const JsHostTableLayout& program, std::vector<std::string>* lines) {
  struct Check {
    const char* what;
    uint64_t bridgeValue;
    uint64_t programValue;
  };
  const Check checks[] = {
      {"size", bridge.size, program.size},
      {"first offset", bridge.firstOffset, program.firstOffset},
      {"mid offset", bridge.midOffset, program.midOffset},
      {"last offset", bridge.lastOffset, program.lastOffset},
  };
  int ok = 1;
  for (const Check& check : checks) {
    if (check.bridgeValue == check.programValue) continue;
    ok = 0;
    if (!lines) continue;
    std::string line = "ABI GUARD FAILURE: ";
    line += tableName;
    line += ' ';
    line += check.what;
    line += " mismatch: bridge=" + FormatInt(static_cast<int64_t>(check.bridgeValue)) +
            " program=" + FormatInt(static_cast<int64_t>(check.programValue)) +
            " (check that the program and the script bridge declare " + tableName +
            " alike, then rebuild the script bridge library)";
    lines->push_back(std::move(line));
  }
  return ok;
}
