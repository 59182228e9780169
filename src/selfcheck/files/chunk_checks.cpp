// The chunk self-checks; see chunk_checks.h.
#include "selfcheck/files/chunk_checks.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/session/command_available.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "core/files/path_masks.h"
#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "selfcheck/common/check_text.h"

namespace {

using CheckText::kRule;
using CheckText::N;
using CheckText::NowMs;

// Tests the saving of equal-length edits straight into a file, together with the log that lets an
// interrupted save be undone. The editing tests follow the normal road: spans are collected in a
// list, logged by WriteWal, written by ApplySpansInPlace and read back from disk; they also cover
// both session save roads and the save command. The fault tests stop that sequence at chosen
// points and check what CheckAndRecoverWal makes of the file. Both runs work in a fixture folder
// of their own, count every case once and delete the folder before reporting.
std::string FixtureFolder(const char* prefix) {
  std::random_device rd;
  const std::string folder = Platform_Folders::EnsurePrivateTempDir() + "/" + prefix + N(NowMs()) + "_" +
                             N(int64_t(rd() % 1000000)) + "/";
  struct stat st {};
  // MakeDirectories gets the path without its closing slash; the returned folder keeps it, so
  // callers can append a file name directly.
  if (stat(folder.c_str(), &st) != 0) Platform_Folders::MakeDirectories(folder.substr(0, folder.size() - 1));
  return folder;
}

bool WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A short write counts as a failure, not just an error return.
  const bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  // close comes first in the test so that the descriptor is released even when the write failed.
  return close(fd) == 0 && ok;
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The bytes of the first line including its line end (0 when the file cannot be read).
int64_t FirstLineLength(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::string line;
  std::getline(in, line);
  // getline drops the LF, so the length is taken from the read position instead. For RowLines
  // files this is 52, the stride from which the cases compute their offsets.
  return in ? int64_t(in.tellg()) : 0;
}

// `count` bytes at `offset`, "" when they cannot be read.
std::string ReadAt(const std::string& path, int64_t offset, int64_t count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(offset);
  std::string bytes(size_t(count), '\0');
  in.read(bytes.data(), count);
  // Near the end of the file fewer bytes arrive than were asked for; cutting to gcount removes the
  // zero filling, so a comparison fails on length rather than on padding.
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

bool ReadFirstLine(const std::string& path, std::string* line) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::getline(in, *line);
  // getline removes the LF but leaves the CR of a CR LF line.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// On failure the caller's string is left as it was, so the return value has to be tested wherever
// old content could mislead.
bool ReadWhole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteAt(const std::string& path, int64_t offset, const std::string& bytes) {
  // Opened without O_CREAT and O_TRUNC: the file must exist, and the bytes around the span stay.
  // The fault tests use this to imitate a save that stopped part of the way.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = pwrite(fd, bytes.data(), bytes.size(), off_t(offset)) == ssize_t(bytes.size());
  close(fd);
  return ok;
}

// The pointer borrows the string's storage and is valid only while that string lives unchanged.
const unsigned char* B(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

void AddSpan(std::vector<WalChunk>& chunks, int64_t offset, const std::string& before, const std::string& after) {
  // One length, that of before, serves for both sides, so after must have at least as many bytes.
  // The cases pass pairs of equal length, such as STATUS=500 and STATUS=200.
  ChunkWalAddChunk(chunks, offset, int64_t(before.size()), B(before), B(after));
}

// Row n: "ROW_" + six digits + "_STATUS=500_SEVERITY=ERROR_PADDING_12345" CR LF (52 bytes).
std::string RowLines(int64_t rows) {
  std::string text;
  text.reserve(size_t(rows) * 52);
  char digits[16];
  for (int64_t n = 1; n <= rows; ++n) {
    // Six digits keep all rows equally long up to row 999999. The cases rely on that when they
    // compute a row's offset by multiplication.
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(n));
    text += "ROW_";
    text += digits;
    text += "_STATUS=500_SEVERITY=ERROR_PADDING_12345\r\n";
  }
  return text;
}

struct Counts {
  int64_t passed = 0, failed = 0;
  void Add(bool ok) { ok ? ++passed : ++failed; }
};

// A session record of the suite alone (never in the session list).
std::unique_ptr<EditorSession> SuiteSession(const std::string& path) {
  auto s = std::make_unique<EditorSession>();
  ResetEditorSession(s.get());
  s->path = path;
  return s;
}

void ClearSession(EditorSession* s) {
  // Text and pending spans are released before the reset puts the record back to its starting
  // state. The record itself still belongs to the caller's unique_ptr.
  Document_Core::Free(s->text);
  ChunkWalFree(s->largeFile.chunks);
  ResetEditorSession(s);
}

}  // namespace

// Each case starts with ok false and can set it only at its final check, so a fixture that could
// not be written counts as a failure even though it prints no line. The result is 1 only when all
// six passed, and details may be null.
int64_t RunChunkEditingTests(std::string* details) {
  const std::string folder = FixtureFolder("qv_chunk_test_");
  CliPrintLine(kRule);
  CliPrintLine("Running Chunk Editing Tests (P2-13: In-Place Zero-Delta Save on Large Files)...");
  CliPrintLine(kRule);
  Counts counts;
  const std::string before = "STATUS=500", after = "STATUS=200";

  {  // Case 1: one span.
    bool ok = false;
    const std::string path = folder + "case1_chunk_edit.txt";
    if (WriteNewFile(path, RowLines(10000)) && FileSize(path) > 0) {
      // Row 5000 starts at 4999 * 52 = 259948, and the 11 skips "ROW_005000_", so the span begins
      // at 259959, on the S of STATUS.
      const int64_t offset = (5000 - 1) * FirstLineLength(path) + 11;
      std::vector<WalChunk> chunks;
      AddSpan(chunks, offset, before, after);
      // The log has to be complete before the file is touched, since a rollback needs the old
      // bytes. The || also keeps the spans from being applied when logging failed.
      if (!WriteWal(path, chunks) || !ApplySpansInPlace(path, chunks)) {
        CliPrintLine("  [FAIL] Case 1: WriteWal or ApplySpansInPlace failed.");
      } else {
        // The log is deleted once the spans are applied. A log left behind would look like an
        // interrupted save to CheckAndRecoverWal.
        unlink(WalPathFor(path).c_str());
        const std::string got = ReadAt(path, offset, 10);
        ok = got == after;
        CliPrintLine(ok ? "  [PASS] Case 1: Single zero-delta chunk edit saved in-place with exact byte match."
                        : "  [FAIL] Case 1: In-place chunk byte content mismatch: " + got);
      }
      ChunkWalFree(chunks);
    }
    counts.Add(ok);
  }

  {  // Case 2: ten spans in one list.
    bool ok = false;
    const std::string path = folder + "case2_multi_span.txt";
    if (WriteNewFile(path, RowLines(20000)) && FileSize(path) > 0) {
      const int64_t lineLength = FirstLineLength(path);
      const int64_t rows[] = {10, 500, 1500, 4000, 8000, 12000, 15000, 17500, 19000, 19999};
      std::vector<WalChunk> chunks;
      // Same arithmetic as in Case 1: row 10 gives 9 * 52 + 11 = 479. The rows run from near the
      // start to the last but one, so a wrong stride would show clearly.
      for (int64_t row : rows) AddSpan(chunks, (row - 1) * lineLength + 11, before, after);
      const int64_t start = NowMs();
      const int wrote = WriteWal(path, chunks);
      const int applied = ApplySpansInPlace(path, chunks);
      // The clock covers logging and applying only, not the writing of the fixture or the checks.
      // Above 200 ms the case fails even if the bytes are right.
      const int64_t duration = NowMs() - start;
      if (!wrote || !applied) {
        CliPrintLine("  [FAIL] Case 2: WriteWal or ApplySpansInPlace failed.");
      } else {
        unlink(WalPathFor(path).c_str());
        int allMatch = 1;
        for (int64_t row : rows) {
          if (ReadAt(path, (row - 1) * lineLength + 11, 10) != after) {
            allMatch = 0;
            break;
          }
        }
        ok = allMatch == 1 && duration <= 200;
        CliPrintLine(ok ? "  [PASS] Case 2: Multi-span batching (10 spans) executed in " + N(duration) +
                              " ms in O(K) time."
                        : "  [FAIL] Case 2: Multi-span verification failed or exceeded budget (dur=" + N(duration) +
                              "ms, allMatch=" + N(allMatch) + ")");
      }
      ChunkWalFree(chunks);
    }
    counts.Add(ok);
  }

  {  // Case 3: the session save's chunk road.
    bool ok = false;
    const std::string path = folder + "case3_session_save.txt";
    if (WriteNewFile(path, "HELLO_WORLD_AAAA_1234\r\nHELLO_WORLD_BBBB_5678\r\n")) {
      auto s = SuiteSession(path);
      s->largeFile.chunkEditingAllowed = 1;
      // "HELLO_WORLD_" is 12 characters long, so the span covers AAAA. The file's content is not
      // loaded into the session's text, which means the expected line can come only from patching
      // the file, not from writing out the buffer.
      AddSpan(s->largeFile.chunks, 12, "AAAA", "ZZZZ");
      if (!Document_Core::SaveDocumentToPath(s.get(), path)) {
        CliPrintLine("  [FAIL] Case 3: SaveDocumentToPath returned #False.");
      } else {
        std::string line;
        ReadFirstLine(path, &line);
        // A good save also has to clear the session's state: the pending spans must be gone and
        // the document no longer marked as modified.
        ok = line.find("HELLO_WORLD_ZZZZ_1234") != std::string::npos && s->largeFile.chunks.empty() &&
             s->stamp.modified == 0;
        CliPrintLine(ok ? "  [PASS] Case 3: SaveDocumentToPath routed via ChunkEditEngine successfully."
                        : "  [FAIL] Case 3: Content or session state mismatch post-save: " + line);
      }
      ClearSession(s.get());
    }
    counts.Add(ok);
  }

  {  // Case 4: the in-place road refuses an edit that changes the length of its span.
    bool ok = false;
    const std::string path = folder + "case4_length_altering.txt";
    const std::string rows = RowLines(100);
    if (WriteNewFile(path, rows)) {
      const std::string longer = Utf16ToUtf8(u"STATUS=500_EXTRA_LONG");
      // Filled by hand because AddSpan uses one length for both sides and could not express this
      // edit: 10 bytes before, 21 after.
      WalChunk span;
      span.offset = 11;
      span.length = int64_t(before.size());
      span.before.assign(before.begin(), before.end());
      span.after.assign(longer.begin(), longer.end());
      const std::vector<WalChunk> chunks{span};
      const int wrote = WriteWal(path, chunks);
      // Called although the log was already refused, because each of the two functions must reject
      // the span by itself.
      const int applied = ApplySpansInPlace(path, chunks);
      std::string now;
      ReadWhole(path, &now);
      // Refusing is not enough: no log file may remain, and the whole file must still equal the
      // rows first written.
      ok = longer.size() != before.size() && !wrote && !applied && !Exists(WalPathFor(path)) && now == rows;
      CliPrintLine(ok ? "  [PASS] Case 4: Length-altering edit rejection validator verified."
                      : "  [FAIL] Case 4: A length-altering edit was not rejected (log=" + N(wrote) + ", applied=" +
                            N(applied) + ").");
    }
    counts.Add(ok);
  }

  {  // Case 5: the chunk save command: its id, and that a read-only large file may save its edits.
    auto s = SuiteSession(folder + "case5_read_only.txt");
    s->source.readOnly = 1;
    s->largeFile.chunkEditingAllowed = 1;
    // Asked before the span is added, since the pending edit is the one thing that differs between
    // the two questions. An empty reason means the command is available.
    const bool refusedWithout = !CommandUnavailableReason(u"Save", s.get(), 1).empty();
    AddSpan(s->largeFile.chunks, 11, before, after);
    const bool allowedWith = CommandUnavailableReason(u"Save", s.get(), 1).empty();
    const bool idOk = Document_Core::Cmd_Save_Chunk == 568;
    const bool ok = idOk && refusedWithout && allowedWith;
    if (ok)
      CliPrintLine("  [PASS] Case 5: #Cmd_Save_Chunk = 568 constant verified.");
    else if (!idOk)
      CliPrintLine("  [FAIL] Case 5: #Cmd_Save_Chunk ID mismatch: " + N(Document_Core::Cmd_Save_Chunk));
    else
      CliPrintLine("  [FAIL] Case 5: The chunk save of a read-only large file is " +
                   std::string(allowedWith ? "allowed without pending edits." : "refused with pending edits."));
    ClearSession(s.get());
    counts.Add(ok);
  }

  {  // Case 6: the full save road with its backup.
    bool ok = false;
    const std::string path = folder + "case6_normal.txt";
    if (WriteNewFile(path, "ORIGINAL_NORMAL_FILE_LINE_1\r\nORIGINAL_NORMAL_FILE_LINE_2\r\n")) {
      auto s = SuiteSession(path);
      // With chunk editing off, the save has to write out the session's text, so here, unlike in
      // Case 3, the text is filled first.
      s->largeFile.chunkEditingAllowed = 0;
      Document_Core::Reset(s->text);
      Document_Core::InsertText(s->text, 0, u"EDITED_NORMAL_FILE_LINE_1\r\nEDITED_NORMAL_FILE_LINE_2\r\n");
      s->encoding.saveEncoding = 1;
      if (!Document_Core::SaveDocumentToPath(s.get(), path)) {
        CliPrintLine("  [FAIL] Case 6: SaveDocumentToPath returned #False in normal mode.");
      } else {
        std::string text;
        ReadWhole(path, &text);
        // The old first line begins with ORIGINAL, so the search cannot match unsaved content. The
        // backup must exist and hold at least one byte.
        ok = text.find("EDITED_NORMAL_FILE_LINE_1") != std::string::npos && FileSize(path + ".bak") > 0;
        CliPrintLine(ok ? "  [PASS] Case 6: Normal (<1GB) save path executed full-stream rewrite with .bak backup."
                        : "  [FAIL] Case 6: Normal save content mismatch or missing .bak: " + text);
      }
      ClearSession(s.get());
    }
    counts.Add(ok);
  }

  DeleteDirectoryTree(folder);
  CliPrintLine(kRule);
  CliPrintLine("Chunk Editing Tests Complete: " + N(counts.passed) + "/6 Passed (" + N(counts.failed) + " Failed)");
  CliPrintLine(kRule);
  // Both counts are tested, so a case that was never counted fails the run as well.
  const bool pass = counts.failed == 0 && counts.passed == 6;
  const std::string report = "mode=test-chunk-editing\r\n" + std::string(pass ? "status=PASS" : "status=FAIL") +
                             "\r\ntotal_cases=6\r\npassed=" + N(counts.passed) + "\r\nfailed=" + N(counts.failed) +
                             "\r\n";
  if (details) *details = report;
  return pass ? 1 : 0;
}

// Works the other way round from the editing tests: each flag starts at 1 and any failed step
// clears it, setup included. Some setup failures print no line, but they still show in the case
// count and in the f1 to f5 values of the report.
int64_t RunChunkFaultTests(std::string* details) {
  const std::string folder = FixtureFolder("qv_fault_test_");
  CliPrintLine(kRule);
  CliPrintLine("Running Chunk Fault Injection & Crash Recovery Tests (P2-13)...");
  CliPrintLine(kRule);
  Counts counts;
  int flags[5] = {1, 1, 1, 1, 1};
  const std::string before = "ORIGINAL", after = "MODIFIED";
  auto logGone = [](const std::string& path) { return !Exists(WalPathFor(path)); };

  {  // Fault 1: a garbage log.
    int& f = flags[0];
    const std::string path = folder + "fault1_target.txt";
    const std::string original = "CLEAN_ORIGINAL_TARGET_CONTENT_12345";
    if (!WriteNewFile(path, original)) f = 0;
    if (!WriteNewFile(WalPathFor(path), "CORRUPTED_GARBAGE_HEADER_DATA_1234")) f = 0;
    // Here 0 is the right answer, because a log that cannot be read gives nothing to recover. In
    // the other four cases 0 is a failure.
    if (CheckAndRecoverWal(path) != 0) {
      CliPrintLine("  [FAIL] Fault 1: CheckAndRecoverWal unexpectedly returned #True on garbage WAL.");
      f = 0;
    } else if (!logGone(path) || FileSize(path) <= 0) {
      // The unusable log must be removed as well, or it would be met again at the next recovery.
      CliPrintLine("  [FAIL] Fault 1: WAL not deleted after rejection.");
      f = 0;
    } else {
      std::string text;
      if (!ReadWhole(path, &text)) {
        f = 0;
      } else if (text == original) {
        CliPrintLine("  [PASS] Fault 1: Corrupted WAL safely rejected, cleaned up, target preserved.");
      } else {
        CliPrintLine("  [FAIL] Fault 1: Target file corrupted by recovery.");
        f = 0;
      }
    }
    counts.Add(f != 0);
  }

  {  // Fault 2: the log was written, nothing applied.
    int& f = flags[1];
    const std::string path = folder + "fault2_target.txt";
    const std::string original = "AAAA_ORIGINAL_ROW_BBBB";
    if (!WriteNewFile(path, original)) f = 0;
    std::vector<WalChunk> chunks;
    AddSpan(chunks, 5, before, after);
    std::string text;
    if (!WriteWal(path, chunks)) f = 0;
    // The list is freed before recovery, which therefore has to work from the log on disk, as it
    // would after a real crash.
    ChunkWalFree(chunks);
    // The order counts: recovery runs first, and only then can the log be gone and the file be
    // read. A failed setup skips all of it.
    if (f && (CheckAndRecoverWal(path) == 0 || !logGone(path) || !ReadWhole(path, &text))) f = 0;
    if (f) {
      if (text == original) {
        CliPrintLine("  [PASS] Fault 2: Pre-write interruption cleanly validated and WAL pruned.");
      } else {
        CliPrintLine("  [FAIL] Fault 2: Content altered unexpectedly: " + text);
        f = 0;
      }
    }
    counts.Add(f != 0);
  }

  {  // Fault 3: a torn write inside the span.
    int& f = flags[2];
    const std::string path = folder + "fault3_target.txt";
    const std::string original = "HEADER_AAAA_ORIGINAL_BBBB_FOOTER";
    if (!WriteNewFile(path, original)) f = 0;
    std::vector<WalChunk> chunks;
    AddSpan(chunks, 12, before, after);
    const bool logged = WriteWal(path, chunks) != 0;
    ChunkWalFree(chunks);
    if (!logged) {
      f = 0;
    } else {
      // Four of eight bytes arrive, turning ORIGINAL into MODIINAL. That matches neither the old
      // nor the new content, so the logged old bytes must be put back.
      WriteAt(path, 12, after.substr(0, 4));  // the write stopped half-way through the span
      if (CheckAndRecoverWal(path) == 0) {
        CliPrintLine("  [FAIL] Fault 3: CheckAndRecoverWal returned #False.");
        f = 0;
      } else {
        std::string text;
        if (!ReadWhole(path, &text)) {
          f = 0;
        } else if (text == original && logGone(path)) {
          CliPrintLine("  [PASS] Fault 3: Torn write detected; target rolled back to 100% original bytes.");
        } else {
          CliPrintLine("  [FAIL] Fault 3: Rollback failed. Target content: " + text);
          f = 0;
        }
      }
    }
    counts.Add(f != 0);
  }

  {  // Fault 4: everything applied, the log not yet deleted.
    int& f = flags[3];
    const std::string path = folder + "fault4_target.txt";
    if (!WriteNewFile(path, "HEADER_AAAA_ORIGINAL_BBBB_FOOTER")) f = 0;
    std::vector<WalChunk> chunks;
    AddSpan(chunks, 12, before, after);
    // The log is deliberately not unlinked here, unlike in the editing cases. Recovery finds the
    // new bytes in place and must keep them, removing just the log.
    if (!WriteWal(path, chunks) || !ApplySpansInPlace(path, chunks)) f = 0;
    ChunkWalFree(chunks);
    std::string text;
    if (f && (CheckAndRecoverWal(path) == 0 || !ReadWhole(path, &text))) f = 0;
    if (f) {
      if (text == "HEADER_AAAA_MODIFIED_BBBB_FOOTER" && logGone(path)) {
        CliPrintLine("  [PASS] Fault 4: Completed write confirmed; WAL cleanly pruned without altering new data.");
      } else {
        CliPrintLine("  [FAIL] Fault 4: Content corrupted: " + text);
        f = 0;
      }
    }
    counts.Add(f != 0);
  }

  {  // Fault 5: a crash between span 5 and span 6 of ten.
    int& f = flags[4];
    const std::string path = folder + "fault5_multi_span.txt";
    std::string lines;
    // Padding to two digits makes each row 29 bytes long. The 7 used below skips "ROW_01_", so the
    // span of row 6 starts at 5 * 29 + 7 = 152.
    for (int i = 1; i <= 10; ++i) lines += std::string("ROW_") + (i < 10 ? "0" : "") + N(i) + "_ORIGINAL_VALUE_12345\r\n";
    if (!WriteNewFile(path, lines)) {
      f = 0;
    } else {
      const int64_t lineLength = FirstLineLength(path);
      std::vector<WalChunk> chunks;
      for (int i = 1; i <= 10; ++i) AddSpan(chunks, (i - 1) * lineLength + 7, before, after);
      if (!WriteWal(path, chunks)) {
        f = 0;
      } else {
        // Five spans are written completely and five not at all, so no single span looks torn; the
        // interruption shows only across the whole list. The offsets come from the list, which is
        // why it is freed after this loop.
        for (int i = 0; i < 5; ++i) WriteAt(path, chunks[size_t(i)].offset, after);
      }
      ChunkWalFree(chunks);
      if (f) {
        if (CheckAndRecoverWal(path) == 0) {
          CliPrintLine("  [FAIL] Fault 5: CheckAndRecoverWal returned #False.");
          f = 0;
        } else {
          int allOriginal = 1;
          for (int i = 1; i <= 10; ++i) {
            // Rows 1 to 5 are the telling ones: their finished edits must be taken back too,
            // because a save counts as a whole or not at all.
            if (ReadAt(path, (i - 1) * lineLength + 7, 8) != before) {
              allOriginal = 0;
              break;
            }
          }
          if (allOriginal && logGone(path)) {
            CliPrintLine("  [PASS] Fault 5: Multi-span partial write (crash between span 5 and 6) rolled back ALL "
                         "spans to 100% original state.");
          } else {
            CliPrintLine("  [FAIL] Fault 5: Multi-span rollback failed; file left in mixed state.");
            f = 0;
          }
        }
      }
    }
    counts.Add(f != 0);
  }

  DeleteDirectoryTree(folder);
  CliPrintLine(kRule);
  CliPrintLine("Fault Injection Tests Complete: " + N(counts.passed) + "/5 Passed (" + N(counts.failed) + " Failed)");
  CliPrintLine(kRule);
  const bool pass = counts.failed == 0 && counts.passed == 5;
  std::string report = "mode=test-chunk-fault-injection\r\n" + std::string(pass ? "status=PASS" : "status=FAIL") +
                       "\r\ntotal_cases=5\r\npassed=" + N(counts.passed) + "\r\nfailed=" + N(counts.failed) + "\r\n";
  // One value per fault, 1 for passed and 0 for failed, so the report shows which fault broke and
  // not just how many.
  report += "f1=" + N(flags[0]) + " f2=" + N(flags[1]) + " f3=" + N(flags[2]) + " f4=" + N(flags[3]) +
            " f5=" + N(flags[4]) + "\r\n";
  if (details) *details = report;
  return pass ? 1 : 0;
}
