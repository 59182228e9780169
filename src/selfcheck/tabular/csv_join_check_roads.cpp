// The CSV join self-check, cases 9 to 14: the result saved to disk, the file and prepared-lines
// roads, and an open tab's unsaved text read instead of the file (directly and on the worker).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/worker_events.h"
#include "core/files/document_writer.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/folders.h"
#include "selfcheck/core/editing_session_cases.h"
#include "selfcheck/tabular/csv_join_check_frame.h"
#include "shell/startup/background_cancel.h"
#include "shell/startup/session_registry.h"
#include "tabular/join/csv_join_job.h"
#include "tabular/join/csv_table_peek.h"
#include "tabular/join/temp_text_file.h"

namespace CsvJoinCheck {
namespace {

namespace DC = Document_Core;

std::string TempPath(const char* name) { return Platform_Folders::EnsurePrivateTempDir() + "/" + name; }

// Answers -1 when stat fails, so a failure detail can tell a file that is not there (size=-1) from
// an empty one (size=0).
int64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// Asks for the text alone and passes null for the other outputs. A nonzero answer counts as read.
bool ReadBack(const std::string& path, std::u16string& text) {
  return ReadFileTextWithEncoding(nullptr, path, 0, &text, nullptr, nullptr, nullptr) != 0;
}

bool EndsWith(const std::u16string& text, const char16_t* tail) {
  const std::u16string t(tail);
  // The length test has to come first: the sizes are unsigned, so a 3-unit text against the 7-unit
  // "shipped" would wrap 3 - 7 to a huge offset and compare would throw instead of answering
  // false.
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// A scratch session holding the join text as a CSV document to be saved as UTF-8 with CRLF.
void PrepareSaveSession(EditorSession& session, const std::u16string& text) {
  // The reset runs before anything is set, so the text, table mode, line ending and encoding given
  // below are what the save sees. The piece table filled here belongs to the caller, who has to
  // release it with DC::Free.
  ResetEditorSession(&session);
  DC::Reset(session.text);
  DC::InsertText(session.text, 0, text);
  session.text.lineEndingKind = kLineEndingCrLf;
  TableModeOf(&session).CsvTableMode = 1;
  // The session gets no path of its own; the target reaches SaveDocumentToPath as an argument
  // only.
  session.path.clear();
  session.encoding.saveEncoding = 1;
}

// Saves the session to a fresh file and checks its last cell; false with the detail set.
bool SaveKeepsTail(Case& c, EditorSession& session, const std::string& path, const char16_t* tail, size_t shown,
                   const std::string& saveFailure, const std::string& readFailure, const std::string& lostPrefix,
                   const char* sizeKey) {
  // Removes the file of an earlier run. That file would end in the same cell, so a save that
  // reported success without writing could otherwise pass on old content. The result is ignored
  // because a missing file is just as good.
  unlink(path.c_str());
  if (!c.Check(DC::SaveDocumentToPath(&session, path) != 0, saveFailure)) return false;
  std::u16string back;
  if (!c.Check(ReadBack(path, back), readFailure)) return false;
  // Only the end of the text is compared. The count in shown merely limits how much of the tail
  // appears in the detail, next to the size on disk.
  return c.Check(EndsWith(back, tail),
                 lostPrefix + "tail=[" + Tail(back, shown) + "] " + sizeKey + "=" + N(FileSize(path)));
}

void SaveLastCellCase(Suite& s) {
  Case c;
  DC::PieceTable store;
  EditorSession session;
  // Each flag is raised once its piece table has been filled, so the releases at the end touch
  // only what was used, whichever check failed on the way.
  bool storeUsed = false, sessionUsed = false;
  // Neither fixture ends in a line break, so "shipped" is the very last thing in the right file.
  // With both keys in column 0 the last joined row is Bob's, and its last cell is the one a save
  // cut short would damage first.
  if (Fixtures(s, c, "qv_join_l7.csv", u"id,name\n1,Alice\n2,Bob", "qv_join_r7.csv",
               u"id,status\n1,pending\n2,shipped", false) &&
      c.Check(Join(s, CsvJoin_Inner), NotOk(s.result))) {
    const std::u16string text = CsvJoinResultText(s.result);
    // Tests the join text before any save, so that a cell lost by the join is not blamed on the
    // writer.
    if (c.Check(EndsWith(text, u"shipped"), "join buffer already short: tail=[" + Tail(text, 10) + "]")) {
      DC::Reset(store);
      DC::InsertText(store, 0, text);
      storeUsed = true;
      const std::string a = TempPath("qv_join_save7.csv");
      std::u16string back;
      // First road: the piece table goes straight to the writer, with no session around it. The
      // checks are chained because each needs the one before: there is nothing to read back from a
      // failed write, and no tail to judge after a failed read.
      if (c.Check(WriteDocumentToFileWithEncoding(store, a, 1, -1) != 0, "save failed") &&
          c.Check(ReadBack(a, back), "read-back failed") &&
          c.Check(EndsWith(back, u"shipped"),
                  "saved file lost last char: tail=[" + Tail(back, 10) + "] size=" + N(FileSize(a)))) {
        // Second road: the same text goes through a whole session and SaveDocumentToPath, into a
        // file of its own so that neither road can read the other's output.
        PrepareSaveSession(session, text);
        sessionUsed = true;
        SaveKeepsTail(c, session, TempPath("qv_join_save7b.csv"), u"shipped", 10,
                      "SaveDocumentToPath failed (CSV writability?)", "read-back (full path) failed",
                      "full path lost last char: ", "size");
      }
    }
  }
  // The releases stand outside the nested checks, so a case that failed halfway still gives its
  // text back.
  if (sessionUsed) DC::Free(session.text);
  if (storeUsed) DC::Free(store);
  Report(s, "csv_join_save_last_cell_intact", c);
}

// The rows are uneven on purpose for the parser: a quoted comma in 107, an empty email in 109, a
// letter beyond ASCII in 106, and a last row with two of the four fields and a key that is no
// number. Customers 109, 110 and ABC have no order, so an inner join leaves them out.
const char16_t* const kCustomers =
    u"customer_id,name,email,region\n"
    u"101,Alice Johnson,alice@example.com,EU\n"
    u"102,Bob Smith,bob@example.com,NA\n"
    u"103,Carla Diaz,carla@example.com,EU\n"
    u"104,Dmitri Orlov,dmitri@example.com,EU\n"
    u"105,Elena Popova,elena@example.com,APAC\n"
    u"106,Frank M\u00fcller,frank@example.com,EU\n"
    u"107,\"Grace, Lee\",grace@example.com,NA\n"
    u"108,Hassan Ali,hassan@example.com,APAC\n"
    u"109,Igor Petrov,,EU\n"
    u"110,Julia King,julia@example.com,NA\n"
    u"ABC,Ghost Row";

// The key is the second column here, and "name" also occurs in the customers' table. Customer 102
// has three orders, and order 5011 names a customer who does not exist, so an inner join gives ten
// rows, 5001 to 5010. The last of them pairs 108 with 5010, hence the expected final cell
// "shipped".
const char16_t* const kOrders =
    u"order_id,customer_id,name,order_amount,status\n"
    u"5001,101,Alice J.,250.00,shipped\n"
    u"5002,102,Bob S.,75.50,shipped\n"
    u"5003,102,Bob S.,120.00,returned\n"
    u"5004,102,Robert Smith,40.00,shipped\n"
    u"5005,103,Carla D.,310.25,pending\n"
    u"5006,104,Dmitri O.,,pending\n"
    u"5007,105,\"Elena, P.\",60.00,shipped\n"
    u"5008,106,Frank M.,15.00,cancelled\n"
    u"5009,107,Grace L.,500.00,shipped\n"
    u"5010,108,Hassan A.,99.99,shipped\n"
    u"5011,999,Unknown Customer,10";

void UserDataSaveCase(Suite& s) {
  Case c;
  EditorSession session;
  bool sessionUsed = false;
  // Key columns count from zero: customer_id is column 0 on the left and column 1 on the right.
  if (Fixtures(s, c, "qv_join_cust.csv", kCustomers, "qv_join_ord.csv", kOrders, true) &&
      c.Check(Join(s, CsvJoin_Inner, 0, 1), "core not-ok (err=" + N(s.result.errorCode) + ")")) {
    const std::u16string text = CsvJoinResultText(s.result);
    if (c.Check(EndsWith(text, u"shipped"), "join buffer tail=[" + Tail(text, 12) + "]")) {
      PrepareSaveSession(session, text);
      sessionUsed = true;
      const std::string path = TempPath("qv_join_userdata.csv");
      std::u16string back;
      // The letter U+00FC is one UTF-16 unit but two bytes in UTF-8. A writer that took units for
      // bytes would come out one short for it and drop the final "d" of "shipped", which the tail
      // check catches. SaveKeepsTail keeps the text it read to itself, so the file is read again
      // to look for the letter.
      if (SaveKeepsTail(c, session, path, u"shipped", 12, "SaveDocumentToPath failed", "read-back failed",
                        "saved file lost last char (multibyte byte-count bug?): ", "bytes") &&
          ReadBack(path, back))
        c.Check(back.find(u"M\u00fcller") != std::u16string::npos, "multibyte U+00FC not preserved in saved file");
    }
  }
  if (sessionUsed) DC::Free(session.text);
  Report(s, "csv_join_userdata_save", c);
}

void RoadsAgreeCase(Suite& s) {
  Case c;
  if (Fixtures(s, c, "qv_join_fl_l.csv", u"id,name\n1,Alice\n2,Bob\n3,Carol", "qv_join_fl_r.csv",
               u"id,city\n1,NYC\n3,LA", false)) {
    CsvJoinLines left, right;
    // A negative answer means the load failed; zero or more is accepted.
    if (c.Check(CsvJoin_LoadRows(s.leftPath, left, -1) >= 0 && CsvJoin_LoadRows(s.rightPath, right, -1) >= 0,
                "CsvJoin_LoadRows failed")) {
      CsvJoinResult a, b;
      // Both roads get the same infos, key columns, join kind and row cap, so a difference can
      // only come from how the rows are supplied. Ids 1 and 3 match and Bob's row drops out, so
      // there is also an unmatched row to agree on.
      const int gotA = CsvBuildHashJoinFromLines(&s.left, 0, left, &s.right, 0, right, CsvJoin_Inner, &a, 0, nullptr,
                                                 kCsvJoinMaxRows);
      CsvBuildHashJoin(&s.left, 0, &s.right, 0, CsvJoin_Inner, &b, 0, nullptr, kCsvJoinMaxRows);
      // These checks are not chained: each runs whatever the one before gave, and a later failure
      // replaces the detail of an earlier one.
      c.Check(gotA && a.ok, "CsvBuildHashJoinFromLines returned not-ok");
      if (CsvJoinResultText(a) != CsvJoinResultText(b)) c.Check(false, "FromLines/Core result text mismatch");
      if (a.rowCount != b.rowCount) c.Check(false, "FromLines/Core row-count mismatch");
    }
  }
  Report(s, "csv_join_from_lines_matches_core", c);
}

void PreparedFromDiskCase(Suite& s) {
  Case c;
  CsvJoinJob job;
  // The paths are set by hand because the infos must land in the job, not in the suite where
  // Fixtures puts them. PeekBoth then fills job.left and job.right.
  s.leftPath = WriteTempTextFileWithBom("qv_join_pjl_l.csv", u"id,name\n1,Alice\n2,Bob");
  s.rightPath = WriteTempTextFileWithBom("qv_join_pjl_r.csv", u"id,city\n1,NYC\n2,LA");
  if (PeekBoth(s, c, job.left, job.right)) {
    // Every check here lets the later ones run: the last failure is the one reported.
    const auto note = [&](bool ok, const std::string& failure) {
      if (!ok) c.passed = false, c.detail = failure;
    };
    note(CsvJoin_PrepareJobLines(&job) != 0, "CsvJoin_PrepareJobLines failed");
    note(job.linesPrepared == 1, "LinesPrepared not set on success");
    // Each file has three lines but two are expected: the header must not be among the prepared
    // rows, or it would be joined as data.
    note(job.leftLines.size() == 2, "expected 2 left data rows, got " + N(int64_t(job.leftLines.size())));
    note(job.rightLines.size() == 2, "expected 2 right data rows, got " + N(int64_t(job.rightLines.size())));
    // Joins on this thread, from the lines the job holds, so this case covers the preparation
    // without a worker. The result's ok is looked at only after the join has returned.
    note(CsvBuildHashJoinFromLines(&job.left, 0, job.leftLines, &job.right, 0, job.rightLines, CsvJoin_Inner,
                                   &job.result, 0, nullptr, kCsvJoinMaxRows) &&
             job.result.ok,
         "join over prepared lines failed");
    // "NYC" occurs in the right file only, so finding it shows that the right table's columns
    // reached the output.
    note(Contains(Text(job.result), "NYC"), "missing expected join output");
  }
  Report(s, "csv_join_prepare_job_lines_disk", c);
}

// A new active session holding `text` unsaved, under the path of a fixture; null when none.
EditorSession* LiveSession(const std::string& path, const char16_t* text) {
  TabContext* tab = EnsureCheckTabContext();  // before the main window there is no tab record yet
  EditorSession* session = SessionManager::NewSession(tab);
  // Leaves before anything is set; callers report the null as a failure and may still hand it to
  // DropLiveSession.
  if (!session) return nullptr;
  SessionManager::ActivateSession(tab, session);
  DC::Reset(session->text);
  DC::InsertText(session->text, 0, text);
  // The path equals that of the fixture on disk. This is what lets a peek at that path come upon
  // the open tab instead of the file.
  session->path = path;
  TableModeOf(session).CsvTableMode = 1;
  TableModeOf(session).CsvDelimiter.assign(1, u',');
  return session;
}

// The scratch session goes again, so that later runs do not find its path open.
void DropLiveSession(EditorSession* session) {
  if (!session) return;
  DC::Free(session->text);
  session->path.clear();
}

void PreparedFromTabCase(Suite& s) {
  Case c;
  // The file and the tab hold different names under the same key 1, so the name found in a
  // prepared line tells which of the two was read.
  s.leftPath = WriteTempTextFileWithBom("qv_join_live_l.csv", u"id,name\n1,StaleDiskAlice");
  s.rightPath = WriteTempTextFileWithBom("qv_join_live_r.csv", u"id,city\n1,NYC");
  EditorSession* session = LiveSession(s.leftPath, u"id,name\n1,LiveUnsavedAlice");
  if (!session) {
    c.Check(false, "CreateEditorSession failed");
  } else {
    CsvJoinJob job;
    if (PeekBoth(s, c, job.left, job.right)) {
      const auto note = [&](bool ok, const std::string& failure) {
        if (!ok) c.passed = false, c.detail = failure;
      };
      // Only the left table is open in a tab; the right one has to come from disk, so its source
      // is not tested here.
      note(job.left.fromOpenTab == 1, "expected left schema to be sourced from the open session");
      note(CsvJoin_PrepareJobLines(&job) != 0, "CsvJoin_PrepareJobLines failed");
      note(job.leftLines.size() == 1, "expected 1 left line, got " + N(int64_t(job.leftLines.size())));
      // An empty list must not be indexed. It gives an empty line instead, which then fails the
      // check for the live name.
      const std::string line = job.leftLines.empty() ? std::string() : std::string(job.leftLines[0]);
      c.Check(Contains(line, "LiveUnsavedAlice"), "prepared lines did not reflect live session content: [" + line + "]") &&
          c.Check(!Contains(line, "StaleDiskAlice"), "prepared lines leaked stale disk content");
    }
  }
  DropLiveSession(session);
  Report(s, "csv_join_prepare_job_lines_live_session", c);
}

void WorkerThreadCase(Suite& s) {
  Case c;
  s.leftPath = WriteTempTextFileWithBom("qv_join_wt_l.csv", u"id,name\n1,StaleDiskBob");
  s.rightPath = WriteTempTextFileWithBom("qv_join_wt_r.csv", u"id,city\n1,NYC");
  EditorSession* session = LiveSession(s.leftPath, u"id,name\n1,LiveUnsavedBob");
  if (!session) {
    c.Check(false, "CreateEditorSession failed");
  } else {
    CsvJoinJob job;  // its destructor waits for a worker that missed the guard
    // Preparing has to come before the start: it puts the tab's text into the job's lines on this
    // thread, so the worker can join those lines.
    if (PeekBoth(s, c, job.left, job.right) && c.Check(CsvJoin_PrepareJobLines(&job) != 0, "CsvJoin_PrepareJobLines failed") &&
        c.Check(CsvStartHashJoinThread(&job) != 0, "CsvStartHashJoinThread failed to start")) {
      bool done = false, failed = false;
      // The job's address marks its events, so one posted by another job is not taken for this
      // job's end.
      const intptr_t self = reinterpret_cast<intptr_t>(&job);
      // Each poll without a matching event sleeps at least 1 ms, so 20,000 polls give the worker
      // 20 seconds or more. An event that does not match has already left the queue and is
      // dropped.
      for (int poll = 0; poll < 20000 && !done && !failed; ++poll) {
        WorkerEvent e;
        if (TakePendingWorkerEvent(e) && e.data == self && (e.id == Event_CsvJoinDone || e.id == Event_CsvJoinFailed)) {
          (e.id == Event_CsvJoinDone ? done : failed) = true;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      EndBackgroundOp(job.token);
      // Covers two outcomes: canceled=1 means that the failed event came, canceled=0 that neither
      // event came in time. The cancel is requested before the job goes out of scope, because its
      // destructor waits for the worker.
      if (!done) {
        CancelBackgroundOperation();
        c.Check(false, "worker did not post Done within guard (canceled=" + N(failed ? 1 : 0) +
                           ") - possible deadlock regression");
      } else {
        // The result may be read only now: until the done event arrives, the worker can still be
        // writing to it.
        const std::string t = Text(job.result);
        c.Check(job.result.ok == 1, "worker join not-ok (err=" + N(job.result.errorCode) + ")") &&
            c.Check(Contains(t, "LiveUnsavedBob"), "worker result missing live session content") &&
            c.Check(!Contains(t, "StaleDiskBob"), "worker result leaked stale disk content");
      }
    }
  }
  // The job's scope has ended by this point, so its worker is finished before the session's text
  // is released.
  DropLiveSession(session);
  Report(s, "csv_join_worker_thread_uses_live_session", c);
}

}  // namespace

// The cases share the suite and overwrite its paths, so they must run one after another. Each
// writes its own fixtures first and reports once at its end even when its setup failed, so a
// failing case does not hold up the next.
void SaveAndRoadCases(Suite& s) {
  SaveLastCellCase(s);
  UserDataSaveCase(s);
  RoadsAgreeCase(s);
  PreparedFromDiskCase(s);
  PreparedFromTabCase(s);
  WorkerThreadCase(s);
}

}  // namespace CsvJoinCheck
