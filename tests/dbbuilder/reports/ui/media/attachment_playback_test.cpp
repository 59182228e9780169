// Audio attachments on the runtime's player (offscreen): play, pause, resume, a second clip
// that is not audio, the clip's end, and the owner the form draws its hint from.
#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/attachments/media/media_player.h"
#include "dbbuilder/reports/attachments/media/media_runtime_slots.h"
#include "dbbuilder/reports/attachments/store/attachment_extract.h"
#include "dbbuilder/reports/attachments/store/attachment_store.h"
#include "dbbuilder/reports/ui/media/attachment_media_runtime.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/support/wav_clip.h"

namespace {

using namespace Dbb;

// Each test gets its own folder and database, with an items table whose rows 1 to 3 start without
// a sound. The tests attach a file to a row and play it back by table, column and row id.
class AttachmentPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    RegisterAttachmentMediaRuntime();
    dir_ = QuorvexTest::TestDir();
    ASSERT_EQ(DbOpen(Utf8ToUtf16(dir_ + "/shop.db"), false, &db_), 0);
    ASSERT_EQ(DbExec(db_, u"CREATE TABLE items (id INTEGER PRIMARY KEY, sound BLOB); "
                          u"INSERT INTO items (id) VALUES (1), (2), (3)"),
              0);
  }
  // The player is stopped while the runtime slots are still filled and before the preview copies
  // are deleted, so no clip is playing from a file being removed. Emptying the global slots keeps
  // this registration from reaching the next test.
  void TearDown() override {
    DBB_Media_Stop();
    G_DbbMediaRuntimeSlots = {};
    DBB_Attachment_DeletePreviewFiles();
    DbClose(db_);
  }
  std::string dir_;
  sqlite3* db_ = nullptr;
};

TEST_F(AttachmentPlayback, PlaysPausesResumesAndEnds) {
  // An embedded short clip and a linked longer one (the threshold of 0 links it).
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"sound", 1, QuorvexTest::WriteWavClip(dir_ + "/short.wav", 400), -1), 1);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"sound", 2, QuorvexTest::WriteWavClip(dir_ + "/long.wav", 3000), 0), 1);
  QuorvexTest::WriteBytes(dir_ + "/paper.pdf", "%PDF-1.4");
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"sound", 3, Utf8ToUtf16(dir_ + "/paper.pdf"), -1), 1);
  DbbAttachmentInfo info;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"sound", 2, &info), 0);
  // The length is read back from the stored attachment before anything has played; 50 ms either
  // way is accepted.
  EXPECT_NEAR(static_cast<double>(info.duration_ms), 3000.0, 50.0);

  EXPECT_EQ(DBB_Media_Pause(), 0) << "nothing open";
  ASSERT_EQ(DBB_PlayAudio(db_, u"items", u"sound", 2), 0) << Utf16ToUtf8(DBB_Media_LastError());
  // The states checked here are 1 while playing, 2 while paused and 0 when nothing is open. Pause
  // and Resume return 1 when they took effect.
  EXPECT_EQ(DBB_Media_QueryState(), 1);
  EXPECT_EQ(DBB_Media_CurrentOwnerId(), 2);
  EXPECT_EQ(DBB_Media_CurrentOwnerText(), u"sound");
  EXPECT_EQ(DBB_Media_Pause(), 1);
  EXPECT_EQ(DBB_Media_QueryState(), 2);
  EXPECT_EQ(DBB_Media_Resume(), 1);
  EXPECT_EQ(DBB_Media_QueryState(), 1);
  // Not audio: 4, and the clip before it is stopped.
  EXPECT_EQ(DBB_PlayAudio(db_, u"items", u"sound", 3), 4);
  EXPECT_EQ(DBB_Media_QueryState(), 0);
  EXPECT_EQ(DBB_Media_CurrentOwnerId(), 0);

  // The embedded clip plays from a preview copy and ends by itself.
  ASSERT_EQ(DBB_PlayAudio(db_, u"items", u"sound", 1), 0) << Utf16ToUtf8(DBB_Media_LastError());
  // A single preview file also shows that neither the linked clip nor the refused PDF left a copy
  // behind.
  EXPECT_EQ(AttachmentPreviewFiles().size(), 1u);
  EXPECT_EQ(DBB_Media_CurrentOwnerId(), 1);
  // The wait is bounded: at most 100 turns of up to 50 ms, about 5 seconds for a 400 ms clip.
  // Waiting for events rather than sleeping lets the event queue run meanwhile.
  for (int i = 0; i < 100 && DBB_Media_QueryState() != 0; ++i) Ui::WaitWindowEvent(50);
  EXPECT_EQ(DBB_Media_QueryState(), 0);
  // A clip that runs out clears its owner just as a stop does, so the form has no stale row to
  // hint at.
  EXPECT_EQ(DBB_Media_CurrentOwnerId(), 0);
  EXPECT_EQ(DBB_Media_CurrentOwnerText(), u"");
  EXPECT_EQ(DBB_Media_Pause(), 0);
}

TEST_F(AttachmentPlayback, AClipThePlayerCannotOpenSaysWhy) {
  QuorvexTest::WriteBytes(dir_ + "/junk.wav", "this is not a sound");
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"sound", 1, Utf8ToUtf16(dir_ + "/junk.wav"), -1), 1);
  // The .wav name is enough for the file to be attached, so the bad content only shows when it is
  // opened: the result is 3, not the 4 given for a file that is not audio.
  EXPECT_EQ(DBB_PlayAudio(db_, u"items", u"sound", 1), 3);
  EXPECT_FALSE(DBB_Media_LastError().empty());
  EXPECT_EQ(DBB_Media_QueryState(), 0);
}

}  // namespace
