// Audio and video attachments without the window runtime: lengths from a WAV header, the
// length text, and a player that says it is not available instead of pretending to play.
#include "dbbuilder/reports/attachments/inspect/media_length.h"
#include "dbbuilder/reports/attachments/store/attachment_store.h"
#include "tests/dbbuilder/reports/attachments/attachment_fixture.h"
#include "tests/support/wav_clip.h"

namespace {

using namespace Dbb;
using namespace AttachmentTest;

class AttachmentMedia : public AttachmentFixture {};

TEST_F(AttachmentMedia, AWavLengthComesFromItsHeader) {
  const std::u16string wav = QuorvexTest::WriteWavClip(dir_ + "/clip.wav", 1500);
  EXPECT_EQ(DBB_Media_ProbeDurationMs(wav), 1500);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 4, wav, -1), 1);
  DbbAttachmentInfo info;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 4, &info), 0);
  EXPECT_EQ(info.duration_ms, 1500);
  EXPECT_EQ(info.mime_type, u"audio/wav");
  // A header cut short, a file that is not WAV, an empty one, none at all: 0.
  std::string bytes = QuorvexTest::ReadBytes(dir_ + "/clip.wav");
  EXPECT_EQ(DBB_Media_ProbeDurationMs(U(File("cut.wav", bytes.substr(0, 30)))), 0);
  EXPECT_EQ(DBB_Media_ProbeDurationMs(U(File("song.mp3", "ID3 not really"))), 0);
  EXPECT_EQ(DBB_Media_ProbeDurationMs(U(File("empty.wav", ""))), 0);
  EXPECT_EQ(DBB_Media_ProbeDurationMs(U(dir_ + "/missing.wav")), 0);
  EXPECT_EQ(DBB_Media_ProbeDurationMs(u""), 0);
  // A data chunk claiming more than the file holds counts only what is there.
  bytes[40] = bytes[41] = bytes[42] = bytes[43] = static_cast<char>(0xFF);
  EXPECT_EQ(DBB_Media_ProbeDurationMs(U(File("long.wav", bytes))), 1500);
  int64_t copied = 7;
  EXPECT_EQ(DBB_Media_MciSafePath(wav, &copied), wav);
  EXPECT_EQ(copied, 0);
}

TEST_F(AttachmentMedia, LengthTexts) {
  const std::pair<int64_t, const char16_t*> cases[] = {
      {0, u"00:00"},         {999, u"00:00"},       {-5, u"00:00"},          {61000, u"01:01"},
      {3599999, u"59:59"},   {3600000, u"01:00:00"}, {86399000, u"23:59:59"}, {360000000, u"100:00:00"},
      {INT64_MAX, u"2562047788015:12:55"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(DBB_FormatDurationMs(ms), text) << ms;
  EXPECT_EQ(DBB_Media_ErrorText(0), u"");
  EXPECT_EQ(DBB_Media_ErrorText(263), u"MCI error 263");
}

TEST_F(AttachmentMedia, WithoutARuntimeNothingPlays) {
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, QuorvexTest::WriteWavClip(dir_ + "/clip.wav", 300), -1), 1);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 2, U(File("paper.pdf", "%PDF")), -1), 1);
  EXPECT_EQ(DBB_PlayAudio(db_, u"items", u"doc", 1), 3);
  EXPECT_EQ(DBB_Media_LastError(), u"Audio playback is not available in this build.");
  EXPECT_EQ(DBB_Media_QueryState(), 0);
  EXPECT_EQ(DBB_Media_CurrentOwnerId(), 0);
  EXPECT_EQ(DBB_PlayAudio(db_, u"items", u"doc", 2), 4);
  EXPECT_EQ(DBB_PlayAudio(db_, u"items", u"doc", 3), 1);
  EXPECT_EQ(DBB_PlayAudio(db_, u"items", u"doc", 0), 4);
  EXPECT_EQ(DBB_PlayAudio(nullptr, u"items", u"doc", 1), 4);
  EXPECT_EQ(DBB_Media_Pause(), 0);
  EXPECT_EQ(DBB_Media_Resume(), 0);
  EXPECT_EQ(DBB_Media_Stop(), 1);
}

}  // namespace
