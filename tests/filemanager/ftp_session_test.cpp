// FTP sessions against real servers on loopback: vsftpd (plain, explicit and implicit FTPS) and
// the scripted peer (MLSD, MFMT, a login folder other than "/", hostile listings). Also the URL
// and command forms of paths, and the protocol trace, without a server.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "filemanager/ftp/ftp_listing.h"
#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_counting.h"
#include "filemanager/ops/fm_driver.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/process/process_memory.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/filemanager/ftp_servers.h"
#include "tests/filemanager/ftp_test_sessions.h"
#include "tests/filemanager/silent_server.h"

namespace {

using namespace FmTree;
using namespace FtpTestServers;

// Byte i is seed + (i * 7 + i / 251) % 61, so Pattern(3, 'a') is "aho". The i / 251 term breaks
// the plain 61-byte cycle. Without it, a resume misplaced by a multiple of 61 bytes could still
// compare equal.
std::string Pattern(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + (i * 7 + i / 251) % 61);
  return s;
}

// Passed as the callback's data pointer. It keeps the reports in arrival order, so a test can
// check the first and the last. A negative stopAt means the transfer is never stopped from here.
struct Progress {
  std::vector<std::pair<int64_t, int64_t>> seen;
  int64_t stopAt = -1;
};
// A non-zero return asks the transfer to stop. With stopAt = 200000 the first report of 200000
// bytes or more returns 1, and the request then fails with CURLE_ABORTED_BY_CALLBACK.
int Record(int64_t done, int64_t total, void* data) {
  auto* p = static_cast<Progress*>(data);
  p->seen.push_back({done, total});
  return p->stopAt >= 0 && done >= p->stopAt ? 1 : 0;
}

TEST(FtpPaths, UrlsAndCommandsNameTheSameAbsoluteFile) {
  FtpSessionState st;
  st.Settings.Host = "h";
  st.LoginFolder = "/home/qv";
  struct Case {
    // Port 0 and port 21 both leave the port out of the URL. Any other port in the table is
    // written, even 990 with the ftps scheme.
    int64_t port, tls;
    const char* base;
  } bases[] = {{21, 0, "ftp://h/"}, {0, 1, "ftp://h/"}, {2121, 0, "ftp://h:2121/"}, {990, 2, "ftps://h:990/"}};
  for (const Case& c : bases) {
    st.Settings.Port = c.port;
    st.Settings.TlsMode = c.tls;
    EXPECT_EQ(FtpBaseUrl(&st), c.base);
  }
  st.Settings.Port = 0;
  st.Settings.TlsMode = 0;
  EXPECT_EQ(FtpNormalizeRemotePath(&st, "/pub/file.txt"), "/pub/file.txt");
  // The scheme is matched without regard to case, and the URL's host is dropped without being
  // compared with the session's own: "host" is accepted here although Settings.Host is "h".
  EXPECT_EQ(FtpNormalizeRemotePath(&st, "FTP://host:21/pub/"), "/pub/");
  EXPECT_EQ(FtpNormalizeRemotePath(&st, "ftps://host"), "/");
  EXPECT_EQ(FtpNormalizeRemotePath(&st, ""), "/");
  // A path without a leading slash hangs off LoginFolder, not off the root.
  EXPECT_EQ(FtpNormalizeRemotePath(&st, "docs/a"), "/home/qv/docs/a");
  // A backslash is an ordinary character in a remote name. Turning it into a slash would name
  // another file.
  EXPECT_EQ(FtpNormalizeRemotePath(&st, "/a\\b"), "/a\\b");
  // The leading slash is sent as %2F, which makes the path absolute instead of relative to the
  // login folder. The percent sign is itself escaped, so a name holding "%41" travels as "%2541"
  // and is not decoded to "A" on the way.
  EXPECT_EQ(FtpRemoteUrl(&st, "/pub/a b#%41?\\é.txt"), "ftp://h/%2Fpub/a%20b%23%2541%3F%5C%C3%A9.txt");
  EXPECT_EQ(FtpRemoteUrl(&st, "/"), "ftp://h/%2F");
  // The third argument asks for the folder form: a trailing slash is what makes libcurl list the
  // path instead of fetching it as a file.
  EXPECT_EQ(FtpRemoteUrl(&st, "/", true), "ftp://h/%2F/");
  EXPECT_EQ(FtpRemoteUrl(&st, "docs", true), "ftp://h/%2Fhome/qv/docs/");
  EXPECT_EQ(FtpRemoteUrl(&st, "ftp://h/x//y"), "ftp://h/%2Fx/y");
  // The display form resolves the path in the same way but escapes nothing, so it is for showing
  // and not for handing to libcurl.
  EXPECT_EQ(FtpDisplayUrl(&st, "docs/a b"), "ftp://h/home/qv/docs/a b");
}

TEST(FtpTrace, MasksPasswordsAndKeepsOnlyTextAndHeaders) {
  FtpSessionState st;
  st.Settings.Password = "Sekret-Pw9";
  // The trace function takes a writable buffer with an explicit length, as libcurl's debug
  // callback does, so each record is fed from a private copy.
  auto feed = [&](int kind, const std::string& text) {
    std::string copy = text;
    FtpDebugTrace(nullptr, kind, copy.data(), copy.size(), &st);
  };
  feed(CURLINFO_HEADER_OUT, "PASS Sekret-Pw9\r\n");
  feed(CURLINFO_HEADER_OUT, "pass Sekret-Pw9\r\n");
  feed(CURLINFO_HEADER_OUT, "Acct billing\r\n");
  feed(CURLINFO_HEADER_IN, "530 Login incorrect for Sekret-Pw9\r\n");
  feed(CURLINFO_DATA_IN, "secret file bytes");
  feed(CURLINFO_SSL_DATA_OUT, "tls record");
  feed(CURLINFO_TEXT, "Connected to host\n");
  // The command word is matched in any case and written in capitals. The whole argument of PASS
  // and ACCT is masked, and the password is masked in a server's reply too. File data and TLS
  // records leave no trace at all.
  EXPECT_EQ(st.Transcript,
            "PASS ******\r\nPASS ******\r\nACCT ******\r\n530 Login incorrect for ******\r\nConnected to host\n");
  // The last reply is kept without its line end, and the CURLINFO_TEXT record that came after it
  // does not replace it.
  EXPECT_EQ(st.LastReply, "530 Login incorrect for ******");
  // The error message quotes LastReply, so it can only be as free of the password as that field
  // is.
  FtpSetCurlError(&st, CURLE_LOGIN_DENIED);
  EXPECT_EQ(st.ErrorCode, CURLE_LOGIN_DENIED);
  EXPECT_EQ(st.ErrorMessage.find("Sekret-Pw9"), std::string::npos);
  EXPECT_NE(st.ErrorMessage.find("(Server: 530 Login incorrect for ******)"), std::string::npos);
  // A null buffer with a length, and a real buffer with length zero, must both be tolerated. The
  // second even points into the transcript itself.
  FtpDebugTrace(nullptr, CURLINFO_HEADER_IN, nullptr, 5, &st);
  FtpDebugTrace(nullptr, CURLINFO_HEADER_IN, st.Transcript.data(), 0, &st);

  // TranscriptTotal goes on counting bytes that have since been dropped, so a mark stays
  // meaningful after the text wraps. The loop adds 2000 lines of 66 bytes, 132000 in all, which
  // pushes this mark out of the kept text; asking from it then yields everything that is left.
  const int64_t mark = st.TranscriptTotal;
  for (int i = 0; i < 2000; ++i) feed(CURLINFO_HEADER_IN, "213 " + std::string(60, 'x') + "\r\n");
  EXPECT_EQ(st.Transcript.size(), kFtpTranscriptBytes);
  EXPECT_EQ(FtpTranscriptSince(&st, st.TranscriptTotal - 10).size(), 10u);
  EXPECT_EQ(FtpTranscriptSince(&st, mark).size(), kFtpTranscriptBytes);
}


// However the records come (short ones, one longer than the whole transcript), it holds the last
// kFtpTranscriptBytes of the dialogue in order, and what a request added is found from its mark.
TEST(FtpTrace, TheTranscriptKeepsTheDialoguesLastBytesInOrder) {
  FtpSessionState st;
  std::string dialogue;
  auto feed = [&](const std::string& text) {
    // The expected text is rebuilt from the full dialogue after every record, so a slip is
    // reported at the record that caused it. The ASSERT leaves only this lambda, not the test.
    std::string copy = text;
    FtpDebugTrace(nullptr, CURLINFO_HEADER_IN, copy.data(), copy.size(), &st);
    dialogue += text;
    const size_t kept = std::min(dialogue.size(), kFtpTranscriptBytes);
    ASSERT_EQ(st.Transcript, dialogue.substr(dialogue.size() - kept)) << "after " << dialogue.size() << " bytes";
  };
  // Lengths vary with i % 97, so the cut at the front falls at many different places within a
  // record instead of at a fixed one.
  for (int i = 0; i < 3000; ++i) feed("213 " + std::to_string(i) + std::string(size_t(i % 97), 'x') + "\r\n");
  const int64_t mark = st.TranscriptTotal;
  // This one record is 16 bytes longer than the whole transcript, so only its tail can stay and
  // everything before it must go.
  feed("226 " + std::string(kFtpTranscriptBytes + 10, 'y') + "\r\n");
  for (int i = 0; i < 5; ++i) feed("150 " + std::to_string(i) + "\r\n");
  EXPECT_EQ(st.Transcript.size(), kFtpTranscriptBytes);
  EXPECT_EQ(FtpTranscriptSince(&st, mark), dialogue.substr(dialogue.size() - kFtpTranscriptBytes));
  // Each "150 n" line is 7 bytes with its line end, so the last 14 bytes are exactly the last two
  // lines.
  EXPECT_EQ(FtpTranscriptSince(&st, st.TranscriptTotal - 14), "150 3\r\n150 4\r\n");
}
TEST(FtpRequests, APathWithALineBreakSendsNothing) {
  SessionPtr s(Local(1));  // nothing listens on port 1: a connect would fail with 7
  ASSERT_NE(s.s, nullptr);
  EXPECT_EQ(s->Capabilities(s), 14);
  // Unchecked, the line break would end the first command and make the rest a second one, a DELE
  // of another file.
  const std::string evil = std::string("/pub/x\r\nDELE /pub/y", 19);
  EXPECT_EQ(s->Delete(s, evil), 0);
  EXPECT_EQ(ErrorOf(s).Code, kFtpErrBadPath);
  // The control characters are shown escaped, which keeps the message on one line and makes the
  // reason visible.
  EXPECT_EQ(ErrorOf(s).Message, "Invalid remote path (line break or NUL): /pub/x\\r\\nDELE /pub/y");
  // The explicit length 4 keeps the NUL inside the string; without it the string would end at
  // "/b", a valid path. The bad name is the second argument, so both paths of a rename have to be
  // checked.
  EXPECT_EQ(s->Rename(s, "/a", std::string("/b\0c", 4)), 0);
  EXPECT_EQ(ErrorOf(s).Message, "Invalid remote path (line break or NUL): /b\\0c");
  EXPECT_FALSE(s->State->Connected);
  EXPECT_EQ(s->State->Curl, nullptr);  // not even a handle was made
}

// A request waiting on a server that never greets ends once its thread's abort flag is set, long
// before the connect time-out; a flag already set sends nothing; without a flag nothing changes.
TEST(FtpRequests, AnAbortFlagEndsARequestWaitingOnASilentServer) {
  if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
  SilentServer silent;
  ASSERT_NE(silent.port, 0);
  FtpConnectSettings settings = Local(silent.port);
  settings.ConnectTimeout = 600;  // the flag, not the time-out, must end the wait
  SessionPtr s(settings);
  // Starts at 1 for the first List, which must fail without waiting. It is cleared below for the
  // second.
  std::atomic<int32_t> abort{1};
  s->State->AbortFlag = &abort;
  std::vector<FmEntry> entries;
  EXPECT_EQ(s->List(s, "/", entries), 0);
  EXPECT_EQ(ErrorOf(s).Code, CURLE_ABORTED_BY_CALLBACK);

  abort.store(0);
  // Raises the flag from another thread while List is blocked in this one, which is why it is
  // atomic.
  std::thread asker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abort.store(1);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s->List(s, "/", entries), 0);
  asker.join();
  EXPECT_EQ(ErrorOf(s).Code, CURLE_ABORTED_BY_CALLBACK);
  // The bound is generous for slow machines yet far below the 600-second connect time-out, so
  // passing it shows that the flag ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
  // The flag is a local declared after the session, so it is destroyed first. The session must not
  // still point to it while it is being torn down.
  s->State->AbortFlag = nullptr;
}

// Each test gets its own server and an empty local folder. A skip in SetUp keeps the test body
// from running, so the tests may rely on both.
class FtpVsftpd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    if (!StartVsftpd(server_, false)) GTEST_SKIP() << server_.why;
    local_ = FreshDir("ftplocal");
  }
  // Writes straight into the served folder on disk, not over FTP, so a test's starting state does
  // not depend on the code under test.
  void Put(const std::string& rel, const std::string& bytes) {
    const std::string path = server_.pub + "/" + rel;
    WriteBytes(path, bytes);
    // Changing the owner usually needs privileges, so the check passes whatever chown returns.
    EXPECT_EQ(chown(path.c_str(), 102, 105) == 0 || true, true);
    chmod(path.c_str(), 0644);
  }
  Vsftpd server_;
  std::string local_;
};

TEST_F(FtpVsftpd, ListsAndStatsFilesAndFolders) {
  Put("a.txt", "12345");
  mkdir((server_.pub + "/sub").c_str(), 0755);
  SessionPtr s(Local(server_.port));
  std::vector<FmEntry> rows;
  ASSERT_EQ(s->List(s, "/pub", rows), 1) << ErrorOf(s).Message;
  std::map<std::string, FmEntry> byName;
  for (const FmEntry& e : rows) byName[e.Name] = e;
  ASSERT_EQ(byName.count("a.txt"), 1u);
  EXPECT_EQ(byName["a.txt"].Size, 5);
  EXPECT_EQ(byName["a.txt"].FullPath, "ftp://127.0.0.1:" + std::to_string(server_.port) + "/pub/a.txt");
  EXPECT_TRUE(byName["sub"].IsDir);
  // Still 14 after a connection: this server offers nothing that adds to the set, unlike the
  // scripted peer with MFMT below, where it becomes 30.
  EXPECT_EQ(s->Capabilities(s), 14);

  FmEntry e;
  ASSERT_EQ(s->Stat(s, "/pub/a.txt", &e), 1) << ErrorOf(s).Message;
  EXPECT_EQ(e.Size, 5);
  EXPECT_FALSE(e.IsDir);
  EXPECT_GT(e.Modified, 0);
  // The URL from a listing is accepted as it stands, and the folder has to be recognised without a
  // machine-readable reply.
  ASSERT_EQ(s->Stat(s, byName["sub"].FullPath, &e), 1) << ErrorOf(s).Message;  // vsftpd has no MLST
  EXPECT_TRUE(e.IsDir);
  EXPECT_EQ(e.Name, "sub");
  // The root has no parent whose listing could name it, so its entry is called "/".
  ASSERT_EQ(s->Stat(s, "/", &e), 1);
  EXPECT_EQ(e.Name, "/");
  EXPECT_EQ(s->Stat(s, "/pub/missing", &e), 0);
  EXPECT_NE(ErrorOf(s).Code, 0);
}

TEST_F(FtpVsftpd, UploadAppendsAndDownloadResumes) {
  const std::string whole = Pattern(5000, 'a');
  Put("up.bin", whole.substr(0, 1000));
  WriteBytes(local_ + "/up.bin", whole);
  SessionPtr s(Local(server_.port));
  Progress up;
  // The server already holds the first 1000 bytes, so the upload starts at local offset 1000 and
  // appends the other 4000.
  ASSERT_EQ(s->Upload(s, local_ + "/up.bin", "/pub/up.bin", Record, nullptr, 1000, &up), 1) << ErrorOf(s).Message;
  EXPECT_TRUE(ReadBytes(server_.pub + "/up.bin") == whole);
  ASSERT_FALSE(up.seen.empty());
  // Progress counts the whole file, resumed part included: it ends at 5000 of 5000, not 4000 of
  // 4000.
  EXPECT_EQ(up.seen.back(), std::make_pair(int64_t(5000), int64_t(5000)));
  const auto commands = server_.Commands();
  // One CWD to the file's whole folder, not one per folder level.
  EXPECT_NE(std::find(commands.begin(), commands.end(), "CWD /pub"), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), "APPE up.bin"), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "CWD pub"), commands.end());

  Put("down.bin", whole);
  WriteBytes(local_ + "/down.bin", whole.substr(0, 1000));
  Progress down;
  ASSERT_EQ(s->Download(s, "/pub/down.bin", local_ + "/down.bin", Record, nullptr, 1000, &down), 1);
  EXPECT_TRUE(ReadBytes(local_ + "/down.bin") == whole);
  ASSERT_FALSE(down.seen.empty());
  // The first report already stands at the resume offset, so a progress bar does not start again
  // from zero.
  EXPECT_EQ(down.seen.front().first, 1000);
  EXPECT_EQ(down.seen.back(), std::make_pair(int64_t(5000), int64_t(5000)));
}

TEST_F(FtpVsftpd, RenameDeleteFoldersAndNoTimeWithoutMfmt) {
  Put("old.txt", "x");
  SessionPtr s(Local(server_.port));
  ASSERT_EQ(s->Rename(s, "/pub/old.txt", "/pub/new.txt"), 1) << ErrorOf(s).Message;
  EXPECT_TRUE(Exists(server_.pub + "/new.txt"));
  ASSERT_EQ(s->MakeDir(s, "/pub/made"), 1) << ErrorOf(s).Message;
  EXPECT_TRUE(Exists(server_.pub + "/made"));
  ASSERT_EQ(s->RemoveDir(s, "/pub/made"), 1);
  EXPECT_FALSE(Exists(server_.pub + "/made"));
  ASSERT_EQ(s->Delete(s, "/pub/new.txt"), 1);
  EXPECT_FALSE(Exists(server_.pub + "/new.txt"));
  // The file is gone by now, so the server answers 550. The command travels as a libcurl quote
  // command, hence this error code.
  EXPECT_EQ(s->Delete(s, "/pub/new.txt"), 0);
  EXPECT_EQ(ErrorOf(s).Code, CURLE_QUOTE_ERROR);
  EXPECT_NE(ErrorOf(s).Message.find("(Server: 550"), std::string::npos) << ErrorOf(s).Message;

  // Without MFMT, SetTime reports success and sends nothing. The path does not exist, and the
  // unchanged command count shows that the server was never asked.
  const size_t before = server_.Commands().size();
  EXPECT_EQ(s->SetTime(s, "/pub/whatever", CalendarFromFields(2024, 1, 2, 3, 4, 5)), 1);
  EXPECT_EQ(server_.Commands().size(), before);
}

TEST_F(FtpVsftpd, CancelDisconnectAndAnInterruptedDownloadOverAFile) {
  // 8 MiB is far more than the 100000 and 200000 bytes at which the two downloads are stopped.
  Put("big.bin", Pattern(8 << 20, 'b'));
  WriteBytes(local_ + "/keep.bin", "the file the user had");
  SessionPtr s(Local(server_.port));
  std::atomic<int32_t> cancel{0};
  struct Stop {
    std::atomic<int32_t>* flag;
  } stop{&cancel};
  // Always returns 0, so the stop can come only from the cancel flag it raises. The resumed
  // download further down tests the other way, through the callback's return value.
  auto routine = [](int64_t done, int64_t, void* data) {
    if (done > 100000) static_cast<Stop*>(data)->flag->store(1);
    return 0;
  };
  EXPECT_EQ(s->Download(s, "/pub/big.bin", local_ + "/keep.bin", routine, &cancel, 0, &stop), 0);
  EXPECT_EQ(ErrorOf(s).Code, CURLE_ABORTED_BY_CALLBACK);
  // A download from offset 0 must not touch an existing target until it is complete, so a
  // cancelled one leaves the old content.
  EXPECT_EQ(ReadBytes(local_ + "/keep.bin"), "the file the user had");
  EXPECT_EQ(Snapshot(local_).size(), 1u);  // no temp left beside it

  // A cancelled resume keeps the bytes it received.
  WriteBytes(local_ + "/part.bin", Pattern(8 << 20, 'b').substr(0, 1000));
  Progress halt;
  halt.stopAt = 200000;
  EXPECT_EQ(s->Download(s, "/pub/big.bin", local_ + "/part.bin", Record, nullptr, 1000, &halt), 0);
  EXPECT_EQ(ErrorOf(s).Code, CURLE_ABORTED_BY_CALLBACK);
  struct stat st {};
  ASSERT_EQ(stat((local_ + "/part.bin").c_str(), &st), 0);
  EXPECT_GE(st.st_size, 1000);

  std::vector<FmEntry> rows;
  ASSERT_EQ(s->List(s, "/pub", rows), 1);
  EXPECT_EQ(s->Disconnect(s), 1);
  // No Connect is called after Disconnect: the request opens a new connection by itself.
  ASSERT_EQ(s->List(s, "/pub", rows), 1);
  const auto commands = server_.Commands();
  // The features are asked for once at the first request and once more after Disconnect. The two
  // cancelled downloads in between must not cause another query.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "FEAT"), 2);
}

TEST_F(FtpVsftpd, NamesThatUrlsReserveReachTheListedFile) {
  // In a URL, "#" and "?" would cut the name short and "%41" would turn into "A", so a missing or
  // doubled escape anywhere reaches a different name.
  const std::string name = "a b#c%41?d\\e \xc3\xa9t\xc3\xa9.txt";
  Put(name, "reserved");
  SessionPtr s(Local(server_.port));
  std::vector<FmEntry> rows;
  ASSERT_EQ(s->List(s, "/pub/", rows), 1) << ErrorOf(s).Message;
  const FmEntry* row = nullptr;
  for (const FmEntry& e : rows)
    if (e.Name == name) row = &e;
  ASSERT_NE(row, nullptr);
  FmEntry e;
  // The listed FullPath is handed back unchanged, as a caller working from a listing would do. It
  // must lead to the same file for each kind of request.
  ASSERT_EQ(s->Stat(s, row->FullPath, &e), 1) << ErrorOf(s).Message;
  EXPECT_EQ(e.Size, 8);
  ASSERT_EQ(s->Download(s, row->FullPath, local_ + "/got.txt", nullptr, nullptr, 0, nullptr), 1) << ErrorOf(s).Message;
  EXPECT_EQ(ReadBytes(local_ + "/got.txt"), "reserved");
  ASSERT_EQ(s->Rename(s, row->FullPath, "/pub/" + name + ".2"), 1) << ErrorOf(s).Message;
  EXPECT_TRUE(Exists(server_.pub + "/" + name + ".2"));
  ASSERT_EQ(s->Delete(s, "/pub/" + name + ".2"), 1) << ErrorOf(s).Message;
  EXPECT_FALSE(Exists(server_.pub + "/" + name + ".2"));
}

// FTPS with a self-signed certificate: refused without a pin (60), listed with its public-key pin
// and PinWithoutCa, refused with a wrong pin (1002); explicit (AUTH TLS) and implicit alike.
TEST(FtpTls, SelfSignedServersNeedTheirPin) {
  if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
  for (int64_t tls : {1, 2}) {
    SCOPED_TRACE(tls == 1 ? "explicit" : "implicit");
    Vsftpd server;
    if (!StartVsftpd(server, tls == 2)) GTEST_SKIP() << server.why;
    WriteBytes(server.pub + "/tls.txt", "over tls");
    FtpConnectSettings c = Local(server.port, tls);
    c.User = "anonymous";
    c.Password = "Sekret-Pw9";
    {
      SessionPtr s(c);
      std::vector<FmEntry> rows;
      EXPECT_EQ(s->List(s, "/pub", rows), 0);
      EXPECT_EQ(ErrorOf(s).Code, CURLE_PEER_FAILED_VERIFICATION) << ErrorOf(s).Message;
    }
    {
      // The spaces around the pin must be ignored, as they easily come along when it is pasted.
      c.PinSpki = " " + server.pin + " ";
      // Set on the shared settings, so it also holds for the wrong pin below. There the pin alone
      // decides the refusal.
      c.PinWithoutCa = true;
      SessionPtr s(c);
      std::vector<FmEntry> rows;
      ASSERT_EQ(s->List(s, "/pub", rows), 1) << ErrorOf(s).Message;
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].Name, "tls.txt");
      ASSERT_EQ(s->Download(s, rows[0].FullPath, FreshDir("tls") + "/x", nullptr, nullptr, 0, nullptr), 1);
      // The masking is checked on a real login here, over TLS, where the trace still sees the
      // commands in plain text.
      const std::string& t = s->State->Transcript;
      EXPECT_NE(t.find("PASS ******"), std::string::npos);
      EXPECT_EQ(t.find("Sekret-Pw9"), std::string::npos);
    }
    {
      c.PinSpki = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
      SessionPtr s(c);
      std::vector<FmEntry> rows;
      EXPECT_EQ(s->List(s, "/pub", rows), 0);
      EXPECT_EQ(ErrorOf(s).Code, kFtpErrPinMismatch) << ErrorOf(s).Message;
    }
  }
}

using FtpPeer = PeerTest;

TEST_F(FtpPeer, ALoginFolderOtherThanRootStillNamesTheListedFile) {
  if (!Start("--login /home/qv")) GTEST_SKIP() << why_;
  const std::string home = peer_.root + "/home/qv";
  const std::string name = "odd #name %41?.txt";
  WriteBytes(home + "/" + name, "in the login folder");
  // Same name, other content: a request that resolved the path against the root instead of the
  // login folder would find this file and seem to succeed.
  WriteBytes(peer_.root + "/" + name, "a decoy at the root");
  SessionPtr s(Local(peer_.port));
  std::vector<FmEntry> rows;
  ASSERT_EQ(s->Connect(s, ""), 1) << ErrorOf(s).Message;
  EXPECT_EQ(s->State->LoginFolder, "/home/qv");
  ASSERT_EQ(s->List(s, s->State->LoginFolder, rows), 1) << ErrorOf(s).Message;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FullPath, "ftp://127.0.0.1:" + std::to_string(peer_.port) + "/home/qv/" + name);
  FmEntry e;
  ASSERT_EQ(s->Stat(s, rows[0].FullPath, &e), 1) << ErrorOf(s).Message;
  // Both files are 19 bytes long, so the size cannot tell them apart; the content read below does.
  EXPECT_EQ(e.Size, 19);
  ASSERT_EQ(s->Download(s, rows[0].FullPath, local_ + "/got", nullptr, nullptr, 0, nullptr), 1) << ErrorOf(s).Message;
  EXPECT_EQ(ReadBytes(local_ + "/got"), "in the login folder");
  ASSERT_EQ(s->Rename(s, rows[0].FullPath, name + ".moved"), 1) << ErrorOf(s).Message;  // relative: the login folder
  EXPECT_TRUE(Exists(home + "/" + name + ".moved"));
  ASSERT_EQ(s->Delete(s, "/home/qv/" + name + ".moved"), 1) << ErrorOf(s).Message;
  EXPECT_FALSE(Exists(home + "/" + name + ".moved"));
  EXPECT_EQ(ReadBytes(peer_.root + "/" + name), "a decoy at the root");
}

TEST_F(FtpPeer, MachineListingsAndUtcTimes) {
  if (!Start("--login / --features MLSD,MLST,MFMT")) GTEST_SKIP() << why_;
  WriteBytes(peer_.root + "/m.txt", "mlsd");
  const struct timespec when[2] = {{1704164645, 0}, {1704164645, 0}};  // 2024-01-02 03:04:05 UTC
  utimensat(AT_FDCWD, (peer_.root + "/m.txt").c_str(), when, 0);
  const char* saved = getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned. After this, saved only
  // tells whether TZ was set at all.
  const std::string old = saved ? saved : "";
  // In a POSIX TZ string the sign is reversed: "CET-1" is one hour ahead of UTC. It names no
  // summer time, so the offset is the same in June.
  setenv("TZ", "CET-1", 1);
  tzset();
  SessionPtr s(Local(peer_.port));
  EXPECT_EQ(s->Capabilities(s), 14);  // nothing known before the first connection
  std::vector<FmEntry> rows;
  ASSERT_EQ(s->List(s, "/", rows), 1) << ErrorOf(s).Message;
  // 14 + 16: one more bit once the server's features are known.
  EXPECT_EQ(s->Capabilities(s), 30);
  const FmEntry* m = nullptr;
  for (const FmEntry& r : rows)
    if (r.Name == "m.txt") m = &r;
  ASSERT_NE(m, nullptr);
  // Modified is local time, 03:04:05 UTC shown as 04:04:05, while WriteTimeUtc keeps the instant
  // itself.
  EXPECT_EQ(m->Modified, CalendarFromFields(2024, 1, 2, 4, 4, 5));
  EXPECT_EQ(m->WriteTimeUtc, FileTimeFromUnix(1704164645, 0));
  FmEntry e;
  ASSERT_EQ(s->Stat(s, "/m.txt", &e), 1) << ErrorOf(s).Message;
  EXPECT_EQ(e.Size, 4);
  EXPECT_EQ(e.Modified, CalendarFromFields(2024, 1, 2, 4, 4, 5));
  // Takes local time and sends UTC: 09:10:11 becomes 08:10:11 in the MFMT command and on the
  // server's disk.
  ASSERT_EQ(s->SetTime(s, "/m.txt", CalendarFromFields(2023, 6, 7, 9, 10, 11)), 1) << ErrorOf(s).Message;
  const auto commands = peer_.Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "MFMT 20230607081011 /m.txt"), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), "MLSD"), commands.end());
  struct stat st {};
  ASSERT_EQ(stat((peer_.root + "/m.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1686125411);  // 2023-06-07 08:10:11 UTC
  // The mode's hexadecimal digits are the ones sent, so 0x644 gives "644". An octal 0644 would be
  // 0x1a4, a different number.
  ASSERT_EQ(s->Chmod(s, "/m.txt", 0x644), 1);
  EXPECT_EQ(peer_.Commands().back().substr(0, 19), "SITE CHMOD 644 /m.t");
  if (saved) setenv("TZ", old.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST_F(FtpPeer, AHostileListingNamesNothingOutsideItsFolderAndStaysBounded) {
  if (!Start("--login /")) GTEST_SKIP() << why_;
  const std::string folder = peer_.root + "/hostile";
  MakeDir(folder);
  std::string listing = "-rw-r--r-- 1 a b 4 Jan 1 2020 ../x\r\n";
  listing += "-rw-r--r-- 1 a b 4 Jan 1 2020 /etc/passwd\r\n";
  static const char kNul[] = "-rw-r--r-- 1 a b 4 Jan 1 2020 a\0b\r\n";
  // The explicit size keeps the NUL inside the name and drops only the literal's own terminator;
  // += would have stopped at the first NUL.
  listing.append(kNul, sizeof kNul - 1);
  listing += "-rw-r--r-- 1 a b 4 Jan 1 2020 ..\r\n";
  listing += "-rw-r--r-- 1 a b 4 Jan 1 2020 safe.txt\r\n";
  WriteBytes(folder + "/.listing", listing);
  WriteBytes(folder + "/safe.txt", "safe");
  MakeDir(peer_.root + "/long");
  WriteBytes(peer_.root + "/long/.listing-long", "100000000");
  MakeDir(peer_.root + "/huge");
  WriteBytes(peer_.root + "/huge/.listing-huge", "300000000");

  SessionPtr s(Local(peer_.port));
  std::vector<FmEntry> rows;
  ASSERT_EQ(s->List(s, "/hostile", rows), 1) << ErrorOf(s).Message;
  std::vector<std::string> names;
  for (const FmEntry& r : rows) names.push_back(r.Name);
  // Names with a slash or a NUL are dropped, not repaired, and the rest of the listing is still
  // used.
  EXPECT_EQ(names, (std::vector<std::string>{"..", "safe.txt"}));
  const std::string into = local_ + "/into";
  MakeDir(into);
  for (const FmEntry& r : rows) {
    if (r.IsParent || r.IsDir) continue;
    EXPECT_EQ(s->Download(s, r.FullPath, JoinFtpPath(into, r.Name), nullptr, nullptr, 0, nullptr), 1);
  }
  // The snapshot covers the parent of the target folder too, so a file written one level up, as
  // "../x" would be, would show.
  EXPECT_EQ(Snapshot(local_), (std::map<std::string, std::string>{{"/into", "dir"}, {"/into/safe.txt", "file:safe"}}));

  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  ASSERT_EQ(s->List(s, "/long", rows), 1) << ErrorOf(s).Message;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "after-the-long-line");
  EXPECT_EQ(s->List(s, "/huge", rows), 0);
  EXPECT_EQ(ErrorOf(s).Code, kFtpErrListingTooLarge);
  // The entry cap is reached after about 18 MB: the transfer stops there, it is not read on.
  EXPECT_EQ(ErrorOf(s).Message, "The listing of /huge has more than 200000 entries.");
  // A failed listing leaves no rows, neither a part of its own nor the one row from the call
  // before.
  EXPECT_TRUE(rows.empty());
  const int64_t growth = Platform_Process::GetProcessMemoryUsage() - before;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (A sanitizer's allocator and shadow memory inflate the resident set.)
  EXPECT_LT(growth, int64_t(128) << 20) << "the listings were held in memory";
#else
  (void)growth;
#endif
}

// The operation engine with a server: count a remote tree, rename on the server, copy a tree.
TEST_F(FtpPeer, TheEngineRenamesAndCountsOnAServer) {
  if (!Start("--login /")) GTEST_SKIP() << why_;
  MakeDir(peer_.root + "/tree");
  MakeDir(peer_.root + "/tree/sub");
  WriteBytes(peer_.root + "/tree/a", "12345");
  WriteBytes(peer_.root + "/tree/sub/b", "123");
  WriteBytes(peer_.root + "/old name", "x");
  WriteBytes(peer_.root + "/taken", "y");
  SessionPtr s(Local(peer_.port));
  int64_t items = 0, bytes = 0;
  FM_CountRemoteTree(s, "/tree", items, bytes);
  // Only files count as items, not the folder "sub"; the bytes are 5 + 3.
  EXPECT_EQ(items, 2);
  EXPECT_EQ(bytes, 8);
  // The counters are added to, not reset: the single file brings the items from 2 to 3, and the
  // missing path below adds nothing.
  FM_CountRemoteTree(s, "/tree/a", items, bytes);
  EXPECT_EQ(items, 3);
  FM_CountRemoteTree(s, "/missing", items, bytes);
  EXPECT_EQ(items, 3);

  FmOperation rename;
  rename.Kind = kFmRename;
  rename.SrcFs = rename.DstFs = s;
  rename.SrcPaths = {"/old name"};
  // For a rename, DstDir holds the complete new path, not the folder to put the file in. An
  // existing target is refused, not overwritten.
  rename.DstDir = "/taken";
  FmResult r;
  EXPECT_EQ(FM_RunOperation(&rename, &r), 0);
  EXPECT_EQ(r.Message, "Target already exists: /taken");
  rename.DstDir = "/new name";
  ASSERT_EQ(FM_RunOperation(&rename, &r), 1) << r.Message;
  EXPECT_TRUE(Exists(peer_.root + "/new name"));
  EXPECT_FALSE(Exists(peer_.root + "/old name"));
  rename.SrcPaths = {"/old name"};
  EXPECT_EQ(FM_RunOperation(&rename, &r), 0);
  EXPECT_EQ(r.Message, "Source does not exist: /old name");
  rename.DstFs = nullptr;  // as a panel asks: the new name on the same server
  rename.SrcPaths = {"/new name"};
  rename.DstDir = "/newer";
  ASSERT_EQ(FM_RunOperation(&rename, &r), 1) << r.Message;
  EXPECT_TRUE(Exists(peer_.root + "/newer"));

  FmOperation copy;
  copy.Kind = kFmCopy;
  copy.SrcFs = s;
  copy.SrcPaths = {"/tree"};
  // No DstFs is set, so the copy goes to the local disk, and the source folder appears under
  // DstDir by its own name.
  copy.DstDir = local_;
  ASSERT_EQ(FM_RunOperation(&copy, &r), 1) << r.Message;
  EXPECT_EQ(Snapshot(local_ + "/tree"),
            (std::map<std::string, std::string>{{"/a", "file:12345"}, {"/sub", "dir"}, {"/sub/b", "file:123"}}));
}

}  // namespace
