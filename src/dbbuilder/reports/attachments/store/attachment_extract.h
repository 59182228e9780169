// Getting an attachment's bytes out: a copy at a path the user names, the local file a viewer
// or player opens (the linked copy itself, or a preview copy of an embedded one), and opening
// it with the desktop's handler. Result codes as in attachment_store.h.
//
// Extraction writes a temp beside the target and renames it over the target when whole, so a
// failure leaves the target as it was. Preview copies go to "<private temp>/dbb_att_preview/"
// (mode 0700), each created exclusively with mode 0600, and are listed until
// DBB_Attachment_DeletePreviewFiles. Opening refuses programs: content that starts with the ELF
// magic or "#!", and the extensions desktop, sh, bash, py, pl, rb, jar, exe, bat, cmd, msi,
// appimage and run. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace Dbb {

int DBB_Attachment_ExtractBlob(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                               const std::u16string& targetPath);
// Once the arguments are valid *outPath is emptied, then set on success.
int DBB_Attachment_GetLocalFile(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                                std::u16string* outPath);
// 3 with DBB_Attachment_LastError set when the file is a program or cannot be opened.
int DBB_Attachment_OpenExternal(sqlite3* db, const std::u16string& table, const std::u16string& column,
                                int64_t recordId);
// Why the last OpenExternal failed; "" after one that did not.
std::u16string DBB_Attachment_LastError();

// Deletes every listed preview copy that is still a regular file, empties the list and answers
// how many were deleted.
int DBB_Attachment_DeletePreviewFiles();
// The preview copies listed now (for tests and the media player).
const std::vector<std::u16string>& AttachmentPreviewFiles();
void AddAttachmentPreviewFile(const std::u16string& path);

}  // namespace Dbb
