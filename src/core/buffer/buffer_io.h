// Moving a piece table's text between files, memory mappings and the clipboard.
//
//   LoadUtf8File        decodes a whole UTF-8 file into memory (BOM dropped, NULs kept, CR LF
//                       and lone CR become LF; the line-ending kind is the file's)
//   InitFromMappedFile  maps a file read-only and scans it without decoding
//   InitFromMappedFileLazily  the same, its line index built as lines are asked for
//                       (core/buffer/mapped/lazy_line_index.h)
//   InitFromMappedView  the same as InitFromMappedFile over a mapping the caller made (and hands over, also on failure)
//   AdoptScannedMapping takes over a mapping that a time-sliced opener already scanned
//   SaveToFile          writes the document as UTF-8 straight from the pieces, always through a
//                       temp file beside the target and a rename, so the target holds the old
//                       or the new text, never a mix
//   CopyRangeToClipboard puts a range on the clipboard (clipboard_slot.h) with one allocation
// Failures leave a whole sentence in G_TextStoreLastError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/files/mapped_file.h"

namespace Document_Core {

// Per thread, like the other last-error texts: workers load and save files as well.
inline thread_local std::string G_TextStoreLastError;

// Block sizes of saving (bytes of mapped text / units of in-memory text); tests shrink them.
inline int64_t G_SaveBlockBytes = 65536;

int LoadUtf8File(PieceTable& pt, const std::string& path);
int InitFromMappedFile(PieceTable& pt, const std::string& path);
int InitFromMappedFileLazily(PieceTable& pt, const std::string& path);
int InitFromMappedView(PieceTable& pt, const std::string& path, Platform_Files::MappedFileView& view);
int AdoptScannedMapping(PieceTable& pt, const std::string& path, Platform_Files::MappedFileView& mapRecord,
                        int64_t textStart, int64_t charCount, int64_t lineEndingKind, int64_t isAscii,
                        const std::vector<int64_t>& lineStarts, const std::vector<int64_t>& checkpoints);
// The same, moving in tables built beforehand (on the thread that scanned): the line index from
// ScannedLineIndex, which keeps the starts that ascend and lie within the text.
int AdoptScannedMapping(PieceTable& pt, const std::string& path, Platform_Files::MappedFileView& mapRecord,
                        int64_t textStart, int64_t charCount, int64_t lineEndingKind, int64_t isAscii,
                        LineStartIndex&& lines, std::vector<int64_t>&& checkpoints);
LineStartIndex ScannedLineIndex(std::vector<int64_t> lineStarts, int64_t charCount);
int SaveToFile(PieceTable& pt, const std::string& path);
int CopyRangeToClipboard(const PieceTable& pt, int64_t pos, int64_t len);
int IsAsciiText(const std::u16string& text);

// Writes the document to `path` (temp + rename) without touching the table's state. The temp is
// named path + ".saving.tmp" (".saving.tmp.1", ... when taken). `usedTemp`, when given, receives
// the temp name that was used. With `utf8Mark` the file begins with a UTF-8 byte-order mark.
// 1 on success.
int WriteDocumentToFile(const PieceTable& pt, const std::string& path, std::string* usedTemp, bool utf8Mark = false);
// The same text into a replacement begun by the caller, who commits it (or, on 0, finds it
// aborted): a caller that must decide at the last moment whether the new file goes in.
int WriteDocumentToReplacement(const PieceTable& pt, Platform_Files::PendingReplacement& rep, bool utf8Mark = false);
// The table reads a mapped file that begins with a UTF-8 byte-order mark (the mark is not text).
inline bool MappedOriginalHasUtf8Mark(const PieceTable& pt) { return pt.mapped && pt.textStart > 0; }

}  // namespace Document_Core
