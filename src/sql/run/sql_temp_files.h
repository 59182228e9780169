// The SQL runner's temporary files: a folder of its own for every source copy and every result,
// made new with mkdtemp inside the program's private temp folder (mode 0700, a name no other
// process can predict or take first), and the tab's text written there as a CSV file.
#pragma once

#include <atomic>
#include <string>

struct EditorSession;
namespace Document_Core {
struct PieceTable;
}

// "<private temp>/<prefix><ms>_XXXXXX" made by mkdtemp; "" when it cannot be made.
std::string MakeSqlTempFolder(const std::string& prefix);
// Removes the folder with everything in it; nothing for "".
void RemoveSqlTempFolder(const std::string& folder);
// Removes a result file the runner handed out, with its folder.
void RemoveSqlResultFile(const std::string& resultPath);
// Moves a result file out of its folder to a new name of its own in the private temp folder
// ("qv_sql_res_<ms>_XXXXXX.csv", made by mkstemps) and removes the folder: a tab that reads the
// file for a while then owns only the file. The new path, or "" (nothing moved) on failure.
std::string MoveSqlResultOutOfFolder(const std::string& resultPath);

// Every document line of the session, first to last, as UTF-8 followed by the document's line
// break (CR LF in a CR LF document, else LF; see sql_tab_copy.h), no byte-order mark; filters,
// sort and hidden columns do not apply. 1 when a non-empty file was written.
int WriteSessionToTempCsv(EditorSession* session, const std::string& path);
// 1 when the session's text store holds its document (not a mapped big file read line by line),
// so a copy of the store can be written on another thread.
int SessionTextStoreIsTheDocument(EditorSession* session);
// The text store's lines written the same way, on any thread (the store is a private copy); 0
// also when `stop` went non-zero meanwhile (see WriteTextStoreCsv).
int WriteTextStoreToTempCsv(const Document_Core::PieceTable& text, const std::string& path,
                            const std::atomic<int>* stop = nullptr);

// Whether the file begins with a UTF-8 byte-order mark, which the engine would read as part of
// its first field (a quoted first name then loses its quotes' meaning).
bool FileHasUtf8Mark(const std::string& path);
// The bytes of `source` after its UTF-8 mark written to `target`, a new file (mode 0600).
bool CopyFileWithoutUtf8Mark(const std::string& source, const std::string& target);

// A file for the engine to read in place of `source`: the file itself, unless it begins with a
// UTF-8 mark; then a copy without it in a folder of its own, removed with the record. `path` is ""
// when the copy could not be made.
struct SqlMarklessSource {
  std::string path;
  std::string folder;
  explicit SqlMarklessSource(const std::string& source);
  ~SqlMarklessSource() { RemoveSqlTempFolder(folder); }
  SqlMarklessSource(const SqlMarklessSource&) = delete;
  SqlMarklessSource& operator=(const SqlMarklessSource&) = delete;
};
