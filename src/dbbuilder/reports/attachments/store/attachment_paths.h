// Where an attachment's files live, and the names they get.
//
//   <database folder>/<stem>.files/            linked copies ("shop.db" → "shop.files", ".db" →
//                                              ".db.files"); none for a database without a file
//   att_<table>_<column>_<id>_<TIME>_<RAND>.ext  a linked copy (hex time and random, upper case)
//   <private temp>/dbb_att_preview/<base>_<id>_<TIME>_<RAND>.ext   a preview copy (0700 folder)
//
// A stored `rel_path` comes from the database, which may come from anyone: it is taken only when
// it names a file inside the database's own .files folder ("<stem>.files/<name>", "/"
// separated, no "." or ".." parts, and after resolving links still inside that folder). Any
// other value (absolute, "C:\…", "\\srv\…", "../x", a link pointing out) resolves to "" and is
// treated as a missing file; nothing outside the folder is ever deleted or handed out. Names
// taken from the database (table, column, file name) keep only [A-Za-z0-9_-] in file names.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

// "shop.files"; "" for an empty path or ":memory:".
std::u16string DBB_Attachment_FolderName(const std::u16string& databasePath);
// "<database folder>/shop.files/" (with the trailing "/"); "" when there is no folder name.
std::u16string DBB_Attachment_FolderPath(const std::u16string& databasePath);

// The full path of a stored linked path; "" for an empty, unsafe or outside one (see above).
std::u16string DBB_Attachment_ResolvePath(const std::u16string& databasePath, const std::u16string& storedPath);
// Deletes the linked copy a stored path names, when it resolves and is a regular file (not a
// link). True when a file was deleted.
bool DeleteLinkedCopy(const std::u16string& databasePath, const std::u16string& storedPath);

// Clears the execute bits of a file the attachments wrote: a copy out of a database is data,
// never a program.
void DropExecuteBits(const std::u16string& path);

// A name from the database as a file-name part: [A-Za-z0-9_-] kept, anything else "_" (one
// per character). `keepSpace` also keeps blanks (the preview base).
std::u16string SafeNamePart(const std::u16string& name, bool keepSpace);
// "<TIME>_<RAND>": the local time in seconds and a random number from 0 to 2147483647, both in
// upper-case hexadecimal without leading zeros.
std::u16string UniqueNameTail();
// "att_" + table + "_" + column + "_" + id + "_" + UniqueNameTail() + "." + the source's
// extension (no dot without one).
std::u16string LinkedCopyName(const std::u16string& table, const std::u16string& column, int64_t recordId,
                              const std::u16string& sourcePath);
// The file_name without extension, safe (an empty base is "attachment"), + "_" + id + "_" +
// UniqueNameTail() + "." + the extension (kept as it is when it is made of name characters).
std::u16string PreviewFileName(const std::u16string& fileName, int64_t recordId);

}  // namespace Dbb
