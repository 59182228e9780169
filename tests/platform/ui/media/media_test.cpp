// Audio playback of a WAV file the test writes: length probe, play, pause, stop, and the errors
// of files that are missing or not media at all.
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/ui/media/ui_media.h"
#include "platform/ui/media/ui_media_procs.h"
#include "platform/ui/modules/ui_runtime_module.h"
#include "tests/support/test_env.h"
#include "tests/support/wav_clip.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

std::u16string WriteWav(const std::string& name, int ms) {
  return QuorvexTest::WriteWavClip(QuorvexTest::TempDir() + "/" + name, ms);
}

TEST_F(UiTest, AWavFilePlaysPausesAndStops) {
  const std::u16string wav = WriteWav("clip.wav", 2000);
  const int64_t length = Ui::ProbeMediaLength(wav);
  EXPECT_NEAR(static_cast<double>(length), 2000.0, 50.0);
  const int player = Ui::OpenMedia(Ui::Any, wav);
  ASSERT_GE(player, 0) << std::string(Ui::MediaLastError().begin(), Ui::MediaLastError().end());
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Stopped);
  EXPECT_FALSE(Ui::PauseMedia(player)) << "nothing plays yet";
  ASSERT_TRUE(Ui::PlayMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Playing);
  ASSERT_TRUE(Ui::PauseMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Paused);
  ASSERT_TRUE(Ui::PlayMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Playing);
  ASSERT_TRUE(Ui::StopMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Stopped);
  Ui::CloseMedia(player);
  EXPECT_FALSE(Ui::IsMedia(player));
  EXPECT_EQ(Ui::MediaState(player), Ui::Media_Stopped);
}

TEST_F(UiTest, FilesThatAreNotMediaFailWithASentence) {
  EXPECT_EQ(Ui::OpenMedia(Ui::Any, u"/nonexistent/clip.wav"), -1);
  EXPECT_NE(Ui::MediaLastError().find(u"does not exist"), std::u16string::npos);
  const std::string junk = QuorvexTest::TempDir() + "/junk.wav";
  std::ofstream(junk) << "this is not a sound";
  EXPECT_EQ(Ui::OpenMedia(Ui::Any, std::u16string(junk.begin(), junk.end()), 3000), -1);
  EXPECT_NE(Ui::MediaLastError().find(u"could not be opened"), std::u16string::npos);
  EXPECT_EQ(Ui::ProbeMediaLength(std::u16string(junk.begin(), junk.end()), 3000), -1);
}

// The media library is opened beside the runtime on first use; a library or entry point that
// is not there is refused with the loader's reason, never a crash.
TEST(RuntimeModule, OpensTheMediaLibraryAndRefusesWhatIsMissing) {
  std::string why;
  EXPECT_NE(Ui::OpenRuntimeModuleSymbol(Ui::kMediaLibraryName, Ui::kMediaProcsSymbol, &why), nullptr) << why;
  why.clear();
  EXPECT_EQ(Ui::OpenRuntimeModuleSymbol("libquorvex_no_such_module.so", Ui::kMediaProcsSymbol, &why), nullptr);
  EXPECT_NE(why.find("libquorvex_no_such_module.so"), std::string::npos) << why;
  why.clear();
  EXPECT_EQ(Ui::OpenRuntimeModuleSymbol(Ui::kMediaLibraryName, "QuorvexNoSuchProcs", &why), nullptr);
  EXPECT_NE(why.find("QuorvexNoSuchProcs"), std::string::npos) << why;
}

}  // namespace
