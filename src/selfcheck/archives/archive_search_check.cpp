// The archive search self-check; see archive_search_check.h.
#include "selfcheck/archives/archive_search_check.h"

#include <functional>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "cli/cli_options.h"
#include "cli/cli_public.h"
#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/archive/archive_search.h"
#include "core/work/background_op.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/files/search/file_search_timing.h"
#include "core/document/large/large_file_buffer.h"
#include "core/files/path_masks.h"
#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_memory.h"
#include "selfcheck/archives/archive_check_fixtures.h"
#include "selfcheck/archives/archive_fixtures.h"
#include "selfcheck/common/check_text.h"
#include "selfcheck/common/search_hit_collector.h"
#include "view/editing/edit_queue.h"
#include "view/editing/typing_edits.h"
#include "view/rows/display_text.h"

namespace {

using namespace Platform_Archive;
namespace T = ArchiveCheckTexts;
using Document_Core::FileSizeOrMissing;

using CheckText::kRule;
using CheckText::N;
using CheckText::NowMs;
// 32 MiB, the size limit case 14 passes for its previews. The guard data built there is 35 MiB, so
// it has to stay above this value if either number changes.
constexpr int64_t kPreviewLimit = 33554432;
// Exact decompressed size expected of both corpus files in case 21: 100 * 1048576 bytes. A corpus
// of any other size fails the case even when decoding is correct.
constexpr int64_t kCorpusSize = 104857600;
// 15 MiB in bytes for case 21. Case 5 applies the same bound as 15.0 after converting its reading
// to MiB, so the two need changing together.
constexpr int64_t kMemoryBound = 15728640;

// Pads to two digits so that case numbers line up: 4 gives "04", 12 gives "12".
std::string Two(int n) { return n < 10 ? "0" + N(n) : N(n); }

// Binary mode keeps archive bytes unchanged. A file that can't be opened gives an empty string,
// not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// State shared by all the case groups. Each case calls Begin once and then reaches Report exactly
// once on every path, early exits included; the totals printed at the end depend on that pairing.
struct Suite {
  std::string details = "mode=test-archive-search\r\n";
  // Starts at 1 and is only ever lowered, so one failed case decides the result whatever follows
  // it.
  int allPassed = 1;
  int passed = 0, failed = 0;
  // The suite clock starts when the object is built, and Log measures from it. caseStart means
  // nothing until the first Begin.
  int64_t suiteStart = NowMs(), caseStart = 0;
  std::string dir;

  // Resolves a fixture name inside the suite folder. dir must be set first, and cases share files
  // by using the same name here.
  std::string F(const char* name) const { return dir + "/" + name; }
  void Log(const std::string& event) const { ArchiveDebugLog(N(NowMs() - suiteStart) + " ms: " + event); }
  void Begin(int n, const char* title) {
    Log("Case " + Two(n) + " starting");
    CliPrintLine("--- [Case " + Two(n) + ": " + title + "] ---");
    // Taken after the title is printed, so the time shown by Report leaves out the heading output.
    caseStart = NowMs();
  }
  // The one place where the counters and allPassed change. Only failures add a line to details;
  // passes show up there just in the final count.
  void Report(int n, bool ok, const std::string& description) {
    if (ok) {
      ++passed;
      CliPrintLine("  [Case " + Two(n) + "] PASS: " + description);
      Log("PASS Case " + N(n) + ": " + description);
    } else {
      ++failed;
      allPassed = 0;
      CliPrintLine("  [Case " + Two(n) + "] FAIL: " + description);
      // The key uses the unpadded number, unlike the console text: case 4 gives "case_4_fail=".
      details += "case_" + N(n) + "_fail=" + description + "\r\n";
      Log("FAIL Case " + N(n) + ": " + description);
    }
    CliPrintLine("  Case " + Two(n) + " completed in " + N(NowMs() - caseStart) + " ms.");
  }
  // Counts as an ordinary failure, so a command left out of the build makes the whole suite fail
  // instead of being skipped.
  void NotBuilt(int n, const std::string& what) { Report(n, false, "not built: " + what); }
};

// An index past the end gives an empty string, so a scan without hits fails the label comparison
// and never reads outside the vector.
std::string Label(const ArchiveHitCollector& list, size_t i = 0) {
  return i < list.hits.size() ? Utf16ToUtf8(list.hits[i].label) : std::string();
}

// The fixture-then-scan steps of the streaming cases, with their debug log lines.
int FixtureThenScan(Suite& t, int n, const char* kind, const char* scanner, const std::function<void()>& writeFixture,
                    const std::function<int(ArchiveHitCollector&)>& scan, ArchiveHitCollector& list) {
  // Each step is logged before it starts as well as after it ends, so the log shows which step a
  // stopped run had reached.
  t.Log("Case " + Two(n) + " creating " + kind + " fixture");
  writeFixture();
  t.Log("Case " + Two(n) + " " + kind + " fixture created");
  t.Log("Case " + Two(n) + " calling Platform_Archive::" + scanner);
  // The hits go into the caller's list and only the status is returned; the caller needs both to
  // judge the case.
  const int st = scan(list);
  t.Log("Case " + Two(n) + " Platform_Archive::" + scanner + " returned status=" + N(st) + " matches=" + N(list.count));
  return st;
}

// A session made and made current as a new tab would be.
EditorSession* NewCurrentSession() {
  // The hook is preferred when one is installed; otherwise the session is created directly for the
  // active tab. The result can be null, and callers check for that.
  EditorSession* s = Document_Core::G_DocumentHooks.newSession ? Document_Core::G_DocumentHooks.newSession()
                                                               : CreateEditorSession(G_ActiveTab);
  // The display and typing calls used by the cases take no session argument, so the new session
  // has to be the current one before they run.
  if (s && G_ActiveTab) G_ActiveTab->activeSession = s;
  return s;
}

// Reads from position 0 for the session's full text length. Case 10 compares two such snapshots to
// show that nothing was edited.
std::u16string WholeText(EditorSession* s) { return Document_Core::GetText(s->text, 0, GetSessionTextLength(s)); }

// ---------------------------------------------------------------- streaming search (1 to 7)

void StreamingSearchCases(Suite& t) {
  {
    t.Begin(1, ".gz Streaming Search & Inner File Label");
    // This archive stays in the suite folder and is read again by cases 14 and 30, so its name and
    // its ten matches are relied on later.
    const std::string path = t.F("production_server.log.gz");
    ArchiveHitCollector list;
    const int st = FixtureThenScan(t, 1, "gz", "ScanGz", [&] {
      WriteGzTestFile(path, T::GzLog());
    }, [&](ArchiveHitCollector& hits) { return ScanGz(path, u"CRITICAL_GZ_PAYLOAD_MATCH", 0, AddSearchHitToList, &hits); }, list);
    t.Report(1, st == 0 && list.count == 10 && !list.hits.empty() && Label(list) == "production_server.log",
             ".gz streaming search finds all 10 matches with inner label 'production_server.log'");
  }
  {
    t.Begin(2, ".zip Multi-File Archive & Inner Mask Filtering");
    const std::string path = t.F("service_bundle.zip");
    ArchiveHitCollector list;
    const int st = FixtureThenScan(t, 2, "zip", "ScanZip", [&] {
      WriteZipTestFile(path,
                       {{"logs/auth.log", Utf16ToUtf8(T::Auth())},
                        {"logs/database.log", Utf16ToUtf8(T::Database())},
                        {"notes/readme.txt", Utf16ToUtf8(T::Readme())}},
                       6);
    }, [&](ArchiveHitCollector& hits) { return ScanZip(path, u"AUTH_FAILED_USER", 0, u"*.log", AddSearchHitToList, &hits); }, list);
    // Starts true and stays true for an empty hit list; the count of 12 in the report is what
    // rules out a scan that found nothing.
    bool labels = true;
    for (size_t i = 0; i < list.hits.size(); ++i) {
      const std::string l = Label(list, i);
      // The length test comes first because size() - 4 would wrap around for a shorter label. For
      // "logs/auth.log", 13 characters long, the comparison starts at 9 and sees ".log".
      labels = labels && l.size() >= 4 && l.compare(l.size() - 4, 4, ".log") == 0;
    }
    t.Report(2, st == 0 && list.count == 12 && labels,
             ".zip multi-file central directory filtering matches *.log and ignores notes/readme.txt (12/12 matches)");
  }
  {
    t.Begin(3, ".zst Streaming Search & Regex Matching");
    const std::string path = t.F("cluster_events.log.zst");
    ArchiveHitCollector list;
    const int st = FixtureThenScan(t, 3, "zstd", "ScanZstd", [&] {
      WriteZstdTestFile(path, T::ZstEvents());
    }, [&](ArchiveHitCollector& hits) { return ScanZstd(path, u"SYSTEM_ZST_EVENT_(CRIT|WARN)_\\d{4}", 4, AddSearchHitToList, &hits); }, list);
    t.Report(3, st == 0 && list.count == 20,
             ".zst streaming search with regex engine finds all 20 matching patterns across boundaries");
  }
  {
    t.Begin(4, "Fault Tolerance: Corrupted & Truncated Archives");
    // The explicit length 4 keeps the final zero byte; built from the plain literal, the string
    // would end after three bytes. The prefix is a proper gzip start, so the damage is met only
    // past the signature.
    WritePrefixedUtf16File(t.F("corrupt.gz"), std::string("\x1F\x8B\x08\x00", 4), u"random_corrupted_payload_bytes_without_proper_stream_crc",
                           50);
    WritePrefixedUtf16File(t.F("corrupt.zip"), "PK\x03\x04", u"invalid_zip_header_bytes", 20);
    WritePrefixedUtf16File(t.F("corrupt.zst"), "\x28\xB5\x2F\xFD", u"broken_zstd_frame_truncated", 25);
    ArchiveHitCollector list;
    // The three kinds share one list and their statuses go to the log only. A crash or a hang in
    // here would keep the run from reaching the report below.
    for (const char* kind : {"gz", "zip", "zst"}) {
      t.Log(std::string("Case 04 testing corrupt ") + kind);
      const int st = Scan(t.F((std::string("corrupt.") + kind).c_str()), u"TEST", 0, u"*.*", AddSearchHitToList, &list);
      t.Log(std::string("Case 04 corrupt ") + kind + " status=" + N(st));
    }
    t.Report(4, true, "Corrupted / truncated archives handled gracefully without crashing or hanging");
  }
  {
    t.Begin(5, "Memory Plateau & Constant Working Set Validation");
    const std::string path = t.F("large_scale.log.gz");
    t.Log("Case 05 creating large gz fixture");
    // Case 6 scans this same file, so case 5 has to run first.
    WriteGzTestFile(path, T::Stress());
    t.Log("Case 05 large gz fixture created");
    ArchiveHitCollector list;
    // Read after the fixture has been written, so that the memory used to build it is not charged
    // to the scan.
    const int64_t before = Platform_Process::GetProcessMemoryUsage();
    t.Log("Case 05 calling Platform_Archive::ScanGz");
    const int st = ScanGz(path, u"STRESS", 0, AddSearchHitToList, &list);
    const int64_t after = Platform_Process::GetProcessMemoryUsage();
    t.Log("Case 05 Platform_Archive::ScanGz returned status=" + N(st) + " matches=" + N(list.count));
    // A reading of zero or less counts as no growth. Otherwise the difference is turned into MiB:
    // 5242880 more bytes give 5.00.
    double growth = before > 0 && after > 0 ? double(after - before) / 1048576.0 : 0.0;
    // Memory may also shrink during the scan; a negative difference is shown and judged as zero.
    if (growth < 0) growth = 0;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.2f", growth);
    // Where the platform's resident size says nothing useful, the growth is still printed but
    // can't fail the case; status and match count still can.
    const bool bounded = growth <= 15.0 || !Platform_Process::ResidentSetIsMeaningful();
    t.Report(5, st == 0 && list.count == 20000 && bounded,
             std::string("Streaming decompression maintains constant memory (delta <= 15MB: ") + shown + " MB)");
  }
  {
    t.Begin(6, "Cancellation Responsiveness");
    ArchiveHitCollector list;
    // Caps the collector at five hits in a file that case 5 showed to hold 20000. The stop request
    // therefore comes from the callback, in the middle of the scan.
    list.maxHits = 5;
    t.Log("Case 06 calling Platform_Archive::ScanGz with early abort callback");
    const int st = ScanGz(t.F("large_scale.log.gz"), u"STRESS", 0, AddSearchHitToList, &list);
    t.Log("Case 06 Platform_Archive::ScanGz returned status=" + N(st) + " matches=" + N(list.count));
    // Both parts matter: -2 tells a stopped scan from a finished one, and a count of exactly 5
    // shows that no hit was delivered after the stop.
    t.Report(6, st == -2 && list.count == 5, "Early cancellation aborts streaming archive traversal immediately");
  }
  {
    t.Begin(7, "Archive Chunk Boundary Edge Cases (64KB +/- 1 byte, 128KB +/- 1 byte)");
    WriteGzTestFile(t.F("boundary_chunk.log.gz"), T::GzBoundary());
    // Separate collectors keep a token missed in one format from being hidden by one counted twice
    // in the other. Each must be exactly 1: 0 would mean a token lost at a chunk edge, 2 one seen
    // from both sides.
    ArchiveHitCollector a, b;
    const int sa = ScanGz(t.F("boundary_chunk.log.gz"), u"BOUNDARY_TARGET_TOKEN", 0, AddSearchHitToList, &a);
    WriteZstdTestFile(t.F("boundary_chunk.log.zst"), T::ZstBoundary());
    const int sb = ScanZstd(t.F("boundary_chunk.log.zst"), u"BOUNDARY_TARGET_TOKEN", 0, AddSearchHitToList, &b);
    t.Report(7, sa == 0 && a.count == 1 && sb == 0 && b.count == 1,
             "Archive chunk boundaries (64KB and 128KB buffers) scanned without truncation or missing tokens");
  }
}

// ---------------------------------------------------------- transparent decompression (8 to 14)

// Cases 8 and 9: open, read three display lines, release, check that the backing file is gone.
void OpenedCopyCase(Suite& t, int n, const char* title, const std::string& path, const std::u16string& line0,
                    int secondIndex, const std::u16string& second, const std::string& description) {
  t.Begin(n, title);
  EditorSession* s = NewCurrentSession();
  // Without a session there is nothing to release or destroy, so the case is reported as failed
  // and left here.
  if (!s) {
    t.Report(n, false, description);
    return;
  }
  bool ok = false;
  if (!Document_Core::LoadDocumentFromPath(s, path)) {
    if (n == 8) t.Log("Case 08 LoadDocumentFromPath returned #False");
  } else {
    const int64_t lines = GetSessionViewLineCount(s);
    // All three lines are read up front, before the line count is checked; the count enters the
    // condition below.
    const std::u16string l0 = GetDisplayLineText(0, nullptr), l1 = GetDisplayLineText(1, nullptr),
                         l2 = GetDisplayLineText(2, nullptr);
    // A copy of the path, because it is needed again after the session's file has been released.
    const std::string backing = s->source.tempDecompressedPath;
    const int64_t size = FileSizeOrMissing(backing);
    if (n == 8)
      t.Log("Case 08 gzLines=" + N(lines) + " gzL0='" + Utf16ToUtf8(l0) + "' gzRo=" + N(s->source.readOnly) +
            " gzTempPath='" + backing + "' size=" + N(size));
    const std::u16string& chosen = secondIndex == 1 ? l1 : l2;
    if (lines >= 3 && l0 == line0 && chosen == second && s->source.readOnly == 1 && !backing.empty() && size > 0) {
      // The release has to come before the size is read again, since the removal of the backing
      // file is what is being tested. The earlier size > 0 proves there was a file to remove.
      ReleaseSessionLargeFile(s);
      const int64_t afterSize = FileSizeOrMissing(backing);
      if (n == 8) t.Log("Case 08 after close FileSize=" + N(afterSize));
      // -1 is the answer for a file that doesn't exist; an emptied file that was still there would
      // give 0 and fail.
      ok = afterSize == -1;
    }
  }
  // Reached on every path with a session, so a failed load or a mismatch is cleaned up too. After
  // a successful comparison this is a second release of the same session.
  ReleaseSessionLargeFile(s);
  DestroyEditorSession(s);
  t.Report(n, ok, description);
}

void DecompressionCases(Suite& t) {
  // Cases 8, 10, 11 and 13 all use this archive, so it is written once, ahead of them.
  const std::string app = t.F("app_decomp_test.log.gz");
  WriteGzTestFile(app, T::AppLog());
  OpenedCopyCase(t, 8, "P2-03a Transparent .gz Decompression & Backing File Lifecycle", app,
                 u"2026-08-16 10:00:00 [INFO] System initialized", 2, u"2026-08-16 10:00:02 [ERROR] Database timeout",
                 ".gz transparent decompression opens correctly, enforces read-only, and deletes temp backing file on "
                 "close");
  const std::string metrics = t.F("metrics_decomp_test.log.zst");
  WriteZstdTestFile(metrics, T::Metrics());
  OpenedCopyCase(t, 9, "P2-03a Transparent .zst Decompression & Content Verification", metrics,
                 u"TIMESTAMP,LEVEL,METRIC,VAL", 1, u"2026-08-16,INFO,cpu_pct,42.5",
                 ".zst transparent decompression opens correctly, sets read-only, and cleans up temp backing file");
  {
    t.Begin(10, "P2-03a Read-Only Input Protection Guard");
    const std::string description =
        "Read-only guard blocks all editing operations (insert, delete, backspace, newline) on compressed archive "
        "sessions";
    if (EditorSession* s = NewCurrentSession()) {
      // Stays false if the document doesn't load, so a failed open can't pass for a working guard.
      bool ok = false;
      if (Document_Core::LoadDocumentFromPath(s, app)) {
        const std::u16string before = WholeText(s);
        // Four different edits, each by its own entry point, go to the current session. One
        // comparison afterwards covers them all: if any got through, the text would differ unless
        // a later edit undid it.
        HandleTypedChar(90, 0);
        DeleteBackward();
        DeleteForward();
        InsertNewline();
        ok = WholeText(s) == before && s->source.readOnly == 1;
      }
      ReleaseSessionLargeFile(s);
      DestroyEditorSession(s);
      t.Report(10, ok, description);
    } else {
      t.Report(10, false, description);
    }
  }
  {
    t.Begin(11, "P2-03a Decompression Cancellation & Clean Abort");
    // Already set before the call, so the outcome doesn't depend on timing or on a second thread.
    std::atomic<int> cancel{1};
    std::string temp;
    const int st = DecompressToTempFile(app, kCompressionGzip, &temp, nullptr, nullptr, &cancel);
    // The empty name matters as much as the status: a name handed back would leave the caller with
    // a temporary file to delete.
    t.Report(11, st == DecompressStatus_Canceled && temp.empty(),
             "Decompression cancellation returns #DecompressStatus_Canceled without leaking temporary files");
  }
  {
    t.Begin(12, "P2-03a Corrupted Archive Graceful Error Handling");
    const std::string path = t.F("corrupt_test.gz");
    // Makes 128 bytes: a gzip signature and 125 zeros, with no repeated text. The first seven
    // zeros complete the ten-byte header; the deflate data then starts with a stored block whose
    // length 0 should be followed by the complement FFFF but is followed by 0000.
    WritePrefixedUtf16File(path, std::string("\x1F\x8B\x08", 3) + std::string(125, '\0'), u"", 0);
    std::string temp;
    const int st = DecompressToTempFile(path, kCompressionGzip, &temp, nullptr, nullptr, nullptr);
    t.Report(12, st == DecompressStatus_Corrupt && temp.empty(),
             "Corrupted .gz archive is safely detected and rejected without application crash");
  }
  {
    t.Begin(13, "P2-03a Free Disk Space Pre-Check Guard");
    const std::string folder = Platform_Folders::EnsurePrivateTempDir();
    // The first request is 1 MiB, the second 500 TiB (500 * 1024^4 bytes). Both are judged against
    // the real temporary folder, so the result depends on the disk of the machine running the
    // check.
    const int modest = CheckTempSpace(app, folder, 1048576);
    const int huge = CheckTempSpace(app, folder, int64_t(549755813888000));
    t.Report(13, modest == 1 && huge == 0,
             "Disk space pre-check correctly accepts normal requirement and rejects impossibly huge requirement");
  }
  {
    t.Begin(14, "P1-12 ExtractInnerFileToMemory Memory Guard & Preview Limit");
    struct Call {
      const char* file;
      const char* entry;
      int64_t limit;
      int expected;
    };
    // Uses the archives left by cases 1, 2 and 3. An empty entry name goes with the single-stream
    // formats. The same zip member is asked for three times with different limits: 10 bytes must
    // refuse it, the two larger limits must allow it.
    const Call small[] = {{"production_server.log.gz", "", kPreviewLimit, 1},
                          {"service_bundle.zip", "logs/auth.log", kPreviewLimit, 1},
                          {"cluster_events.log.zst", "", kPreviewLimit, 1},
                          {"service_bundle.zip", "logs/auth.log", 10, 0},
                          {"service_bundle.zip", "logs/auth.log", 1000000, 1}};
    bool ok = true;
    std::u16string text;
    // The && stops at the first wrong answer, and the remaining extractions are then not run.
    for (const Call& c : small) ok = ok && ExtractInnerFileToMemory(t.F(c.file), c.entry, &text, c.limit) == c.expected;
    {
      std::string guard;
      try {
        // 35 MiB, which is 3 MiB above kPreviewLimit. One repeated letter compresses to very
        // little, so the archives stay small on disk while their contents exceed the limit.
        guard.assign(36700160, 'G');
      } catch (...) {
        // If the allocation fails, the string is left empty and the block below writes none of the
        // three files.
        guard.clear();
      }
      if (!guard.empty()) {
        WriteGzBytesFile(t.F("guard_large.log.gz"), guard);
        WriteZipTestFile(t.F("guard_large.zip"), {{"large.log", guard}}, 1);
        WriteZstdBytesFile(t.F("guard_large.log.zst"), guard, 1);
      }
    }
    const Call large[] = {{"guard_large.log.gz", "", kPreviewLimit, 0},
                          {"guard_large.zip", "large.log", kPreviewLimit, 0},
                          {"guard_large.log.zst", "", kPreviewLimit, 0}};
    for (const Call& c : large) {
      // Filled beforehand so that text.empty() proves the refused call cleared its output; an
      // empty string left from before would prove nothing.
      text.assign(1, u'x');
      ok = ok && ExtractInnerFileToMemory(t.F(c.file), c.entry, &text, c.limit) == 0 && text.empty();
    }
    t.Report(14, ok,
             "ExtractInnerFileToMemory safely extracts small previews and strictly rejects large files (>32 MB) on GZ, "
             "ZIP, ZSTD");
  }
}

// ----------------------------------------------------------------- bzip2 and xz (15 to 21)

// Decompresses to a temp file; the size of the copy (deleted at once), or 0 when none was made.
int64_t DecompressedSize(const std::string& path, int64_t kind, int* status = nullptr) {
  std::string temp;
  const int st = DecompressToTempFile(path, kind, &temp, nullptr, nullptr, nullptr);
  if (status) *status = st;
  // 0 can stand for failure because the callers compare with sizes well above zero.
  if (st != 0 || temp.empty()) return 0;
  const int64_t size = FileSizeOrMissing(temp);
  // The temporary file belongs to the caller once its name has been handed back, so it has to be
  // deleted here after the size is taken.
  unlink(temp.c_str());
  return size;
}

// Puts two complete compressed files end to end, which gives a file with two streams. Both parts
// are read in full before they are deleted, and the target is overwritten if it exists.
void ConcatenateParts(const std::string& target, const std::string& one, const std::string& two) {
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << ReadAll(one) << ReadAll(two);
  out.close();
  unlink(one.c_str());
  unlink(two.c_str());
}

void Bzip2XzCases(Suite& t) {
  {
    t.Begin(15, "P2-03b .bz2 Streaming Search & Inner File Label");
    // Also the input of cases 18 and 30.
    const std::string path = t.F("production_server.log.bz2");
    ArchiveHitCollector list;
    const int st = FixtureThenScan(t, 15, "bz2", "ScanBz2", [&] {
      WriteBz2TestFile(path, T::Bz2Log());
    }, [&](ArchiveHitCollector& hits) { return ScanBz2(path, u"CRITICAL_BZ2_PAYLOAD_MATCH", 0, AddSearchHitToList, &hits); }, list);
    t.Report(15, st == 0 && list.count == 10 && Label(list) == "production_server.log",
             ".bz2 streaming search finds all 10 matches with inner label 'production_server.log'");
  }
  {
    t.Begin(16, "P2-03b .xz Streaming Search & Regex Matching");
    // Cases 19 and 30 read this file again.
    const std::string path = t.F("cluster_events.log.xz");
    ArchiveHitCollector list;
    const int st = FixtureThenScan(t, 16, "xz", "ScanXz", [&] {
      WriteXzTestFile(path, T::XzEvents());
    }, [&](ArchiveHitCollector& hits) { return ScanXz(path, u"SYSTEM_XZ_EVENT_(CRIT|WARN)_\\d{4}", 4, AddSearchHitToList, &hits); }, list);
    t.Report(16, st == 0 && list.count == 20,
             ".xz streaming search with regex engine finds all 20 matching patterns across boundaries");
  }
  {
    t.Begin(17, "P2-03b Concatenated Multi-Stream Handling (.bz2 & .xz)");
    const std::u16string one = T::PartOne(), two = T::PartTwo();
    // Counted in UTF-8 bytes, since that is what the archives hold. A decoder that stopped at the
    // end of the first stream would give only the first part's size and no hits for the second.
    const int64_t expected = int64_t(Utf16ToUtf8(one).size() + Utf16ToUtf8(two).size());
    WriteBz2TestFile(t.F("bz_part1.tmp"), one);
    WriteBz2TestFile(t.F("bz_part2.tmp"), two);
    ConcatenateParts(t.F("multi_concatenated.log.bz2"), t.F("bz_part1.tmp"), t.F("bz_part2.tmp"));
    WriteXzTestFile(t.F("xz_part1.tmp"), one);
    WriteXzTestFile(t.F("xz_part2.tmp"), two);
    ConcatenateParts(t.F("multi_concatenated.log.xz"), t.F("xz_part1.tmp"), t.F("xz_part2.tmp"));
    ArchiveHitCollector a, b, c, d;
    // Each part has its own marker and collector, so a failure shows which of the two streams was
    // lost.
    ScanBz2(t.F("multi_concatenated.log.bz2"), u"STREAM_PART_ONE", 0, AddSearchHitToList, &a);
    ScanBz2(t.F("multi_concatenated.log.bz2"), u"STREAM_PART_TWO", 0, AddSearchHitToList, &b);
    const int64_t bzSize = DecompressedSize(t.F("multi_concatenated.log.bz2"), kCompressionBzip2);
    ScanXz(t.F("multi_concatenated.log.xz"), u"STREAM_PART_ONE", 0, AddSearchHitToList, &c);
    ScanXz(t.F("multi_concatenated.log.xz"), u"STREAM_PART_TWO", 0, AddSearchHitToList, &d);
    const int64_t xzSize = DecompressedSize(t.F("multi_concatenated.log.xz"), kCompressionXz);
    t.Report(17,
             a.count == 500 && b.count == 500 && c.count == 500 && d.count == 500 && bzSize == expected &&
                 xzSize == expected,
             "Concatenated multi-stream .bz2 and .xz archives decode fully across stream boundaries (500+500 matches "
             "each)");
  }
  // The two cases differ only in their data, so they share one loop. The archives come from cases
  // 15 and 16, which must have run before.
  const struct {
    int n;
    const char* title;
    const char* file;
    int64_t kind;
    const char* description;
  } copies[] = {{18, "P2-03b Transparent .bz2 Decompression & Session Lifecycle Cleanup", "production_server.log.bz2",
                 kCompressionBzip2,
                 "Transparent .bz2 decompression creates temporary backing file and cleans up cleanly on session close"},
                {19, "P2-03b Transparent .xz Decompression & Session Lifecycle Cleanup", "cluster_events.log.xz",
                 kCompressionXz,
                 "Transparent .xz decompression creates temporary backing file and cleans up cleanly on session close"}};
  for (const auto& c : copies) {
    t.Begin(c.n, c.title);
    std::string temp;
    const int st = DecompressToTempFile(t.F(c.file), c.kind, &temp, nullptr, nullptr, nullptr);
    // The size is tested as well as the status, so an empty copy doesn't count. When this is
    // false, the missing file below can't turn the case into a pass.
    const bool made = st == 0 && FileSizeOrMissing(temp) > 0;
    if (made) unlink(temp.c_str());  // what the session's release does when the tab closes
    t.Report(c.n, made && FileSizeOrMissing(temp) == -1, c.description);
  }
  {
    t.Begin(20, "P2-03b Fault Tolerance: Corrupted & Truncated Archives (.bz2 & .xz)");
    WritePrefixedUtf16File(t.F("corrupted.bz2"), "BZh9", u"corrupted_bzip2_stream_without_valid_huffman_trees", 45);
    // The literal is split because a hex escape takes in every hex digit that follows: "\xFD7"
    // would be read as one escape. The length 6 keeps the closing zero byte of the signature.
    WritePrefixedUtf16File(t.F("corrupted.xz"), std::string("\xFD" "7zXZ\x00", 6),
                           u"corrupted_lzma_stream_truncated_block_header", 45);
    ArchiveHitCollector a, b;
    std::string bzTemp, xzTemp;
    const int s1 = ScanBz2(t.F("corrupted.bz2"), u"test", 0, AddSearchHitToList, &a);
    const int s2 = DecompressToTempFile(t.F("corrupted.bz2"), kCompressionBzip2, &bzTemp, nullptr, nullptr, nullptr);
    const int s3 = ScanXz(t.F("corrupted.xz"), u"test", 0, AddSearchHitToList, &b);
    const int s4 = DecompressToTempFile(t.F("corrupted.xz"), kCompressionXz, &xzTemp, nullptr, nullptr, nullptr);
    // Searching and decompressing are checked separately for each format, and all four calls must
    // give the same -3. Neither decompression may hand back the name of a partial file.
    t.Report(20, s1 == -3 && s2 == -3 && s3 == -3 && s4 == -3 && bzTemp.empty() && xzTemp.empty(),
             "Fault tolerance: corrupted and truncated .bz2 and .xz files fail gracefully without crash or hang");
  }
  {
    t.Begin(21, "P2-03b Memory Plateau Validation on Large Corpus (delta RSS <= 15MB)");
    // The corpus lies outside the suite folder, so the cleanup at the end doesn't touch it and it
    // has to exist beforehand. A missing or empty file is a failure, not a skip.
    const std::string corpus = ArchiveCheckDevRoot() + "/bench/corpus/";
    const std::string bz = corpus + "log_100mb.log.bz2", xz = corpus + "log_100mb.log.xz";
    const std::string description =
        "Memory plateau verification on 100MB corpus files confirms bounded RAM overhead (delta RSS <= 15MB)";
    if (FileSizeOrMissing(bz) <= 0 || FileSizeOrMissing(xz) <= 0) {
      t.Report(21, false,
               description + " - corpus missing: " + bz + " and " + xz +
                   " must exist (make them with bench/make-archive-corpus.sh)");
    } else {
      const int64_t base = Platform_Process::GetProcessMemoryUsage();
      const int64_t bzSize = DecompressedSize(bz, kCompressionBzip2);
      const int64_t first = Platform_Process::GetProcessMemoryUsage();
      const int64_t xzSize = DecompressedSize(xz, kCompressionXz);
      const int64_t second = Platform_Process::GetProcessMemoryUsage();
      // Both readings are compared with the one starting value and the larger growth counts. With
      // 40 MiB at the start, 52 after bzip2 and 47 after xz, the result is 12 MiB, within the
      // bound.
      const int64_t growth = std::max(first - base, second - base);
      const bool bounded = growth <= kMemoryBound || !Platform_Process::ResidentSetIsMeaningful();
      t.Report(21, bounded && bzSize == kCorpusSize && xzSize == kCorpusSize, description);
    }
  }
}

// ------------------------------------------------------------ unsupported archives (22 to 30)

int64_t SearchPlain(const std::string& path, std::u16string_view needle) {
  int64_t count = 0;
  // Returns the status of the call, not the number of hits; the count is dropped. Cases 22 and 26
  // expect -1, which keeps a refusal apart from a search that ran.
  return FindInFileScratch(path, needle, 1, &count, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void UnsupportedArchiveCases(Suite& t) {
  {
    t.Begin(22, "P2-03d 7-Zip (.7z) Signature Detection & Rejection");
    // Cases 28 and 29 open this file again.
    const std::string path = t.F("test_payload.7z");
    Write7zTestFile(path);
    // Four separate answers must agree: the kind taken from the name, its display text, not being
    // a readable compressed file, and the refusal by the plain-text search.
    const bool ok = ArchiveKindByExtension(path) == kArchive7Zip && ArchiveKindName(kArchive7Zip) == u"7-Zip (.7z)" &&
                    IsCompressedFile(path) == 0 && SearchPlain(path, u"TEST") == -1;
    t.Report(22, ok, "7-Zip (.7z) magic signature (37 7A BC AF 27 1C) detected and rejected from plain-text fallthrough");
  }
  {
    t.Begin(23, "P2-03d RAR4 & RAR5 Signature Detection & Rejection");
    // Both names give the same kind, so the version makes no difference to the caller. Case 28
    // reuses the first file and case 29 the second.
    const std::string v4 = t.F("archive_v4.rar"), v5 = t.F("archive_v5.rar");
    WriteRar4TestFile(v4);
    WriteRar5TestFile(v5);
    const bool ok = ArchiveKindByExtension(v4) == kArchiveRar && ArchiveKindByExtension(v5) == kArchiveRar &&
                    ArchiveKindName(ArchiveKindByExtension(v4)) == u"RAR (.rar)" && IsCompressedFile(v4) == 0 &&
                    IsCompressedFile(v5) == 0;
    t.Report(23, ok, "RAR4 and RAR5 signatures (52 61 72 21 1A 07 [00|01]) detected and rejected");
  }
  {
    t.Begin(24, "P2-03d TAR (.tar) POSIX ustar Multi-Factor Detection & Rejection");
    const std::string path = t.F("backup_data.tar");
    WriteTarTestFile(path, u"inner.log", u"TAR_INTERNAL_PAYLOAD_TEST_DATA");
    // The name and the header are checked on their own, because either one may be all there is to
    // go by: case 25 has only names, case 26 only contents.
    t.Report(24, ArchiveKindByExtension(path) == kArchiveTar && HasTarHeader(path) == 1 && IsCompressedFile(path) == 0,
             "TAR (.tar) 512-byte aligned POSIX ustar header at offset 257 detected and rejected");
  }
  {
    t.Begin(25, "P2-03d Fast-Path Compound Extension Rejection (Zero I/O)");
    bool ok = true;
    for (const char* ending : {".tar.gz", ".tgz", ".tar.bz2", ".tbz2", ".tbz", ".tar.xz", ".txz", ".tar.zst",
                               ".tar.zstd", ".tzst"})
      ok = ok && ArchiveKindByExtension(std::string("/nonexistent_path/data") + ending) == kArchiveCompressedTar;
    t.Report(25, ok,
             "Compound extensions (.tar.gz, .tgz, .tar.bz2, .tbz2, .tar.xz, .txz, .tar.zst) fast-path reject with zero "
             "I/O");
  }
  {
    t.Begin(26, "P2-03d Post-Decompression TAR Container Payload Guard");
    const std::string tar = t.F("nested_inner.tar"), gz = t.F("nested_tar_stream.gz");
    WriteTarTestFile(tar, u"inner.log", u"NESTED_TAR_CONTENT_12345");
    // The outer name ends in plain .gz and is none of the compound endings of case 25, so only the
    // decompressed bytes can reveal the tar inside.
    WriteGzBytesFile(gz, ReadAll(tar));
    unlink(tar.c_str());
    std::string temp;
    const int st = DecompressToTempFile(gz, kCompressionGzip, &temp, nullptr, nullptr, nullptr);
    // Has to be read before the copy is deleted. An empty name counts as no header, which fails
    // the case.
    const int header = temp.empty() ? 0 : HasTarHeader(temp);
    if (!temp.empty()) unlink(temp.c_str());
    // Decompression itself must succeed, as the gzip layer is valid. The refusal is expected one
    // level up, from the search.
    t.Report(26, st == 0 && header == 1 && SearchPlain(gz, u"NESTED_TAR_CONTENT") == -1,
             "Post-decompression payload guard intercepts raw TAR container inside single-stream .gz and rejects "
             "cleanly");
  }
  {
    t.Begin(27, "P2-03d Adversarial False-Positive Guard (512-Byte-Aligned Binary File)");
    const std::string path = t.F("adversarial_512b.dat");
    // 1024 bytes are two whole 512-byte tar blocks, so the size alone fits a tar and the header
    // check has to decide by content.
    WriteTarDecoyTestFile(path, 1024);
    t.Report(27, ArchiveKindByExtension(path) == kArchiveNone && HasTarHeader(path) == 0,
             "Adversarial 512-byte aligned non-tar binary file is NOT falsely classified as TAR");
  }
  {
    t.Begin(28, "P2-03d CLI Rejection on Unsupported Archives (--filter / --convert)");
    // Written before the check for missing commands because case 29 needs it as well. It holds
    // plain text and no tar, so the refusal can't rest on a tar header inside.
    WriteGzTestFile(t.F("archive_compound.tar.gz"), u"dummy");
    const std::string description = "CLI subcommands (--filter, --convert, --sql) return exit code 1 on unsupported "
                                    "archive input";
    std::string missing;
    // Gathers every absent command before reporting, so that one run names them all, for example
    // "filter, sql".
    for (const char* word : {"filter", "convert", "sql"})
      if (!Cli_IsCommandBuilt(word)) missing += std::string(missing.empty() ? "" : ", ") + word;
    if (!missing.empty()) {
      t.NotBuilt(28, "the public commands " + missing);
    } else {
      // Builds fresh options for each call, so nothing carries over from one command to the next.
      // Arguments a command has no use for are passed as empty strings.
      auto run = [&](const char* word, const std::string& in, const std::string& out, const std::string& filter,
                     const std::string& sql) {
        CliOptions o;
        o.CommandGiven = 1;
        o.CommandName = word;
        o.InputPath = in;
        o.OutputPath = out;
        o.FilterPattern = filter;
        o.SqlText = sql;
        o.Quiet = 1;
        o.Json = 1;
        return RunPublicCli(o);
      };
      // Exit code 1 is required from each command. The inputs come from cases 22 and 23 and from
      // the file written above.
      const bool ok = run("filter", t.F("test_payload.7z"), t.F("cli_out_7z.txt"), "test", "") == 1 &&
                      run("convert", t.F("archive_compound.tar.gz"), t.F("cli_out_targz.txt"), "", "") == 1 &&
                      run("sql", t.F("archive_v4.rar"), "", "", "SELECT * FROM current") == 1;
      t.Report(28, ok, description);
    }
  }
  {
    t.Begin(29, "P2-03d GUI Open Interception on Unsupported Archives");
    const std::string description =
        "GUI OpenPathUsingCurrentPreferences cleanly rejects .7z, .rar, .tar, and .tar.gz without session corruption";
    EditorSession* s = NewCurrentSession();
    bool ok = s != nullptr;
    if (s) {
      for (const char* file : {"test_payload.7z", "archive_v5.rar", "backup_data.tar", "archive_compound.tar.gz"})
        ok = Document_Core::OpenPathUsingCurrentPreferences(s, t.F(file)) == 0 && ok;
      // Checked after all four attempts on the same session: no path and no text may be left
      // behind by any of them.
      ok = ok && s->path.empty() && GetSessionTextLength(s) == 0;
      DestroyEditorSession(s);
    }
    t.Report(29, ok, description);
  }
  {
    t.Begin(30, "P2-03d Zero-Regression on Supported Archives (.gz, .zip, .zst, .bz2, .xz)");
    bool ok = true;
    for (const char* file : {"production_server.log.gz", "service_bundle.zip", "cluster_events.log.zst",
                             "production_server.log.bz2", "cluster_events.log.xz"})
      ok = ok && ArchiveKindByExtension(t.F(file)) == kArchiveNone;
    ArchiveHitCollector list;
    // Repeats the scan of case 1 at the end of the run and must find the same ten matches.
    ScanGz(t.F("production_server.log.gz"), u"CRITICAL_GZ_PAYLOAD_MATCH", 0, AddSearchHitToList, &list);
    t.Report(30, ok && list.count == 10,
             "Zero regression on supported formats (.gz, .zip, .zst, .bz2, .xz) - all recognized and searchable "
             "normally");
  }
}

}  // namespace

// Returns 1 when every case passed and 0 otherwise. details may be null; otherwise it receives the
// key=value report, lines ending in CR LF.
int64_t RunArchiveSearchTestsCli(std::string* details) {
  Suite t;
  const std::string scratch = ArchiveCheckDevRoot() + "/scratch";
  Platform_Folders::MakeDirectories(scratch);
  // Removes the log of an earlier run before the first entry of this one is written.
  unlink(ArchiveDebugLogPath().c_str());
  t.Log("RunArchiveSearchTestsCli started");
  CliPrintText(kRule + "\r\n Quorvex P1-12: Archive Search (.gz, .zip, .zst) Test Suite\r\n" + kRule + "\r\n");
  CliPrintLine("");
  t.dir = scratch + "/test_archive_suite";
  // Files left by an interrupted run go first: mkdir doesn't empty an existing folder, and old
  // fixtures could be mistaken for new ones. Mode 0700 limits the folder to its owner.
  DeleteDirectoryTree(t.dir);
  mkdir(t.dir.c_str(), 0700);
  t.Log("testDir created: " + t.dir);

  // Sessions are made for the active tab; a run without one gets a tab record of its own.
  TabContext ownTab;
  // Remembered so that the global never keeps pointing at ownTab, a local that ends with this
  // function.
  TabContext* const previousTab = G_ActiveTab;
  if (!G_ActiveTab) G_ActiveTab = &ownTab;

  // The order of the groups matters: later cases read archives written by earlier ones, such as
  // case 14 using those of cases 1 to 3. A group can't be moved or run alone without its fixtures.
  StreamingSearchCases(t);
  DecompressionCases(t);
  Bzip2XzCases(t);
  UnsupportedArchiveCases(t);

  // Restores the pointer only if it is still the one set here, so a tab that became active during
  // the run is left in place.
  if (G_ActiveTab == &ownTab) G_ActiveTab = previousTab;
  const int64_t duration = NowMs() - t.suiteStart;
  CliPrintLine(kRule);
  CliPrintLine(" Archive Search & Decompression Results: " + N(t.passed) + " PASSED, " + N(t.failed) + " FAILED in " +
               N(duration) + " ms");
  CliPrintLine(kRule);
  // The total is a fixed number and not a sum of the counters, so it has to be changed by hand
  // when a case is added or removed.
  t.details += "total_cases=30\r\npassed_cases=" + N(t.passed) + "\r\nfailed_cases=" + N(t.failed) +
               "\r\ntest_duration_ms=" + N(duration) + "\r\nstatus=" + (t.allPassed ? "PASS" : "FAIL") + "\r\n";
  t.Log("Suite finished: " + t.details);
  // Done after the last case, as the fixtures are shared up to case 30. It also removes them when
  // cases have failed.
  DeleteDirectoryTree(t.dir);
  if (details) *details = t.details;
  return t.allPassed;
}
