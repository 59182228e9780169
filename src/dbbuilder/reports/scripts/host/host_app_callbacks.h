// The host callbacks of the script objects app (boxes), form (name, refresh, focus, close),
// globals (the DB Builder global variables) and dbb_debug (the debug step). Each takes the run's
// DbbScriptHost as `host`; the globals callbacks do not use it (globals belong to the program).
//
// Text answers are JSON texts the bridge parses (globals.get) or plain names (form.getName), each
// kept in a buffer of its own slot until that slot is called again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

struct DbbScriptHost;
struct DbbTableSource;
struct GlobalVar;

// A Yes/No question on the run's window with the run's clock stopped meanwhile; false without
// a window that exists or without a box to ask in.
bool DbbHostAsk(DbbScriptHost* host, const std::u16string& title, const std::u16string& text);
// A message box on the run's window (a DbbMessageIcon), the clock stopped meanwhile; nothing
// without a window that exists.
void DbbHostShowBox(DbbScriptHost* host, const std::u16string& title, const std::u16string& text, int icon);

int DbbHostAppShowMessage(void* host, const char* title, const char* message);
int DbbHostAppConfirm(void* host, const char* title, const char* message);
const char* DbbHostFormGetName(void* host);
int DbbHostFormRefresh(void* host);
int DbbHostFormSetFocus(void* host, const char* field);
int DbbHostFormClose(void* host);
const char* DbbHostGlobalsGet(void* host, const char* name);
int DbbHostGlobalsSet(void* host, const char* name, const char* value, const char* typeName);
int DbbHostGlobalsHas(void* host, const char* name);
int DbbHostDebugStep(void* host, const char* nodeId);

// The first column of the run's table source whose lower-cased name is the given one (trimmed,
// one pair of "", '' or [] around it removed); -1 when none.
int64_t DbbHostFindColumn(const DbbScriptHost* host, std::u16string_view name);
// The first column whose lower-cased name is the lower-cased name exactly as given (nothing
// trimmed or stripped: db.setField and db.sort); -1 when none.
int64_t DbbColumnNamed(DbbTableSource* source, std::u16string_view name);
// A variable as the JSON text globals.get answers ("null" for no value).
std::string DbbGlobalAsJson(const GlobalVar& g);

}  // namespace Dbb
