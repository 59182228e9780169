// BufWriter: output bytes collected in one buffer and written to an open file in large blocks.
//
// Every text the tabular writers produce goes through this. It neither opens nor closes the
// file. Text operations encode UTF-16 as UTF-8 (an unpaired surrogate becomes U+FFFD, as
// everywhere else in the program; a NUL is an ordinary character).
//
// The error flag is sticky: after a failed allocation or a write that could not be completed
// (disk full, a closed pipe, ...), every later write and flush answers 0 and leaves the file
// alone, so a caller may test the flag once in a while (the export writers do every 1,000 rows)
// and after the final flush. Partial writes and EINTR are retried; only a write that moves no
// byte, or fails, counts as short.
//
// A writer may be given an output encoding other than UTF-8: its buffer still collects UTF-8,
// and each block is re-encoded on its way to the file (a character split between two blocks
// waits for the rest of it), so every writer gets the encoding without knowing of it. A
// character the encoding cannot hold is written as "?" and marks the writer lossy, for the
// caller to refuse the output.
//
// Invariant: buffer <= writePosition <= buffer + capacity. One thread owns a writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int64_t kBufWriterNoFile = -1;

struct BufWriter {
  char* buffer = nullptr;         // null when not allocated
  char* writePosition = nullptr;  // next free byte
  int64_t capacity = 0;           // bytes
  int64_t file = kBufWriterNoFile;  // descriptor; negative: no file, flushed bytes are dropped
  int64_t error = 0;              // 1 after a failed allocation or a short write; sticky
  int64_t encoding = 1;           // output encoding id; 1 (UTF-8) writes the buffer as it is
  char carry[4] = {};             // the start of a UTF-8 sequence that a block cut (encoding != 1)
  int64_t carryLength = 0;
  int64_t lossy = 0;              // 1 once the encoding could not hold a character (written as "?")
  std::string* sink = nullptr;    // when set, flushed bytes are appended here instead of a file
};

// 1; or 0 with the error flag set when the buffer cannot be allocated (or capacity < 1).
int BufWriter_Init(BufWriter* writer, int64_t file, int64_t capacity);
// Appends bytes; a block at least as large as the buffer goes straight to the file.
int BufWriter_Write(BufWriter* writer, const void* source, int64_t length);
int BufWriter_WriteBytes(BufWriter* writer, std::string_view bytes);
int BufWriter_WriteByte(BufWriter* writer, int byte);
// One code point as UTF-8 (above U+10FFFF or a surrogate: U+FFFD).
int BufWriter_WriteChar(BufWriter* writer, uint32_t codePoint);
int BufWriter_WriteText(BufWriter* writer, std::u16string_view text);
int BufWriter_WriteCrLf(BufWriter* writer);
int BufWriter_Flush(BufWriter* writer);
// Sets the output encoding (ids of the document core; 0 and unknown ids mean UTF-8) before
// anything is written: UTF-16 LE and BE begin with their byte-order mark, as the editor's own
// saves do, so that the program reads the file back in the same encoding. 0 when the mark
// could not be written.
int BufWriter_SetEncoding(BufWriter* writer, int64_t encoding);
// Releases the buffer without flushing it.
void BufWriter_Free(BufWriter* writer);
