// Opening a whole compressed file into a tab: the read-only copy and its lifecycle, the refusals
// (TAR content, damaged data), the view picked by the inner name, the mapped road for big
// copies, nested compression, and what the recent list and the file stamp name.
#include "core/document/io/compressed_open.h"
#include "core/text/text_utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/archive/archive_decompress.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/buffer/piece_table.h"
#include "core/document/recent_files.h"
#include "core/document/background/worker_events.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/folders.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using QuorvexTest::WriteBytes;

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::u16string Text(EditorSession* s) { return GetText(s->text, 0, GetLength(s->text)); }

// A ustar archive of one member, as tar writes it.
std::string TarBytes() {
  // The offsets are those of a ustar header: name at 0, magic at 257, version at 263. The magic is
  // built with an explicit length because its sixth byte is a zero that a plain literal would
  // lose.
  std::string h(512, '\0');
  h.replace(0, 9, "inner.log");
  h.replace(257, 6, std::string("ustar\0", 6));
  h.replace(263, 2, "00");
  // Seven payload bytes and 505 zeros fill one 512-byte block; with the header and the 1024 zero
  // bytes that end an archive the result is 2048 bytes.
  std::string out = h + std::string("payload").append(505, '\0');
  out.append(1024, '\0');
  return out;
}

// Gives each test its own folder, a session and hooks that record what the user would see. Every
// test is also a leak check: SetUp counts the decompressed copies present and TearDown expects the
// same count once the session has been released.
class CompressedOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TempDir() + "/compressed_" + std::to_string(++counter_);
    mkdir(dir_.c_str(), 0755);
    G_DocumentHooks = {};
    G_DocumentHooks.setStatusText = [this](const std::u16string& t) { status_ = t; };
    G_DocumentHooks.mainWindowExists = [this] { return window_; };
    G_DocumentHooks.messageBox = [this](const std::u16string& title, const std::u16string&, int flags) {
      // Each box is kept as its title, a bar, one digit and a semicolon. The digit comes from bits
      // 4 to 7 of the flags: 0x40 gives 4, so a box titled Error reads "Error|4;".
      boxes_ += title + u"|" + std::u16string(1, char16_t(u'0' + ((flags >> 4) & 0xF))) + u";";
      return int(kAnswerOk);
    };
    SetRecentFilesText("");
    s_ = std::make_unique<EditorSession>();
    ResetEditorSession(s_.get());
    baseline_ = QuorvexTest::DecompressionTempsLeft();
  }
  void TearDown() override {
    Platform_Files::ClearFileFaultForTest();
    // Has to come before the count, since releasing the session is what deletes its copy.
    ReleaseSessionLargeFile(s_.get());
    EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), baseline_) << "a decompressed copy was left behind";
    // The lambdas hold a pointer to this fixture and the hooks are global, so they must go before
    // the fixture is destroyed.
    G_DocumentHooks = {};
    SetRecentFilesText("");
    DiscardHeadlessWorkerEvents();  // the mapped view's indexing reports
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteBytes(dir_ + "/" + name, bytes);
    return dir_ + "/" + name;
  }
  static inline int counter_ = 0;
  std::string dir_;
  std::u16string status_, boxes_;
  int window_ = 0;
  int baseline_ = 0;
  std::unique_ptr<EditorSession> s_;
};

TEST_F(CompressedOpen, EveryFormatOpensAsAReadOnlyCopyThatTheReleaseDeletes) {
  const std::string text = "first line\nsecond \xC3\xA9 line\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"app.log.gz", QuorvexTest::GzipBytes(text)},
               {"app.log.zst", QuorvexTest::ZstdBytes(text)},
               {"app.log.bz2", QuorvexTest::Bzip2Bytes(text)},
               {"app.log.xz", QuorvexTest::XzBytes(text)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    // Goes through the general open call rather than OpenCompressedFile, so the choice of the
    // compressed road is tested too.
    ASSERT_EQ(OpenPathUsingCurrentPreferences(s_.get(), path), 1);
    EXPECT_EQ(Text(s_.get()), u"first line\nsecond \u00e9 line\n");
    EXPECT_EQ(s_->path, path);
    EXPECT_EQ(s_->text.sourcePath, path);
    EXPECT_EQ(s_->source.compressedSourcePath, path);
    EXPECT_EQ(s_->source.readsTempCopy, 1);
    EXPECT_EQ(s_->source.readOnly, 1);
    EXPECT_EQ(s_->source.readOnlyReason, u"Compressed Archive (Read-Only)");
    // Kept by value because the release below empties the field, and the path is still needed to
    // check that the file is gone.
    const std::string temp = s_->source.tempDecompressedPath;
    EXPECT_TRUE(Platform_Archive::IsDecompressedTempCopy(temp));
    EXPECT_TRUE(Exists(temp));
    // The stamp is the compressed file's, which is what the external-change check compares.
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(s_->stamp.stampSize, int64_t(st.st_size));
    EXPECT_EQ(FindSessionByPath(path), nullptr);  // the session is not in the tab list here
    ReleaseSessionLargeFile(s_.get());
    EXPECT_FALSE(Exists(temp));
    EXPECT_TRUE(s_->source.tempDecompressedPath.empty());
    EXPECT_EQ(s_->source.readsTempCopy, 0);
  }
}

TEST_F(CompressedOpen, TheRecentListNamesTheCompressedFileNeverTheCopy) {
  window_ = 1;
  const std::string path = Write("notes.txt.gz", QuorvexTest::GzipBytes("hello\n"));
  ASSERT_EQ(OpenCompressedFile(s_.get(), path), 1);
  const std::string recent = GetRecentFilesText();
  EXPECT_NE(recent.find("notes.txt.gz"), std::string::npos) << recent;
  EXPECT_EQ(recent.find("qv_archive_decomp_"), std::string::npos) << recent;
  EXPECT_EQ(status_, u"Opened from compressed archive (Read-Only mode)");
  EXPECT_EQ(AddRecentFile(s_->source.tempDecompressedPath), 0);
}

TEST_F(CompressedOpen, ReplacingTheDocumentDeletesThePreviousCopy) {
  const std::string a = Write("a.log.gz", QuorvexTest::GzipBytes("a\n"));
  const std::string b = Write("b.log.zst", QuorvexTest::ZstdBytes("b\n"));
  ASSERT_EQ(OpenCompressedFile(s_.get(), a), 1);
  const std::string first = s_->source.tempDecompressedPath;
  // There is no release in between: the second open itself has to drop the first copy.
  ASSERT_EQ(OpenCompressedFile(s_.get(), b), 1);
  EXPECT_FALSE(Exists(first));
  EXPECT_EQ(Text(s_.get()), u"b\n");
}

TEST_F(CompressedOpen, RefusalsLeaveNoCopyAndSayWhy) {
  // Halving removes the real trailer and part of the stream. The four bytes then put at the end
  // read, low byte first, as 0x138C or 5004, the true length of 5000 x's plus "tail", so the size
  // claim is right and the data is what is damaged.
  std::string truncated = QuorvexTest::GzipBytes(std::string(5000, 'x') + "tail");
  truncated.resize(truncated.size() / 2);
  // The opener reads the size from the last four bytes (the gzip trailer) to check free disk space
  // first: keep that claim small, so the answer does not depend on how full this machine's disk is.
  truncated.replace(truncated.size() - 4, 4, std::string("\x8c\x13\0\0", 4));
  struct Case {
    const char* name;
    std::string bytes;
    const char16_t* status;
    const char16_t* box;  // with a main window
  } cases[] = {
      {"bundle.gz", QuorvexTest::GzipBytes(TarBytes()),
       u"Unsupported format: decompressed content is a TAR archive", u"Unsupported Container|2;"},
      {"broken.gz", std::string("\x1f\x8b\x08", 3) + std::string(125, '\0'), u"Error: Corrupted archive file: broken.gz",
       u"Error|4;"},
      {"cut.log.gz", truncated, u"Error: Corrupted archive file: cut.log.gz", u"Error|4;"},
      {"empty.xz", "", u"Error opening compressed archive: empty.xz", u""},
  };
  // Each case runs without and with a main window: the status text is the same in both, while a
  // box appears just with a window. The empty file expects no box even then.
  for (int window : {0, 1}) {
    window_ = window;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (window ? " with a window" : " headless"));
      // The hook appends, so boxes from the previous case have to go; status_ is overwritten and
      // needs no reset.
      boxes_.clear();
      const std::string path = Write(c.name, c.bytes);
      EXPECT_EQ(OpenCompressedFile(s_.get(), path), 0);
      EXPECT_EQ(status_, c.status);
      EXPECT_EQ(boxes_, window ? std::u16string(c.box) : u"");
      EXPECT_TRUE(s_->path.empty());
      EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), baseline_);
    }
  }
  // Kinds that are not single streams are not this opener's.
  EXPECT_EQ(OpenCompressedFile(s_.get(), Write("b.zip", QuorvexTest::ZipBytes({{"a.txt", "a"}}))), 0);
  EXPECT_EQ(OpenCompressedFile(s_.get(), Write("plain.txt", "text")), 0);
  EXPECT_EQ(OpenCompressedFile(nullptr, Write("n.gz", QuorvexTest::GzipBytes("n"))), 0);
  EXPECT_EQ(OpenCompressedFile(s_.get(), ""), 0);
}

TEST_F(CompressedOpen, TheInnerNamePicksTheGridOrTableView) {
  // The address of this int stands for the grid's opaque model. The column hook answers 3 only for
  // that very pointer, so the column count of 3 below also proves that the model was passed on
  // unchanged.
  int model = 0;
  std::string built;
  G_DocumentHooks.buildNdjsonContext = [&](EditorSession* s, int64_t lines, int64_t mode) -> void* {
    built = std::to_string(lines) + "/" + std::to_string(mode) + ":" + std::to_string(GetLength(s->text));
    return &model;
  };
  G_DocumentHooks.ndjsonColumnCount = [&](void* m) -> int64_t { return m == &model ? 3 : -1; };
  int resets = 0;
  G_DocumentHooks.resetCsvViewState = [&](EditorSession*) { ++resets; };
  std::string toggled;
  G_DocumentHooks.autoToggleCsvTableModeByName = [&](EditorSession*, const std::string& name) { toggled = name; };

  const std::string ndjson = "{\"a\":1,\"b\":2,\"c\":3}\n";
  ASSERT_EQ(OpenCompressedFile(s_.get(), Write("events.jsonl.gz", QuorvexTest::GzipBytes(ndjson))), 1);
  // The text is ASCII, so its length in UTF-16 units equals its bytes: 20 here, making
  // "2000/2:20".
  EXPECT_EQ(built, "2000/2:" + std::to_string(ndjson.size()));
  EXPECT_EQ(TableModeOf(s_).ndjsonModel, &model);
  EXPECT_EQ(TableModeOf(s_).NdjsonGridMode, 1);
  EXPECT_EQ(TableModeOf(s_).CsvTableMode, 1);
  EXPECT_EQ(TableModeOf(s_).CsvGridView, 1);
  EXPECT_EQ(TableModeOf(s_).CsvDelimiter, u",");
  EXPECT_EQ(TableModeOf(s_).CsvGridColumnCount, 3);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(s_->source.readOnly, 1);
  // The NDJSON grid and the toggle by name are alternatives: a built grid must not reach the CSV
  // hook.
  EXPECT_TRUE(toggled.empty());
  TableModeOf(s_).ndjsonModel = nullptr;  // the test's model is not the grid's to free

  ASSERT_EQ(OpenCompressedFile(s_.get(), Write("table.csv.zst", QuorvexTest::ZstdBytes("a,b\n1,2\n"))), 1);
  // The hook gets the inner name, without the folder and the .zst, so that the .csv extension is
  // what it sees.
  EXPECT_EQ(toggled, "table.csv");
  toggled.clear();
  ASSERT_EQ(OpenCompressedFile(s_.get(), Write("server.log.bz2", QuorvexTest::Bzip2Bytes("x\n"))), 1);
  EXPECT_TRUE(toggled.empty());

  // A grid that cannot be built leaves the plain read-only text.
  G_DocumentHooks.buildNdjsonContext = [](EditorSession*, int64_t, int64_t) -> void* { return nullptr; };
  // Clears the grid flags set by the first open, so a grid mode of 1 below could come just from
  // this open.
  TableModeOf(s_) = TableState{};
  ASSERT_EQ(OpenCompressedFile(s_.get(), Write("bad.ndjson.xz", QuorvexTest::XzBytes("not json\n"))), 1);
  EXPECT_EQ(TableModeOf(s_).NdjsonGridMode, 0);
  EXPECT_EQ(Text(s_.get()), u"not json\n");
}

TEST_F(CompressedOpen, ABigCopyGoesToTheMappedViewAndAFailedOpenDeletesIt) {
  // The text is exactly kCompressedMappedThreshold bytes long, which pins the threshold as
  // inclusive: a copy of that size is already mapped.
  const std::string path =
      Write("big.log.gz", QuorvexTest::GzipBytes(std::string(size_t(Platform_Archive::kCompressedMappedThreshold), 'z')));
  ASSERT_EQ(OpenCompressedFile(s_.get(), path), 1);
  EXPECT_EQ(IsMappedLargeFile(s_.get()), 1);
  EXPECT_EQ(s_->largeIndex.path, s_->source.tempDecompressedPath);
  EXPECT_EQ(s_->path, path);
  EXPECT_EQ(s_->source.readOnly, 1);
  ReleaseSessionLargeFile(s_.get());

  // The copy cannot be mapped (the address space is full, say): the open fails and the copy goes.
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallMap, 1, ENOMEM);
  EXPECT_EQ(OpenCompressedFile(s_.get(), path), 0);
  EXPECT_TRUE(Platform_Files::FileFaultFiredForTest());
  Platform_Files::ClearFileFaultForTest();
  EXPECT_EQ(IsMappedLargeFile(s_.get()), 0);
  EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), baseline_);
}

TEST_F(CompressedOpen, A40MiBCopyIsShownThroughTheMappedView) {
  window_ = 1;
  std::string text;
  // Stops at the first line that brings the text to 40 MiB, 41943040 bytes. Counting from 0 makes
  // the number in the text equal the zero-based line index, which the GetSessionLine check relies
  // on.
  for (int i = 0; text.size() < (size_t(40) << 20); ++i) text += "line " + std::to_string(i) + " of a big log\n";
  const std::string path = Write("big.log.gz", QuorvexTest::GzipBytes(text));
  ASSERT_EQ(OpenCompressedFile(s_.get(), path), 1);
  EXPECT_EQ(IsMappedLargeFile(s_.get()), 1);
  EXPECT_EQ(GetSessionLine(s_.get(), 1), u"line 1 of a big log");
  EXPECT_EQ(s_->path, path);
  EXPECT_EQ(s_->source.readOnly, 1);
  EXPECT_EQ(GetRecentFilesText().find("qv_archive_decomp_"), std::string::npos);
  EXPECT_NE(GetRecentFilesText().find("big.log.gz"), std::string::npos);
  const std::string temp = s_->source.tempDecompressedPath;
  EXPECT_EQ(s_->largeIndex.path, temp);
  ReleaseSessionLargeFile(s_.get());
  EXPECT_FALSE(Exists(temp));
}

TEST_F(CompressedOpen, NestedCompressionIsUnwrappedAndASelfCopyIsRefused) {
  // The gzip layer holds a zstd stream, so the first decompression yields another compressed file.
  // That intermediate copy has to be gone after the open, which is why the count below rises by
  // one and not by two.
  const std::string twice = QuorvexTest::GzipBytes(QuorvexTest::ZstdBytes("deep\n"));
  const std::string path = Write("deep.log.gz", twice);
  ASSERT_EQ(OpenCompressedFile(s_.get(), path), 1);
  EXPECT_EQ(Text(s_.get()), u"deep\n");
  EXPECT_EQ(s_->path, path);
  EXPECT_EQ(s_->source.compressedSourcePath, path);
  EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), baseline_ + 1);  // only the copy the session reads
  ReleaseSessionLargeFile(s_.get());

  // The inner level names what the user opened, never the temporary copy.
  std::vector<std::u16string> statuses;
  // The fixture's hook keeps just the latest status; the message about the inner level comes while
  // the open is under way, so the texts are collected here.
  G_DocumentHooks.setStatusText = [&statuses](const std::u16string& t) { statuses.push_back(t); };
  ASSERT_EQ(OpenCompressedFile(s_.get(), path), 1);
  ReleaseSessionLargeFile(s_.get());
  // The name loses its .gz for the second level, hence "deep.log" in the message although the
  // bytes come from a temporary file.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), u"Decompressing deep.log..."), statuses.end());
  for (const std::u16string& t : statuses) EXPECT_EQ(t.find(u"qv_archive_decomp_"), std::u16string::npos) << Utf16ToUtf8(t);

  std::string layers = "core\n";
  // Six gzip layers are refused while the two layers above open; the exact limit is not pinned
  // here. The count in TearDown also covers copies made for layers unpacked before the refusal.
  for (int i = 0; i < 6; ++i) layers = QuorvexTest::GzipBytes(layers);
  EXPECT_EQ(OpenCompressedFile(s_.get(), Write("onion.gz", layers)), 0);
}

}  // namespace
