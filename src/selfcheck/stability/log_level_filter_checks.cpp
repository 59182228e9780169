// The log level and log filter group; see log_level_filter_checks.h.
#include "selfcheck/stability/log_level_filter_checks.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "logs/index/log_index_jobs.h"
#include "logs/index/log_index_publish.h"
#include "logs/index/log_scan_state.h"
#include "logs/levels/level_filter.h"
#include "logs/levels/level_lines.h"
#include "logs/index/log_level_index.h"
#include "logs/log_levels.h"
#include "shell/commands/command_states.h"
#include "shell/commands/command_table.h"
#include "view/editing/session_change_pass.h"
#include "view/paint/viewport_lines.h"
#include "view/rows/display_rows.h"
#include "logs/levels/session_log_levels.h"

namespace {

constexpr char16_t kLogText[] = u"INFO ok\n[WARN] threshold\nfatal crash";
// One byte above 8 MiB. Only the recorded size is set to this; the document keeps its three lines.
constexpr int64_t kLargeFileSize = 8388609;  // 8 MiB + 1
// Upper bound on hand-run job steps. With a sleep of at least 1 ms after each unfinished step, a
// job that never finishes is given up after no less than 2 seconds.
constexpr int kJobCalls = 2000;

using IndexPtr = std::shared_ptr<LogLevelIndex>;

// State shared by the steps. The saved fields are filled by Save and written back by Restore, so
// nothing that changes them may run before Save.
struct Group {
  Group(StabilityGroupRun& r, EditorSession* session) : run(r), s(session) {}
  StabilityGroupRun& run;
  EditorSession* s;
  IndexPtr savedIndex;
  int64_t savedGeneration = 0, savedCommand = 90, savedSize = -1, savedKind = 0;
  int savedEnabled = 0;
  IndexPtr recordC;

  SessionLogLevels& L() { return SessionLogLevelsOf(s); }
  void Expect(bool ok, const std::string& text) {
    if (!ok) run.Fail(text);
  }
  // The size is tested first, so an empty list gives false instead of reading element 0.
  bool ShowsExactly(int64_t line) { return L().levelFilterLines.size() == 1 && L().levelFilterLines[0] == line; }
  // The line starts at -1 and the call must also report success, so a lookup that finds no row
  // cannot pass for a match.
  bool RowZeroIs(int64_t want) {
    int64_t line = -1, start = 0, length = 0, continuation = 0;
    return GetVisualRowInfo(s, 0, &line, &start, &length, &continuation, 0) && line == want;
  }
  // Swaps the published index under the index lock; null unpublishes. It does not call
  // FreeLevelIndex on the index it replaces, so a step that built one drops or frees it
  // separately.
  void Publish(const IndexPtr& index) {
    auto lock = LockLogIndex(s);
    L().levelIndex = index;
  }
  // Unpublishes what is published, freeing it unless it is one the group keeps.
  void DropPublished() {
    // The pointer is moved out under the lock and freed after the lock is released, so the session
    // no longer refers to the index when its contents go.
    IndexPtr current;
    {
      auto lock = LockLogIndex(s);
      current = std::move(L().levelIndex);
    }
    // A use count of 1 means this local is the last owner. An index that someone else still holds
    // is only unpublished, and recordC and savedIndex are spared because later steps publish them
    // again.
    if (current && current != recordC && current != savedIndex && current.use_count() == 1)
      FreeLevelIndex(current.get());
  }
  IndexPtr Record(int64_t generation, std::vector<int64_t> errors, std::vector<uint8_t> levelMap = {}) {
    IndexPtr index = std::make_shared<LogLevelIndex>();
    index->Generation = generation;
    if (!errors.empty()) index->LevelLines[4] = MakeLevelLineList(std::move(errors));
    if (!levelMap.empty()) index->LevelMap = MakeIndexBlock(std::move(levelMap));
    return index;
  }
  // Writes the fields directly instead of running the Off command, so the command checked next
  // starts from a known state that does not depend on the filter code under test.
  void ResetFilter() {
    L().levelFilterActive = 0;
    L().levelInts[0] = 0;
    L().levelFilterCommand = Cmd_LogFilterOff;
    L().levelFilterLines.clear();
    L().levelFilterLineCount = 0;
    L().levelFilterPending = 0;
  }
  // A job of `kind` run by hand until it is done; true when it finished.
  bool RunJob(int64_t kind, void (*step)(DeferredJob&)) {
    // The job carries the session's serials and content generation as they are now, so it
    // describes the current document. Editing the session between steps would make these values
    // out of date.
    DeferredJob job;
    job.kind = kind;
    job.session = s;
    job.serialA = s->serials.serialA;
    job.serialB = s->serials.serialB;
    job.contentSerial = SessionContentGeneration(s);
    for (int call = 0; call < kJobCalls && !job.done; ++call) {
      step(job);
      if (!job.done) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // worker runs need time
    }
    // The scan state is released here whether the job finished or ran out of calls.
    if (job.state) {
      FreeLevelScanState(job.state);
      job.state = nullptr;
    }
    return job.done != 0;
  }

  void Detection() {
    ResetSessionToNewDocument(s);
    Document_Core::InsertText(s->text, 0, kLogText);
    Expect(DetectLineLogLevel(u"plain info") == 0, "Log level detect mismatch for INFO.");
    Expect(DetectLineLogLevel(u"warn and error") == 2, "Log level detect precedence mismatch (ERROR vs WARN).");
    Expect(DetectLineLogLevel(u"fatal error") == 3, "Log level detect precedence mismatch (FATAL vs ERROR).");
    Expect(LookupViewportLineCache(s, 1) == 1, "Viewport log level cache mismatch for WARN line.");
    Expect(LookupViewportLineCache(s, 2) == 3, "Viewport log level cache mismatch for FATAL line.");
  }

  // Runs after Detection has reset the session, so the values kept are those of the fresh
  // document. The enabled flag is read only after RegisterCommands, since Restore writes it back
  // into the same table entry.
  void Save() {
    savedIndex = L().levelIndex;
    savedGeneration = L().indexGeneration;
    savedCommand = L().levelFilterCommand;
    savedSize = s->stamp.stampSize;
    savedKind = L().detectedLogKind;
    RegisterCommands();
    savedEnabled = CommandTable[95].enabled;
  }

  void NavigationAndMerge() {
    // This log kind stays set through the later steps; Restore puts the old one back.
    L().detectedLogKind = 3;
    // Cleared by hand so that the 1 expected below can come only from UpdateCommandStates. The
    // same is done again before the merge.
    CommandTable[95].enabled = 0;
    Publish(nullptr);
    UpdateCommandStates(s);
    Expect(CommandTable[95].enabled == 1,
           "Log navigation menu state must enable document fallback before analytics snapshot.");
    CommandTable[95].enabled = 0;
    const int64_t generation = SessionContentGeneration(s);
    IndexPtr a = Record(generation, {39});
    IndexPtr b = Record(generation, {});
    Publish(a);
    L().indexGeneration = generation;
    if (!MergeLevelIndex(s, b)) {
      run.Fail("Log analytics same-generation snapshot merge was rejected.");
    } else {
      // Holds a reference while the list is read, so the index cannot go away between the checks.
      const IndexPtr now = L().levelIndex;
      Expect(now && now->LevelLines[4].Count == 1 && now->LevelLines[4].lines().front() == 39,
             "Log analytics same-generation snapshot merge lost level indices.");
    }
    Expect(CommandTable[95].enabled == 1, "Log navigation menu state did not refresh after analytics snapshot publish.");
    DropPublished();
    Publish(savedIndex);
    L().indexGeneration = savedGeneration;
  }

  void FilterWithIndex() {
    recordC = Record(SessionContentGeneration(s), {1});
    Publish(recordC);
    ResetFilter();
    Expect(ApplyLogLevelFilter(s, Cmd_LogFilterErrorsOnly) == 1, "Log filter command: Errors only was not handled.");
    Expect(L().levelFilterActive == 1, "Log filter command: Errors only did not activate the filter.");
    Expect(L().levelFilterCommand == Cmd_LogFilterErrorsOnly, "Log filter command: Errors only was not selected.");
    Expect(FindNextLineWithLevels(s, kLevelMaskErrors, -1) == 1,
           "Log filter command: the next ERROR line by the index is not line 1.");
    run.Log("Point 15: Log filter milestone");
    // Off and on again: the second activation must work as the first did and leave the same
    // selection.
    ApplyLogLevelFilter(s, Cmd_LogFilterOff);
    Expect(ApplyLogLevelFilter(s, Cmd_LogFilterErrorsOnly) == 1, "Log filter command: Errors only was not handled after Disable.");
    Expect(L().levelFilterActive == 1, "Log filter command: Errors only did not activate after Disable.");
    // 48 is 16 + 32, so bits 4 and 5 are set. Bit 4 is the one the index bytes use for ERROR.
    Expect(L().levelInts[0] == 48, "Log filter command: Errors only mask mismatch.");
    Expect(L().levelFilterCommand == Cmd_LogFilterErrorsOnly, "Log filter command: Errors only selection was not preserved.");
    // The rows are compared only after pending results are applied, so a projection that was
    // queued counts as well.
    ApplyPendingSessionResults(s);
    Expect(ShowsExactly(1), "Log filter projection: Errors only did not rebuild visible rows.");
    Expect(RowZeroIs(1), "Log filter projection: visual row 0 must map to the ERROR document row.");
    Expect(LogicalToVisualRow(s, 1, 0) == 0, "Log filter projection: ERROR document row must map to visual row 0.");
    // Starting at -1 makes a call that writes nothing fail the comparison.
    int64_t line = -1, column = -1;
    VisualToLogicalPosition(s, 0, 0, &line, &column);
    Expect(line == 1,
           "Log filter projection: click mapping must resolve filtered visual row to ERROR document row.");
    ApplyLogLevelFilter(s, Cmd_LogFilterIncidents);
    // 56 is 48 + 8: Incidents adds bit 3 to the Errors only mask. The search below still passes
    // the errors mask, so its answer must not follow the filter chosen.
    Expect(L().levelInts[0] == 56, "Log filter command: Incidents mask mismatch.");
    Expect(L().levelFilterCommand == Cmd_LogFilterIncidents, "Log filter command: Incidents selection must be distinct from Errors only.");
    Expect(FindNextLineWithLevels(s, kLevelMaskErrors, -1) == 1,
           "Log filter command: the next ERROR line by the index changed under Incidents.");
  }

  void WithoutIndex() {
    Publish(nullptr);
    ApplyLogLevelFilter(s, Cmd_LogFilterErrorsOnly);
    Expect(L().levelFilterPending == 0, "Log filter projection: document fallback must not leave the filter pending.");
    Expect(ShowsExactly(2), "Log filter projection: document fallback did not find the FATAL row.");
    Expect(RowZeroIs(2), "Log filter projection: document fallback visual row mapped to the wrong document row.");
    // A file above 8 MiB without an index: the three lines are still read at once.
    s->stamp.stampSize = kLargeFileSize;
    ApplyLogLevelFilter(s, Cmd_LogFilterErrorsOnly);
    Expect(L().levelFilterPending == 0, "Log filter projection: large missing-snapshot filter must not stay pending.");
    Expect(L().levelFilterActive == 1,
           "Log filter projection: large missing-snapshot filter must activate document projection.");
    Expect(ShowsExactly(2), "Log filter projection: large missing-snapshot filter did not find the FATAL row.");
  }

  void LevelJob() {
    run.Log("Point 15a: before LogLevelScan task");
    Expect(RunJob(kJobLogLevelIndex, RunLogLevelIndexJob), "Log filter projection: level-only scan task did not complete.");
    Expect(L().levelFilterPending == 0, "Log filter projection: level-only scan did not clear pending filter.");
    Expect(L().levelFilterActive == 1, "Log filter projection: level-only scan did not activate filter.");
    Expect(ShowsExactly(2), "Log filter projection: level-only scan did not find the FATAL row.");
    DropPublished();
  }

  void PublishWhileOn() {
    ApplyLogLevelFilter(s, Cmd_LogFilterErrorsOnly);
    IndexPtr d = Record(SessionContentGeneration(s), {1}, {4, 16, 4});
    MergeLevelIndex(s, d);
    Expect(L().levelFilterPending == 0, "Log filter projection: pending filter was not cleared after snapshot publish.");
    Expect(L().levelFilterActive == 1,
           "Log filter projection: pending Errors only did not activate after snapshot publish.");
    Expect(ShowsExactly(1),
           "Log filter projection: pending Errors only did not rebuild visible rows after snapshot publish.");
    DropPublished();
  }

  void LevelBytesOnly() {
    s->stamp.stampSize = savedSize;
    IndexPtr e = Record(SessionContentGeneration(s), {}, {4, 16, 4});
    Publish(e);
    ApplyLogLevelFilter(s, Cmd_LogFilterErrorsOnly);
    ApplyPendingSessionResults(s);
    Expect(ShowsExactly(1), "Log filter projection: LevelMap-only snapshot did not produce ERROR visible row.");
    Expect(RowZeroIs(1), "Log filter projection: LevelMap-only visual row mapped to the wrong document row.");
    // Another index is published first, so the one freed on the next line is no longer the
    // session's.
    Publish(recordC);
    FreeLevelIndex(e.get());
  }

  void AllLevels() {
    Publish(nullptr);
    ApplyLogLevelFilter(s, Cmd_LogFilterAllLevels);
    Expect(L().levelFilterActive == 1, "Log filter projection: All Levels must keep an active recognized-level projection.");
    // INFO, WARN and FATAL are all recognized, so all three fixture lines stay.
    Expect(L().levelFilterLines.size() == 3,
           "Log filter projection: All Levels document fallback must include recognized rows only.");
  }

  void MappedLog() {
    run.Log("Point 15b: mapped log filter test");
    const std::string path = run.Path("mapped_log_filter_readonly.log");
    std::string text;
    for (int i = 1; i <= 42; ++i) {
      char line[128];
      std::snprintf(line, sizeof line, "2026-01-01T00:00:00Z %s id=%08d payload=alpha beta gamma delta\r\n",
                    i == 40 ? "ERROR token=NEEDLE" : "INFO token=none", i);
      text += line;
    }
    // Binary mode keeps the line ends exactly as built; text mode on Windows would turn each \r\n
    // into \r\r\n. A short write counts as a failure, just like a failed open.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    if (!written) {
      run.Fail("Log filter projection: mapped read-only test file create failed.");
      return;
    }
    // The earlier large file and the fixture text are both removed first, so the rows found below
    // can come only from the mapped file.
    ReleaseSessionLargeFile(s);
    Document_Core::Reset(s->text);
    if (!LargeFile_Buffer::Open(s->largeIndex, path)) {
      run.Fail("Log filter projection: mapped read-only log open failed.");
    } else {
      s->largeFile.largeFileMode = 1;
      s->path = path;
      s->stamp.stampSize = int64_t(text.size());
      {
        auto lock = LockLogIndex(s);
        L().levelIndex.reset();
        L().indexGeneration = 0;
      }
      ResetFilter();
      // Indexes up to the end of the view, so the line count that follows covers the whole file.
      // The count is tested with >= because the text ends in a line break, which may add an empty
      // last line.
      LargeFile_Buffer::IndexTo(s->largeIndex, s->largeIndex.view.size);
      Expect(GetSessionLineCountOrZero(s) >= 42,
             "Log filter projection: mapped read-only session line count did not use LargeFileView.");
      ApplyLogLevelFilter(s, Cmd_LogFilterErrorsOnly);
      ApplyPendingSessionResults(s);
      Expect(L().levelFilterPending == 0,
             "Log filter projection: mapped read-only Errors only must apply before analytics snapshot.");
      Expect(ShowsExactly(39), "Log filter projection: mapped read-only immediate Errors only did not find ERROR row.");
      Expect(RunJob(kJobLogTimeIndex, RunLogTimeIndexJob),
             "Log filter projection: mapped read-only log gap task did not complete.");
      ApplyPendingSessionResults(s);
      Expect(ShowsExactly(39), "Log filter projection: mapped read-only Errors only did not survive analytics publish.");
    }
    // Reached after a failed open as well, so the session is emptied on both paths.
    DropPublished();
    ReleaseSessionLargeFile(s);
    Document_Core::Reset(s->text);
    s->path.clear();
  }

  void Restore() {
    // The filter is switched off while the test state is still in place; the saved command goes
    // back last, so nothing else in this method can overwrite it.
    ApplyLogLevelFilter(s, Cmd_LogFilterOff);
    s->stamp.stampSize = savedSize;
    L().detectedLogKind = savedKind;
    Publish(savedIndex);
    L().indexGeneration = savedGeneration;
    CommandTable[95].enabled = savedEnabled;
    // Comes after savedIndex is published, when the session no longer holds recordC. A count of 1
    // then means the group is its last owner.
    if (recordC && recordC.use_count() == 1) FreeLevelIndex(recordC.get());
    recordC.reset();
    L().levelFilterCommand = savedCommand;
  }
};

}  // namespace

// Without a session it records one failure and returns before a Group exists. The order of calls
// matters: Detection supplies the text, Save must come before the first change, and
// FilterWithIndex builds the recordC that LevelBytesOnly publishes again.
void RunLogLevelFilterChecks(StabilityGroupRun& run) {
  if (!run.session) {
    run.Fail("Log filter checks: the suite has no test session.");
    return;
  }
  Group g(run, run.session);
  g.Detection();
  g.Save();
  g.NavigationAndMerge();
  g.FilterWithIndex();
  g.WithoutIndex();
  g.LevelJob();
  g.PublishWhileOn();
  g.LevelBytesOnly();
  g.AllLevels();
  g.MappedLog();
  g.Restore();
}
