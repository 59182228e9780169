// Transfers against the scripted peer, for what vsftpd does not do: machine listings and MFMT
// (resume and times), a refused listing inside a moved tree, a download the peer cuts short, a
// server that refuses RNTO over a file, hostile listings and replies. Also remote folder chains
// through a session that only records its requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ops/fm_driver.h"
#include "filemanager/ops/fm_journal_file.h"
#include "filemanager/ops/fm_transfer.h"
#include "filemanager/panels/fm_entry.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/folders.h"
#include "tests/filemanager/fm_requests.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/filemanager/ftp_test_sessions.h"

namespace {

using namespace FmTree;
using namespace FtpTestServers;


std::vector<std::string> g_made;
int RecordMakeDir(FtpSession*, const std::string& path) {
  g_made.push_back(path);
  return 0;  // as for a folder that exists already
}

TEST(FmRemoteDirs, EveryFolderAlongThePathIsMade) {
  FtpSession fake;
  fake.MakeDir = RecordMakeDir;
  struct Case {
    const char* path;
    std::vector<std::string> made;
  } cases[] = {{"ftps://host/a/b", {"/a", "/a/b"}},
               {"ftp://host:2121/x//y/", {"/x", "/x/y"}},
               {"/pub/back\\slash", {"/pub", "/pub/back\\slash"}},
               {"ftp://host", {}}};
  for (const Case& c : cases) {
    g_made.clear();
    FM_MakeRemoteDirs(&fake, c.path);
    EXPECT_EQ(g_made, c.made) << c.path;
  }
  FM_MakeRemoteDirs(nullptr, "/a");  // nothing without a session
}

// A failed item says the connection was lost on every one of its tries.
bool NamesEveryLostConnection(const FmResult& r) {
  const std::string words = "the connection was lost " + std::to_string(kFmReconnectTries + 1) + " times";
  for (const FmItemResult& item : r.Items)
    if (!item.Ok && item.Message.find(words) != std::string::npos) return true;
  return false;
}

class FmTransferPeer : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    EXPECT_EQ(system(("rm -rf '" + Platform_Folders::DataDir() + "/fm_journal'").c_str()), 0);
  }
  // The journal of an earlier run whose upload of `src` to `dst` failed part way.
  void EarlierFailedUpload(const std::string& src, const std::string& dst, int64_t mtime, int64_t size) {
    ASSERT_TRUE(FmJournalEnsureFolders());
    FmJournalItem item;
    item.Src = src;
    item.Dst = dst;
    item.SrcVfs = "local";
    item.DstVfs = "ftp";
    item.SrcMtime = mtime;
    item.SrcSize = size;
    FmJson doc = FmJson{{"op_id", "op_9_9_A"}, {"kind", kFmCopy}, {"items", FmJson::array()}};
    doc["items"].push_back(FmJournalItemJson(item, "failed"));
    ASSERT_TRUE(FmWriteJsonFile(FmRecoveredFolder() + "op_9_9_A.json", doc));
  }
};

// 2,000 of 5,000 bytes on the server and a failed item of the same source time and size: the
// upload appends from 2,000 without a question. Another recorded size or time, or none, asks.
TEST_F(FmTransferPeer, AnInterruptedUploadResumesOnlyForTheSameSource) {
  if (!Start("--login / --features MLSD,MLST,MFMT")) GTEST_SKIP() << why_;
  const std::string src = local_ + "/f.bin";
  const std::string data = PatternBytes(5000, 1);
  WriteBytes(src, data);
  const struct timespec when[2] = {{1700000000, 0}, {1700000000, 0}};
  utimensat(AT_FDCWD, src.c_str(), when, 0);
  const int64_t time = LocalCalendarFromUnix(1700000000);
  SessionPtr s(Local(peer_.port));
  struct Case {
    int64_t mtime, size;
    bool resumes;
  } cases[] = {{time, 5000, true}, {time, 4999, false}, {time + 1, 5000, false}, {0, 5000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mtime) + " " + std::to_string(c.size));
    WriteBytes(peer_.root + "/f.bin", data.substr(0, 2000));
    EXPECT_EQ(system(("rm -rf '" + Platform_Folders::DataDir() + "/fm_journal'").c_str()), 0);
    EarlierFailedUpload(src, "/f.bin", c.mtime, c.size);
    int asked = 0;
    FmOperation up = Transfer(kFmCopy, {src}, "/", nullptr, s);
    up.ConflictCallback = [&](const std::string&, const std::string&, int64_t, int64_t, int64_t, int64_t) {
      ++asked;
      return int64_t(kFmSkip);
    };
    const size_t mark = peer_.Commands().size();
    const FmResult r = RunOp(up);
    ASSERT_EQ(r.Status, kFmDone) << r.Message;
    const auto commands = peer_.Commands();
    const bool appended = std::any_of(commands.begin() + int64_t(mark), commands.end(),
                                      [](const std::string& c) { return c.rfind("APPE ", 0) == 0; });
    EXPECT_EQ(appended, c.resumes);
    EXPECT_EQ(asked, c.resumes ? 0 : 1);
    EXPECT_EQ(ReadBytes(peer_.root + "/f.bin"), c.resumes ? data : data.substr(0, 2000));
    if (c.resumes) {  // a server that sets times gets the source's
      struct stat st {};
      ASSERT_EQ(stat((peer_.root + "/f.bin").c_str(), &st), 0);
      EXPECT_EQ(st.st_mtime, 1700000000);
    }
  }
}

// A move down from the server where one folder's listing is refused: that folder fails and
// stays with its files; the run ends failed.
TEST_F(FmTransferPeer, AMoveDownWithARefusedListingKeepsThatFolder) {
  if (!Start("--login /")) GTEST_SKIP() << why_;
  MakeDir(peer_.root + "/mv");
  MakeDir(peer_.root + "/mv/bad");
  WriteBytes(peer_.root + "/mv/a", "a");
  WriteBytes(peer_.root + "/mv/bad/c", "c");
  WriteBytes(peer_.root + "/mv/bad/.listing-refused", "");
  SessionPtr s(Local(peer_.port));
  FmOperation move = Transfer(kFmMove, {"/mv"}, local_, s, nullptr);
  const FmResult r = RunOp(move);
  EXPECT_EQ(r.Status, kFmFailed);
  EXPECT_EQ(r.Message.rfind("Failed to list folder: /mv/bad", 0), 0u) << r.Message;
  EXPECT_EQ(ReadBytes(peer_.root + "/mv/bad/c"), "c");
  EXPECT_TRUE(Exists(peer_.root + "/mv"));
  EXPECT_EQ(ReadBytes(local_ + "/mv/a"), "a");
  EXPECT_FALSE(Exists(peer_.root + "/mv/a"));
}

// A download over a file that the peer cuts short leaves the old file and no temp; a server that
// refuses RNTO over a file gets DELE then RNTO for an overwriting upload.
TEST_F(FmTransferPeer, ACutDownloadAndARefusedReplaceLoseNothing) {
  if (!Start("--login / --no-replace")) GTEST_SKIP() << why_;
  MakeDir(peer_.root + "/cut");
  WriteBytes(peer_.root + "/cut/f", PatternBytes(5000, 2));
  WriteBytes(peer_.root + "/cut/.listing-cut", "1000");
  WriteBytes(local_ + "/f", "old local");
  SessionPtr s(Local(peer_.port));
  FmOperation down = Transfer(kFmCopy, {"/cut/f"}, local_, s, nullptr, kFmOverwrite);
  FmResult r = RunOp(down);
  EXPECT_EQ(r.Status, kFmFailed);
  EXPECT_EQ(Snapshot(local_), (std::map<std::string, std::string>{{"/f", "file:old local"}}));

  WriteBytes(peer_.root + "/up", "old remote");
  WriteBytes(local_ + "/up", "new contents");
  FmOperation up = Transfer(kFmCopy, {local_ + "/up"}, "/", nullptr, s, kFmOverwrite);
  const size_t mark = peer_.Commands().size();
  r = RunOp(up);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(ReadBytes(peer_.root + "/up"), "new contents");
  std::vector<std::string> verbs;
  const auto commands = peer_.Commands();
  for (size_t i = mark; i < commands.size(); ++i) {
    const std::string verb = commands[i].substr(0, 4);
    if (verb == "STOR" || verb == "RNTO" || verb == "DELE") verbs.push_back(verb);
  }
  EXPECT_EQ(verbs, (std::vector<std::string>{"STOR", "RNTO", "DELE", "RNTO"}));
  for (const auto& [path, body] : Snapshot(peer_.root)) EXPECT_EQ(path.find(".qvpart-"), std::string::npos) << path;
}

// A tree download whose session the server drops: connected again, the file goes again and the
// tree arrives whole. A server that keeps dropping it fails the item with the attempts and the
// reason, after a bounded number of tries.
TEST_F(FmTransferPeer, ADroppedSessionIsConnectedAgainAndTheItemTriedAgain) {
  if (!Start("--login /")) GTEST_SKIP() << why_;
  MakeDir(peer_.root + "/tree");
  MakeDir(peer_.root + "/tree/d");
  WriteBytes(peer_.root + "/tree/a", PatternBytes(3000, 1));
  WriteBytes(peer_.root + "/tree/d/b", PatternBytes(5000, 2));
  WriteBytes(peer_.root + "/tree/d/c", PatternBytes(700, 3));
  SessionPtr s(Local(peer_.port));
  struct Case {
    const char* drops;
    int64_t status;
  } cases[] = {{"1", kFmDone}, {"2", kFmDone}, {"99", kFmFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drops);
    WriteBytes(peer_.root + "/tree/d/.drop-session", c.drops);
    const std::string into = local_ + "/into-" + c.drops;
    MakeDir(into);
    const size_t mark = peer_.Commands().size();
    FmOperation down = Transfer(kFmCopy, {"/tree"}, into, s, nullptr);
    const FmResult r = RunOp(down);
    ASSERT_EQ(r.Status, c.status) << r.Message;
    int tries = 0;  // the file the server dropped the session on
    const auto commands = peer_.Commands();
    for (size_t i = mark; i < commands.size(); ++i) tries += commands[i] == "RETR b" || commands[i] == "RETR /tree/d/b";
    if (c.status == kFmDone) {
      EXPECT_EQ(ReadBytes(into + "/tree/d/b"), PatternBytes(5000, 2));
      EXPECT_EQ(ReadBytes(into + "/tree/d/c"), PatternBytes(700, 3));
      EXPECT_EQ(ReadBytes(into + "/tree/a"), PatternBytes(3000, 1));
      EXPECT_EQ(tries, std::atoi(c.drops) + 1) << "again on a new connection after each drop";
    } else {
      EXPECT_TRUE(NamesEveryLostConnection(r)) << r.Message;
      EXPECT_EQ(tries, kFmReconnectTries + 1) << "a bounded number of tries";
      EXPECT_FALSE(Exists(into + "/tree/d/b"));
    }
  }
}

// A tree of many files from a server that allows one connection: the second connection a big
// tree gets is refused, and every file still comes down whole with its own time, on the one
// connection there is.
TEST_F(FmTransferPeer, ATreeFromAServerOfOneConnectionComesDownWhole) {
  if (!Start("--login / --max-sessions 1")) GTEST_SKIP() << why_;
  MakeDir(peer_.root + "/many");
  MakeDir(peer_.root + "/many/sub");
  std::map<std::string, int64_t> times;
  for (int i = 0; i < 40; ++i) {
    const std::string rel = std::string(i % 2 ? "/many/sub" : "/many") + "/f" + std::to_string(i);
    WriteBytes(peer_.root + rel, PatternBytes(size_t(50 + i * 331 % 4000), i));
    const int64_t when = 1500000000 + int64_t(i) * 3671;
    const struct timespec t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (peer_.root + rel).c_str(), t, 0), 0);
    times[rel] = when;
  }
  SessionPtr s(Local(peer_.port));
  const std::string into = local_ + "/one";
  MakeDir(into);
  FmOperation down = Transfer(kFmCopy, {"/many"}, into, s, nullptr);
  const FmResult r = RunOp(down);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(Snapshot(into + "/many"), Snapshot(peer_.root + "/many"));
  for (const auto& [rel, when] : times) {
    struct stat st {};
    ASSERT_EQ(stat((into + rel).c_str(), &st), 0) << rel;
    EXPECT_EQ(st.st_mtime, when) << rel;
  }
  const auto commands = peer_.Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "(refused: too many connections)"), 1)
      << "one second connection was tried, and not again per folder or file";
}

// A local tree of 40 files in up and up/sub.
std::map<std::string, std::string> UploadTree(const std::string& root) {
  MakeDir(root + "/up");
  MakeDir(root + "/up/sub");
  for (int i = 0; i < 40; ++i)
    WriteBytes(root + (i % 2 ? "/up/sub/f" : "/up/f") + std::to_string(i), PatternBytes(size_t(50 + i * 331 % 4000), i));
  return Snapshot(root + "/up");
}

int64_t Stores(const std::vector<std::string>& commands) {
  return std::count_if(commands.begin(), commands.end(), [](const std::string& c) { return c.rfind("STOR ", 0) == 0; });
}

// A tree of many files to a server that allows one connection: the second connection a big tree
// gets is refused, and every file still goes up whole, once, on the one connection there is.
TEST_F(FmTransferPeer, ATreeToAServerOfOneConnectionGoesUpWhole) {
  if (!Start("--login / --max-sessions 1")) GTEST_SKIP() << why_;
  const auto tree = UploadTree(local_);
  SessionPtr s(Local(peer_.port));
  FmOperation up = Transfer(kFmCopy, {local_ + "/up"}, "/", nullptr, s);
  const FmResult r = RunOp(up);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(Snapshot(peer_.root + "/up"), tree);
  const auto commands = peer_.Commands();
  EXPECT_EQ(Stores(commands), 40) << "each file stored once";
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "(refused: too many connections)"), 1)
      << "one second connection was tried, and not again per folder or file";
}

// To a server that sets times (MFMT), a tree on two connections: each file arrives whole with its
// source's time, whichever connection stored it.
TEST_F(FmTransferPeer, ATreeGoesUpOnTwoConnectionsEachFileWithItsTime) {
  if (!Start("--login / --features MLSD,MLST,MFMT")) GTEST_SKIP() << why_;
  const auto tree = UploadTree(local_);
  std::map<std::string, int64_t> times;
  int i = 0;
  for (const auto& [rel, body] : tree) {
    if (body == "dir") continue;
    const int64_t when = 1500000000 + int64_t(++i) * 3671;
    const struct timespec t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (local_ + "/up" + rel).c_str(), t, 0), 0);
    times[rel] = when;
  }
  SessionPtr s(Local(peer_.port));
  FmOperation up = Transfer(kFmCopy, {local_ + "/up"}, "/", nullptr, s);
  const FmResult r = RunOp(up);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(Snapshot(peer_.root + "/up"), tree);
  for (const auto& [rel, when] : times) {
    struct stat st {};
    ASSERT_EQ(stat((peer_.root + "/up" + rel).c_str(), &st), 0) << rel;
    EXPECT_EQ(st.st_mtime, when) << rel;
  }
  const auto commands = peer_.Commands();
  EXPECT_EQ(Stores(commands), 40) << "each file stored once";
}

// A server that keeps only the start of the uploads of the second connection and says all is
// well: the first file that connection stored fails the run with both sizes, as the walk's own
// would; no short file is taken as stored, and what is reported done is whole on the server.
TEST_F(FmTransferPeer, ATreeUploadCutShortOnTheSecondConnectionFailsWithBothSizes) {
  if (!Start("--login / --short-stores 10 --short-session 2")) GTEST_SKIP() << why_;
  UploadTree(local_);
  SessionPtr s(Local(peer_.port));
  FmOperation up = Transfer(kFmCopy, {local_ + "/up"}, "/", nullptr, s);
  const FmResult r = RunOp(up);
  EXPECT_EQ(r.Status, kFmFailed) << r.Message;
  int64_t failed = 0;
  for (const FmItemResult& item : r.Items) {
    const std::string rel = item.Src.substr(local_.size() + 3);
    if (item.Ok) {
      EXPECT_EQ(ReadBytes(peer_.root + "/up" + rel), ReadBytes(item.Src)) << rel << " reported done";
      continue;
    }
    ++failed;
    EXPECT_EQ(item.Message, "Target size mismatch: expected " + std::to_string(ReadBytes(item.Src).size()) + ", got 10")
        << rel;
  }
  EXPECT_GE(failed, 1);
  EXPECT_LE(failed, 2) << "the second connection stops after the files it held";
}

// A server that drops both connections during a STOR, on either connection: the tree still goes
// up whole (the second connection's file is stored again by the walk, the walk's own after a new
// connection), each file once in the end.
TEST_F(FmTransferPeer, ATreeUploadWhoseStoresAreDroppedArrivesWhole) {
  for (const char* drops : {"1", "3"}) {
    SCOPED_TRACE(drops);
    ScriptedPeer peer;
    if (!peer.Start(std::string("--login / --drop-stores ") + drops, QuorvexTest::TempDir())) GTEST_SKIP() << peer.why;
    const std::string from = FreshDir(std::string("dropped-") + drops);
    const auto tree = UploadTree(from);
    SessionPtr s(Local(peer.port));
    FmOperation up = Transfer(kFmCopy, {from + "/up"}, "/", nullptr, s);
    const FmResult r = RunOp(up);
    ASSERT_EQ(r.Status, kFmDone) << r.Message;
    EXPECT_EQ(Snapshot(peer.root + "/up"), tree);
    EXPECT_EQ(Stores(peer.Commands()), 40 + std::atoi(drops));
  }
}

// A server that keeps only the start of an upload and answers 226: the size the server gives
// after the data is not the file's, so the item fails with both sizes, as a new file and over an
// old one (which stays, the short temp gone).
TEST_F(FmTransferPeer, AnUploadTheServerCutShortFailsWithBothSizes) {
  if (!Start("--login /")) GTEST_SKIP() << why_;
  MakeDir(peer_.root + "/cut");
  WriteBytes(peer_.root + "/cut/.short-store", "1000");
  WriteBytes(peer_.root + "/cut/old", "the old remote file");
  const std::string data = PatternBytes(5000, 6);
  for (const char* name : {"new", "old"}) {
    SCOPED_TRACE(name);
    WriteBytes(local_ + "/" + name, data);
    SessionPtr s(Local(peer_.port));
    FmOperation up = Transfer(kFmCopy, {local_ + "/" + name}, "/cut", nullptr, s, kFmOverwrite);
    const FmResult r = RunOp(up);
    EXPECT_EQ(r.Status, kFmFailed) << r.Message;
    ASSERT_EQ(r.Items.size(), 1u);
    EXPECT_EQ(r.Items[0].Message, "Target size mismatch: expected 5000, got 1000");
  }
  EXPECT_EQ(ReadBytes(peer_.root + "/cut/old"), "the old remote file");
  EXPECT_EQ(Snapshot(peer_.root + "/cut").size(), 3u) << "the cut new file, the old one, the fault's file";
}

// A server whose data connection ends early while its 150 reply (and SIZE) announced the whole
// file, and its listings show what it sends: the download fails on every road (one file over an
// old one, a new file, a tree; with and without machine listings), the old file stays, no temp
// is left, and the failure names both sizes.
TEST_F(FmTransferPeer, ADownloadShorterThanAnnouncedFailsAndKeepsTheOldFile) {
  struct Case {
    const char* features;
    bool tree;
  } cases[] = {{"MLSD,MLST", false}, {"MLSD,MLST", true}, {"", false}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.features) + (c.tree ? " tree" : " file"));
    ScriptedPeer peer;
    if (!peer.Start(std::string("--login / --features ") + (*c.features ? c.features : "UTF8"), QuorvexTest::TempDir()))
      GTEST_SKIP() << peer.why;
    MakeDir(peer.root + "/lie");
    WriteBytes(peer.root + "/lie/f.bin", PatternBytes(1000000, 4));
    WriteBytes(peer.root + "/lie/.short-send", "400000");
    const std::string into = FreshDir(std::string("short-") + (c.tree ? "tree" : "file") + (*c.features ? "-m" : ""));
    if (c.tree) MakeDir(into + "/lie");
    const std::string target = into + (c.tree ? "/lie/f.bin" : "/f.bin");
    WriteBytes(target, "the old local file");
    SessionPtr s(Local(peer.port));
    FmOperation down = Transfer(kFmCopy, {c.tree ? "/lie" : "/lie/f.bin"}, into, s, nullptr, kFmOverwrite);
    const FmResult r = RunOp(down);
    EXPECT_EQ(r.Status, kFmFailed) << r.Message;
    bool named = false;
    for (const FmItemResult& item : r.Items)
      named = named || (!item.Ok && item.Message.find("1000000") != std::string::npos &&
                        item.Message.find("400000") != std::string::npos);
    EXPECT_TRUE(named) << r.Message;
    EXPECT_EQ(ReadBytes(target), "the old local file");
    EXPECT_EQ(Snapshot(into).size(), c.tree ? 2u : 1u) << "no temp beside the target";
  }
  // The session's own download says so too, and leaves no file.
  ScriptedPeer peer;
  if (!peer.Start("--login /", QuorvexTest::TempDir())) GTEST_SKIP() << peer.why;
  MakeDir(peer.root + "/lie");
  WriteBytes(peer.root + "/lie/f.bin", PatternBytes(1000000, 4));
  WriteBytes(peer.root + "/lie/.short-send", "400000");
  SessionPtr s(Local(peer.port));
  const std::string local = FreshDir("short-session") + "/f.bin";
  EXPECT_EQ(s->Download(s, "/lie/f.bin", local, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(ErrorOf(s).Code, kFtpErrShortDownload);
  EXPECT_EQ(ErrorOf(s).Message, "The server announced 1000000 bytes for /lie/f.bin but sent 400000.");
  EXPECT_FALSE(Exists(local));
  // A whole file whose 150 names its size is fine.
  ASSERT_EQ(system(("rm '" + peer.root + "/lie/.short-send'").c_str()), 0);
  EXPECT_EQ(s->Download(s, "/lie/f.bin", local, nullptr, nullptr, 0, nullptr), 1) << ErrorOf(s).Message;
  EXPECT_TRUE(ReadBytes(local) == PatternBytes(1000000, 4)) << "the whole file";
}

// An upload whose session the server drops during STOR (both connections) goes again on a new
// connection, over an existing file (through its temp) and as a new one; a server that keeps
// dropping it fails the item after the same number of tries as a download, with the same words.
TEST_F(FmTransferPeer, ADroppedUploadIsConnectedAgainAndTriedAgain) {
  if (!Start("--login /")) GTEST_SKIP() << why_;
  MakeDir(peer_.root + "/up");
  const std::string data = PatternBytes(300000, 5);
  WriteBytes(local_ + "/f.bin", data);
  SessionPtr s(Local(peer_.port));
  struct Case {
    const char* drops;
    bool existing;
    int64_t status;
  } cases[] = {{"1", true, kFmDone}, {"2", false, kFmDone}, {"99", true, kFmFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drops) + (c.existing ? " over a file" : " new"));
    if (c.existing) WriteBytes(peer_.root + "/up/f.bin", "old remote");
    else (void)unlink((peer_.root + "/up/f.bin").c_str());
    WriteBytes(peer_.root + "/up/.drop-session", c.drops);
    const size_t mark = peer_.Commands().size();
    FmOperation up = Transfer(kFmCopy, {local_ + "/f.bin"}, "/up", nullptr, s, kFmOverwrite);
    const FmResult r = RunOp(up);
    ASSERT_EQ(r.Status, c.status) << r.Message;
    int stores = 0;
    const auto commands = peer_.Commands();
    for (size_t i = mark; i < commands.size(); ++i) stores += commands[i].rfind("STOR ", 0) == 0;
    if (c.status == kFmDone) {
      EXPECT_TRUE(ReadBytes(peer_.root + "/up/f.bin") == data) << "the whole new file on the server";
      EXPECT_EQ(stores, std::atoi(c.drops) + 1) << "again on a new connection after each drop";
    } else {
      EXPECT_TRUE(NamesEveryLostConnection(r)) << r.Message;
      EXPECT_EQ(stores, kFmReconnectTries + 1) << "a bounded number of tries";
      EXPECT_EQ(ReadBytes(peer_.root + "/up/f.bin"), "old remote");
    }
    for (const auto& [path, body] : Snapshot(peer_.root)) EXPECT_EQ(path.find(".qvpart-"), std::string::npos) << path;
  }
}

// A name holding a CR is no name: the listing is read as the server sent it and split at CR LF,
// so the line yields nothing (not a file "evil"). A reply line of 1 MiB is said to be too long,
// a reply of 200,000 short lines too long as a whole.
TEST_F(FmTransferPeer, ListingsAreReadAsSentAndOverlongRepliesNamed) {
  if (!Start("--login /")) GTEST_SKIP() << why_;
  MakeDir(peer_.root + "/d");
  WriteBytes(peer_.root + "/d/evil\rname.txt", "e");
  WriteBytes(peer_.root + "/d/good.txt", "g");
  MakeDir(peer_.root + "/long");
  WriteBytes(peer_.root + "/long/.listing-longreply", "");
  MakeDir(peer_.root + "/many");
  WriteBytes(peer_.root + "/many/.listing-manyreply", "200000");
  SessionPtr s(Local(peer_.port));
  std::vector<FmEntry> rows;
  ASSERT_EQ(s->List(s, "/d", rows), 1) << ErrorOf(s).Message;
  std::vector<std::string> names;
  for (const FmEntry& row : rows)
    if (!row.IsParent) names.push_back(row.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"good.txt"}));
  EXPECT_EQ(s->List(s, "/long", rows), 0);
  EXPECT_EQ(ErrorOf(s).Message, "The server sent a reply line that is too long.");
  // A reply of many short lines is too long as a whole, not for one line of it.
  EXPECT_EQ(s->List(s, "/many", rows), 0);
  EXPECT_EQ(ErrorOf(s).Message.rfind("The server sent a reply that is too long", 0), 0u) << ErrorOf(s).Message;
}

}  // namespace
