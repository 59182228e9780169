// The files behind the DB Builder File menu, without any window: the demo database that comes
// with the program and its private working copies, and the names the save dialogs propose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Dbb {

inline constexpr char16_t kDbbDemoRelativePath[] = u"templates/bundled/demo.sqlite";

// Where the demo is looked for, in order: "templates/bundled/demo.sqlite" and its "../" form
// under the current folder, then "data/templates/bundled/demo.sqlite" and "../data/..." under
// the program's folder.
std::vector<std::u16string> DbbDemoCandidates(const std::u16string& currentDir, const std::u16string& programDir);
// The first candidate that is a regular file; "" when none is.
std::u16string FindDbbDemoDatabase(const std::u16string& currentDir, const std::u16string& programDir);

// "Quorvex_DBB_demo_" + seconds in upper-case hexadecimal + "_" + the random number likewise +
// ".sqlite".
std::u16string DbbDemoCopyName(int64_t seconds, int64_t random);
// Copies the demo to a new working copy in the folder (created O_EXCL, never over another file;
// a stale file of that name is deleted with its lock marker first). The copy's path, or "" when
// the copy failed.
std::u16string MakeDbbDemoWorkingCopy(const std::u16string& demoPath, const std::u16string& folder);
// Deletes a database file and its lock marker (a working copy that is done with).
void DeleteDbbFileAndMarker(const std::u16string& path);

// The file part of a path.
std::u16string DbbFilePart(const std::u16string& path);
// The name with ".sqlite" appended when its file part has no extension.
std::u16string DbbWithSqliteExtension(const std::u16string& path);
// The default name of a copy: the database's file name without its extension + suffix
// ("_clone.sqlite"), or the fallback ("clone.sqlite") when there is no file name.
std::u16string DbbCopyDefaultName(const std::u16string& databaseFile, const std::u16string& suffix,
                                  const std::u16string& fallback);

}  // namespace Dbb
