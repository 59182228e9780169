// The operation bridge and its journal: one operation at a time on a worker, questions as a
// rendezvous, the journal's life (deleted, kept, recovered), recovery after a crash that trusts
// no path, and the resume question of transfers.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <csignal>
#include <sys/wait.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/document/background/worker_events.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_journal_file.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_recovery.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/folders.h"
#include "platform/os/files/regular_file_copy.h"
#include "tests/filemanager/fm_requests.h"
#include "tests/filemanager/fm_tree.h"

namespace {

using namespace FmTree;

// Paths come back relative to the journal folder with a leading slash, such as "/op_1_1_A.json".
// The recovered folder sits inside the journal folder, so whatever starts with "/recovered" is
// left out here and counted by RecoveredFiles() instead.
std::vector<std::string> JournalFiles() {
  std::vector<std::string> out;
  for (const auto& [path, body] : Snapshot(FM_StripTrailingSeparators(FmJournalFolder())))
    if (path.rfind("/recovered", 0) != 0) out.push_back(path);
  return out;
}

std::vector<std::string> RecoveredFiles() {
  std::vector<std::string> out;
  for (const auto& [path, body] : Snapshot(FM_StripTrailingSeparators(FmRecoveredFolder()))) out.push_back(path);
  return out;
}

// What the window's loop does: waits for the end, answering questions with `answer` (nothing
// when it gives 0) and fetching progress.
struct Loop {
  // Left unset, questions are counted but not answered, which suits tests that answer or cancel
  // before they start the loop.
  std::function<int64_t()> answer;
  int questions = 0, progress = 0;
  FmResult Run() {
    // A lost end event becomes a test failure after 30 seconds instead of a run that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      WorkerEvent e;
      if (!TakeHeadlessWorkerEvent(e)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      if (e.id == Event_FmProgress) {
        ++progress;
        FmProgress p;
        FmJournalGetProgress(&p);
      } else if (e.id == Event_FmConflict) {
        ++questions;
        if (answer) {
          const int64_t a = answer();
          // The number is read at the moment of answering, so the answer goes to the question
          // pending now. An answer of 0 leaves the question open.
          if (a) FmAnswerConflict(a, FmConflictNumber());
        }
      } else if (e.id == Event_FmDone) {
        FmResult r;
        FmJournalGetResult(&r);
        // The end event can arrive while the worker is still winding down. Waiting here means that
        // values its hooks stored in a test's locals can be read once Run() returns, and that the
        // next operation finds no worker left.
        FmWaitOperationThread(5000);
        return r;
      }
    }
    ADD_FAILURE() << "no Event_FmDone";
    return {};
  }
};

// With the default policy an existing target raises a question, so a test that expects conflicts
// must answer or cancel them. The other policies used here settle the conflict without asking.
FmOperation Copy(std::vector<std::string> sources, const std::string& dst, int64_t policy = kFmAsk) {
  return Request(kFmCopy, std::move(sources), dst, policy);
}

// The worker, the event queue and the journal folder are shared by the whole process, not owned by
// the fixture. Each test therefore has to start and end with no operation running, no queued
// events and the test switches at their usual values.
class FmJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wait before discarding: a worker still running could post another event after the queue was
    // emptied.
    FmWaitOperationThread(10000);
    DiscardHeadlessWorkerEvents();
    // The journal folder lies under the data folder, not under root_, so FreshDir() does not clear
    // it. Journals left by an earlier test would change the counts RecoverFmJournals() returns.
    EXPECT_EQ(system(("rm -rf '" + Platform_Folders::DataDir() + "/fm_journal'").c_str()), 0);
    root_ = FreshDir("journal");
    src_ = root_ + "/src";
    dst_ = root_ + "/dst";
    MakeDir(src_);
    MakeDir(dst_);
    G_FmWorkerCanStartForTest = true;
  }
  void TearDown() override {
    // Cancelling comes first because a worker blocked on an unanswered question, as after a failed
    // assertion, would otherwise use up the whole wait.
    FmCancelOperation();
    FmWaitOperationThread(10000);
    DiscardHeadlessWorkerEvents();
    G_FmWorkerCanStartForTest = true;
    // 8 << 20 is 8 MiB. Tests that need many progress calls for a small file lower this to 4096.
    Platform_Files::G_FileCopyChunkBytes = 8 << 20;
    Platform_Files::ClearFileFaultForTest();
  }
  std::string root_, src_, dst_;
};

TEST_F(FmJournal, SuccessRefusalAndAWorkerThatCannotStart) {
  WriteBytes(src_ + "/a", "a");
  FmOperation op = Copy({src_ + "/a"}, dst_);
  const std::string id = BeginFmJournal(&op);
  EXPECT_EQ(id.rfind("op_", 0), 0u);
  // Busy ends only once the journal work is done.
  while (FmOperationBusy()) std::this_thread::yield();
  EXPECT_TRUE(JournalFiles().empty());
  // The end event was queued while the test was spinning on FmOperationBusy(), so the loop finds
  // it at once even though the operation is over.
  FmResult r = Loop{}.Run();
  EXPECT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(ReadBytes(dst_ + "/a"), "a");
  EXPECT_TRUE(JournalFiles().empty());
  EXPECT_TRUE(RecoveredFiles().empty());

  FmOperation refused = Copy({src_ + "/missing"}, dst_);
  // A refusal is reported twice: the empty id tells the caller that nothing started, and an end
  // event still arrives carrying the reason. A window that waits for the end event therefore needs
  // no separate path for refusals.
  EXPECT_EQ(BeginFmJournal(&refused), "");
  r = Loop{}.Run();
  EXPECT_EQ(r.Status, kFmRefused);
  EXPECT_EQ(r.Message, "Source does not exist: " + src_ + "/missing");
  EXPECT_TRUE(JournalFiles().empty());

  // The request itself is the one that succeeded above, so the refusal can only come from the
  // worker start. No journal may stay behind and the busy flag must be down again, or later
  // operations would be blocked.
  G_FmWorkerCanStartForTest = false;
  EXPECT_EQ(BeginFmJournal(&op), "");
  r = Loop{}.Run();
  EXPECT_EQ(r.Status, kFmRefused);
  EXPECT_EQ(r.Message, "The operation could not be started.");
  EXPECT_TRUE(JournalFiles().empty());
  EXPECT_EQ(FmOperationBusy(), 0);
}

TEST_F(FmJournal, TheFreeSpaceWalkRunsOnTheWorker) {
  WriteBytes(src_ + "/a", std::string(5000, 'x'));
  FmOperation op = Copy({src_ + "/a"}, dst_);
  // Written on the worker and read after Loop::Run(), which has waited for that thread by then.
  std::thread::id asked;
  op.FreeSpaceHook = [&](const std::string&) {
    asked = std::this_thread::get_id();
    // Ten free bytes are too few for the 5000-byte file, which forces the refusal.
    return int64_t(10);
  };
  EXPECT_NE(BeginFmJournal(&op), "");  // the window thread did not walk
  const FmResult r = Loop{}.Run();
  EXPECT_EQ(r.Status, kFmRefused);
  // The requirement is 6024 bytes for a 5000-byte source: the check asks for 1024 bytes more than
  // the file itself.
  EXPECT_EQ(r.Message, "Insufficient disk space on destination: required 6024 bytes, available 10 bytes");
  EXPECT_NE(asked, std::this_thread::get_id());
  EXPECT_TRUE(JournalFiles().empty());
}

// The journal is the operation's first step on its worker: it is on disk before any file is
// touched, so a crash at the first item is still recoverable.
TEST_F(FmJournal, TheJournalIsOnDiskBeforeTheFirstFileIsTouched) {
  WriteBytes(src_ + "/a", "a");
  WriteBytes(src_ + "/b", "b");
  FmOperation op = Copy({src_ + "/a", src_ + "/b"}, dst_);
  std::vector<std::string> journalAtStart;
  // The placeholder entry makes the later emptiness check fail if the hook is never called. An
  // initially empty map would pass without proving anything.
  std::map<std::string, std::string> targetsAtStart = {{"(not asked)", ""}};
  op.FreeSpaceHook = [&](const std::string&) {  // the worker's last check before its first item
    journalAtStart = JournalFiles();
    targetsAtStart = Snapshot(dst_);
    // 1 << 40 bytes is 1 TiB, far more than two one-byte files need, so the operation goes on.
    return int64_t(1) << 40;
  };
  const std::string id = BeginFmJournal(&op);
  ASSERT_NE(id, "");
  const FmResult r = Loop{}.Run();
  EXPECT_EQ(r.Status, kFmDone) << r.Message;
  // Both halves of the journal are expected, in path order: ".items" sorts before ".json".
  EXPECT_EQ(journalAtStart, (std::vector<std::string>{"/" + id + ".items", "/" + id + ".json"}));
  EXPECT_TRUE(targetsAtStart.empty());
  EXPECT_EQ(ReadBytes(dst_ + "/a"), "a");
  EXPECT_EQ(ReadBytes(dst_ + "/b"), "b");
  EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(FmJournal, OneAtATimeAndQuestionsAreARendezvous) {
  WriteBytes(src_ + "/one", "new one");
  WriteBytes(src_ + "/two", "new two");
  WriteBytes(dst_ + "/one", "old one");
  FmOperation op = Copy({src_ + "/one", src_ + "/two"}, dst_);
  ASSERT_NE(BeginFmJournal(&op), "");
  // Wait for the question; while it is pending nothing else may start.
  while (FmConflictNumber() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(FmOperationBusy(), 1);
  // The bridge holds one operation, and a pending question counts as busy. The second start gets
  // an empty id and must not disturb the question, whose details are checked next.
  EXPECT_EQ(BeginFmJournal(&op), "");
  EXPECT_EQ(FmConflictSrcPath(), src_ + "/one");
  EXPECT_EQ(FmConflictDstPath(), dst_ + "/one");
  // Seven is the length of "old one", the content already at the target.
  EXPECT_EQ(FmConflictDstSize(), 7);
  EXPECT_GT(FmConflictDstTime(), 0);
  const int64_t number = FmConflictNumber();
  FmAnswerConflict(kFmOverwrite, number + 1);  // an answer to another question is ignored
  // The pause gives the worker time to act on the mismatched answer if it had been accepted. The
  // unchanged number afterwards shows that it is still waiting on the same question.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(FmConflictNumber(), number);
  FmAnswerConflict(kFmSkip, number);
  FmAnswerConflict(kFmOverwrite, number);  // late: the question was answered
  // No answer function is set: the question event is still queued, but the question was settled
  // directly above. The loop just passes over it to reach the end event.
  Loop loop;
  const FmResult r = loop.Run();
  EXPECT_EQ(r.Status, kFmDone);
  // The skip took effect. Had the late overwrite won, this file would read "new one".
  EXPECT_EQ(ReadBytes(dst_ + "/one"), "old one");
  EXPECT_EQ(ReadBytes(dst_ + "/two"), "new two");
  ASSERT_EQ(r.Items.size(), 2u);
  EXPECT_EQ(r.Items[0].Message, "Skipped (exists)");
  EXPECT_EQ(FmOperationBusy(), 0);
}

TEST_F(FmJournal, ACancelWhileAQuestionIsPendingWakesTheWorkerOnceWithCancel) {
  for (const char* n : {"/a", "/b"}) {
    WriteBytes(src_ + n, "new");
    WriteBytes(dst_ + n, "old");
  }
  FmOperation op = Copy({src_ + "/a", src_ + "/b"}, dst_);
  ASSERT_NE(BeginFmJournal(&op), "");
  while (FmConflictNumber() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  FmCancelOperation();
  // The second cancel must neither wake the worker again nor be taken as the answer to a question
  // about /b.
  FmCancelOperation();
  Loop loop;
  const FmResult r = loop.Run();
  EXPECT_EQ(r.Status, kFmCancelled);
  EXPECT_EQ(r.Message, "Operation cancelled by user");
  // Both targets exist, so going on after /a would have raised a second question. One question
  // shows that the cancel ended the run instead of skipping one file.
  EXPECT_EQ(loop.questions, 1);
  EXPECT_EQ(ReadBytes(dst_ + "/a"), "old");
  EXPECT_EQ(ReadBytes(dst_ + "/b"), "old");
  EXPECT_TRUE(JournalFiles().empty());
}

// Answers race: two threads answer every question at once and a stale answer for it follows,
// about 10,000 answers in all. None of them may answer the next question: each new question stays
// pending until it is answered.
TEST_F(FmJournal, AnswerRacesLeaveNoStrayWakeUp) {
  // Each question gets three answers, one from each of the two threads and a late one from the
  // main loop: 3334 * 3 = 10002.
  const int files = 3334;
  MakeDir(src_ + "/t");
  MakeDir(dst_ + "/t");
  for (int i = 0; i < files; ++i) {
    WriteBytes(src_ + "/t/f" + std::to_string(i), "n");
    WriteBytes(dst_ + "/t/f" + std::to_string(i), "o");
  }
  FmOperation op = Copy({src_ + "/t"}, dst_);
  // The main loop publishes the number of the question to answer here. Zero means that there is
  // none yet, which matches the answerers' initial `seen`, so they idle until the first question.
  std::atomic<int64_t> target{0};
  std::atomic<bool> stop{false};
  auto answerer = [&] {
    int64_t seen = 0;
    while (!stop) {
      const int64_t q = target.load();
      if (q == seen) {
        std::this_thread::yield();
        continue;
      }
      FmAnswerConflict(kFmSkip, q);
      // Each thread answers a number once and then waits for target to change. Both threads still
      // race each other for the same question.
      seen = q;
    }
  };
  std::thread a(answerer), b(answerer);
  ASSERT_NE(BeginFmJournal(&op), "");
  int64_t last = -1, answered = 0, strays = 0;  // question numbers go on from earlier runs
  while (FmOperationBusy()) {
    const int64_t q = FmConflictNumber();
    if (q == 0 || q == last) {
      std::this_thread::yield();
      continue;
    }
    // Numbers rise by one per question. If the last one seen was 12, the next must be 13; seeing
    // 14 means that 13 was settled by a leftover answer before this loop noticed it.
    if (last >= 0 && q != last + 1) ++strays;  // a question went by unanswered by us
    target = q;
    while (FmConflictNumber() == q) std::this_thread::yield();
    // This answer carries the old number while the next question may already be pending. It says
    // overwrite where the threads say skip, so if it were taken for the next question the file
    // would end up as "n" instead of "o".
    FmAnswerConflict(kFmOverwrite, q);  // late
    last = q;
    ++answered;
  }
  stop = true;
  a.join();
  b.join();
  // The question events piled up during the race, and this loop drains them without answering on
  // its way to the end event.
  const FmResult r = Loop{}.Run();
  EXPECT_EQ(r.Status, kFmDone);
  EXPECT_EQ(strays, 0);
  EXPECT_EQ(answered, files);
  // A sample of 35 files, every 97th, stands for the whole set.
  for (int i = 0; i < files; i += 97) EXPECT_EQ(ReadBytes(dst_ + "/t/f" + std::to_string(i)), "o");
}

TEST_F(FmJournal, ACancelledRunLeavesItsJournalInRecoveredWithInterruptedItems) {
  WriteBytes(src_ + "/big", std::string(1 << 20, 'b'));
  // Small chunks let the run stop partway: the file has 1048576 bytes and the callback asks to
  // stop once 100000 are reported.
  Platform_Files::G_FileCopyChunkBytes = 4096;
  FmOperation op = Copy({src_ + "/big"}, dst_);
  // Returning 0 from the callback cancels the operation, while 1 lets it continue.
  op.ProgressCallback = [](FmProgress* p) { return p->BytesDone < 100000 ? 1 : 0; };
  const std::string id = BeginFmJournal(&op);
  const FmResult r = Loop{}.Run();
  EXPECT_EQ(r.Status, kFmCancelled);
  EXPECT_TRUE(JournalFiles().empty());
  // Only the .json reaches the recovered folder. The item lines have been folded into its "items"
  // array, which is what the checks below read.
  EXPECT_EQ(RecoveredFiles(), (std::vector<std::string>{"/" + id + ".json"}));
  const FmJson doc = FmJson::parse(ReadBytes(FmRecoveredFolder() + id + ".json"));
  ASSERT_EQ(doc["items"].size(), 1u);
  EXPECT_EQ(doc["items"][0]["status"], "interrupted");
  EXPECT_EQ(doc["items"][0]["dst"], dst_ + "/big");
  // The kind is stored on disk as a number, 1 for a copy, so renumbering the kinds would change
  // the meaning of journals already written.
  EXPECT_EQ(doc["kind"], 1);
  EXPECT_FALSE(Exists(dst_ + "/big"));
}

TEST_F(FmJournal, AFailedRunKeepsItsJournalForTheNextRecovery) {
  WriteBytes(src_ + "/a", "new");
  WriteBytes(dst_ + "/a", "old");
  // With kFmKeep and an existing target this run ends as failed without asking, which gives a
  // simple way to get a journal that stays in place.
  FmOperation op = Copy({src_ + "/a"}, dst_, kFmKeep);
  const std::string id = BeginFmJournal(&op);
  FmResult r = Loop{}.Run();
  EXPECT_EQ(r.Status, kFmFailed);
  EXPECT_EQ(JournalFiles(), (std::vector<std::string>{"/" + id + ".items", "/" + id + ".json"}));
  // The return value counts the journals dealt with. The finished one moves to the recovered
  // folder with its summary and leaves the journal folder empty.
  EXPECT_EQ(RecoverFmJournals(), 1);
  EXPECT_TRUE(JournalFiles().empty());
  const FmJson doc = FmJson::parse(ReadBytes(FmRecoveredFolder() + id + ".json"));
  EXPECT_EQ(doc["recovery_summary"], "Interrupted copy cleaned up. Partial items removed: 0, Pre-existing items kept: 0");
  EXPECT_EQ(ReadBytes(dst_ + "/a"), "old");
}

// A journal as a process killed mid-copy leaves it.
void WriteKilledJournal(const std::string& id, const FmJson& op, const std::vector<FmJson>& items) {
  // A fatal assertion returns from this helper only, not from the test that called it, and it
  // needs a void return type.
  ASSERT_TRUE(FmJournalEnsureFolders());
  // The operation is one JSON document in the .json file, while its items are separate documents,
  // one per line, in the .items file. Appending lines lets a run record progress without rewriting
  // the record.
  FmWriteJsonFile(FmJournalFolder() + id + ".json", op);
  std::string lines;
  for (const FmJson& i : items) lines += i.dump() + "\n";
  // The tail has neither a closing quote nor a newline. Recovery must drop it and still use all
  // the complete lines before it.
  lines += "{\"src\": \"torn";  // the line the kill cut short
  WriteBytes(FmJournalFolder() + id + ".items", lines);
  chmod((FmJournalFolder() + id + ".items").c_str(), 0600);
}

// `existed` tells recovery whether the target was there before the operation, and so whether it
// may be deleted. The fixed source time 5 and size 1 are the values the resume test looks up.
FmJson Item(const std::string& src, const std::string& dst, bool existed, const char* status = "in-progress",
            const char* dstVfs = "local") {
  return FmJson{{"src", src}, {"dst", dst}, {"src_vfs", "local"}, {"dst_vfs", dstVfs}, {"src_profile", ""},
                {"dst_profile", ""}, {"src_mtime", 5}, {"src_size", 1}, {"target_existed_before", existed},
                {"status", status}};
}

// `targets` as the operation recorded them (none: the member is left out).
FmJson OpDoc(const std::string& id, int64_t kind, const std::string& dstDir, const std::vector<std::string>& targets = {}) {
  FmJson doc = FmJson{{"op_id", id}, {"kind", kind}, {"src_paths", FmJson::array()}, {"dst_dir", dstDir},
                      {"policy", 1}, {"started_at", 1}, {"items", FmJson::array()}};
  // Leaving the member out differs from naming a wrong target, and recovery has to handle both.
  if (!targets.empty()) doc["targets"] = targets;
  return doc;
}

TEST_F(FmJournal, RecoveryRemovesNewPartialTargetsKeepsTheRestAndListsRemoteOnes) {
  // All four targets hold the same text, so recovery has to judge them by the journal, the sources
  // and the item states, not by their content.
  for (const char* n : {"/new", "/old", "/moved", "/done"}) WriteBytes(dst_ + n, "partial");
  WriteBytes(src_ + "/new", "source");
  WriteBytes(src_ + "/old", "source");
  WriteBytes(src_ + "/done", "source");
  // An overwrite writes to a temp file beside its target. The killed run left this one, and
  // recovery must remove it although the target itself is kept.
  WriteBytes(Platform_Files::CopyTempPrefix(dst_ + "/old") + "1-2", "an overwrite's temp");
  // /moved's source is gone: a move whose data step finished; the target is the file now.
  WriteKilledJournal("op_1_1_A", OpDoc("op_1_1_A", kFmMove, dst_, {dst_ + "/new", dst_ + "/old", dst_ + "/moved", dst_ + "/done"}),
                     {Item(src_ + "/new", dst_ + "/new", false), Item(src_ + "/old", dst_ + "/old", true),
                      Item(src_ + "/moved", dst_ + "/moved", false), Item(src_ + "/done", dst_ + "/done", false),
                      Item(src_ + "/done", dst_ + "/done", false, "done"),
                      Item(src_ + "/x", "ftp://host/pub/x", false), Item(src_ + "/y", "FTPS://host/y", false),
                      Item(src_ + "/z", "/srv/z", false, "in-progress", "FTP")});
  // The destination "/" is not one that local cleanup accepts, yet the remote target must still be
  // listed for the user.
  WriteKilledJournal("op_1_1_B", OpDoc("op_1_1_B", kFmCopy, "/"), {Item("/a", "ftp://other/w", false)});
  EXPECT_EQ(RecoverFmJournals(), 2);
  EXPECT_FALSE(Exists(dst_ + "/new"));
  EXPECT_EQ(ReadBytes(dst_ + "/old"), "partial");
  EXPECT_EQ(ReadBytes(dst_ + "/moved"), "partial");
  EXPECT_EQ(ReadBytes(dst_ + "/done"), "partial");
  // What remains is /old, /moved and /done.
  EXPECT_EQ(Snapshot(dst_).size(), 3u);  // the temp went too
  const std::string remote = FmRecoveredRemoteTargets();
  EXPECT_NE(remote.find("ftp://host/pub/x\nFTPS://host/y\n/srv/z"), std::string::npos) << remote;
  EXPECT_NE(remote.find("ftp://other/w"), std::string::npos);
  // Four remote targets from two journals, joined by three newlines with none at the end.
  EXPECT_EQ(std::count(remote.begin(), remote.end(), '\n'), 3);
  const FmJson doc = FmJson::parse(ReadBytes(FmRecoveredFolder() + "op_1_1_A.json"));
  // Removed is /new: it did not exist before and its source is still there. Kept are /old, which
  // existed before, and /moved, whose source is gone. /done has a later "done" line and enters
  // neither count.
  EXPECT_EQ(doc["recovery_summary"],
            "Interrupted copy cleaned up. Partial items removed: 1, Pre-existing items kept: 2. Remote partial "
            "targets detected (3); check on the server: ftp://host/pub/x, FTPS://host/y, /srv/z");
  // Eight item lines were written. The two for /done share source and destination, so the later
  // state replaces the earlier one.
  EXPECT_EQ(doc["items"].size(), 7u);  // the pair journaled twice is one item
  EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(FmJournal, TamperedJournalsChangeNothingOnDisk) {
  const std::string elsewhere = root_ + "/elsewhere";
  MakeDir(elsewhere);
  WriteBytes(elsewhere + "/precious", "keep");
  ASSERT_EQ(symlink((elsewhere + "/precious").c_str(), (dst_ + "/link").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), (dst_ + "/via").c_str()), 0);
  MakeDir(dst_ + "/full");
  WriteBytes(dst_ + "/full/inside", "x");
  WriteBytes(src_ + "/s", "source");
  const std::string home = Platform_Folders::HomeDir();
  WriteBytes(home + "/homefile", "home");
  // Taken after all files, links and folders are in place, so any difference later is the work of
  // recovery.
  const auto before = Snapshot(root_);
  WriteKilledJournal("op_2_2_A", OpDoc("op_2_2_A", kFmCopy, "/"), {Item(src_ + "/s", "/", false)});
  WriteKilledJournal("op_2_2_B", OpDoc("op_2_2_B", kFmCopy, home), {Item(src_ + "/s", home, false)});
  // The link, the linked folder and the non-empty folder are listed as real targets. That gets the
  // journal past the check on targets, so each item has to be turned down on its own: a link, a
  // path through a link, a folder with content, a path with "..", the destination folder itself
  // and a path outside the targets.
  WriteKilledJournal("op_2_2_C", OpDoc("op_2_2_C", kFmCopy, dst_, {dst_ + "/link", dst_ + "/via", dst_ + "/full"}),
                     {Item(src_ + "/s", elsewhere + "/precious", false), Item(src_ + "/s", dst_ + "/link", false),
                      Item(src_ + "/s", dst_ + "/via/precious", false), Item(src_ + "/s", dst_ + "/full", false),
                      Item(src_ + "/s", dst_ + "/../elsewhere/precious", false), Item(src_ + "/s", dst_, false)});
  // A journal that is itself a link, and one locked by a running operation.
  ASSERT_EQ(symlink((FmJournalFolder() + "op_2_2_C.json").c_str(), (FmJournalFolder() + "op_2_2_D.json").c_str()), 0);
  WriteKilledJournal("op_2_2_E", OpDoc("op_2_2_E", kFmCopy, dst_, {dst_ + "/locked"}),
                     {Item(src_ + "/s", dst_ + "/locked", false)});
  WriteBytes(dst_ + "/locked", "a running copy's target");
  // flock() locks belong to the open file, not to the process, so this descriptor holds off
  // recovery in the same process just as another running program would.
  const int lock = open((FmJournalFolder() + "op_2_2_E.items").c_str(), O_RDONLY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  // Journals A, B and C are dealt with. D is a link and E is locked, so neither is counted.
  EXPECT_EQ(RecoverFmJournals(), 3);
  close(lock);
  auto after = Snapshot(root_);
  // This file was created after the first snapshot and has to be taken out before comparing. Its
  // content is checked on its own.
  after.erase("/dst/locked");
  EXPECT_EQ(after, before);
  EXPECT_EQ(ReadBytes(dst_ + "/locked"), "a running copy's target");
  EXPECT_EQ(ReadBytes(home + "/homefile"), "home");
  EXPECT_TRUE(Exists(FmJournalFolder() + "op_2_2_E.json"));  // still running: left alone
  EXPECT_TRUE(Exists(FmJournalFolder() + "op_2_2_D.json"));  // not ours to read
}

// Recovery trusts only targets an operation could have chosen: a journal whose "dst_dir" or
// "targets" are the root or the home folder, or that records no targets, changes nothing.
TEST_F(FmJournal, JournalsWithoutChoosableTargetsChangeNothing) {
  WriteBytes(src_ + "/s", "source");
  WriteBytes(dst_ + "/victim", "partial, but not for a tampered journal to judge");
  const std::string home = Platform_Folders::HomeDir();
  const auto before = Snapshot(root_);
  // All five journals name the same victim, which would qualify for removal under a valid journal:
  // it did not exist before and its source is present. Journal F proves this at the end.
  const std::vector<FmJson> items = {Item(src_ + "/s", dst_ + "/victim", false)};
  WriteKilledJournal("op_5_5_A", OpDoc("op_5_5_A", kFmCopy, "/", {dst_ + "/victim"}), items);
  WriteKilledJournal("op_5_5_B", OpDoc("op_5_5_B", kFmCopy, dst_, {"/"}), items);
  WriteKilledJournal("op_5_5_C", OpDoc("op_5_5_C", kFmCopy, dst_, {home}), items);
  WriteKilledJournal("op_5_5_D", OpDoc("op_5_5_D", kFmCopy, dst_), items);
  // For a rename "dst_dir" holds the new path itself. That path is plausible here, but the
  // recorded target does not agree with it.
  WriteKilledJournal("op_5_5_E", OpDoc("op_5_5_E", kFmRename, dst_ + "/victim", {"/etc"}), items);
  // Rejected journals still count and still move to the recovered folder, with a summary that says
  // why nothing was cleaned. They are not tried again at every start.
  EXPECT_EQ(RecoverFmJournals(), 5);
  EXPECT_EQ(Snapshot(root_), before);
  for (const char* id : {"op_5_5_A", "op_5_5_B", "op_5_5_C", "op_5_5_D", "op_5_5_E"}) {
    const FmJson doc = FmJson::parse(ReadBytes(FmRecoveredFolder() + id + ".json"));
    EXPECT_EQ(doc["recovery_summary"], "Not cleaned up: the journal's targets are not ones an operation could have chosen.")
        << id;
  }
  // A journal folder swapped for a link is neither read nor written.
  const std::string journal = FM_StripTrailingSeparators(FmJournalFolder());
  const std::string aside = root_ + "/journal-elsewhere";
  ASSERT_EQ(rename(journal.c_str(), aside.c_str()), 0);
  ASSERT_EQ(symlink(aside.c_str(), journal.c_str()), 0);
  // This journal would delete the victim if it were read, so the surviving file shows that
  // recovery did not follow the link.
  WriteBytes(aside + "/op_5_5_G.json", OpDoc("op_5_5_G", kFmCopy, dst_, {dst_ + "/victim"}).dump());
  EXPECT_EQ(RecoverFmJournals(), 0);
  FmJournalWriter writer;
  EXPECT_FALSE(writer.Open(Copy({src_ + "/s"}, dst_), "op_5_5_H", 1));
  EXPECT_TRUE(Exists(dst_ + "/victim"));
  // unlink() removes the link and not the folder behind it, which the next rename puts back in
  // place.
  ASSERT_EQ(unlink(journal.c_str()), 0);
  ASSERT_EQ(rename(aside.c_str(), journal.c_str()), 0);
  // Left here, this journal would be recovered together with F, making the count below 2 and
  // removing the victim on its own account.
  unlink((journal + "/op_5_5_G.json").c_str());
  // The same journal with its real target cleans up.
  WriteKilledJournal("op_5_5_F", OpDoc("op_5_5_F", kFmCopy, dst_, {dst_ + "/victim"}), items);
  EXPECT_EQ(RecoverFmJournals(), 1);
  EXPECT_FALSE(Exists(dst_ + "/victim"));
  struct stat st {};
  // lstat() looks at the folder entry itself, so a link standing in its place would not pass by
  // way of the folder it points to.
  ASSERT_EQ(lstat(FM_StripTrailingSeparators(FmJournalFolder()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The journal records where a run may write, and names that are not UTF-8 byte for byte.
TEST_F(FmJournal, TheJournalRecordsTargetsAndExactNames) {
  const std::string odd = src_ + "/bad\xff name \xc3";
  // The trailing slash on the destination must not show up as a double slash in the recorded
  // targets.
  FmOperation op = Copy({odd, src_ + "/b"}, dst_ + "/");
  const FmJson doc = FmJournalDocument(op, "op_6_6_A", 1);
  // JSON text has to be valid UTF-8, so other bytes are stored escaped. FmJournalBytes() turns the
  // stored text back into the exact file name.
  EXPECT_EQ(FmJournalBytes(doc["targets"][0].get<std::string>()), dst_ + "/bad\xff name \xc3");
  EXPECT_EQ(doc["targets"][1], dst_ + "/b");
  EXPECT_EQ(FmJournalBytes(doc["src_paths"][0].get<std::string>()), odd);
  FmOperation rename = Request(kFmRename, {src_ + "/b"}, src_ + "/c");
  // The target of a rename is the destination path itself, with no source name appended as for a
  // copy.
  EXPECT_EQ(FmJournalDocument(rename, "op_6_6_B", 1)["targets"], FmJson::array({src_ + "/c"}));
  FtpSession server;  // only its presence matters: the destination is on a server
  FmOperation up = Copy({src_ + "/b"}, "/pub/");
  up.DstFs = &server;
  const FmJson remote = FmJournalDocument(up, "op_6_6_C", 1);
  EXPECT_EQ(remote["targets"], FmJson::array({"/pub/b"}));
  EXPECT_EQ(remote["dst_vfs"], "ftp");
  EXPECT_EQ(doc["dst_vfs"], "local");
  // The cases are plain text, bytes that are never valid UTF-8, a valid character followed by
  // stray bytes, and a four-byte character cut off after three bytes.
  for (const std::string& bytes : {std::string("plain"), std::string("\xff\xfe"), std::string("é\xe9\x80z"),
                                   std::string("\xf0\x9f\x98")})
    EXPECT_EQ(FmJournalBytes(FmJournalText(bytes)), bytes);
}

TEST_F(FmJournal, TransfersResumeOnlyForTheSameRecordedSourceTime) {
  // For each pair the last line decides. /l/a ends as failed and can be resumed, /l/b ends as done
  // and has nothing left to resume.
  WriteKilledJournal("op_3_3_A", OpDoc("op_3_3_A", kFmCopy, "/"),
                     {Item("/l/a", "ftp://h/a", false), Item("/l/a", "ftp://h/a", false, "failed"),
                      Item("/l/b", "ftp://h/b", false), Item("/l/b", "ftp://h/b", false, "done")});
  FmJson recovered = OpDoc("op_3_3_B", kFmCopy, "/");
  FmJson later = Item("/l/a", "ftp://h/a", false, "interrupted");
  // The same pair in a recovered journal, but from a run that saw the source at time 9. The lookup
  // has to read both folders and choose by source time.
  later["src_mtime"] = 9;
  later["src_size"] = 77;
  recovered["items"].push_back(later);
  FmWriteJsonFile(FmRecoveredFolder() + "op_3_3_B.json", recovered);
  int64_t mtime = -1, size = -1;
  // Time 5 finds the entry with size 1 and time 9, below, the one with size 77. Resuming against a
  // source that has changed since would join parts of two different files.
  EXPECT_EQ(FM_CheckJournals("/l/a", "ftp://h/a", &mtime, &size, 5), 1);
  EXPECT_EQ(mtime, 5);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(FM_CheckJournals("/l/a", "ftp://h/a", &mtime, &size, 9), 1);
  EXPECT_EQ(size, 77);
  EXPECT_EQ(FM_CheckJournals("/l/a", "ftp://h/a", &mtime, &size, 6), 0);  // no other time stands in
  EXPECT_EQ(FM_CheckJournals("/l/a", "ftp://h/a", nullptr, nullptr, 0), 0);
  EXPECT_EQ(FM_CheckJournals("/l/b", "ftp://h/b", nullptr, nullptr, 5), 0);  // done
  // Paths are compared in normalised form, so a "/./" in the middle or a slash at the end still
  // finds the entry.
  EXPECT_EQ(FM_CheckJournals("/l/./a", "ftp://h/a/", nullptr, nullptr, 5), 1);
}

TEST_F(FmJournal, ItemLinesAreJsonWhateverTheNames) {
  FmOperation op = Copy({"/src"}, "/dst");
  FmJournalWriter writer;
  ASSERT_TRUE(FmJournalEnsureFolders());
  ASSERT_TRUE(writer.Open(op, "op_4_4_A", 1));
  FmJournalItem item;
  // The line break is the critical character: items are stored one per line, so written raw it
  // would split this record in two.
  item.Src = "/src/quote\" back\\slash\nline\ttab";
  item.Dst = "/dst/bad \xff byte \xc3\xa9";
  item.SrcVfs = "local";
  item.SrcMtime = 42;
  item.SrcSize = 7;
  writer.ItemStarted(item);
  // Start and end are two lines for one item. Reading the journal merges them, hence one entry
  // with status "done" below.
  writer.ItemEnded(item, true);
  writer.Close();
  FmJson doc;
  ASSERT_TRUE(FmReadJournal(writer.JsonPath(), doc));
  ASSERT_EQ(doc["items"].size(), 1u);
  const FmJson& got = doc["items"][0];
  EXPECT_EQ(got["src"], item.Src);
  EXPECT_EQ(FmJournalBytes(got["dst"].get<std::string>()), item.Dst);  // the escape reads back byte for byte
  EXPECT_EQ(got["status"], "done");
  EXPECT_EQ(got["src_mtime"], 42);
  EXPECT_EQ(got["target_existed_before"], false);
  struct stat st {};
  ASSERT_EQ(stat(writer.JsonPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(FM_StripTrailingSeparators(FmJournalFolder()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// What recovery needs survives a power cut: the operation record is synced with its folder when
// written, and the last lines when the journal stays; the item lines between are not synced one
// by one. A record that cannot be made durable is not left behind.
TEST_F(FmJournal, TheRecordAndTheLastLinesAreSyncedNotEveryItem) {
  // The fault is set for a call number that is not reached, so no sync fails while the calls are
  // still counted.
  const int64_t never = int64_t(1) << 40;
  FmOperation op = Copy({src_}, dst_);
  ASSERT_TRUE(FmJournalEnsureFolders());
  FmJournalWriter writer;
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallSync, never, EIO);  // counts syncs only
  ASSERT_TRUE(writer.Open(op, "op_5_5_A", 1));
  // The folder needs its own sync: without it the new file's directory entry could be lost in a
  // power cut even though its content was written.
  EXPECT_EQ(Platform_Files::FileCallCountForTest(), 2);  // the record and its folder
  FmJournalItem item;
  item.Src = src_ + "/f";
  item.Dst = dst_ + "/f";
  // 500 items give 1000 lines. Syncing each of them would slow down trees of small files badly, so
  // the count must stay at 2.
  for (int i = 0; i < 500; ++i) {
    writer.ItemStarted(item);
    writer.ItemEnded(item, true);
  }
  EXPECT_EQ(Platform_Files::FileCallCountForTest(), 2);
  writer.Sync();
  EXPECT_EQ(Platform_Files::FileCallCountForTest(), 3);
  writer.Close();

  // Through the bridge: a failed run keeps its journal with its end synced.
  WriteBytes(src_ + "/a", "new");
  WriteBytes(dst_ + "/a", "old");
  FmOperation failing = Copy({src_ + "/a"}, dst_, kFmKeep);
  // Setting the fault again restarts the count, so the 3 below covers this run alone: two syncs
  // for opening the journal and one for its end.
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallSync, never, EIO);
  BeginFmJournal(&failing);
  EXPECT_EQ(Loop{}.Run().Status, kFmFailed);
  EXPECT_EQ(Platform_Files::FileCallCountForTest(), 3);

  // A record whose sync fails leaves no journal.
  for (int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    // The failed run above left its journal in place, which would spoil the emptiness check below.
    EXPECT_EQ(system(("rm -rf '" + Platform_Folders::DataDir() + "/fm_journal'").c_str()), 0);
    ASSERT_TRUE(FmJournalEnsureFolders());
    Platform_Files::SetFileFaultForTest(Platform_Files::kCallSync, nth, EIO);
    FmJournalWriter refused;
    EXPECT_FALSE(refused.Open(op, "op_6_6_B", 1));
    EXPECT_TRUE(Platform_Files::FileFaultFiredForTest());
    EXPECT_TRUE(JournalFiles().empty());
  }
  Platform_Files::ClearFileFaultForTest();
}

// A journaled copy or move of a tree whose names are not UTF-8, killed in the middle of each of
// its files in turn: after recovery every target is whole or gone, every copy's source is whole,
// and every moved file is whole exactly once (source or target, never both, never neither).
TEST_F(FmJournal, KilledAtEveryItemRecoveryLeavesEveryFileWholeOnce) {
  const std::vector<std::string> names = {"/a\xff", "/b\xfe\xfd x", "/sub/c\xc3", "/sub/plain"};
  // Each file is 64 KiB of its own letter, so a short copy and mixed-up files both show when the
  // content is compared.
  auto body = [](size_t i) { return std::string(64 << 10, char('a' + i)); };
  char shm[] = "/dev/shm/quorvex-fmkill-XXXXXX";
  struct stat here {}, there {};
  // The order of the conditions matters: mkdtemp() comes last, so the folder is made only when
  // /dev/shm is on another device than the test folder. It also replaces the X characters in `shm`
  // with the real name.
  const bool otherVolume = stat("/dev/shm", &there) == 0 && stat(root_.c_str(), &here) == 0 &&
                           here.st_dev != there.st_dev && mkdtemp(shm);
  for (int64_t kind : {kFmCopy, kFmMove}) {
    // A move within one volume can be a plain rename with no half-written state. Going to another
    // volume makes it copy the data and then delete the source, which is the case worth
    // interrupting.
    const std::string dst = kind == kFmMove && otherVolume ? std::string(shm) : dst_;
    for (size_t k = 0; k < names.size(); ++k) {
      SCOPED_TRACE((kind == kFmMove ? "move, killed in file " : "copy, killed in file ") + std::to_string(k));
      EXPECT_EQ(system(("rm -rf '" + src_ + "/t' '" + dst + "/t'").c_str()), 0);
      MakeDir(src_ + "/t");
      MakeDir(src_ + "/t/sub");
      for (size_t i = 0; i < names.size(); ++i) WriteBytes(src_ + "/t" + names[i], body(i));
      // The modes are set after the files are written and differ from 0700, so a folder left with
      // its temporary mode is noticed at the end.
      chmod((src_ + "/t/sub").c_str(), 0750);
      chmod((src_ + "/t").c_str(), 0751);
      // The operation runs in a child so that a real SIGKILL can end it with no cleanup at all.
      // The parent has no worker running at this point, and it then plays the next start of the
      // program.
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        Platform_Files::G_FileCopyChunkBytes = 4096;
        FmOperation op = Request(kind, {src_ + "/t"}, dst);
        std::string current;
        int files = 0, calls = 0;
        op.ProgressCallback = [&](FmProgress* p) {
          if (p->CurrentPath != current) {
            current = p->CurrentPath;
            ++files;
            calls = 0;
          }
          // Files are counted by changes of CurrentPath. For k = 2 the kill comes on the fifth
          // call for the third file; with 4096-byte chunks a 64 KiB file has 16, so that file is
          // still incomplete.
          if (files == int(k) + 1 && ++calls == 5) kill(getpid(), SIGKILL);
          return 1;
        };
        // _exit() skips the exit handlers and buffered output the child inherited from the test
        // program. Codes 2 and 3 tell a refused start from a run that finished too early.
        if (BeginFmJournal(&op).empty()) _exit(2);
        FmWaitOperationThread(20000);
        _exit(3);  // the run ended before the kill
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      // An ordinary exit means that the kill never happened, and the checks below would then prove
      // nothing.
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
      EXPECT_EQ(RecoverFmJournals(), 1);
      for (size_t i = 0; i < names.size(); ++i) {
        const std::string from = src_ + "/t" + names[i], to = dst + "/t" + names[i];
        SCOPED_TRACE(names[i]);
        const bool atSource = Exists(from), atTarget = Exists(to);
        if (atSource) {
          EXPECT_EQ(ReadBytes(from), body(i));
        }
        // A missing target is acceptable, a partial one is not.
        if (atTarget) {
          EXPECT_EQ(ReadBytes(to), body(i));
        }
        if (kind == kFmCopy) {
          EXPECT_TRUE(atSource);
        } else {
          // For a move exactly one side may hold the file: those not yet moved are at the source,
          // those finished are at the target.
          EXPECT_NE(atSource, atTarget);
        }
      }
      for (const auto& [path, bytes] : Snapshot(dst)) EXPECT_EQ(path.find(".qvcopy-"), std::string::npos) << path;
      // The folders the killed run made have their sources' modes again, not the 0700 of a
      // folder being filled.
      for (const char* folder : {"/t", "/t/sub"}) {
        struct stat from {}, to {};
        // A folder may be absent on one side, because the run had not reached it yet or because
        // the move had already removed the source. There is no mode to compare then.
        if (stat((src_ + folder).c_str(), &from) != 0 || stat((dst + folder).c_str(), &to) != 0) continue;
        EXPECT_EQ(to.st_mode & 07777, from.st_mode & 07777) << folder;
      }
    }
  }
  if (otherVolume) {
    // This folder lies outside root_, so the fixture would not clear it.
    EXPECT_EQ(system(("rm -rf '" + std::string(shm) + "'").c_str()), 0);
  }
}

}  // namespace
