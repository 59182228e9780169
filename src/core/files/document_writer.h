// The byte-level writers behind every save of editor text: a whole document turned into one
// encoding (line endings restored, optional byte-order mark) and forced to disk, to a file or
// through a replacement of one, and pieces of
// generated text appended to an open file in the same encodings (never with a mark).
//
// A document breaks its lines with LF; each LF is written as the line break of the document's
// kind (CR LF for 2, CR for 3), and what a mapped original holds of CR LF and CR is kept. Auto and
// unknown ids are written as UTF-8. A character a code page lacks becomes "?". Every write must
// be complete; a failed WriteDocumentToFileWithEncoding leaves a partial file for the caller
// (which writes to a temp file) to delete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/buffer/piece_table.h"
#include "core/text/encodings/text_encodings.h"

// markChoice: -1 the encoding's default (a mark for UTF-16 only), 0 none, 1 a mark (UTF only).
// On success the table's path becomes `path` and its modified flag and typing run are cleared.
int WriteDocumentToFileWithEncoding(Document_Core::PieceTable& pt, const std::string& path, TextEncodingId encoding,
                                    int markChoice);

// The same text through a replacement of `path` (platform/os/files/file_replace.h): written to a
// temp beside it and renamed over it once whole, so `path` keeps its old bytes or holds all of the
// new ones. The table is left as it is. 1 on success; on 0 the reason, a whole sentence, goes to
// *why (when given).
int ReplaceFileWithDocumentEncoded(const Document_Core::PieceTable& pt, const std::string& path,
                                   TextEncodingId encoding, int markChoice, std::string* why = nullptr);

// Writes the byte-order mark of the encoding to an open file descriptor when `markChoice` (as
// above) asks for one. 1 when nothing was to be written or all of it was, 0 otherwise.
int WriteByteOrderMark(int fileHandle, TextEncodingId encoding, int markChoice);

// Appends the text in the encoding to an open file descriptor. 1 when every byte was written
// (also for empty text), 0 otherwise. Code-page encodings work too.
// Units of text a document writer converts and writes at a time (a parameter for tests).
inline int64_t G_DocumentWriteSliceUnits = int64_t(1) << 20;

int WriteTextChunkEncoded(int fileHandle, std::u16string_view text, TextEncodingId encoding);

// The bytes of `text` in the encoding, without a mark; false for an unusable code page.
// *lossy (when given) tells whether any character had to become "?".
bool EncodeTextForEncoding(std::u16string_view text, TextEncodingId encoding, std::string& bytes, bool* lossy);
