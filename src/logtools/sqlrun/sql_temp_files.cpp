// Temporary folders and source copies of the SQL runner; see sql_temp_files.h.
#include "logtools/sqlrun/sql_temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/buffer/piece_table.h"
#include "core/document/editor_session.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "platform/os/file_calls.h"
#include "platform/os/folders.h"

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = Platform_Files::FileWrite(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string MakeSqlTempFolder(const std::string& prefix) {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty()) return "";
  std::string pattern = base + "/" + prefix + FormatInt(NowMs()) + "_XXXXXX";
  if (!::mkdtemp(pattern.data())) return "";
  return pattern;
}

void RemoveSqlTempFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void RemoveSqlResultFile(const std::string& resultPath) {
  if (resultPath.empty()) return;
  RemoveSqlTempFolder(std::filesystem::path(resultPath).parent_path().string());
}

std::string MoveSqlResultOutOfFolder(const std::string& resultPath) {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty() || resultPath.empty()) return "";
  std::string moved = base + "/qv_sql_res_" + FormatInt(NowMs()) + "_XXXXXX.csv";
  const int fd = ::mkstemps(moved.data(), 4);
  if (fd < 0) return "";
  ::close(fd);
  if (std::rename(resultPath.c_str(), moved.c_str()) != 0) {
    ::unlink(moved.c_str());
    return "";
  }
  RemoveSqlResultFile(resultPath);
  return moved;
}

namespace {

// The line road (mapped large-file views): one document line at a time.
bool WriteLines(EditorSession* session, int fd) {
  constexpr size_t kFlushBytes = 1 << 20;
  std::string buffer;
  buffer.reserve(kFlushBytes + 4096);
  // A final empty line is the break after the last row, not a row of its own: written, the
  // engine would read it as one more row of NULLs.
  int64_t lines = GetSessionLineCount(session);
  if (lines > 1 && GetSessionLineLength(session, lines - 1) == 0) --lines;
  for (int64_t line = 0; line < lines; ++line) {
    AppendUtf16AsUtf8(buffer, GetSessionLine(session, line));
    buffer += "\r\n";
    if (buffer.size() >= kFlushBytes) {
      if (!WriteAll(fd, buffer)) return false;
      buffer.clear();
    }
  }
  return buffer.empty() || WriteAll(fd, buffer);
}

// One slice as the file's bytes in a single pass: UTF-8, each LF not already after a CR given
// one before it. Runs of 16 ASCII units without a LF (most of a table) are narrowed at once.
// `bytes` keeps its size between slices (only `used` bytes count), so it is not cleared each time.
void ConvertSlice(const std::u16string& slice, std::string& bytes, size_t& used) {
  const size_t n = slice.size();
  if (bytes.size() < 3 * n) bytes.resize(3 * n);  // the worst case: three bytes a unit
  const char16_t* text = slice.data();
  char* const out = bytes.data();
  char* q = out;
  std::string run;
  size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
      const __m128i ascii = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero),
                                          _mm_cmpeq_epi16(_mm_and_si128(b, high), zero));
      const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf));
      if (_mm_movemask_epi8(ascii) != 0xFFFF || _mm_movemask_epi8(breaks) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(a, b));
      q += 16;
      i += 16;
    }
    if (i >= n) break;
#endif
    const char16_t c = text[i];
    if (c < 0x80) {
      if (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) *q++ = '\r';
      *q++ = char(c);
      ++i;
    } else {  // a run of other units (a surrogate pair stays in one run), rare in a table
      size_t runEnd = i + 1;
      while (runEnd < n && text[runEnd] >= 0x80) ++runEnd;
      run.clear();
      AppendUtf16AsUtf8(run, std::u16string_view(text + i, runEnd - i));
      std::memcpy(q, run.data(), run.size());
      q += run.size();
      i = runEnd;
    }
  }
  used = static_cast<size_t>(q - out);
}

struct SliceWork {
  std::u16string slice;
  std::string bytes;
  size_t used = 0;
};
using SliceBatch = std::vector<SliceWork>;

// Reads the next slices from `at` into the batch; the count filled, or -1 when nothing could be
// read. A slice never ends inside a surrogate pair or between a CR and its LF.
int FillBatch(const Document_Core::PieceTable& text, int64_t& at, SliceBatch& batch) {
  constexpr int64_t kSlice = 1 << 20;
  const int64_t length = Document_Core::GetLength(text);
  int filled = 0;
  for (; filled < static_cast<int>(batch.size()) && at < length; ++filled) {
    std::u16string& slice = batch[static_cast<size_t>(filled)].slice;
    slice.clear();
    Document_Core::AppendTextRange(text, at, std::min(kSlice, length - at), slice);
    at += static_cast<int64_t>(slice.size());
    if (at < length && !slice.empty() &&
        ((slice.back() >= 0xD800 && slice.back() <= 0xDBFF) || slice.back() == u'\r')) {
      slice.pop_back();
      --at;
    }
    if (slice.empty()) return -1;  // nothing readable (cannot happen for a non-empty range)
  }
  return filled;
}

// The batch's slices converted side by side (the first on this thread).
void ConvertBatch(SliceBatch& batch, int filled) {
  std::vector<std::thread> helpers;
  for (int i = 1; i < filled; ++i) {
    SliceWork& part = batch[static_cast<size_t>(i)];
    try {
      helpers.emplace_back([&part] { ConvertSlice(part.slice, part.bytes, part.used); });
    } catch (...) {
      ConvertSlice(part.slice, part.bytes, part.used);  // no thread: convert here
    }
  }
  if (filled > 0) ConvertSlice(batch[0].slice, batch[0].bytes, batch[0].used);
  for (std::thread& t : helpers) t.join();
}

bool WriteBatch(int fd, const SliceBatch& batch, int filled) {
  for (int i = 0; i < filled; ++i) {
    const SliceWork& part = batch[static_cast<size_t>(i)];
    if (!WriteAll(fd, std::string_view(part.bytes.data(), part.used))) return false;
  }
  return true;
}

// The text-store road: the document in slices, each line break written as CR LF, the same bytes
// as the line road at a fraction of its cost. The text store is read on this thread (it is not
// for several); a batch's slices are converted side by side while a writer puts the batch
// before in the file, so the reading and converting hide behind the writing.
bool WriteTextStore(const Document_Core::PieceTable& text, int fd) {
  constexpr size_t kBatch = 4;
  const int64_t length = Document_Core::GetLength(text);
  SliceBatch current(kBatch), previous(kBatch);
  int previousFilled = 0;
  bool ok = true;
  for (int64_t at = 0; ok && (at < length || previousFilled > 0);) {
    bool written = true;
    std::thread writer;
    if (previousFilled > 0) {
      try {
        writer = std::thread([&] { written = WriteBatch(fd, previous, previousFilled); });
      } catch (...) {
        written = WriteBatch(fd, previous, previousFilled);  // no thread: write here first
      }
    }
    const int filled = at < length ? FillBatch(text, at, current) : 0;
    if (filled > 0) ConvertBatch(current, filled);
    if (writer.joinable()) writer.join();
    ok = written && filled >= 0;
    std::swap(current, previous);
    previousFilled = std::max(filled, 0);
  }
  if (!ok) return false;
  // The last line ends with a break too, unless the text already did (or is a lone empty line).
  const bool endsInBreak = length > 0 && Document_Core::GetText(text, length - 1, 1) == u"\n";
  return endsInBreak || WriteAll(fd, "\r\n");
}

}  // namespace

namespace {

// Opens the file, writes it with `write` and keeps it only when it holds something.
int WriteTempCsv(const std::string& path, const std::function<bool(int fd)>& write) {
  if (path.empty()) return 0;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::exists(folder)) ::mkdir(folder.c_str(), 0700);
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  const bool ok = write(fd);
  ::close(fd);
  struct stat st {};
  if (!ok || ::stat(path.c_str(), &st) != 0 || st.st_size <= 0) {
    ::unlink(path.c_str());
    return 0;
  }
  return 1;
}

}  // namespace

int SessionTextStoreIsTheDocument(EditorSession* session) {
  return session && !IsMappedLargeFile(session) && !session->largeFile.largeFileMode ? 1 : 0;
}

int WriteSessionToTempCsv(EditorSession* session, const std::string& path) {
  if (!session) return 0;
  const bool mappedView = !SessionTextStoreIsTheDocument(session);
  return WriteTempCsv(path, [&](int fd) { return mappedView ? WriteLines(session, fd) : WriteTextStore(session->text, fd); });
}

int WriteTextStoreToTempCsv(const Document_Core::PieceTable& text, const std::string& path) {
  return WriteTempCsv(path, [&](int fd) { return WriteTextStore(text, fd); });
}
