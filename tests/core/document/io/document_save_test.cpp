// The save road: backups, the temp file, every failure leaving the original intact, the lossy
// code-page question, the chunk road and the result-coded save.
#include "core/document/io/document_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/work/background_op.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/session/command_available.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/buffer/piece_table.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/files/file_safety.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/files/regular_file_copy.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"

namespace {

using namespace Document_Core;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

bool Exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

// Names in a folder that contain `part`.
std::vector<std::string> NamesWith(const std::string& folder, const std::string& part) {
  // A folder that cannot be opened gives an empty list, the same as one without a match. Names
  // come in whatever order readdir returns them, so a test that compares a whole list has to sort
  // it first.
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).find(part) != std::string::npos) out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

// Gives each test its own numbered folder, a fresh session and empty hooks, so backups and temps
// left by one test cannot be counted by the next. With no messageBox hook set, a question raised
// by a save gets no answer until the test installs one.
class SaveRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TempDir() + "/save_" + std::to_string(++counter_);
    mkdir(dir_.c_str(), 0755);
    target_ = dir_ + "/report.txt";
    s_ = std::make_unique<EditorSession>();
    ResetEditorSession(s_.get());
    G_DocumentHooks = {};
    G_RecentFilesText.clear();
  }
  void TearDown() override {
    // The hooks and the replace callback are globals, while the lambdas put in them hold
    // references to a test's locals or to the fixture itself. They have to be dropped here, before
    // those objects are gone.
    G_DocumentHooks = {};
    G_BeforeReplaceForTest = nullptr;
    G_SaveSpaceReserveBytes = 65536;
    Platform_Files::ClearFileFaultForTest();
  }
  // Replaces the text only: path, encoding and read-only state stay as the test set them. The
  // modified flag is set last, so a later check of it shows whether the save cleared it.
  void SetDocument(const std::u16string& text) {
    Reset(s_->text);
    InsertText(s_->text, 0, text);
    SetSessionModified(1, s_.get());
  }
  int Save(const std::u16string& text) {
    SetDocument(text);
    return SaveDocumentToPath(s_.get(), target_);
  }
  static inline int counter_ = 0;
  std::string dir_, target_;
  std::unique_ptr<EditorSession> s_;
};

TEST_F(SaveRoad, ThreeSavesKeepTwoGenerationsAndNoTempFile) {
  ASSERT_EQ(Save(u"first\n"), 1);
  EXPECT_FALSE(Exists(target_ + ".bak"));  // a new file has nothing to keep
  ASSERT_EQ(Save(u"second\n"), 1);
  // Each save moves the generations by one. After the second, .bak holds "first"; the third moves
  // that to .bak.prev and keeps "second" as .bak.
  ASSERT_EQ(Save(u"third\n"), 1);
  EXPECT_EQ(ReadBytes(target_), "third\n");
  EXPECT_EQ(ReadBytes(target_ + ".bak"), "second\n");
  EXPECT_EQ(ReadBytes(target_ + ".bak.prev"), "first\n");
  EXPECT_TRUE(NamesWith(dir_, ".saving.tmp").empty());
  // The session took over the file.
  EXPECT_EQ(s_->path, target_);
  EXPECT_EQ(s_->stamp.modified, 0);
  EXPECT_EQ(s_->stamp.stampSize, 6);
  EXPECT_EQ(G_RecentFilesText, target_);
}

TEST_F(SaveRoad, AFailedSaveKeepsBothBackupGenerations) {
  ASSERT_EQ(Save(u"first\n"), 1);
  ASSERT_EQ(Save(u"second\n"), 1);
  ASSERT_EQ(Save(u"third\n"), 1);
  // Runs the save with the disk-full error placed at one file call after another, and checks the
  // folder after each run. The check covers every failing step, so the order of renames inside the
  // save can change without changing this test.
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, ENOSPC, [&] { return Save(u"fourth\n"); },
      [&](int64_t step, int answer) {
        SCOPED_TRACE(step);
        if (answer != 1) {
          // A failed flush of the folder after the last rename leaves the new file (and says so).
          const std::string now = ReadBytes(target_);
          EXPECT_TRUE(now == "third\n" || (Platform_Files::FileFaultHitAFolderForTest() && now == "fourth\n")) << now;
        const std::string bak = ReadBytes(target_ + ".bak"), prev = ReadBytes(target_ + ".bak.prev");
        // Three states are accepted after a failure: the backups untouched, both moved on by one,
        // or "second" still in .bak with no .bak.prev. In all three .bak holds a complete earlier
        // version.
        EXPECT_TRUE((bak == "second\n" && prev == "first\n") || (bak == "third\n" && prev == "second\n") ||
                    (bak == "second\n" && !Exists(target_ + ".bak.prev")))
            << bak << "|" << prev;
          EXPECT_FALSE(Exists(target_ + ".bak.next"));
        }
        // Puts all three generations back after every step, also after a save that succeeded,
        // since each run must start from the same third, second, first.
        WriteBytes(target_, "third\n");
        WriteBytes(target_ + ".bak", "second\n");
        WriteBytes(target_ + ".bak.prev", "first\n");
      });
  // Guards the sweep itself: if it ended after a call or two, the checks above would pass without
  // having tested the renames.
  EXPECT_GT(calls, 3);
}

// The temp never lets more people read the new text than may read the file.
TEST_F(SaveRoad, TheTempStartsWithTheTargetsMode) {
  // The callback below captures nothing and reaches the folder and the list through these statics.
  // They outlive the test body, so both are set anew before use.
  static std::string dir;
  static std::vector<unsigned> tempModes;
  dir = dir_;
  tempModes.clear();
  G_BeforeReplaceForTest = [](const std::string&) {
    // Runs just before the temp takes the target's place, the last moment at which its mode can be
    // seen under its own name.
    for (const std::string& name : NamesWith(dir, ".saving.tmp")) {
      struct stat st {};
      if (stat((dir + "/" + name).c_str(), &st) == 0) tempModes.push_back(unsigned(st.st_mode & 0777));
    }
  };
  ASSERT_EQ(Save(u"new file\n"), 1);
  struct stat st {};
  ASSERT_EQ(stat(target_.c_str(), &st), 0);
  // A new file has no earlier mode to follow, so it gets what the umask leaves of 0666: with a
  // umask of 022 that is 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~Platform_Files::ProcessUmask());
  ASSERT_EQ(chmod(target_.c_str(), 0600), 0);
  ASSERT_EQ(Save(u"secret\n"), 1);
  // One entry per save: the first belongs to the new file, the second to the save over the 0600
  // file. Exactly two also shows that each save had a single temp in the folder.
  ASSERT_EQ(tempModes.size(), 2u);
  EXPECT_EQ(tempModes[1], 0600u);
  ASSERT_EQ(stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SaveRoad, AFullVolumeAndAReadOnlyFolderAreNamed) {
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallWrite, 1, ENOSPC);
  EXPECT_EQ(Save(u"\u00FC\u00DF\u20AC multi-byte text\n"), 0);
  Platform_Files::ClearFileFaultForTest();
  // A search with rfind that may only match at position 0 is a "starts with" test. The rest of the
  // sentence is left open, and the whole message is printed on failure.
  EXPECT_EQ(Utf16ToUtf8(LastSaveError()).rfind("Insufficient disk space: ", 0), 0u) << Utf16ToUtf8(LastSaveError());
  EXPECT_TRUE(NamesWith(dir_, ".saving.tmp").empty());

  // A read-only volume refuses the temp's creation.
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallCreate, 1, EROFS);
  EXPECT_EQ(Save(u"text\n"), 0);
  Platform_Files::ClearFileFaultForTest();
  EXPECT_EQ(Utf16ToUtf8(LastSaveError()), "The folder " + dir_ + " is read-only.");
}

// What a killed save leaves is removed by the next save; a temp some save still writes (it holds
// the lock) and names of other files stay.
TEST_F(SaveRoad, AKilledSavesTempsGoAtTheNextSave) {
  ASSERT_EQ(Save(u"first\n"), 1);
  // The child dies from SIGKILL, which no handler can catch, so none of the save's own cleanup
  // runs and its temp stays behind. The callback is set in the child's copy of memory only; the
  // parent's later save runs without it.
  const pid_t child = fork();
  if (child == 0) {
    G_BeforeReplaceForTest = [](const std::string&) { raise(SIGKILL); };
    Save(u"killed before its rename\n");
    // Reached only if the save was not killed. The child then ends at once instead of running the
    // rest of the test a second time, and the parent's WIFSIGNALED check fails.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_FALSE(NamesWith(dir_, ".saving.tmp").empty());

  const std::vector<std::string> leftovers = {".report.txt.saving.tmp.7", "report.txt.bak.tmp.123.0",
                                              "report.txt.bak.next", "report.txt.bak.next.tmp.9.1"};
  // Near misses of the patterns above: a letter where ".7" would follow, one number instead of two
  // after .bak.tmp, and the same shapes for another document. A cleanup that matched by prefix
  // alone would delete some of them.
  const std::vector<std::string> others = {".report.txt.saving.tmpx", "report.txt.bak.tmp.1", "other.txt.bak.tmp.1.2",
                                           ".other.txt.saving.tmp"};
  for (const std::string& n : leftovers) WriteBytes(dir_ + "/" + n, "left over");
  for (const std::string& n : others) WriteBytes(dir_ + "/" + n, "not ours");
  const std::string running = dir_ + "/.report.txt.saving.tmp.8";
  WriteBytes(running, "being written");
  // This descriptor has to stay open until after the save, because the lock on the temp goes with
  // it.
  const int held = open(running.c_str(), O_RDONLY);
  ASSERT_EQ(LockTempBeingWritten(held), 1);

  ASSERT_EQ(Save(u"second\n"), 1);
  EXPECT_EQ(ReadBytes(target_), "second\n");
  for (const std::string& n : leftovers) EXPECT_FALSE(Exists(dir_ + "/" + n)) << n;
  for (const std::string& n : others) EXPECT_TRUE(Exists(dir_ + "/" + n)) << n;
  std::vector<std::string> temps = NamesWith(dir_, ".report.txt.saving.tmp");
  std::sort(temps.begin(), temps.end());
  // The killed save's own temp is gone too. What remains is the locked file and the near miss, in
  // sorted order because '.' comes before 'x'.
  EXPECT_EQ(temps, (std::vector<std::string>{".report.txt.saving.tmp.8", ".report.txt.saving.tmpx"}));
  EXPECT_TRUE(Exists(running));
  close(held);
}

TEST_F(SaveRoad, TempNameSkipsEveryTakenName) {
  // Another save is still writing its temp (it holds the lock): its name is taken and kept.
  WriteBytes(dir_ + "/.report.txt.saving.tmp", "someone else's");
  const int held = open((dir_ + "/.report.txt.saving.tmp").c_str(), O_RDONLY);
  ASSERT_EQ(LockTempBeingWritten(held), 1);
  // A folder is a taken name as well. With the plain name locked and .1 a folder, the next free
  // candidate is .2.
  mkdir((dir_ + "/.report.txt.saving.tmp.1").c_str(), 0755);
  const std::string temp = MakeSavingTempPath(s_.get(), target_);
  EXPECT_EQ(temp, dir_ + "/.report.txt.saving.tmp.2");
  // Frees .2 again, so that the count after the save sees just the two occupied names and shows
  // that the save removed its own temp.
  unlink(temp.c_str());
  ASSERT_EQ(Save(u"new\n"), 1);
  EXPECT_EQ(ReadBytes(dir_ + "/.report.txt.saving.tmp"), "someone else's");
  EXPECT_EQ(NamesWith(dir_, ".saving.tmp").size(), 2u);
  EXPECT_EQ(MakeSavingTempPath(s_.get(), ""), "");
  close(held);
}

// Each case arms one failure at a different stage: the space check, the write, the backup and the
// final rename. The loop then saves, disarms every kind of failure whichever was armed, and
// expects the same outcome: old bytes, no temp, the reason named.
TEST_F(SaveRoad, FailuresLeaveTheOriginalIntact) {
  struct Case {
    const char* name;
    std::function<void()> arm;
    const char16_t* reasonStart;
  };
  const Case cases[] = {
      {"volume too small", [] { G_SaveSpaceReserveBytes = int64_t(1) << 61; }, u"Insufficient disk space: "},
      {"write refused by the file-size limit",
       [] {
         // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With
         // the signal ignored the write call fails with an error instead, and the save can report
         // it.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit lim{};
         getrlimit(RLIMIT_FSIZE, &lim);
         // The 20000 characters saved below are well over 4096 bytes, so the write is refused
         // partway. Only the soft limit is lowered; an ordinary process may raise it again up to
         // the hard one.
         lim.rlim_cur = 4096;
         setrlimit(RLIMIT_FSIZE, &lim);
       },
       u"The new version could not be written"},
      {"backup copy fails", [] { Platform_Files::SetFileFaultForTest(Platform_Files::kCallRename, 1, EIO); },
       u"The backup copy "},
      {"replacement fails",
       [] {
         // The fault is armed only when the backup is already made. Armed from the start, it would
         // hit the backup's rename, which is the case before this one.
         G_BeforeReplaceForTest = [](const std::string&) {
           Platform_Files::SetFileFaultForTest(Platform_Files::kCallRename, 1, EIO);
         };
       },
       u"The new version could not be put in place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(target_, "original\n");
    unlink((target_ + ".bak").c_str());
    c.arm();
    const int saved = Save(std::u16string(20000, u'x'));
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    // Done in every round and before the file is read back, so the small limit cannot reach the
    // next case's writes.
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_FSIZE, &lim);
    G_SaveSpaceReserveBytes = 65536;
    Platform_Files::ClearFileFaultForTest();
    G_BeforeReplaceForTest = nullptr;
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(ReadBytes(target_), "original\n");
    EXPECT_EQ(LastSaveError().rfind(c.reasonStart, 0), 0u);
    EXPECT_TRUE(NamesWith(dir_, ".saving.tmp").empty());
    // The document still counts as unsaved, so closing it would ask again and the edit is not
    // lost.
    EXPECT_EQ(s_->stamp.modified, 1);
  }
}

TEST_F(SaveRoad, AReadOnlyTargetIsNotReplaced) {
  WriteBytes(target_, "original\n");
  // A rename needs write permission on the folder, not on the file it replaces. The mode alone
  // would not stop the replacement, so the refusal has to come from a check in the save itself.
  chmod(target_.c_str(), 0444);
  EXPECT_EQ(Save(u"new\n"), 0);
  EXPECT_EQ(LastSaveError(), u"The file is read-only: " + Utf8ToUtf16(target_));
  EXPECT_EQ(ReadBytes(target_), "original\n");
  EXPECT_FALSE(Exists(target_ + ".bak"));
  chmod(target_.c_str(), 0644);
  EXPECT_EQ(Save(u"new\n"), 1);
}

TEST_F(SaveRoad, AReplaceThatLostTheTargetPutsTheBackupBack) {
  WriteBytes(target_, "original\n");
  // Takes away both the target and the temp just before the rename. The rename then has no source,
  // and the old text exists only in the backup, from which the save must bring it back.
  G_BeforeReplaceForTest = [this](const std::string& target) {
    unlink(target.c_str());
    for (const std::string& name : NamesWith(dir_, ".saving.tmp")) unlink((dir_ + "/" + name).c_str());
  };
  EXPECT_EQ(Save(u"new\n"), 0);
  EXPECT_EQ(ReadBytes(target_), "original\n");
}

TEST_F(SaveRoad, ACodePageThatLacksCharactersAsksFirst) {
  struct Case {
    int answer;  // 0: nobody answers
    int saved;
    std::string bytes;
  };
  // In Windows-1252 é is the single byte E9, but 日 has no code. Yes therefore writes é as C3 A9
  // and 日 as E6 97 A5, while No writes E9 and a question mark.
  const Case cases[] = {
      {0, 0, "original\n"},                         // headless: nothing is written
      {kAnswerCancel, 0, "original\n"},
      {kAnswerYes, 1, "caf\xC3\xA9 \xE6\x97\xA5\n"},  // kept as UTF-8
      {kAnswerNo, 1, "caf\xE9 ?\n"},                 // lossy on purpose
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WriteBytes(target_, "original\n");
    G_DocumentHooks.messageBox = nullptr;
    if (c.answer) G_DocumentHooks.messageBox = [&](auto&, auto&, int) { return c.answer; };
    // Set again in each round, so that every answer is tested from the code page whatever the
    // previous one did to the session's encoding.
    s_->encoding.saveEncoding = 12;  // Windows-1252
    EXPECT_EQ(Save(u"café 日\n"), c.saved);
    EXPECT_EQ(ReadBytes(target_), c.bytes);
  }
  // Text the code page can hold needs no question.
  G_DocumentHooks.messageBox = [](auto&, auto&, int) { return int(kAnswerCancel); };
  s_->encoding.saveEncoding = 12;
  EXPECT_EQ(Save(u"café\n"), 1);
  EXPECT_EQ(ReadBytes(target_), "caf\xE9\n");
}

TEST_F(SaveRoad, ChunkEditsGoInPlaceOnlyToTheirOwnFile) {
  WriteBytes(target_, "id,status\n1,500\n");
  s_->path = target_;
  s_->source.readOnly = 1;  // a mapped view: read-only as text, but its chunk edits may be saved
  s_->largeFile.chunkEditingAllowed = 1;
  const std::string before = "500", after = "200";
  // The first line with its line feed takes bytes 0 to 9 and "1," takes 10 and 11, so "500" starts
  // at offset 12. Old and new text are both 3 bytes long, so nothing after them moves.
  auto add = [&] {
    ChunkWalAddChunk(s_->largeFile.chunks, 12, 3, reinterpret_cast<const unsigned char*>(before.data()),
                     reinterpret_cast<const unsigned char*>(after.data()));
  };
  add();
  SetSessionModified(1, s_.get());
  // The path is spelled differently from the session's own, yet still counts as the same file. A
  // plain string comparison would take the full road and leave a backup, which the checks below
  // exclude.
  ASSERT_EQ(SaveDocumentToPath(s_.get(), dir_ + "/./report.txt"), 1);
  EXPECT_EQ(ReadBytes(target_), "id,status\n1,200\n");
  EXPECT_FALSE(Exists(target_ + ".bak"));
  EXPECT_FALSE(Exists(WalPathFor(target_)));
  EXPECT_TRUE(s_->largeFile.chunks.empty());
  EXPECT_EQ(s_->stamp.modified, 0);

  // Without pending chunks a read-only document cannot be saved at all.
  std::u16string status;
  G_DocumentHooks.setStatusText = [&](const std::u16string& t) { status = t; };
  // The save above emptied the chunk list, so only the read-only flag is left to decide.
  EXPECT_EQ(SaveDocumentToPath(s_.get(), target_), 0);
  EXPECT_EQ(status, u"Save: unavailable in LFM read-only mode.");

  // To another path the chunks do not apply: the full road writes the document.
  s_->source.readOnly = 0;
  add();
  SetDocument(u"whole text\n");
  const std::string other = dir_ + "/copy.txt";
  ASSERT_EQ(SaveDocumentToPath(s_.get(), other), 1);
  EXPECT_EQ(ReadBytes(other), "whole text\n");
  // The document's text went to the copy alone; the session's former file keeps the bytes of the
  // chunk save.
  EXPECT_EQ(ReadBytes(target_), "id,status\n1,200\n");
}

TEST_F(SaveRoad, ResultCodedSaveUsesTheSafeRoad) {
  WriteBytes(target_, "old\n");
  s_->path = target_;
  SetDocument(u"new\n");
  std::string code;
  EXPECT_EQ(SaveSessionWithOutcome(nullptr, 1, 0, 1, 0, &code), 0);
  EXPECT_EQ(code, "FAILED_NO_SESSION");
  SetDocument(u"Ω\n");
  // Ω has no code in Windows-1252. This road asks no question: it answers with a code and leaves
  // the file alone.
  EXPECT_EQ(SaveSessionWithOutcome(s_.get(), 12, 0, 1, 0, &code), 0);
  EXPECT_EQ(code, "FAILED_LOSSY");
  EXPECT_EQ(ReadBytes(target_), "old\n");
  SetDocument(u"new\n");
  // Here the third argument, 2, asks for CRLF, so the document's single line feed reaches the disk
  // as two bytes.
  ASSERT_EQ(SaveSessionWithOutcome(s_.get(), 0, 2, 1, 0, &code), 1);
  EXPECT_EQ(code, "OK");
  EXPECT_EQ(ReadBytes(target_), "new\r\n");
  EXPECT_EQ(ReadBytes(target_ + ".bak"), "old\n");
  EXPECT_TRUE(NamesWith(dir_, ".saving.tmp").empty());
  // The refused call asked for encoding 12, but that choice did not stay with the session.
  EXPECT_EQ(s_->encoding.saveEncoding, 1);
}

TEST_F(SaveRoad, UnsavedChangesPrompt) {
  struct Case {
    int answer;
    int result;
    bool written;
  };
  // A result of 1 means the caller may go on and 0 that it must stop. No is thus a success that
  // writes nothing, and a question nobody answers counts like Cancel.
  const Case cases[] = {{0, 0, false}, {kAnswerCancel, 0, false}, {kAnswerNo, 1, false}, {kAnswerYes, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WriteBytes(target_, "old\n");
    s_->path = target_;
    SetDocument(u"edited\n");
    G_DocumentHooks.messageBox = nullptr;
    if (c.answer) G_DocumentHooks.messageBox = [&](auto&, auto&, int) { return c.answer; };
    EXPECT_EQ(PromptSaveChanges(s_.get()), c.result);
    EXPECT_EQ(ReadBytes(target_), c.written ? "edited\n" : "old\n");
  }
  SetSessionModified(0, s_.get());
  G_DocumentHooks.messageBox = nullptr;
  EXPECT_EQ(PromptSaveChanges(s_.get()), 1);  // nothing to ask
}

TEST(CommandAvailable, FirstRefusalWins) {
  auto s = std::make_unique<EditorSession>();
  ResetEditorSession(s.get());
  struct Case {
    const char* name;
    std::function<void(EditorSession*)> set;
    const char16_t* operation;
    int csvAllowed;
    const char16_t* message;  // nullptr: allowed
  };
  // Side-by-side diff is reported through a hook and not stored in the session, so
  // ResetEditorSession does not clear it and the loop sets it back by hand. The last case turns on
  // both states and expects the diff's sentence, which fixes the order of the checks.
  int diff = 0;
  G_DocumentHooks = {};
  G_DocumentHooks.isSideBySideDiffActive = [&] { return diff; };
  std::u16string status;
  G_DocumentHooks.setStatusText = [&](const std::u16string& t) { status = t; };
  const Case cases[] = {
      {"plain", [](EditorSession*) {}, u"Paste", 0, nullptr},
      {"live tail", [](EditorSession* x) { LiveTailOf(x).LiveTailEnabledState = 1; }, u"Paste", 0,
       u"Paste: unavailable while Live Tail is active."},
      {"csv refused", [](EditorSession* x) { TableModeOf(x).CsvTableMode = 1; }, u"Cut", 0,
       u"Cut: unavailable in CSV table mode."},
      {"csv allowed", [](EditorSession* x) { TableModeOf(x).CsvTableMode = 1; }, u"Save", 1, nullptr},
      {"filter", [](EditorSession* x) { LineFilterOf(x).filterAsYouType = 1; }, u"Edit", 0,
       u"Edit: unavailable while Filter-as-you-type is active."},
      {"read-only", [](EditorSession* x) { x->source.readOnly = 1; }, u"Undo", 0,
       u"Undo: unavailable in LFM read-only mode."},
      {"read-only and diff", [&](EditorSession* x) { x->source.readOnly = 1, diff = 1; }, u"Undo", 0,
       u"Undo: unavailable in side-by-side diff view."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEditorSession(s.get());
    diff = 0;
    status.clear();
    c.set(s.get());
    EXPECT_EQ(CheckCommandAvailable(c.operation, s.get(), c.csvAllowed), c.message ? 0 : 1);
    EXPECT_EQ(status, c.message ? c.message : u"");
  }
  // An empty name refuses silently.
  LiveTailOf(s).LiveTailEnabledState = 1;
  status.clear();
  EXPECT_EQ(CheckCommandAvailable(u"", s.get(), 0), 0);
  EXPECT_EQ(status, u"");
  // The hooks refer to this test's own locals and must not outlive them.
  G_DocumentHooks = {};
}

}  // namespace

namespace {

using namespace Document_Core;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// For commands that work on tabs: sessions come from CreateEditorSession and live in the global
// list, which is emptied after each test. Every message box is appended to shown_ as "title: text"
// and answered with answer_, so a test steers the dialogs by setting that field.
class SaveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TempDir() + "/cmds_" + std::to_string(++counter_);
    mkdir(dir_.c_str(), 0755);
    G_DocumentHooks = {};
    G_DocumentHooks.messageBox = [this](const std::u16string& title, const std::u16string& text, int) {
      shown_ += Utf16ToUtf8(title) + ": " + Utf16ToUtf8(text) + "\n";
      return answer_;
    };
  }
  void TearDown() override {
    G_DocumentHooks = {};
    AppConfig = ConfigState{};
    G_CsvSaveChunkChars = 1048576;
    G_ActiveTab = nullptr;  // the tests' tab records lived on their own stacks
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
  }
  // Sets the path without creating or reading a file, so a test that needs earlier contents on
  // disk writes them itself. The session belongs to the global list; callers do not free it.
  EditorSession* NewSession(TabContext* tab, const std::u16string& text, const std::string& path) {
    EditorSession* s = CreateEditorSession(tab);
    InsertText(s->text, 0, text);
    s->path = path;
    SetSessionModified(1, s);
    return s;
  }
  static inline int counter_ = 0;
  std::string dir_, shown_;
  int answer_ = kAnswerOk;
};

TEST_F(SaveCommands, CsvWithoutHiddenColumnsWritesInPieces) {
  TabContext tab;
  const std::string path = dir_ + "/t.csv";
  WriteBytes(path, "old\n");
  EditorSession* s = NewSession(&tab, u"a,b,c\n1,2,3\n4,5,6", path);
  s->text.lineEndingKind = 2;
  s->encoding.writeUtf8Bom = 1;
  // The key counts columns from 0, so this hides the second one, b.
  TableModeOf(s).CsvHiddenColumns[1] = 1;
  int pieces = 0;
  G_DocumentHooks.csvLineWithoutHiddenColumns = [&](const std::u16string& line, const std::u16string& delimiter,
                                                    EditorSession*) {
    ++pieces;
    // Cuts from the first delimiter up to the second, which keeps one of them: in "a,b,c" they are
    // at 1 and 3, leaving "a" and ",c". It needs at least two delimiters in the line.
    const size_t first = line.find(delimiter), second = line.find(delimiter, first + 1);
    return line.substr(0, first) + line.substr(second);
  };
  G_CsvSaveChunkChars = 4;  // forces a write after every line
  ASSERT_EQ(SaveCsvWithoutHiddenColumns(s, path, 0), 1);
  EXPECT_EQ(pieces, 3);
  // The mark appears once although the text goes out in several writes, and the last line gains no
  // line ending. The literal is split because a hex escape takes in every hex digit after it, and
  // the "a" would be read as part of \xBF.
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF" "a,c\r\n1,3\r\n4,6");
  EXPECT_EQ(ReadBytes(path + ".bak"), "old\n");
  EXPECT_TRUE(TableModeOf(s).CsvHiddenColumns.empty());
  EXPECT_EQ(s->stamp.modified, 0);
  // With the columns shown again it is an ordinary save of the document.
  ASSERT_EQ(SaveCsvWithoutHiddenColumns(s, path, 0), 1);
  // Column b is back in the file: the earlier save filtered the lines on their way out and left
  // the document's text whole.
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF" "a,b,c\r\n1,2,3\r\n4,5,6");
}

TEST_F(SaveCommands, SaveAsAppendsTheChosenFilterAndReportsRefusals) {
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = NewSession(&tab, u"text\n", "");
  std::u16string answerName;
  int answerPattern = 0;
  std::u16string askedDefault;
  // Plays the file dialog: it records the name that was offered and returns the test's choice with
  // the index of the chosen filter. An empty name means the user cancelled.
  G_DocumentHooks.saveFileRequester = [&](const std::u16string&, const std::u16string& initial,
                                          const std::u16string&, int* selected) {
    askedDefault = initial;
    *selected = answerPattern;
    return answerName;
  };
  EXPECT_EQ(SaveSessionAs(s), 0);  // cancelled
  EXPECT_EQ(askedDefault, u"document.txt");
  EXPECT_EQ(shown_, "");
  answerName = Utf8ToUtf16(dir_ + "/notes");
  // Filter 0 adds its extension, so "notes" is saved as notes.txt and the session takes that
  // longer path. Filter 1 further down leaves "plain" as typed.
  ASSERT_EQ(SaveCurrentDocument(s), 1);  // no path yet: Save As
  EXPECT_EQ(ReadBytes(dir_ + "/notes.txt"), "text\n");
  EXPECT_EQ(s->path, dir_ + "/notes.txt");
  answerName = Utf8ToUtf16(dir_ + "/plain");
  answerPattern = 1;  // All files
  ASSERT_EQ(SaveSessionAs(s), 1);
  EXPECT_EQ(ReadBytes(dir_ + "/plain"), "text\n");
  s->source.readOnly = 1;  // opened with --view
  answerName = Utf8ToUtf16(dir_ + "/copy.txt");
  EXPECT_EQ(SaveSessionAs(s), 0);
  EXPECT_EQ(shown_, "Error: Could not save file:\r\n" + dir_ + "/copy.txt\r\n\r\nSave: unavailable in LFM read-only mode.\n");
}

TEST_F(SaveCommands, PromptForAllTabsStopsAtCancelAndReturnsToTheFirstTab) {
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* a = NewSession(&tab, u"a", dir_ + "/a.txt");
  EditorSession* b = NewSession(&tab, u"b", dir_ + "/b.txt");
  NewSession(&tab, u"c", dir_ + "/c.txt");
  // An unmodified tab has nothing to ask, so the round goes past a and first stops at b.
  SetSessionModified(0, a);
  tab.activeSession = a;
  std::vector<EditorSession*> visited;
  G_DocumentHooks.refreshAfterTabSwitch = [&](EditorSession* s) { visited.push_back(s); };
  answer_ = kAnswerCancel;
  EXPECT_EQ(PromptSaveAllSessions(&tab), 0);
  // c is missing from the list because Cancel ends the round at once. The switch back to a is
  // reported through the same hook, so the view follows it.
  EXPECT_EQ(visited, (std::vector<EditorSession*>{b, a}));  // stopped at b, back to a
  EXPECT_EQ(tab.activeSession, a);
  answer_ = kAnswerNo;
  EXPECT_EQ(PromptSaveAllSessions(&tab), 1);
  EXPECT_EQ(tab.activeSession, a);
  // Closing a tab that is not the active one asks for it and keeps the active tab.
  answer_ = kAnswerNo;
  // Index 1 is b, still modified because No discards nothing in the session itself. An index past
  // the end, as in the last check, is refused with 0.
  EXPECT_EQ(CloseSessionAtIndex(&tab, 1), 1);
  EXPECT_EQ(G_SessionList.size(), 2u);
  EXPECT_EQ(tab.activeSession, a);
  EXPECT_EQ(CloseSessionAtIndex(&tab, 5), 0);
}

TEST_F(SaveCommands, TrailingBlanksAreTrimmedWhenTheSettingSaysSo) {
  TabContext tab;
  const std::string path = dir_ + "/t.txt";
  EditorSession* s = NewSession(&tab, u"a  \nb\t\n", path);
  int trimmed = 0;
  AppConfig.Editor.TrimTrailingWhitespaceOnSave = 1;
  G_DocumentHooks.trimTrailingWhitespace = [&](EditorSession* x) {
    ++trimmed;
    Reset(x->text);
    InsertText(x->text, 0, u"a\nb\n");
  };
  ASSERT_EQ(SaveDocumentToPath(s, path), 1);
  EXPECT_EQ(ReadBytes(path), "a\nb\n");
  TableModeOf(s).CsvTableMode = 1;  // the trim command is unavailable there: saved as it is
  // Changes the text so that the second save can be told from the first on disk. It has no
  // trailing blanks, so the call count, still 1, is what proves that the trim was skipped.
  InsertText(s->text, 0, u"x ");
  ASSERT_EQ(SaveDocumentToPath(s, path), 1);
  EXPECT_EQ(trimmed, 1);
  EXPECT_EQ(ReadBytes(path), "x a\nb\n");
}

}  // namespace
