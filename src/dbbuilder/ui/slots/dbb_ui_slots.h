// What the DB Builder windows call up the layers: the DB Builder reports and scripts (its script
// host, the action-tree compiler, the global variables, attachments and the one media player,
// and the windows the DB Builder menu opens) and the application shell's help. Each slot is
// filled at start-up by its owner; an empty one answers the neutral value given beside it, which
// is what the windows do without that owner (no script runs, no attachment, no window opens).
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;

namespace Dbb {

class DbbTableSource;
struct DbbForm;
struct DbbListLayoutView;
struct ExprContext;

// One row of _dbb_attachments.
struct DbbAttachmentRecord {
  int64_t id = 0;
  std::u16string table_name, column_name;
  int64_t record_id = 0;
  std::u16string file_name;
  int64_t file_size = 0;
  std::u16string mime_type;
  int64_t width = 0, height = 0, duration_ms = 0;
  int64_t storage_mode = 0;  // 2 = linked file
  std::u16string rel_path, created_at;
};

// The form's script runner: (form, JavaScript, argument) -> 1 to go on, 0 to cancel.
using DbbScriptRunner = std::function<int64_t(DbbForm* form, const std::u16string& script, const std::u16string& arg)>;
// The list layout's runner: (view, JavaScript, row index).
using DbbLayoutScriptRunner =
    std::function<void(DbbListLayoutView* view, const std::u16string& script, int64_t row)>;
// A change listener of the global variables: (variable name, data).
using DbbGlobalsListener = void (*)(const std::u16string& name, void* data);

struct DbbScriptSlots {
  // A DbbScriptRunner and a DbbLayoutScriptRunner. Empty: a trigger counts as 1 (go on), a layout
  // click only selects.
  std::function<int64_t(DbbForm* form, const std::u16string& script, const std::u16string& arg)> formScriptRunner;
  std::function<void(DbbListLayoutView* view, const std::u16string& script, int64_t row)> layoutScriptRunner;
  // (action tree JSON, out JavaScript, out error, debugger step flag, out failing node) -> 1.
  // Empty: 0, nothing compiles, nothing runs.
  std::function<int64_t(const std::u16string& json, std::u16string* js, std::u16string* error, int64_t debug,
                        int64_t* failingNode)>
      compileActionTreeToJS;
};
inline DbbScriptSlots G_DbbScriptSlots;

struct DbbGlobalsSlots {
  // Empty: no globals, no listener.
  std::function<void(sqlite3* db)> loadPersistentGlobals;
  std::function<void(ExprContext* context)> resolveGlobalForExpr;
  std::function<void(DbbGlobalsListener listener, void* data)> addGlobalsListener;
  std::function<void(DbbGlobalsListener listener, void* data)> removeGlobalsListener;
  // (expression, out error) -> the value as text. Empty: "" and no error.
  std::function<std::u16string(const std::u16string& expression, std::u16string* error)> autoEnterEval;
};
inline DbbGlobalsSlots G_DbbGlobalsSlots;

struct DbbAttachmentSlots {
  // (db, table, column, record id, out) -> 0 read, 1 no row, 4 bad arguments. Empty: 1.
  std::function<int64_t(sqlite3*, const std::u16string&, const std::u16string&, int64_t, DbbAttachmentRecord*)> load;
  // (database file, stored path) -> the full path. Empty: the stored path.
  std::function<std::u16string(const std::u16string&, const std::u16string&)> resolvePath;
  // (db, table, column, record id) -> the thumbnail's bytes. Empty: none.
  std::function<std::string(sqlite3*, const std::u16string&, const std::u16string&, int64_t)> loadThumbnail;
  // (db, table, column, record id, file) -> non-zero when attached. Empty: 0.
  std::function<int64_t(sqlite3*, const std::u16string&, const std::u16string&, int64_t, const std::u16string&)>
      attachFile;
  std::function<int64_t(sqlite3*, const std::u16string&, const std::u16string&, int64_t)> clear;
  std::function<int64_t(sqlite3*, const std::u16string&, const std::u16string&, int64_t, const std::u16string&)>
      replace;
  std::function<int64_t(sqlite3*, const std::u16string&, const std::u16string&, int64_t)> openExternal;
  // -> 0 written, else an error code. Empty: 4.
  std::function<int64_t(sqlite3*, const std::u16string&, const std::u16string&, int64_t, const std::u16string&)>
      extractBlob;
  // The temporary preview copies made so far. Empty: there are none.
  std::function<void()> deletePreviewFiles;
  // Why the last open failed. Empty: "".
  std::function<std::u16string()> lastError;
  // The audio and video classes of a file name. Empty: false.
  std::function<bool(const std::u16string& path)> isAudioExtension;
  std::function<bool(const std::u16string& path)> isVideoExtension;
};
inline DbbAttachmentSlots G_DbbAttachmentSlots;

struct DbbMediaSlots {
  // (db, table, column, rowid) -> 0 when playback started. Empty: 1.
  std::function<int64_t(sqlite3*, const std::u16string&, const std::u16string&, int64_t)> playAudio;
  std::function<std::u16string()> lastError;  // Empty: ""
  std::function<int64_t()> queryState;        // 1 playing, 2 paused; Empty: 0 (stopped)
  std::function<int64_t()> currentOwnerId;    // Empty: 0
  std::function<std::u16string()> currentOwnerText;
  std::function<void()> pause;
  std::function<void()> resume;
  std::function<void()> stop;
  // Milliseconds as "mm:ss". Empty: "".
  std::function<std::u16string(int64_t milliseconds)> formatDurationMs;
};
inline DbbMediaSlots G_DbbMediaSlots;

struct DbbReportWindowSlots {
  // Each opens its window owned by the DB Builder window; empty: the command says the window is
  // not available in this build.
  std::function<void(int64_t owner, sqlite3* db, const std::u16string& script)> scriptBuilderDialog;
  std::function<void(int64_t owner, const std::u16string& script)> openScriptDebugger;
  std::function<void(int64_t owner, sqlite3* db, const std::u16string& table, const std::u16string& layout)>
      reportDesigner;
  std::function<void(int64_t owner, sqlite3* db, const std::u16string& table, const std::u16string& layout,
                     int64_t startNew)>
      labelDesigner;
  // The Report Viewer command over the source's records (the report definition, its parse and
  // its preview belong to the reports). Empty: not available.
  std::function<void(int64_t owner, sqlite3* db, DbbTableSource* source)> reportViewer;
};
inline DbbReportWindowSlots G_DbbReportWindowSlots;

struct DbbShellSlots {
  // (topic, owner window) -> opens the help page. Empty: the command says help is not available.
  std::function<void(const std::u16string& topic, int64_t owner)> openHelp;
};
inline DbbShellSlots G_DbbShellSlots;

}  // namespace Dbb
