// Crash-recovery records: the 15 s autosave with an injected clock, the exact meta format, the
// folder's and files' modes, reading records (bad ones are skipped and left), the start-up
// restore into tabs, and declining it.
#include "core/document/crash_recovery.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/work/background_op.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/buffer/piece_table.h"
#include "core/text/encodings/text_decoding.h"
#include "platform/os/files/mapped_file.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

using namespace Document_Core;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

int64_t g_now = 0;
int64_t FakeClock() { return g_now; }
int64_t FakeDate() { return 1767700000; }

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
unsigned Mode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ElapsedMsClock = FakeClock;
    G_RecoveryDateClock = FakeDate;
    g_now = 0;
    G_LastRecoveryAutosaveMs = 0;
    G_DocumentHooks = {};
    ForgetRecoveryFolder();
    folder_ = GetRecoveryFolder();
    ASSERT_FALSE(folder_.empty());
    ClearRecoveryFolder();
    first_ = CreateEditorSession(&tab_);
    tab_.activeSession = first_;
    G_ActiveTab = &tab_;
  }
  void TearDown() override {
    FinishRecoveryWrites();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ElapsedMsClock = SystemElapsedMs;
    G_RecoveryDateClock = RecoveryDateSeconds;
    G_DocumentHooks = {};
    G_ActiveTab = nullptr;
  }
  // One autosave tick, its writes waited for.
  static void Tick() {
    AutoSaveRecoveryTick();
    FinishRecoveryWrites();
  }
  void Edit(EditorSession* s, const std::u16string& text, const std::string& path) {
    SetText(s->text, text, path, kLineEndingLf);
    s->path = path;
    SetSessionModified(1, s);
    ++s->serials.textRevision;
  }
  TabContext tab_;
  EditorSession* first_ = nullptr;
  std::string folder_;
};

TEST_F(Recovery, AutosaveWritesTheExactPairEveryFifteenSecondsUnderOneId) {
  EXPECT_EQ(folder_.substr(folder_.size() - 23), "/QuorvexEditorRecovery/");
  EXPECT_EQ(Mode(folder_), 0700u);
  const std::string path = "/data/caf\xC3\xA9 notes.txt";
  Edit(first_, u"one\ntwo\nthree", path);
  CaretOf(first_).caretLine = 1;
  CaretOf(first_).caretColumn = 2;
  PaneStateOf(first_).TopLineValue = 1;

  g_now = 14999;
  Tick();
  EXPECT_TRUE(first_->recovery.recoveryId.empty());
  g_now = 15000;
  Tick();
  const std::u16string id = first_->recovery.recoveryId;
  ASSERT_EQ(id.substr(0, 11), u"1767700000_");
  const std::string meta = first_->recovery.metaPath, text = first_->recovery.textPath;
  EXPECT_EQ(meta, folder_ + std::string(id.begin(), id.end()) + ".meta");
  EXPECT_EQ(ReadBytes(meta), "QUORVEX_RECOVERY_V1\r\n" + path + "\r\n1\r\n2\r\n1\r\n0\r\n1767700000\r\n1\r\n1\r\n0\r\n1\r\n");
  EXPECT_EQ(ReadBytes(text), "one\ntwo\nthree");
  EXPECT_EQ(Mode(meta), 0600u);
  EXPECT_EQ(Mode(text), 0600u);
  EXPECT_EQ(first_->text.modified, 1);  // writing the copy leaves the document as it was
  EXPECT_EQ(first_->path, path);

  // Unchanged revision: no rewrite, even after another interval.
  WriteBytes(text, "marker");
  g_now = 30000;
  Tick();
  EXPECT_EQ(ReadBytes(text), "marker");
  // A new revision is written under the same id.
  Edit(first_, u"changed", path);
  g_now = 45000;
  Tick();
  EXPECT_EQ(first_->recovery.recoveryId, id);
  EXPECT_EQ(ReadBytes(text), "changed");
  // Nothing while the restore runs or a background operation holds the tab.
  SetSessionModified(0, first_);
  G_RecoveryRestoreActive = 1;
  g_now = 60000;
  Tick();
  G_RecoveryRestoreActive = 0;
  EXPECT_TRUE(Exists(meta));
  // An unmodified session loses its pair.
  Tick();
  EXPECT_FALSE(Exists(meta));
  EXPECT_FALSE(Exists(text));
  EXPECT_TRUE(first_->recovery.recoveryId.empty());
  EXPECT_EQ(first_->recovery.revisionAtLastWrite, -1);
}

// The autosave writes on a worker: a save that deletes the record while its text is still being
// written leaves no record behind, whichever of the two ends first; the next edit writes again.
TEST_F(Recovery, ARecordDeletedWhileItsWriteRunsStaysDeleted) {
  const std::string path = "/data/big.txt";
  Edit(first_, std::u16string(24u << 20, u'x'), path);
  g_now = 15000;
  AutoSaveRecoveryTick();  // the write starts and the tick returns
  const std::string meta = first_->recovery.metaPath, text = first_->recovery.textPath;
  ASSERT_FALSE(meta.empty());
  SetSessionModified(0, first_);  // saved meanwhile
  DeleteRecoveryFiles(first_);
  FinishRecoveryWrites();
  EXPECT_FALSE(Exists(meta));
  EXPECT_FALSE(Exists(text));
  EXPECT_FALSE(Exists(text + ".saving.tmp"));

  Edit(first_, u"after the save", path);
  g_now = 30000;
  Tick();
  EXPECT_EQ(ReadBytes(first_->recovery.textPath), "after the save");
  EXPECT_TRUE(Exists(first_->recovery.metaPath));
}

// A write that did not get in is tried again at the next interval, though the text is unchanged.
TEST_F(Recovery, AFailedWriteIsTriedAgain) {
  Edit(first_, u"keep me", "/data/keep.txt");
  g_now = 15000;
  Tick();
  const std::string text = first_->recovery.textPath;
  ASSERT_TRUE(Exists(text));
  // The text's place taken by a folder: the replacement cannot go in.
  ASSERT_EQ(unlink(text.c_str()), 0);
  ASSERT_EQ(mkdir(text.c_str(), 0700), 0);
  Edit(first_, u"keep me too", "/data/keep.txt");
  g_now = 30000;
  Tick();
  ASSERT_EQ(rmdir(text.c_str()), 0);
  EXPECT_FALSE(Exists(text));
  g_now = 45000;  // no edit since
  Tick();
  EXPECT_EQ(ReadBytes(text), "keep me too");
}

// A second instance started while the first runs: the first one's live records are neither
// offered nor deleted; once their owner is gone they are offered as any stale record.
TEST_F(Recovery, RecordsARunningProgramHoldsAreLeftToIt) {
  int asked = 0;
  G_DocumentHooks.mainWindowExists = [] { return 1; };
  G_DocumentHooks.messageBox = [&](const std::u16string&, const std::u16string&, int) {
    ++asked;
    return int(kAnswerNo);
  };
  // This program's own autosaved record, seen by the start-up scan as another instance sees it.
  Edit(first_, u"live text", "/data/live.txt");
  g_now = 15000;
  Tick();
  const std::string meta = first_->recovery.metaPath;
  ASSERT_TRUE(Exists(meta));
  // A record another process holds: its lock taken through another open file description.
  WriteBytes(folder_ + "5_1.meta", "QUORVEX_RECOVERY_V1\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
  WriteBytes(folder_ + "5_1.txt", "other instance");
  const int held = open((folder_ + "5_1.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);

  EXPECT_EQ(PromptCrashRecovery(), 0);
  ClearRecoveryFolder();
  EXPECT_EQ(asked, 0);
  for (const std::string& path : {meta, folder_ + "5_1.meta", folder_ + "5_1.txt"}) EXPECT_TRUE(Exists(path)) << path;

  close(held);  // its owner ended: now it is stale
  EXPECT_EQ(PromptCrashRecovery(), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Exists(folder_ + "5_1.meta"));
  EXPECT_FALSE(Exists(folder_ + "5_1.lock"));
  EXPECT_TRUE(Exists(meta));  // still ours
}

TEST_F(Recovery, ReadingRecordsSkipsWhatIsNotOurs) {
  struct Case {
    const char* name;
    std::string meta;
    bool withText;
    int result;
  };
  const Case cases[] = {
      {"good", "QUORVEX_RECOVERY_V1\r\n/a.txt\r\n3\r\n4\r\n5\r\n6\r\n0\r\n", true, 1},
      {"bom", "\xEF\xBB\xBFQUORVEX_RECOVERY_V1\r\n/a.txt\r\n3\r\n4\r\n5\r\n6\r\n", true, 1},
      {"utf16", std::string("\xFF\xFEQ\0", 4), true, 0},  // "Q" only: not the magic line
      {"bad magic", "QUORVEX_RECOVERY_V2\r\n/a.txt\r\n3\r\n4\r\n5\r\n6\r\n", true, 0},
      {"no text", "QUORVEX_RECOVERY_V1\r\n/a.txt\r\n3\r\n4\r\n5\r\n6\r\n", false, 0},
      {"short", "QUORVEX_RECOVERY_V1\r\n/a.txt\r\nx\r\n", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = folder_ + "r_" + std::to_string(&c - cases);
    WriteBytes(base + ".meta", c.meta);
    if (c.withText) WriteBytes(base + ".txt", "text");
    std::string textPath, doc;
    int64_t line = -1, column = -1, top = -1, left = -1;
    EXPECT_EQ(ReadRecoveryMeta(base + ".meta", &textPath, &doc, &line, &column, &top, &left), c.result);
    if (c.result) {
      EXPECT_EQ(textPath, base + ".txt");
      EXPECT_EQ(doc, "/a.txt");
      if (std::string(c.name) == "short") {
        EXPECT_EQ(line, 0);
        EXPECT_EQ(left, 0);
      } else {
        EXPECT_EQ(line, 3);
        EXPECT_EQ(column, 4);
        EXPECT_EQ(top, 5);
        EXPECT_EQ(left, 6);
      }
    }
    EXPECT_TRUE(Exists(base + ".meta"));  // reading never deletes
  }
  // A link planted in the folder is not read, whatever it points at.
  const std::string outside = QuorvexTest::TempDir() + "/outside.meta";
  WriteBytes(outside, "QUORVEX_RECOVERY_V1\r\n/etc/target\r\n0\r\n0\r\n0\r\n0\r\n");
  WriteBytes(folder_ + "link.txt", "text");
  ASSERT_EQ(symlink(outside.c_str(), (folder_ + "link.meta").c_str()), 0);
  EXPECT_EQ(ReadRecoveryMeta(folder_ + "link.meta", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  // Nor is a FIFO: opening one for reading must not wait for a writer.
  WriteBytes(folder_ + "fifo.txt", "text");
  ASSERT_EQ(mkfifo((folder_ + "fifo.meta").c_str(), 0600), 0);
  EXPECT_EQ(ReadRecoveryMeta(folder_ + "fifo.meta", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(Recovery, StartupRestoreFillsTabsAndDeclineClearsTheFolder) {
  const std::string nonAscii = "/docs/\xE6\x97\xA5\xE6\x9C\xAC.txt";
  // Two records of session 1 (a named document and an untitled one) and a third that is no record.
  const auto writeRecords = [&] {
    WriteBytes(folder_ + "1_1.meta", "QUORVEX_RECOVERY_V1\r\n" + nonAscii + "\r\n99\r\n99\r\n-4\r\n2\r\n0\r\n");
    WriteBytes(folder_ + "1_1.txt", "alpha\r\nbeta\ngamma");
    WriteBytes(folder_ + "1_2.meta", "QUORVEX_RECOVERY_V1\r\n\r\n0\r\n1\r\n0\r\n0\r\n0\r\n");
    WriteBytes(folder_ + "1_2.txt", "untitled");
    WriteBytes(folder_ + "1_3.meta", "NOT_A_RECORD\r\n");
    WriteBytes(folder_ + "1_3.txt", "left alone");
  };
  writeRecords();

  // No window: nothing is asked and the stale records go.
  EXPECT_EQ(PromptCrashRecovery(), 0);
  EXPECT_FALSE(Exists(folder_ + "1_1.meta"));
  writeRecords();

  std::u16string asked;
  int answer = kAnswerYes;
  G_DocumentHooks.mainWindowExists = [] { return 1; };
  G_DocumentHooks.messageBox = [&](const std::u16string& title, const std::u16string& text, int) {
    asked += title + u":" + text;
    return answer;
  };
  EditorSession* other = CreateEditorSession(&tab_);
  tab_.activeSession = other;  // the current tab receives the first record
  ASSERT_EQ(PromptCrashRecovery(), 1);
  EXPECT_EQ(asked,
            u"Recovery:Found autosaved crash recovery data. Restore documents?\r\n(No = discard stale recovery data)");
  ASSERT_EQ(G_SessionList.size(), 3u);
  EXPECT_EQ(other->path, nonAscii);
  EXPECT_EQ(GetText(other->text, 0, GetLength(other->text)), u"alpha\nbeta\ngamma");
  EXPECT_EQ(other->stamp.modified, 1);
  EXPECT_EQ(CaretOf(other).caretLine, 2);    // beyond the text: the last line
  EXPECT_EQ(CaretOf(other).caretColumn, 5);
  EXPECT_EQ(PaneStateOf(other).TopLineValue, 0);  // negative becomes 0
  EXPECT_EQ(PaneStateOf(other).firstColumnPane0, 2);
  EditorSession* untitled = G_SessionList.back();
  EXPECT_EQ(untitled->path, "");
  EXPECT_EQ(CaretOf(untitled).caretColumn, 1);
  EXPECT_EQ(tab_.activeSession, G_SessionList.front());
  EXPECT_EQ(G_RecoveryRestoreActive, 0);
  // Restored records are gone; the unreadable one stays.
  EXPECT_FALSE(Exists(folder_ + "1_1.meta"));
  EXPECT_FALSE(Exists(folder_ + "1_2.txt"));
  EXPECT_TRUE(Exists(folder_ + "1_3.meta"));
  EXPECT_TRUE(Exists(folder_ + "1_3.txt"));

  // Declining removes every file, texts and metas alike.
  WriteBytes(folder_ + "2_1.meta", "QUORVEX_RECOVERY_V1\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
  WriteBytes(folder_ + "2_1.txt", "x");
  answer = kAnswerNo;
  EXPECT_EQ(PromptCrashRecovery(), 0);
  EXPECT_FALSE(Exists(folder_ + "2_1.meta"));
  EXPECT_FALSE(Exists(folder_ + "2_1.txt"));
  EXPECT_FALSE(Exists(folder_ + "1_3.txt"));
}

}  // namespace

namespace {

// A file truncated under its mapping is read inside the guard, then a fault happens outside any
// guard: the guard turns the first into a failed read, the crash report takes the second.
void ReadATruncatedMappingThenFault(bool crashHandlerFirst) {
  const std::string path = QuorvexTest::TestDir() + "/shrinking.bin";
  QuorvexTest::WriteBytes(path, std::string(65536, 'x'));
  if (crashHandlerFirst) InstallCrashHandler();
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view)) _exit(4);
  if (!crashHandlerFirst) InstallCrashHandler();
  if (truncate(path.c_str(), 0) != 0) _exit(5);
  unsigned char bytes[16];
  const bool copied = Platform_Files::CopyMappedBytes(bytes, view.viewAddress + 8192, sizeof bytes);
  std::fprintf(stderr, copied ? "the read went through\n" : "the guarded read failed cleanly\n");
  raise(SIGBUS);
  std::fprintf(stderr, "no crash report\n");
  _exit(3);
}

// Each order needs a process of its own: the handlers are process-wide and installed once.
TEST(CrashHandler, AndTheMappedReadGuardChainInEitherOrder) {
  QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD();
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReadATruncatedMappingThenFault(false), ::testing::ExitedWithCode(1),
              "the guarded read failed cleanly\nCRASH DETECTED: Bus error");
  EXPECT_EXIT(ReadATruncatedMappingThenFault(true), ::testing::ExitedWithCode(1),
              "the guarded read failed cleanly\nCRASH DETECTED: Bus error");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
