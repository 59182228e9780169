// Reading a local folder into FmEntry rows. One pass over the folder; each row's facts come from
// lstat (the entry itself: a link is a link) and, for links, stat (so a link to a folder shows as
// a folder a panel may open). No order is imposed: panels sort after listing. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "filemanager/panels/fm_entry.h"

// 1 on success; 0 with the entries empty and, when given, the error text: "Path is empty",
// "Path not found", "Access denied" or "Error opening directory (code N)" (N an errno value).
// A folder other than "/" starts with the ".." row.
int ListDirectory(std::string_view path, std::vector<FmEntry>& entries, std::string* errorText = nullptr);

// The same listing without the ".." row, answering 0 or the errno of the failed open.
int ListDirectoryEntries(std::string_view path, std::vector<FmEntry>& entries);

// The names of a folder with their kinds (DT_REG, DT_DIR, DT_LNK, ... from the directory itself,
// asking lstat only where the file system does not say), without "." and "..": what a tree walk
// needs, at the cost of reading the folder once. 0 or the errno of the failed open.
struct FmDirName {
  std::string name;
  unsigned char type = 0;  // a DT_* value
};
int ListDirectoryNames(std::string_view path, std::vector<FmDirName>& names);
// The same through a folder the caller holds open (the descriptor stays open).
int ListFolderNamesAt(int dirFd, std::vector<FmDirName>& names);

// The row of one entry `name` inside the open folder `dirFd` (lstat, and stat for a link).
// false when the entry is gone.
bool FmEntryAt(int dirFd, const std::string& name, FmEntry& out);
