// BufLineReader: the lines of an open file, one at a time, as byte ranges inside one buffer.
//
// Every line-oriented reader of tabular data (export writers, split and merge, the filter and
// log-report commands, log analysis) reads through this. It neither opens nor closes the file
// and knows nothing of encodings: lines are raw bytes, the callers decode them.
//
// Lines: only LF ends a line; a CR directly before the LF (or at the very end of the data) is
// left out; a CR anywhere else is an ordinary byte. A text read through BufLineReader_BeginText
// whose lines end in a lone CR is read with CR in place of LF. No empty line follows a final LF. A line
// longer than the buffer arrives in pieces of a full buffer each, in order, and nothing is lost
// or repeated: a piece keeps a CR that happens to be its last byte, because the LF that would
// make it a line end is not in the piece. BufLineReader_NextWhole gathers the pieces of such a
// line into one, up to a bound, for the callers to whom a line is a record.
//
// A text read through BufLineReader_BeginText that begins with a UTF-16 byte-order mark (LE or
// BE, as Windows programs write their "Unicode" text) is decoded as it is read: its lines arrive
// as UTF-8, like every other text's, and an unpaired surrogate becomes U+FFFD.
//
// Invariant: 0 <= position <= filled <= capacity. A delivered line points into the buffer and
// is valid until the next call on the same reader. One thread owns a reader.
#pragma once

#include <cstdint>
#include <string>

struct BufLineReader {
  int64_t file = -1;         // descriptor of the open input file
  char* buffer = nullptr;    // null when not allocated
  int64_t capacity = 0;      // bytes
  int64_t filled = 0;        // valid bytes in the buffer
  int64_t position = 0;      // offset of the first unread byte
  int64_t endOfFile = 0;     // 1 once a read returned no bytes (or failed)
  int64_t readFailed = 0;    // 1 when that end came from a failed read: the data is cut short
  int64_t piece = 0;         // 1 when the line last delivered is a piece: the line goes on
  int64_t endedWithCr = 0;   // 1 when the line last delivered ended with CR LF (its CR left out)
  // Streams (a pipe from `tail -f`, a terminal): with 1, a refill ends with the first read that
  // brings a line feed instead of waiting for a full buffer, so each line is handed out as soon
  // as it has arrived. Pieces still come only from a full buffer.
  int64_t streaming = 0;
  // Called before every read of the file (a reader of a stream may wait there): a writer of
  // results flushes what it holds, so that nothing already decided waits on the next input.
  void (*beforeRead)(void* user) = nullptr;
  void* beforeReadUser = nullptr;
  // The byte that ends a line: LF, or CR for a text whose lines end in a lone CR (see
  // BufLineReader_BeginText); with CR no other byte is dropped.
  char lineEnd = '\n';
  int64_t text = 0;        // 1: the first fill steps over a mark (2: and picks the line end)
  int64_t markLength = 0;  // 3 once a UTF-8 mark was stepped over, 2 a UTF-16 one
  // UTF-16 text (2 LE, 3 BE; 0 bytes as they are): the file's bytes are decoded into `decoded`,
  // which the fills hand out from `decodedAt` on; `undecoded` holds an odd byte or a high
  // surrogate whose other half has not been read yet, `fileEnded` that the file has no more.
  int64_t utf16 = 0;
  std::string decoded;
  size_t decodedAt = 0;
  std::string undecoded;
  bool fileEnded = false;
};

// 1, or 0 when the buffer cannot be allocated (or capacity < 1); the buffer is then null.
int BufLineReader_Init(BufLineReader* reader, int64_t file, int64_t capacity);
// Whether a text whose first bytes are `head` has its lines end in a lone CR: a CR before their
// last byte and no LF, as the editor reads such a file.
bool LinesEndInLoneCr(const char* head, int64_t length);
// For a reader (just made, a buffer of 3 bytes or more) of a text from its start, as the editor
// reads the file: a UTF-8 byte-order mark at the start is stepped over, since it is never data
// (a UTF-16 one too, and the text after it is decoded to UTF-8);
// and when the first buffer says so (LinesEndInLoneCr), the lines end in a lone CR and the
// reader ends them there (unless `loneCrEndsLines` is false: a reader of LF lines only).
void BufLineReader_BeginText(BufLineReader* reader, bool loneCrEndsLines = true);
// 1 with the next line in *line / *length, 0 at the end of the data.
int BufLineReader_Next(BufLineReader* reader, const char** line, int64_t* length);
// The next whole line, its pieces gathered into `spill` (the caller's, reused from line to line)
// when it is longer than the buffer; a line that fits is handed out in place. A CR that ends one
// piece and stands directly before the line feed (or the end of the data) is a line end as
// usual. Answers 1 with the line, 0 at the end of the data, and -1 as soon as the line turns
// out longer than maxBytes (the reader then stands inside that line; the caller gives up).
int BufLineReader_NextWhole(BufLineReader* reader, std::string& spill, int64_t maxBytes, const char** line,
                            int64_t* length);
// Releases the buffer; the file stays open.
void BufLineReader_Free(BufLineReader* reader);

// For readers of a text's bytes at any offset (the log report scans pieces of a file in
// parallel): when the open regular file `fd` begins with a UTF-16 byte-order mark, its text in
// UTF-8, byte for byte as iconv decodes it, in a private temp file that is already unlinked (it
// goes with its descriptor); answers that descriptor. -1 when the file has no such mark, -2 when
// the copy could not be made.
int OpenUtf8CopyOfUtf16Text(int fd);
