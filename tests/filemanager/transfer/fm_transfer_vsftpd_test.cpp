// Copies, moves and deletes between local folders and vsftpd (plain FTP and explicit FTPS)
// through the operation engine: trees with names that URLs reserve, links and FIFOs left out,
// times carried, conflicts, overwrites that lose nothing, remote deletes and refusals, copies
// between two sessions through the staging folder, a move on one session as one RNTO.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ops/fm_driver.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_recovery.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_transfer.h"
#include "filemanager/ops/transfer/fm_staging.h"
#include "filemanager/panels/fm_entry.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/folders.h"
#include "tests/filemanager/fm_requests.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/filemanager/ftp_test_sessions.h"

namespace {

using namespace FmTree;
using namespace FtpTestServers;


int64_t Count(const std::vector<std::string>& commands, const std::string& verb, size_t from = 0) {
  return std::count_if(commands.begin() + int64_t(std::min(from, commands.size())), commands.end(),
                       [&](const std::string& c) { return c.rfind(verb, 0) == 0; });
}

bool HasPartOrTemp(const std::map<std::string, std::string>& tree) {
  for (const auto& [path, body] : tree)
    if (path.find(".qvpart-") != std::string::npos || path.find(".qvcopy-") != std::string::npos) return true;
  return false;
}

class FmTransferVsftpd : public ::testing::TestWithParam<int64_t> {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    if (!StartVsftpd(server_, false)) GTEST_SKIP() << server_.why;
    EXPECT_EQ(system(("rm -rf '" + Platform_Folders::DataDir() + "/fm_journal'").c_str()), 0);
    local_ = FreshDir("xfer");
    settings_ = Local(server_.port, GetParam());
    settings_.User = "anonymous";
    settings_.Password = "guest@example.com";
    settings_.PinSpki = server_.pin;
    settings_.PinWithoutCa = true;
  }
  // A file on the server owned by its ftp user, as an upload would leave it.
  void Put(const std::string& rel, const std::string& bytes) {
    const std::string path = server_.pub + "/" + rel;
    WriteBytes(path, bytes);
    EXPECT_EQ(system(("chown ftp:ftp '" + path + "'").c_str()), 0);
  }
  void PutDir(const std::string& rel) {
    MakeDir(server_.pub + "/" + rel);
    EXPECT_EQ(system(("chown ftp:ftp '" + server_.pub + "/" + rel + "'").c_str()), 0);
  }
  Vsftpd server_;
  std::string local_;
  FtpConnectSettings settings_;
};

INSTANTIATE_TEST_SUITE_P(PlainAndExplicitTls, FmTransferVsftpd, ::testing::Values(int64_t(0), int64_t(1)));

// 100 files with "#", "%41", "?", blanks, "\" and UTF-8 in their names, in four folders, with a
// link and a FIFO, up and down again: the same bytes, the times of MDTM, one listing at most per
// destination folder that existed.
TEST_P(FmTransferVsftpd, ATreeGoesUpAndComesBackTheSame) {
  const std::string tree = local_ + "/up/tree";
  MakeDir(local_ + "/up");
  MakeDir(tree);
  const char* folders[] = {"", "/a #1", "/a #1/b %41", "/c?\\é"};
  for (int f = 1; f < 4; ++f) MakeDir(tree + folders[f]);
  const char* stems[] = {"plain", "hash #", "pct %41", "q?", "back\\slash", "blank name", "é ü"};
  for (int i = 0; i < 100; ++i) {
    const std::string path = tree + folders[i % 4] + "/" + stems[i % 7] + " " + std::to_string(i) + ".bin";
    WriteBytes(path, PatternBytes(size_t(i * 173 % 5000), i));
    const struct timespec when[2] = {{1600000000 + i * 61, 0}, {1600000000 + i * 61, 0}};
    utimensat(AT_FDCWD, path.c_str(), when, 0);
  }
  ASSERT_EQ(symlink("plain 0.bin", (tree + "/link").c_str()), 0);
  ASSERT_EQ(mkfifo((tree + "/a #1/fifo").c_str(), 0644), 0);
  SessionPtr s(settings_);

  FmOperation up = Transfer(kFmCopy, {tree}, "/pub", nullptr, s);
  FmResult r = RunOp(up);
  // FTP cannot hold the link and the FIFO: they are listed as not copied, and the run says so.
  ASSERT_EQ(r.Status, kFmPartlyDone) << r.Message;
  EXPECT_EQ(r.Message, "2 items could not be copied.");
  auto skipped = r.SkippedLinks;
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::string>{tree + "/a #1/fifo", tree + "/link"}));
  std::vector<std::string> failed;
  for (const FmItemResult& item : r.Items)
    if (!item.Ok) failed.push_back(item.Src + ": " + item.Message);
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (std::vector<std::string>{
                        tree + "/a #1/fifo: Not copied: links and special files cannot be stored over FTP.",
                        tree + "/link: Not copied: links and special files cannot be stored over FTP."}));
  auto expected = Snapshot(tree);
  expected.erase("/link");
  expected.erase("/a #1/fifo");
  EXPECT_EQ(Snapshot(server_.pub + "/tree"), expected);

  // Again over the existing tree: each destination folder is listed once, no file is asked for
  // (each is sized once, by its check after the upload).
  const size_t mark = server_.Commands().size();
  FmOperation again = Transfer(kFmCopy, {tree}, "/pub", nullptr, s, kFmOverwrite);
  r = RunOp(again);
  ASSERT_EQ(r.Status, kFmPartlyDone) << r.Message;
  const auto commands = server_.Commands();
  // Four folders; the destination's stat and the top folder's own row (is it a link?) once each.
  EXPECT_LE(Count(commands, "LIST", mark), 4 + 2);
  EXPECT_LE(Count(commands, "SIZE", mark), 100 + 2);  // and the destination and top folder stats
  EXPECT_LE(Count(commands, "MDTM", mark), 2);         // the size check asks no time
  // The connection changes to a folder for its listing and its files (the size checks, renames
  // and other commands run where it is), and back to it after a subfolder: never once per file
  // or per folder level.
  EXPECT_LE(Count(commands, "CWD", mark), 3 * 4);
  EXPECT_EQ(Snapshot(server_.pub + "/tree"), expected);

  const std::string back = local_ + "/back";
  MakeDir(back);
  const size_t downMark = server_.Commands().size();
  FmOperation down = Transfer(kFmCopy, {"/pub/tree"}, back, s, nullptr);
  r = RunOp(down);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  // Down: each folder listed once (and the top folder's own row, in its parent's listing); no
  // question before a file's download (its time comes with it, its size is checked when it is
  // written).
  const auto downCommands = server_.Commands();
  EXPECT_LE(Count(downCommands, "LIST", downMark), 4 + 1);
  EXPECT_LE(Count(downCommands, "SIZE", downMark), 1);
  EXPECT_LE(Count(downCommands, "MDTM", downMark), 100 + 1);
  EXPECT_TRUE(r.SkippedLinks.empty());
  EXPECT_EQ(Snapshot(back + "/tree"), expected);
  for (const auto& [rel, body] : expected) {
    if (body == "dir") continue;
    FmEntry e;
    ASSERT_EQ(s->Stat(s, "/pub/tree" + rel, &e), 1) << rel;
    struct stat st {};
    ASSERT_EQ(stat((back + "/tree" + rel).c_str(), &st), 0);
    EXPECT_EQ(LocalCalendarFromUnix(st.st_mtime), e.Modified) << rel;
  }
}

// A tree of files with times of their own (seconds, minutes and days apart) comes down on two
// connections: each file arrives once, whole, under its name and with its own time, whichever
// connection fetched it, and nothing else is left in the folders.
TEST_P(FmTransferVsftpd, ATreeComesDownOnTwoConnectionsEachFileWithItsTime) {
  const char* folders[] = {"t", "t/a", "t/a/b", "t/c"};
  for (const char* f : folders) PutDir(f);
  std::map<std::string, int64_t> times;
  const int files = 60;
  for (int i = 0; i < files; ++i) {
    const std::string rel = std::string(folders[i % 4]) + "/f" + std::to_string(i) + ".bin";
    Put(rel, PatternBytes(size_t(100 + i * 997 % 7000), i));
    const int64_t when = 1500000000 + int64_t(i) * 3671;
    const struct timespec t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (server_.pub + "/" + rel).c_str(), t, 0), 0);
    times[rel.substr(1)] = when;  // below the tree's own folder
  }
  SessionPtr s(settings_);
  const std::string back = local_ + "/down";
  MakeDir(back);
  FmOperation down = Transfer(kFmCopy, {"/pub/t"}, back, s, nullptr);
  const FmResult r = RunOp(down);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(std::count_if(r.Items.begin(), r.Items.end(), [](const FmItemResult& i) { return i.Ok; }), files);
  const auto tree = Snapshot(back + "/t");
  EXPECT_EQ(tree, Snapshot(server_.pub + "/t"));
  EXPECT_FALSE(HasPartOrTemp(tree));
  for (const auto& [rel, when] : times) {
    struct stat st {};
    ASSERT_EQ(stat((back + "/t" + rel).c_str(), &st), 0) << rel;
    EXPECT_EQ(st.st_mtime, when) << rel;
  }
  int64_t retrs = 0, carriers = 0;
  for (const auto& commands : server_.CommandsBySession()) {
    const int64_t n = Count(commands, "RETR");
    retrs += n;
    carriers += n > 0;
  }
  EXPECT_EQ(retrs, files) << "each file fetched once";
  EXPECT_EQ(carriers, 2) << "a second connection carried files too";
}

// A tree download on two connections stopped part way: it ends cancelled, and what it left is
// whole files under their names (as on the server) and nothing else, none of them the files the
// second connection had fetched ahead and not handed over.
TEST_P(FmTransferVsftpd, ATreeDownloadOnTwoConnectionsCancelledLeavesWholeFilesOnly) {
  PutDir("t");
  PutDir("t/a");
  for (int i = 0; i < 40; ++i) Put(std::string(i % 2 ? "t/a" : "t") + "/f" + std::to_string(i), PatternBytes(20000, i));
  SessionPtr s(settings_);
  const std::string back = local_ + "/stopped";
  MakeDir(back);
  FmOperation down = Transfer(kFmCopy, {"/pub/t"}, back, s, nullptr);
  int64_t done = 0;
  down.ProgressCallback = [&](FmProgress* p) {
    done = p->ItemsDone;
    return p->ItemsDone >= 12 ? 0 : 1;
  };
  const FmResult r = RunOp(down);
  EXPECT_EQ(r.Status, kFmCancelled) << r.Message;
  const auto left = Snapshot(back + "/t");
  const auto whole = Snapshot(server_.pub + "/t");
  int64_t files = 0;
  for (const auto& [rel, body] : left) {
    ASSERT_TRUE(whole.count(rel)) << rel;
    EXPECT_EQ(body, whole.at(rel)) << rel;
    files += body != "dir";
  }
  EXPECT_GE(files, 12);
  EXPECT_LT(files, 40);
  EXPECT_EQ(files, std::count_if(r.Items.begin(), r.Items.end(), [](const FmItemResult& i) { return i.Ok; }));
}

// A local tree of `files` files of `bytes` bytes each (PatternBytes by number) in t and t/a, each
// with a time of its own; their relative paths.
std::vector<std::string> LocalTree(const std::string& root, int files, size_t bytes) {
  MakeDir(root + "/t");
  MakeDir(root + "/t/a");
  std::vector<std::string> rels;
  for (int i = 0; i < files; ++i) {
    const std::string rel = std::string(i % 2 ? "/t/a" : "/t") + "/f" + std::to_string(i);
    WriteBytes(root + rel, PatternBytes(bytes ? bytes : size_t(100 + i * 997 % 7000), i));
    const struct timespec when[2] = {{1500000000 + int64_t(i) * 3671, 0}, {1500000000 + int64_t(i) * 3671, 0}};
    utimensat(AT_FDCWD, (root + rel).c_str(), when, 0);
    rels.push_back(rel);
  }
  return rels;
}

// STORs in all, and the connections that sent any, from the server's log.
std::pair<int64_t, int64_t> StoresAndCarriers(const Vsftpd& server) {
  int64_t stores = 0, carriers = 0;
  for (const auto& commands : server.CommandsBySession()) {
    const int64_t n = Count(commands, "STOR");
    stores += n;
    carriers += n > 0;
  }
  return {stores, carriers};
}

// A tree goes up on two connections: each file stored once, whole, under its name, whichever
// connection stored it; nothing else is left on the server; a move deletes each source after its
// file went, and the folders once empty.
TEST_P(FmTransferVsftpd, ATreeGoesUpOnTwoConnectionsEachFileWhole) {
  const int files = 60;
  for (int64_t kind : {kFmCopy, kFmMove}) {
    SCOPED_TRACE(kind == kFmMove ? "move" : "copy");
    const std::string from = local_ + (kind == kFmMove ? "/move" : "/copy");
    const std::string into = kind == kFmMove ? "moved" : "copied";
    MakeDir(from);
    LocalTree(from, files, 0);
    const auto expected = Snapshot(from + "/t");
    PutDir(into);
    SessionPtr s(settings_);
    const size_t sessionsBefore = server_.CommandsBySession().size();
    FmOperation up = Transfer(kind, {from + "/t"}, "/pub/" + into, nullptr, s);
    const FmResult r = RunOp(up);
    ASSERT_EQ(r.Status, kFmDone) << r.Message;
    EXPECT_EQ(std::count_if(r.Items.begin(), r.Items.end(), [](const FmItemResult& i) { return i.Ok; }), files);
    const auto tree = Snapshot(server_.pub + "/" + into + "/t");
    EXPECT_EQ(tree, expected);
    EXPECT_FALSE(HasPartOrTemp(tree));
    int64_t stores = 0, carriers = 0;
    const auto bySession = server_.CommandsBySession();
    for (size_t i = sessionsBefore; i < bySession.size(); ++i) {
      const int64_t n = Count(bySession[i], "STOR");
      stores += n;
      carriers += n > 0;
    }
    EXPECT_EQ(stores, files) << "each file stored once";
    EXPECT_EQ(carriers, 2) << "a second connection carried files too";
    if (kind == kFmMove) {
      EXPECT_FALSE(Exists(from + "/t"));
    } else {
      EXPECT_EQ(Snapshot(from + "/t"), expected);
    }
  }
}

// A tree upload on two connections stopped part way: it ends cancelled, and what it left on the
// server is whole files, each reported done, besides at most the walk's own file of the moment
// (the one reported cancelled, which a later copy resumes); the second connection's file of the
// moment is gone.
TEST_P(FmTransferVsftpd, ATreeUploadOnTwoConnectionsCancelledLeavesWholeFilesOnly) {
  LocalTree(local_, 40, 20000);
  const auto whole = Snapshot(local_ + "/t");
  PutDir("c");
  SessionPtr s(settings_);
  FmOperation up = Transfer(kFmCopy, {local_ + "/t"}, "/pub/c", nullptr, s);
  // Once both connections have stored files (the second one connects while the first stores).
  bool both = false;
  up.ProgressCallback = [&](FmProgress* p) {
    both = both || (p->ItemsDone >= 12 && StoresAndCarriers(server_).second == 2);
    return both ? 0 : 1;
  };
  const FmResult r = RunOp(up);
  EXPECT_EQ(r.Status, kFmCancelled) << r.Message;
  std::set<std::string> done, cancelled;
  for (const FmItemResult& item : r.Items) {
    if (item.Ok) done.insert(item.Dst);
    else if (item.Message == "Cancelled") cancelled.insert(item.Dst);
  }
  EXPECT_LE(cancelled.size(), 1u);
  int64_t wholeFiles = 0, partial = 0;
  for (const auto& [rel, body] : Snapshot(server_.pub + "/c/t")) {
    ASSERT_TRUE(whole.count(rel)) << rel;
    if (body == "dir") continue;
    const std::string dst = "/pub/c/t" + rel;
    if (cancelled.count(dst)) {
      ++partial;  // the walk's own file of the moment, whole or not
    } else if (body == whole.at(rel)) {
      ++wholeFiles;
      EXPECT_TRUE(done.count(dst)) << rel << " is whole and not reported done";
    } else {
      ++partial;
      EXPECT_TRUE(cancelled.count(dst)) << rel << " is partial and not the file of the cancel";
    }
  }
  EXPECT_GE(wholeFiles, 12);
  EXPECT_LT(wholeFiles, 40);
  EXPECT_EQ(wholeFiles, int64_t(done.size())) << "every file reported done is on the server, whole";
  EXPECT_LE(partial, 1);
  EXPECT_EQ(StoresAndCarriers(server_).second, 2);
}

// A tree upload on two connections killed (kill -9) in the middle: at the next start the recovery
// lists as partial every file of the server that is not whole, whichever connection stored it (its
// journal record was written before the file was touched), counts nothing as cleaned, and the
// same copy again completes the tree (resuming what was cut) with no question for what is whole.
TEST_P(FmTransferVsftpd, ATreeUploadKilledMidwayIsAllInTheJournalAndTheNextCopyCompletesIt) {
  const int files = 40;
  // Big enough to be killed in the middle of one. Over FTPS this libcurl and vsftpd fail uploads of about 100 KiB and more now and then (426
  // "Failure reading network stream", the curl tool alike, on one connection as on two).
  const size_t bytes = GetParam() == 0 ? 400000 : 60000;
  LocalTree(local_, files, bytes);
  const auto whole = Snapshot(local_ + "/t");
  PutDir("k");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SessionPtr s(settings_);
    FmOperation up = Transfer(kFmCopy, {local_ + "/t"}, "/pub/k", nullptr, s);
    bool both = false;
    up.ProgressCallback = [&](FmProgress* p) {
      // In the middle of a file, with files stored on both connections before.
      both = both || (p->ItemsDone >= 10 && StoresAndCarriers(server_).second == 2);
      if (both && p->BytesDone - p->ItemsDone * int64_t(bytes) > int64_t(bytes) / 3) kill(getpid(), SIGKILL);
      return 1;
    };
    if (BeginFmJournal(&up).empty()) _exit(2);
    FmWaitOperationThread(60000);
    _exit(3);  // the run ended before the kill
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(StoresAndCarriers(server_).second, 2) << "both connections stored files";

  EXPECT_EQ(RecoverFmJournals(), 1);
  EXPECT_EQ(FmLastRecoveryCounts().interrupted, 1);
  EXPECT_EQ(FmLastRecoveryCounts().removed, 0) << "nothing local to clean";
  std::set<std::string> listed;
  std::stringstream lines(FmRecoveredRemoteTargets());
  for (std::string line; std::getline(lines, line);) listed.insert(line);
  EXPECT_GE(listed.size(), 1u);
  EXPECT_LE(listed.size(), 2u) << "only the files in flight, one per connection";
  int64_t partial = 0, wholeFiles = 0;
  for (const auto& [rel, body] : Snapshot(server_.pub + "/k/t")) {
    ASSERT_TRUE(whole.count(rel)) << rel;
    if (body == "dir") continue;
    if (body == whole.at(rel)) {
      ++wholeFiles;
      continue;
    }
    ++partial;
    EXPECT_TRUE(listed.count("/pub/k/t" + rel)) << rel << " is partial and not in the journal";
  }

  SessionPtr s(settings_);
  int asked = 0;
  FmOperation again = Transfer(kFmCopy, {local_ + "/t"}, "/pub/k", nullptr, s);
  again.ConflictCallback = [&](const std::string&, const std::string&, int64_t srcSize, int64_t, int64_t dstSize,
                               int64_t) {
    ++asked;
    // A whole file is kept; a cut one is resumed without a question unless nothing of it arrived.
    EXPECT_TRUE(srcSize == dstSize || dstSize == 0) << dstSize;
    return int64_t(srcSize == dstSize ? kFmSkip : kFmOverwrite);
  };
  const FmResult r = RunOp(again);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(Snapshot(server_.pub + "/k/t"), whole);
  EXPECT_GE(asked, wholeFiles) << "each whole file is asked about";
  EXPECT_LE(asked, wholeFiles + partial);
}

// A move to the server where one target exists and the answer is skip: that file and the link
// stay in their folder; every other file went, each after its upload.
TEST_P(FmTransferVsftpd, AMoveUpKeepsWhatWasSkippedAndItsFolder) {
  const std::string m = local_ + "/m";
  MakeDir(m);
  MakeDir(m + "/sub");
  WriteBytes(m + "/a", PatternBytes(3000, 1));
  WriteBytes(m + "/b", "local b");
  WriteBytes(m + "/sub/c", PatternBytes(700, 2));
  ASSERT_EQ(symlink("a", (m + "/link").c_str()), 0);
  PutDir("m");
  Put("m/b", "remote b");
  SessionPtr s(settings_);
  int asked = 0;
  FmOperation move = Transfer(kFmMove, {m}, "/pub", nullptr, s);
  move.ConflictCallback = [&](const std::string& src, const std::string& dst, int64_t srcSize, int64_t, int64_t dstSize,
                              int64_t) {
    ++asked;
    EXPECT_EQ(src, m + "/b");
    EXPECT_EQ(dst, "/pub/m/b");
    EXPECT_EQ(srcSize, 7);
    EXPECT_EQ(dstSize, 8);
    return int64_t(kFmSkip);
  };
  const FmResult r = RunOp(move);
  // The link cannot go to the server: it stays, is listed, and the move is not a success.
  ASSERT_EQ(r.Status, kFmPartlyDone) << r.Message;
  EXPECT_EQ(r.SkippedLinks, (std::vector<std::string>{m + "/link"}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Snapshot(m), (std::map<std::string, std::string>{{"/b", "file:local b"}, {"/link", "link:a"}}));
  EXPECT_EQ(Snapshot(server_.pub + "/m"),
            (std::map<std::string, std::string>{{"/a", "file:" + PatternBytes(3000, 1)},
                                                {"/b", "file:remote b"},
                                                {"/sub", "dir"},
                                                {"/sub/c", "file:" + PatternBytes(700, 2)}}));
}

// Overwrites lose nothing: an upload cancelled mid-file and a size mismatch (made by the written
// hook) leave the old target byte for byte and no temp on either side.
TEST_P(FmTransferVsftpd, OverwritesThatFailKeepTheOldTarget) {
  WriteBytes(local_ + "/big", PatternBytes(8 << 20, 3));
  WriteBytes(local_ + "/f", "new contents");
  Put("big", "old big");
  Put("f", "old f");
  SessionPtr s(settings_);

  FmOperation cancel = Transfer(kFmCopy, {local_ + "/big"}, "/pub", nullptr, s, kFmOverwrite);
  cancel.ProgressCallback = [](FmProgress* p) { return p->BytesDone > (1 << 20) ? 0 : 1; };
  FmResult r = RunOp(cancel);
  EXPECT_EQ(r.Status, kFmCancelled) << r.Message;
  ASSERT_FALSE(r.Items.empty());
  EXPECT_EQ(r.Items.back().Code, ECANCELED);
  EXPECT_EQ(ReadBytes(server_.pub + "/big"), "old big");

  FmOperation up = Transfer(kFmCopy, {local_ + "/f"}, "/pub", nullptr, s, kFmOverwrite);
  std::string written;
  up.FileWrittenHook = [&](const std::string& path) {
    written = path;
    WriteBytes(server_.root + path, "tampered after the upload");
  };
  r = RunOp(up);
  EXPECT_EQ(r.Status, kFmFailed);
  ASSERT_EQ(r.Items.size(), 1u);
  EXPECT_EQ(r.Items[0].Code, EIO);
  EXPECT_EQ(r.Items[0].Message, "Target size mismatch: expected 12, got 25");
  EXPECT_NE(written.find("/pub/.f.qvpart-"), std::string::npos) << written;
  EXPECT_EQ(ReadBytes(server_.pub + "/f"), "old f");

  MakeDir(local_ + "/down");
  WriteBytes(local_ + "/down/f", "old local f");
  FmOperation down = Transfer(kFmCopy, {"/pub/f"}, local_ + "/down", s, nullptr, kFmOverwrite);
  down.FileWrittenHook = [&](const std::string& path) { WriteBytes(path, "x"); };
  r = RunOp(down);
  EXPECT_EQ(r.Status, kFmFailed) << r.Message;
  ASSERT_FALSE(r.Items.empty());
  EXPECT_EQ(r.Items.back().Code, EIO);
  EXPECT_EQ(ReadBytes(local_ + "/down/f"), "old local f");
  EXPECT_FALSE(HasPartOrTemp(Snapshot(server_.pub)));
  EXPECT_FALSE(HasPartOrTemp(Snapshot(local_)));

  // The same overwrite whole, over a link: the link is replaced, what it points to is not.
  WriteBytes(local_ + "/y", "y's bytes");
  ASSERT_EQ(unlink((local_ + "/down/f").c_str()), 0);
  ASSERT_EQ(symlink((local_ + "/y").c_str(), (local_ + "/down/f").c_str()), 0);
  down.FileWrittenHook = nullptr;
  r = RunOp(down);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(Snapshot(local_ + "/down"), (std::map<std::string, std::string>{{"/f", "file:old f"}}));
  EXPECT_EQ(ReadBytes(local_ + "/y"), "y's bytes");
}

// A tree deleted on the server goes children first; a child that cannot go keeps its folder.
// Refusals name the missing source and a destination inside its source on one session.
TEST_P(FmTransferVsftpd, RemoteDeletesAndRefusals) {
  PutDir("d");
  PutDir("d/sub");
  Put("d/x", "x");
  Put("d/sub/y", "y");
  PutDir("e");
  MakeDir(server_.pub + "/e/locked");  // root's: the server's user cannot delete inside
  WriteBytes(server_.pub + "/e/locked/z", "z");
  SessionPtr s(settings_);

  FmOperation del = Transfer(kFmDelete, {"/pub/d"}, "", s, nullptr);
  FmResult r = RunOp(del);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  std::vector<std::string> order;
  for (const FmItemResult& i : r.Items) order.push_back(i.Src);
  EXPECT_EQ(order.back(), "/pub/d");
  EXPECT_LT(std::find(order.begin(), order.end(), "/pub/d/sub/y"), std::find(order.begin(), order.end(), "/pub/d/sub"));
  EXPECT_FALSE(Exists(server_.pub + "/d"));

  del.SrcPaths = {"/pub/e"};
  r = RunOp(del);
  EXPECT_EQ(r.Status, kFmFailed);
  EXPECT_EQ(r.Message, "Failed to delete remote item: /pub/e/locked/z");
  EXPECT_EQ(ReadBytes(server_.pub + "/e/locked/z"), "z");
  for (const FmItemResult& i : r.Items) EXPECT_FALSE(i.Ok) << i.Src;
  EXPECT_EQ(r.Items.back().Src, "/pub/e");

  FmOperation missing = Transfer(kFmCopy, {"/pub/nothing"}, local_, s, nullptr);
  EXPECT_EQ(RunOp(missing).Message, "Source does not exist: /pub/nothing");
  PutDir("tree");
  PutDir("tree/inner");
  PutDir("tree2");
  FmOperation inside = Transfer(kFmCopy, {"/pub/tree"}, "/pub/tree/inner", s, s);
  EXPECT_EQ(RunOp(inside).Message, "Destination is inside source path: /pub/tree -> /pub/tree/inner");
  inside.DstDir = "/pub/tree";
  EXPECT_EQ(RunOp(inside).Message, "Destination is inside source path: /pub/tree -> /pub/tree");
  inside.DstDir = "/pub/tree2";
  EXPECT_EQ(RunOp(inside).Status, kFmDone);
  EXPECT_TRUE(Exists(server_.pub + "/tree2/tree/inner"));
}

// Between two sessions a copy goes through this process's staging folder, emptied after success
// and failure; a move on one session is one RNTO.
TEST_P(FmTransferVsftpd, ServerToServerStagesAndAMoveOnOneSessionRenames) {
  Put("x.bin", PatternBytes(100000, 4));
  PutDir("other");
  MakeDir(server_.pub + "/readonly");  // root's: uploads into it fail
  SessionPtr one(settings_), two(settings_);
  FmOperation copy = Transfer(kFmCopy, {"/pub/x.bin"}, "/pub/other", one, two);
  FmResult r = RunOp(copy);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(ReadBytes(server_.pub + "/other/x.bin"), PatternBytes(100000, 4));
  const std::string staging = FM_StripTrailingSeparators(FM_StagingDir());
  EXPECT_NE(staging.find("/fm-xfer-" + std::to_string(getpid())), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(staging.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(Snapshot(staging).empty());
  copy.DstDir = "/pub/readonly";
  r = RunOp(copy);
  EXPECT_EQ(r.Status, kFmFailed);
  EXPECT_EQ(r.Message, "Transfer failed: /pub/x.bin -> /pub/readonly/x.bin");
  EXPECT_TRUE(Snapshot(staging).empty());

  const size_t mark = server_.Commands().size();
  FmOperation move = Transfer(kFmMove, {"/pub/x.bin"}, "/pub/other", one, one, kFmOverwrite);
  Put("other/x.bin", "old");
  r = RunOp(move);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  const auto commands = server_.Commands();
  EXPECT_EQ(Count(commands, "RNTO", mark), 1);
  EXPECT_EQ(Count(commands, "RETR", mark) + Count(commands, "STOR", mark), 0);
  EXPECT_EQ(ReadBytes(server_.pub + "/other/x.bin"), PatternBytes(100000, 4));
  EXPECT_FALSE(Exists(server_.pub + "/x.bin"));
}

// A synchronisation's items carry their own sessions: a copy down into a folder that is made
// first, a copy up into a remote folder chain, a remote delete.
TEST_P(FmTransferVsftpd, SynchronisationItemsUseTheirOwnSessions) {
  Put("down.txt", "from the server");
  Put("gone.txt", "to delete");
  WriteBytes(local_ + "/up.txt", "from here");
  SessionPtr s(settings_);
  FmOperation sync;
  sync.Kind = kFmSync;
  sync.Policy = kFmOverwrite;
  FmSyncItem down{"/pub/down.txt", local_ + "/new/dir/down.txt", false, s, nullptr, 15, 0};
  FmSyncItem up{local_ + "/up.txt", "/pub/a/b/up.txt", false, nullptr, s, 9, 0};
  FmSyncItem del{"", "/pub/gone.txt", true, nullptr, s, 9, 0};
  sync.SyncItems = {down, up, del};
  const FmResult r = RunOp(sync);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(ReadBytes(local_ + "/new/dir/down.txt"), "from the server");
  EXPECT_EQ(ReadBytes(server_.pub + "/a/b/up.txt"), "from here");
  EXPECT_FALSE(Exists(server_.pub + "/gone.txt"));
}

}  // namespace
