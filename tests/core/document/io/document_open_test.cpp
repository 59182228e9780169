// The open road: routing by extension, kind, encoding and size; the whole-file load and what it
// keeps when a read fails; the interrupted-save question; tabs found by path.
#include "core/document/io/document_open.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "core/work/background_op.h"
#include "core/document/background/worker_events.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/document_hooks.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/editor_session.h"
#include "core/buffer/piece_table.h"
#include "core/document/recent_files.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_calls.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

using namespace Document_Core;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

std::u16string Text(EditorSession* s) { return GetText(s->text, 0, GetLength(s->text)); }

// A file of `size` bytes that takes no room (all zero bytes).
void MakeSparse(const std::string& path, int64_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// "a,OLD1,OLD2" with a save torn halfway: its log holds both chunks (OLD1 -> NEW1, OLD2 -> NEW2)
// and only the first reached the file.
bool WriteTornSave(const std::string& path) {
  WriteBytes(path, "a,OLD1,OLD2\n");
  std::vector<WalChunk> chunks;
  ChunkWalAddChunk(chunks, 2, 4, reinterpret_cast<const unsigned char*>("OLD1"),
                   reinterpret_cast<const unsigned char*>("NEW1"));
  ChunkWalAddChunk(chunks, 7, 4, reinterpret_cast<const unsigned char*>("OLD2"),
                   reinterpret_cast<const unsigned char*>("NEW2"));
  return WriteWal(path, chunks) == 1 &&
         ApplySpansInPlace(path, std::vector<WalChunk>(chunks.begin(), chunks.begin() + 1)) == 1;
}

class OpenRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TempDir() + "/open_" + std::to_string(++counter_);
    mkdir(dir_.c_str(), 0755);
    s_ = std::make_unique<EditorSession>();
    ResetEditorSession(s_.get());
    G_DocumentHooks = {};
    G_OpenEncoding = 0;
    G_FilePositions.clear();
    auto record = [this](const char* name) {
      return [this, name](EditorSession*, const std::string& path) {
        calls_ += std::string(name) + ":" + path.substr(path.find_last_of('/') + 1) + ";";
        return 1;
      };
    };
    G_DocumentHooks.openParquetAsGrid = record("parquet");
    G_DocumentHooks.openNdjsonGrid = record("ndjson");
    G_DocumentHooks.openFileTimeSliced = record("sliced");
    G_DocumentHooks.setStatusText = [this](const std::u16string& t) { status_ = t; };
  }
  void TearDown() override {
    Platform_Files::ClearFileFaultForTest();
    ReleaseSessionLargeFile(s_.get());
    DiscardHeadlessWorkerEvents();  // the mapped view's indexing reports
    G_DocumentHooks = {};
    G_OpenEncoding = 0;
    G_LargeViewThresholdBytes = 1073741824;
    G_TimeSlicedThresholdBytes = 33554432;
  }
  static inline int counter_ = 0;
  std::string dir_, calls_;
  std::u16string status_;
  std::unique_ptr<EditorSession> s_;
};

TEST_F(OpenRoad, RoutesByExtensionKindAndSize) {
  const std::string gz = QuorvexTest::GzipBytes("inside\n");
  struct Case {
    const char* name;
    std::string bytes;  // "" with sparse > 0: a sparse file of that size
    int64_t sparse;
    TextEncodingId encoding;
    const char* calls;
  };
  const int64_t mib40 = 40 << 20;
  const Case cases[] = {
      {"logs.tar.gz", gz, 0, 0, ""},  // refused as an archive before the gz rule
      {"app.log.gz", gz, 0, 0, "decompressed:app.log.gz;"},
      {"packed.bin", gz, 0, 0, "decompressed:packed.bin;"},  // recognised by content
      {"rows.JSONL", "{}\n", 0, 0, "ndjson:rows.JSONL;"},
      {"rows.ndjson", "{}\n", 0, 0, "ndjson:rows.ndjson;"},
      {"t.parquet", "PAR1", 0, 0, "parquet:t.parquet;"},
      {"big-auto.txt", "", mib40, 0, "sliced:big-auto.txt;"},
      {"big-utf8.txt", "", mib40, 1, "sliced:big-utf8.txt;"},
      {"big-ansi.txt", "", mib40, 4, ""},  // read whole
      {"small.txt", "hello\n", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/" + c.name;
    if (c.sparse) MakeSparse(path, c.sparse);
    else WriteBytes(path, c.bytes);
    calls_.clear();
    status_.clear();
    ResetEditorSession(s_.get());
    G_OpenEncoding = c.encoding;
    const int opened = OpenPathUsingCurrentPreferences(s_.get(), path);
    if (s_->source.readsTempCopy && s_->source.compressedSourcePath == path)
      calls_ += "decompressed:" + std::string(c.name) + ";";
    EXPECT_EQ(calls_, c.calls);
    ReleaseSessionLargeFile(s_.get());  // deletes a decompressed copy
    if (std::string(c.name) == "logs.tar.gz") {
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(status_, u"Unsupported format: logs.tar.gz");
    } else {
      EXPECT_EQ(opened, 1);
    }
    if (c.sparse && c.encoding != 4) {
      EXPECT_EQ(s_->encoding.decodedEncoding, 1);
      EXPECT_EQ(s_->encoding.saveEncoding, 1);
      EXPECT_EQ(s_->encoding.hadByteOrderMark, 0);
    }
    if (c.sparse && c.encoding == 4) {
      EXPECT_EQ(GetLength(s_->text), mib40);
      EXPECT_EQ(s_->encoding.decodedEncoding, 4);
      ResetEditorSession(s_.get());  // give the 80 MB back
    }
    unlink(path.c_str());
  }
  EXPECT_EQ(OpenPathUsingCurrentPreferences(s_.get(), dir_), 0);  // a folder
  EXPECT_EQ(OpenPathUsingCurrentPreferences(s_.get(), dir_ + "/missing.txt"), 0);
}

TEST_F(OpenRoad, AUtf16MarkKeepsABigFileOffTheMappedAndSlicedRoads) {
  G_LargeViewThresholdBytes = 8;
  G_TimeSlicedThresholdBytes = 4;
  const std::string path = dir_ + "/wide.txt";
  WriteBytes(path, std::string("\xFF\xFEh\0i\0\n\0", 8));
  ASSERT_EQ(OpenPathUsingCurrentPreferences(s_.get(), path), 1);
  EXPECT_EQ(calls_, "");
  EXPECT_EQ(Text(s_.get()), u"hi\n");
  EXPECT_EQ(s_->encoding.decodedEncoding, 2);
  EXPECT_EQ(s_->encoding.hadByteOrderMark, 1);
  EXPECT_EQ(IsMappedLargeFile(s_.get()), 0);
  // Without the mark the same size takes the mapped view; a view that cannot be mapped falls through.
  WriteBytes(path, "12345678\n");
  ASSERT_EQ(OpenPathUsingCurrentPreferences(s_.get(), path), 1);
  EXPECT_EQ(calls_, "");
  EXPECT_EQ(IsMappedLargeFile(s_.get()), 1);
  EXPECT_EQ(s_->largeIndex.path, path);
  ReleaseSessionLargeFile(s_.get());
  G_DocumentHooks.openFileTimeSliced = nullptr;
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallMap, 1, ENOMEM);
  ASSERT_EQ(OpenPathUsingCurrentPreferences(s_.get(), path), 1);
  EXPECT_TRUE(Platform_Files::FileFaultFiredForTest());
  Platform_Files::ClearFileFaultForTest();
  EXPECT_EQ(IsMappedLargeFile(s_.get()), 0);
  EXPECT_EQ(Text(s_.get()), u"12345678\n");
}

TEST_F(OpenRoad, AFailedReloadKeepsTheDocument) {
  const std::string path = dir_ + "/notes.txt";
  WriteBytes(path, "line one\r\nline two\r\n");
  ASSERT_EQ(LoadDocumentFromPath(s_.get(), path), 1);
  EXPECT_EQ(Text(s_.get()), u"line one\nline two\n");
  EXPECT_EQ(GetLineEndingKind(s_->text), 2);
  EXPECT_EQ(s_->path, path);
  EXPECT_EQ(s_->stamp.stampKnown, 1);
  InsertText(s_->text, 0, u"edit ");
  SetSessionModified(1, s_.get());
  WriteBytes(path, std::string("\xFF\xFE\0\0a\0\0\0", 8));  // UTF-32: refused
  EXPECT_EQ(LoadDocumentFromPath(s_.get(), path), 0);
  EXPECT_EQ(Text(s_.get()), u"edit line one\nline two\n");
  EXPECT_EQ(s_->path, path);
  EXPECT_EQ(s_->stamp.modified, 1);
}

TEST_F(OpenRoad, ReopeningAFileRestoresItsPositionClamped) {
  const std::string a = dir_ + "/a.txt", b = dir_ + "/b.txt";
  WriteBytes(a, "one\ntwo\nthree is long\nfour\n");
  WriteBytes(b, "other\n");
  ASSERT_EQ(LoadDocumentFromPath(s_.get(), a), 1);
  CaretOf(s_).caretLine = 2;
  CaretOf(s_).caretColumn = 9;
  PaneStateOf(s_).TopLineValue = 1;
  ASSERT_EQ(LoadDocumentFromPath(s_.get(), b), 1);  // remembers a's position
  EXPECT_EQ(CaretOf(s_).caretLine, 0);
  ASSERT_EQ(LoadDocumentFromPath(s_.get(), dir_ + "/../" + dir_.substr(dir_.find_last_of('/') + 1) + "/a.txt"), 1);
  EXPECT_EQ(CaretOf(s_).caretLine, 2);
  EXPECT_EQ(CaretOf(s_).caretColumn, 9);
  EXPECT_EQ(PaneStateOf(s_).TopLineValue, 1);
  // The file became shorter meanwhile: the caret lands at the end of its last line.
  CaretOf(s_).caretLine = 3;
  CaretOf(s_).caretColumn = 4;
  ASSERT_EQ(LoadDocumentFromPath(s_.get(), b), 1);
  WriteBytes(a, "one\ntw");
  ASSERT_EQ(LoadDocumentFromPath(s_.get(), a), 1);
  EXPECT_EQ(CaretOf(s_).caretLine, 1);
  EXPECT_EQ(CaretOf(s_).caretColumn, 2);
}

TEST_F(OpenRoad, AnInterruptedSaveIsSettledBeforeReading) {
  const std::string path = dir_ + "/table.csv";
  struct Case {
    int answer;  // 0: nobody answers
    const char* expected;
  };
  const Case cases[] = {{0, "a,OLD1,OLD2\n"}, {kAnswerNo, "a,OLD1,OLD2\n"}, {kAnswerYes, "a,NEW1,OLD2\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(WriteTornSave(path));
    int asked = 0;
    G_DocumentHooks.messageBox = nullptr;
    if (c.answer)
      G_DocumentHooks.messageBox = [&](auto&, auto&, int) {
        ++asked;
        return c.answer;
      };
    ASSERT_EQ(OpenPathUsingCurrentPreferences(s_.get(), path), 1);
    EXPECT_EQ(ReadBytes(path), c.expected);
    EXPECT_EQ(Utf16ToUtf8(Text(s_.get())), c.expected);
    EXPECT_FALSE(HasOwnWal(path));
    EXPECT_EQ(asked, c.answer ? 1 : 0);
  }
}

// The rollback of a torn save fails (the disk reports an error): the file opens as it is,
// read-only, the user is told why, and the log stays, so the next open tries again.
TEST_F(OpenRoad, AnInterruptedSaveThatCannotBeUndoneOpensReadOnly) {
  const std::string path = dir_ + "/table.csv";
  ASSERT_TRUE(WriteTornSave(path));
  std::u16string errorBox;
  G_DocumentHooks.messageBox = [&](const std::u16string&, const std::u16string& text, int flags) {
    if (flags & kMsgIconError) errorBox = text;
    return kAnswerNo;  // recover
  };
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallWrite, 1, EIO);
  const int opened = OpenPathUsingCurrentPreferences(s_.get(), path);
  Platform_Files::ClearFileFaultForTest();
  ASSERT_EQ(opened, 1);
  const std::u16string sentence = u"\"" + Utf8ToUtf16(path) +
                                  u"\" could not be restored from its interrupted save: writing the earlier bytes "
                                  u"back failed (Input/output error).";
  EXPECT_EQ(errorBox, sentence);
  EXPECT_EQ(status_, sentence);
  EXPECT_EQ(s_->source.readOnly, 1);
  EXPECT_EQ(s_->source.readOnlyReason, sentence);
  EXPECT_EQ(Utf16ToUtf8(Text(s_.get())), "a,NEW1,OLD2\n");  // what is on disk
  EXPECT_TRUE(HasOwnWal(path));

  errorBox.clear();
  ASSERT_EQ(OpenPathUsingCurrentPreferences(s_.get(), path), 1);
  EXPECT_EQ(errorBox, u"");
  EXPECT_EQ(s_->source.readOnly, 0);
  EXPECT_EQ(Utf16ToUtf8(Text(s_.get())), "a,OLD1,OLD2\n");
  EXPECT_FALSE(HasOwnWal(path));
}

// Runs `open` on a thread and answers its result, or -1 when it has not come back after a few
// seconds (it is then released by giving the FIFO a writer, so the test fails instead of hanging).
int WithinSeconds(const std::string& fifo, const std::function<int()>& open) {
  std::promise<int> result;
  std::future<int> done = result.get_future();
  std::thread runner([&] { result.set_value(open()); });
  if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    runner.join();
    if (writer >= 0) close(writer);
    return -1;
  }
  runner.join();
  return done.get();
}

// A FIFO, a socket or a device is no document: the open answers at once with the sentence and
// leaves the tab as it was.
TEST_F(OpenRoad, AFileThatIsNotRegularIsRefusedAtOnce) {
  const std::string fifo = dir_ + "/pipe.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = dir_ + "/service.sock";
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::u16string errorBox;
  G_DocumentHooks.messageBox = [&](const std::u16string&, const std::u16string& text, int) {
    errorBox = text;
    return 0;
  };
  SetText(s_->text, u"kept", "", 1);
  for (const std::string& path : {fifo, socketPath, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const std::u16string sentence = u"\"" + Utf8ToUtf16(path) + u"\" is not a regular file.";
    errorBox.clear();
    EXPECT_EQ(WithinSeconds(fifo, [&] { return OpenPathUsingCurrentPreferences(s_.get(), path); }), 0);
    EXPECT_EQ(errorBox, sentence);
    EXPECT_EQ(status_, sentence);
    errorBox.clear();
    EXPECT_EQ(WithinSeconds(fifo, [&] { return LoadDocumentFromPathWithEncoding(s_.get(), path, 0); }), 0);
    EXPECT_EQ(errorBox, sentence);
    EXPECT_EQ(Text(s_.get()), u"kept");
  }
  close(sock);
  // A folder or a missing path is answered quietly, as before.
  errorBox.clear();
  EXPECT_EQ(OpenPathUsingCurrentPreferences(s_.get(), dir_), 0);
  EXPECT_EQ(OpenPathUsingCurrentPreferences(s_.get(), dir_ + "/missing.txt"), 0);
  EXPECT_EQ(errorBox, u"");
}

// A relative path enters a tab as an absolute one: a later start in another folder still saves
// (and recovers) the same file.
TEST_F(OpenRoad, ARelativePathIsKeptAbsolute) {
  WriteBytes(dir_ + "/rel.txt", "relative\n");
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const int opened = OpenPathUsingCurrentPreferences(s_.get(), "./sub/../rel.txt");
  ASSERT_EQ(chdir(before), 0);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(s_->path, dir_ + "/rel.txt");
  EXPECT_EQ(Text(s_.get()), u"relative\n");
}

// Opening from a command (Ctrl+O, recent files, the command line): one box, with the reason.
TEST_F(OpenRoad, AFailedOpenSaysWhyInOneBox) {
  const std::string fifo = dir_ + "/pipe.log", plain = dir_ + "/plain.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  QuorvexTest::WriteBytes(plain, "x");
  std::vector<std::u16string> boxes;
  G_DocumentHooks.messageBox = [&](const std::u16string&, const std::u16string& text, int) {
    boxes.push_back(text);
    return 0;
  };
  const std::u16string upath = Utf8ToUtf16(plain + "/under");
  // A zip, by its name or by its content (a workbook is one): the box says where archives are read.
  const std::string zip = dir_ + "/ok.zip", book = dir_ + "/book.xlsx";
  QuorvexTest::WriteBytes(zip, QuorvexTest::ZipBytes({{"a.txt", "a"}}));
  QuorvexTest::WriteBytes(book, QuorvexTest::ZipBytes({{"xl/workbook.xml", "<workbook/>"}}));
  const auto zipBox = [](const std::string& path, const char16_t* name) {
    return u"Could not open file:\r\n" + Utf8ToUtf16(path) + u"\r\n\"" + name +
           u"\" is a zip archive, which the editor does not open. To search inside it, choose the scope \"Files in "
           u"Folder\" in the find bar: Find in Files reads every entry of the archives in the folder. The editor "
           u"opens single compressed files: gzip (.gz), bzip2 (.bz2), xz (.xz) and zstd (.zst).";
  };
  const struct {
    std::string path;
    std::u16string box;
  } cases[] = {
      {zip, zipBox(zip, u"ok.zip")},
      {book, zipBox(book, u"book.xlsx")},
      {fifo, u"\"" + Utf8ToUtf16(fifo) + u"\" is not a regular file."},
      {dir_, u"Could not open file:\r\n" + Utf8ToUtf16(dir_) + u"\r\n\"" + Utf8ToUtf16(dir_) +
                 u"\" is a folder, not a file."},
      {plain + "/under", u"Could not open file:\r\n" + upath + u"\r\nCould not open \"" + upath +
                             u"\": Not a directory."},
  };
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* first = CreateEditorSession(&tab);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    boxes.clear();
    EXPECT_EQ(WithinSeconds(fifo, [&] { return OpenFileInNewSession(first, c.path); }), 0);
    EXPECT_EQ(boxes, std::vector<std::u16string>{c.box});
  }
  EXPECT_EQ(G_SessionList.size(), 1u);
  while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
  G_ActiveTab = nullptr;
}

// Running out of memory while a file is read or decoded: the open fails with its sentence and
// the tab keeps its document. Runs in a child process whose address space is capped.
TEST_F(OpenRoad, RunningOutOfMemoryLeavesTheTabAsItWas) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not live under an address-space cap";
#else
  // 4 GiB that take no room on disk: whatever memory the process has spare, reading this
  // whole runs out under the cap below.
  const std::string path = dir_ + "/huge.log";
  MakeSparse(path, int64_t(4) << 30);
  G_LargeViewThresholdBytes = G_TimeSlicedThresholdBytes = int64_t(1) << 40;  // the whole-file road
  SetText(s_->text, u"kept", "/old.txt", 1);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::u16string errorBox;
    G_DocumentHooks.messageBox = [&](const std::u16string&, const std::u16string& text, int) {
      errorBox = text;
      return 0;
    };
    // Room for a little more than the process has now, far from enough for the file.
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    const rlimit limit{cap, cap};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
    const int opened = OpenPathUsingCurrentPreferences(s_.get(), path);
    const bool said = errorBox == u"Not enough memory to open \"" + Utf8ToUtf16(path) + u"\".";
    const bool kept = Text(s_.get()) == u"kept" && s_->text.sourcePath == "/old.txt";
    _exit(opened != 0 ? 11 : !said ? 12 : !kept ? 13 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no cap, 11: opened, 12: no sentence, 13: the tab changed";
#endif
}

TEST_F(OpenRoad, TabsAreFoundAndReusedByTheirNormalisedPath) {
  TabContext tab;
  G_ActiveTab = &tab;
  const std::string path = dir_ + "/one.txt", second = dir_ + "/two.txt";
  WriteBytes(path, "1\n");
  WriteBytes(second, "2\n");
  EditorSession* first = CreateEditorSession(&tab);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(OpenFileInNewSession(nullptr, path), 1);  // the one pristine tab is reused
  EXPECT_EQ(G_SessionList.size(), 1u);
  EXPECT_EQ(FindSessionByPath(dir_ + "//./one.txt"), first);
  EXPECT_EQ(FindSessionByPath(dir_ + "/ONE.txt"), nullptr);
  EXPECT_EQ(FindSessionByPath(""), nullptr);
  ASSERT_EQ(OpenFileInNewSession(nullptr, second), 1);  // a second tab
  EXPECT_EQ(G_SessionList.size(), 2u);
  EXPECT_EQ(tab.activeSession, FindSessionByPath(second));
  // A failed open destroys its new tab and shows the error.
  std::u16string shown;
  G_DocumentHooks.messageBox = [&](const std::u16string&, const std::u16string& text, int) {
    shown = text;
    return int(kAnswerOk);
  };
  EXPECT_EQ(OpenFileInNewSession(nullptr, dir_ + "/gone.txt"), 0);
  EXPECT_EQ(G_SessionList.size(), 2u);
  const std::u16string gone = Utf8ToUtf16(dir_ + "/gone.txt");
  EXPECT_EQ(shown, u"Could not open file:\r\n" + gone + u"\r\nCould not open \"" + gone + u"\": No such file or directory.");
  EXPECT_EQ(tab.activeSession, FindSessionByPath(second));
  while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
  G_ActiveTab = nullptr;
}

TEST_F(OpenRoad, ReopenWithEncodingAndTabBookkeeping) {
  const std::string path = dir_ + "/notes.md";
  WriteBytes(path, "caf\xE9\n");  // not UTF-8: detected as ANSI
  ASSERT_EQ(LoadDocumentFromPath(s_.get(), path), 1);
  EXPECT_EQ(s_->encoding.decodedEncoding, 4);
  std::u16string shown;
  G_DocumentHooks.messageBox = [&](const std::u16string&, const std::u16string& text, int) {
    shown = text;
    return int(kAnswerOk);
  };
  ASSERT_EQ(ReopenFileWithEncoding(s_.get(), 2), 1);  // the same bytes read as UTF-16 LE
  EXPECT_EQ(s_->encoding.requestedEncoding, 2);
  EXPECT_EQ(s_->encoding.decodedEncoding, 2);
  WriteBytes(path, std::string("\xFF\xFE\0\0", 4));
  EXPECT_EQ(ReopenFileWithEncoding(s_.get(), 0), 0);
  EXPECT_EQ(shown, u"Could not reopen file with encoding:\r\n" + EncodingDisplayName(0) + u"\r\n" + Utf8ToUtf16(path));
  // The stamp follows the file; a vanished file clears it.
  unlink(path.c_str());
  RememberFileStamp(s_.get(), "");
  EXPECT_EQ(s_->stamp.stampKnown, 0);
  EXPECT_EQ(s_->stamp.stampSize, -1);
  TabContext tab;
  G_ActiveTab = &tab;
  tab.activeSession = s_.get();
  MarkOpenedReadOnlyByView();
  EXPECT_EQ(s_->source.readOnly, 1);
  EXPECT_EQ(s_->source.readOnlyReason, u"Opened read-only (--view)");
  G_ActiveTab = nullptr;
}

TEST(RecentFiles, KeepsFiveNewestDistinctFiles) {
  const std::string dir = QuorvexTest::TempDir() + "/recent";
  mkdir(dir.c_str(), 0755);
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    files.push_back(dir + "/f" + std::to_string(i) + ".txt");
    WriteBytes(files.back(), "x");
  }
  G_RecentFilesText = files[1] + "\r\n" + files[0] + "\r" + dir + "/gone.txt";
  G_ConfigDirty = 0;
  EXPECT_EQ(AddRecentFile(files[1]), 1);  // rewritten with LF separators
  EXPECT_EQ(G_RecentFilesText, files[1] + "\n" + files[0] + "\n" + dir + "/gone.txt");
  G_ConfigDirty = 0;
  EXPECT_EQ(AddRecentFile(" " + dir + "/./f1.txt "), 0);  // already newest
  EXPECT_EQ(G_ConfigDirty, 0);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(AddRecentFile(files[size_t(i)]), 1);
  EXPECT_EQ(G_ConfigDirty, 1);
  EXPECT_EQ(G_RecentFilesText, files[5] + "\n" + files[4] + "\n" + files[3] + "\n" + files[2] + "\n" + files[1]);
  EXPECT_EQ(AddRecentFile(dir), 0);  // a folder
  EXPECT_EQ(AddRecentFile(""), 0);
  EXPECT_EQ(AddRecentFile(dir + "/F5.txt"), 0);  // another name: no such file here
}

TEST(RecentFiles, AVanishedMenuEntryShowsAnErrorAndStays) {
  G_DocumentHooks = {};
  const std::string gone = QuorvexTest::TempDir() + "/vanished.txt";
  G_RecentFilesText = gone;
  G_DocumentHooks.recentMenuPath = [&](int64_t position) { return position == 0 ? gone : std::string(); };
  std::u16string shown;
  int rebuilt = 0;
  G_DocumentHooks.messageBox = [&](const std::u16string&, const std::u16string& text, int) {
    shown = text;
    return int(kAnswerOk);
  };
  G_DocumentHooks.rebuildRecentFilesMenu = [&] { ++rebuilt; };
  OpenRecentFileByMenuId(nullptr, 195);
  EXPECT_EQ(shown, u"Could not open file (file not found):\r\n" + Utf8ToUtf16(gone));
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(G_RecentFilesText, gone);
  shown.clear();
  OpenRecentFileByMenuId(nullptr, 196);  // an empty entry
  OpenRecentFileByMenuId(nullptr, 205);  // not a Recent menu id
  EXPECT_EQ(shown, u"");
  G_DocumentHooks = {};
}

}  // namespace
