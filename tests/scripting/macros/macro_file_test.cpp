// The macro file: its exact bytes, the reader's refusals (which change nothing), and a save that
// fails at any file call keeping the old file whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "scripting/macros/macro_file.h"
#include "tests/scripting/macros/macro_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

// Checks SaveMacroToFile and LoadMacroFromFile against the global macro state: the steps, the
// repeat count and the hotkey. A file is a magic line, optional repeat and hotkey lines, then one
// line per step: M for a menu command, K for a key with its modifier flags, T for a character
// code. A load takes effect only if the whole file is valid, so tests compare Summary before and
// after.
class MacroFile : public QuorvexTest::MacroFixture {
 protected:
  void SetUp() override {
    MacroFixture::SetUp();
    dir_ = QuorvexTest::TestDir();
    path_ = dir_ + "/m.tmacro";
  }
  int Load(const std::string& bytes) {
    QuorvexTest::WriteBytes(path_, bytes);
    return LoadMacroFromFile(path_);
  }
  std::string dir_, path_;
};

constexpr char kHeader[] = "QUORVEX_MACRO_V2\r\nrepeat=1\r\nhotkey=Ctrl+Shift+M\r\n";

TEST_F(MacroFile, WritesTheDocumentedBytes) {
  // In the file 'Z' is 90 and 'a' is 97, and a command without text ends after its id.
  MacroSteps = {Command(28), Key('Z', 0, 1), Char('a')};
  ASSERT_EQ(SaveMacroToFile(path_), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(path_),
            "QUORVEX_MACRO_V2\r\nrepeat=1\r\nhotkey=Ctrl+Shift+M\r\nM|28\r\nK|90|0|1|0\r\nT|97\r\n");
}

TEST_F(MacroFile, SaveAndLoadKeepTheMacroRepeatAndHotkey) {
  // The text "a|b" contains the file's own field separator and has to come back whole.
  MacroSteps = {Command(31, u"a|b"), Key(39, 1, 1, 0), Char('x'), Char(u'\u00e9')};
  MacroRepeatCount = 3;
  ASSERT_EQ(ParseHotkeyText(u"Ctrl+Shift+F12", &G_MacroHotkeyKey, &G_MacroHotkeyCtrl, &G_MacroHotkeyShift,
                            &G_MacroHotkeyAlt), 1);
  ASSERT_EQ(SaveMacroToFile(path_), 1);
  const std::string summary = Summary();
  // Steps, repeat count and hotkey are moved off the saved values first, so anything the load
  // fails to restore shows up below.
  MacroSteps.clear();
  MacroRepeatCount = 1;
  G_MacroHotkeyKey = 0;
  InitMacroHotkey();
  ASSERT_EQ(LoadMacroFromFile(path_), 1);
  EXPECT_EQ(Summary(), summary);
  EXPECT_EQ(MacroSteps[0].text, u"a|b");
  EXPECT_EQ(MacroRepeatCount, 3);
  EXPECT_EQ(MacroHotkeyText(), u"Ctrl+Shift+F12");
  EXPECT_EQ(G_MacroHotkeyText, u"Ctrl+Shift+F12");
  // The load installs the hotkey it read, once.
  EXPECT_EQ(hotkeyInstalls_, 1);
}

TEST_F(MacroFile, ReadsWhatTheWriterWouldNotWriteButIsValid) {
  // Lower-case kind letters, blanks around lines, blank lines, a byte-order mark, no hotkey line.
  ASSERT_EQ(Load("\xEF\xBB\xBF  QUORVEX_MACRO_V2 \n\n k|37|1|0|0 \r\nt|98\nm|5|\n"), 1);
  // Code 98 is 'b', and the empty last field of "m|5|" reads as no text.
  EXPECT_EQ(Summary(), "Steps: 3\r\n1. Key Shift+Left\r\n2. Text 'b'\r\n3. Menu id 5");
  EXPECT_EQ(G_MacroHotkeyText, u"Ctrl+Shift+M");
  // UTF-16 LE with its mark.
  const std::u16string text = u"QUORVEX_MACRO_V2\r\nrepeat=7\r\nhotkey=Alt+F5\r\nT|65\r\n";
  std::string bytes = "\xFF\xFE";
  // Little-endian puts the low byte first: 'T' becomes 0x54, 0x00.
  for (char16_t c : text) bytes += {char(c & 0xFF), char(c >> 8)};
  ASSERT_EQ(Load(bytes), 1);
  EXPECT_EQ(MacroRepeatCount, 7);
  EXPECT_EQ(MacroHotkeyText(), u"Alt+F5");
}

TEST_F(MacroFile, RefusedFilesChangeNothing) {
  // A step and a repeat count that no case below contains, so even a partly applied file would be
  // noticed.
  MacroSteps = {Char('k')};
  MacroRepeatCount = 4;
  const std::string before = Summary();
  // The loop writes 1,000,001 steps of five bytes. That is about 5 MB, well under the file size
  // limit, so it is the step count that gets the file refused.
  const std::string many = [] {
    std::string s = kHeader;
    for (int i = 0; i <= 1000000; ++i) s += "T|97\n";
    return s;
  }();
  // 55296 is 0xD800, half of a surrogate pair, and 1114112 is 0x110000, the first number past
  // Unicode's range.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"magic in lower case", "quorvex_macro_v2\r\nT|97\r\n"},
      {"repeat 0", std::string(kHeader) + "repeat=0\r\nT|97\r\n"},
      {"repeat 1001", "QUORVEX_MACRO_V2\r\nrepeat=1001\r\nT|97\r\n"},
      {"key without key", std::string(kHeader) + "K|0|1|0|0\r\n"},
      {"character below 1", std::string(kHeader) + "T|0\r\n"},
      {"lone surrogate", std::string(kHeader) + "T|55296\r\n"},
      {"past U+10FFFF", std::string(kHeader) + "T|1114112\r\n"},
      {"unknown kind", std::string(kHeader) + "X|1\r\n"},
      {"unparsable hotkey", "QUORVEX_MACRO_V2\r\nhotkey=Ctrl+\r\nT|97\r\n"},
      {"a step past the limit", many},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.bytes), 0) << c.name;
    EXPECT_EQ(Summary(), before) << c.name;
    EXPECT_EQ(MacroRepeatCount, 4) << c.name;
    EXPECT_EQ(G_MacroHotkeyText, u"Ctrl+Shift+M") << c.name;
  }
  // Several refused files carry a valid hotkey line before the bad one, so the hotkey must not be
  // installed until the rest has been read.
  EXPECT_EQ(hotkeyInstalls_, 0);
}

TEST_F(MacroFile, RefusesFilesOverSixteenMebibytesAndWhatIsNoFile) {
  QuorvexTest::WriteBytes(path_, kHeader);
  // Extends the file to one byte over the limit.
  ASSERT_EQ(::truncate(path_.c_str(), kMacroFileByteLimit + 1), 0);  // sparse: costs no disk
  EXPECT_EQ(LoadMacroFromFile(path_), 0);
  EXPECT_EQ(LoadMacroFromFile(dir_), 0);
  EXPECT_EQ(LoadMacroFromFile(dir_ + "/missing.tmacro"), 0);
  EXPECT_EQ(LoadMacroFromFile(""), 0);
}

TEST_F(MacroFile, AFindTextSpanningLinesIsNotSaved) {
  QuorvexTest::WriteBytes(path_, "old");
  // Steps are stored one to a line, so a line break inside the text would split this step in two.
  MacroSteps = {Command(31, u"a\nb")};
  std::u16string error;
  EXPECT_EQ(SaveMacroToFile(path_, &error), 0);
  EXPECT_EQ(error, u"Could not save macro file: a recorded find text spans several lines.");
  EXPECT_EQ(QuorvexTest::ReadBytes(path_), "old");
  MacroSteps.clear();
  EXPECT_EQ(SaveMacroToFile(path_, &error), 0);  // nothing to save
  EXPECT_EQ(error, u"Could not save macro file.");
}

TEST_F(MacroFile, AFailedSaveLeavesTheOldFileByteIdentical) {
  const std::string old = "QUORVEX_MACRO_V2\r\nrepeat=2\r\nhotkey=Ctrl+Shift+M\r\nT|66\r\n";
  MacroSteps = {Char('a'), Key(13)};
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, EIO,
      [&] {
        // Each run starts from the old file again, or a run that succeeded would leave its result
        // to the next.
        QuorvexTest::WriteBytes(path_, old);
        return SaveMacroToFile(path_);
      },
      [&](int64_t step, int answer) {
        const std::string now = QuorvexTest::ReadBytes(path_);
        if (answer == 0) {
          // A save can report failure after the new file is already in place, so either the old
          // bytes or the new macro may be there.
          EXPECT_TRUE(now == old || now.find("T|97") != std::string::npos) << step;
        }
        EXPECT_EQ(QuorvexTest::RegularFileCount(dir_), 1) << step;  // no temporary left behind
      });
  // Without this a sweep that met no file call would pass unnoticed.
  EXPECT_GT(calls, 0);
  EXPECT_EQ(QuorvexTest::ReadBytes(path_), std::string(kHeader) + "T|97\r\nK|13|0|0|0\r\n");
}

}  // namespace
