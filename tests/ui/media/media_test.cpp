// Audio playback of a WAV file the test writes: length probe, play, pause, stop, and the errors
// of files that are missing or not media at all.
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/ui/media/ui_media.h"
#include "tests/support/test_env.h"
#include "tests/ui/ui_fixture.h"

namespace {

// WAV fields are little-endian, and the bytes go out in memory order, so this relies on a
// little-endian host.
void Put32(std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); }

// A mono 16-bit PCM WAV of the given length with a quiet square wave.
std::u16string WriteWav(const std::string& name, int ms) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  // For 2000 ms this is 8000 * 2000 / 1000 = 16000 samples; multiplying first keeps lengths that
  // are not whole seconds.
  const uint32_t rate = 8000, samples = rate * static_cast<uint32_t>(ms) / 1000;
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  // The RIFF size leaves out its own eight-byte header: 36 bytes of headers follow it, then two
  // bytes per sample, 32036 for 2000 ms.
  Put32(o, 36 + samples * 2);
  o.write("WAVEfmt ", 8);
  Put32(o, 16);
  // Format 1 is PCM, and the next 1 is the channel count.
  Put16(o, 1);
  Put16(o, 1);
  Put32(o, rate);
  Put32(o, rate * 2);
  Put16(o, 2);
  Put16(o, 16);
  o.write("data", 4);
  Put32(o, samples * 2);
  // The sign flips every 20 samples, a 200 Hz tone at this rate. The cast turns -800 into 64736,
  // the same 16 bits.
  for (uint32_t i = 0; i < samples; ++i) Put16(o, static_cast<uint16_t>((i / 20) % 2 ? 800 : -800));
  return std::u16string(path.begin(), path.end());
}

TEST_F(UiTest, AWavFilePlaysPausesAndStops) {
  const std::u16string wav = WriteWav("clip.wav", 2000);
  const int64_t length = Ui::ProbeMediaLength(wav);
  EXPECT_NEAR(static_cast<double>(length), 2000.0, 50.0);
  const int player = Ui::OpenMedia(Ui::Any, wav);
  ASSERT_GE(player, 0) << std::string(Ui::MediaLastError().begin(), Ui::MediaLastError().end());
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Stopped);
  // Pausing is refused while the player is stopped, and the state stays as it was.
  EXPECT_FALSE(Ui::PauseMedia(player)) << "nothing plays yet";
  ASSERT_TRUE(Ui::PlayMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Playing);
  ASSERT_TRUE(Ui::PauseMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Paused);
  // Play also takes a paused player back to playing.
  ASSERT_TRUE(Ui::PlayMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Playing);
  ASSERT_TRUE(Ui::StopMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Stopped);
  Ui::CloseMedia(player);
  EXPECT_FALSE(Ui::IsMedia(player));
  // A closed player's number still answers, as stopped.
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Stopped);
}

TEST_F(UiTest, FilesThatAreNotMediaFailWithASentence) {
  EXPECT_EQ(Ui::OpenMedia(Ui::Any, u"/nonexistent/clip.wav"), -1);
  EXPECT_NE(Ui::MediaLastError().find(u"does not exist"), std::u16string::npos);
  const std::string junk = QuorvexTest::TempDir() + "/junk.wav";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // OpenMedia reads it.
  std::ofstream(junk) << "this is not a sound";
  EXPECT_EQ(Ui::OpenMedia(Ui::Any, std::u16string(junk.begin(), junk.end()), 3000), -1);
  EXPECT_NE(Ui::MediaLastError().find(u"could not be opened"), std::u16string::npos);
  EXPECT_EQ(Ui::ProbeMediaLength(std::u16string(junk.begin(), junk.end()), 3000), -1);
}

}  // namespace
