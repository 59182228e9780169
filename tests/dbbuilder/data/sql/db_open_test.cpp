#include "dbbuilder/data/sql/db_open.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/text/number_text.h"
#include "dbb_test_files.h"
#include "guarded_files.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/sql/lock_marker.h"
#include "dbbuilder/data/sql/network_storage.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// The frozen "now". Marker times are written as offsets from it, so an age of 170 s is exactly 170
// s however slowly the test runs.
const int64_t kNow = DateFromFields(2024, 5, 6, 7, 8, 9);

// Installs the frozen clock for one scope and puts null back at its end, even when a failed ASSERT
// leaves the test early. The lambda needs no capture because kNow has static storage. Two of these
// must not overlap, since the first to end would clear the clock for both.
struct FixedClock {
  FixedClock() { G_DbbClock = [] { return kNow; }; }
  ~FixedClock() { G_DbbClock = nullptr; }
};

std::string NewDatabase(const std::string& sql = "CREATE TABLE t (x); INSERT INTO t VALUES (1);") {
  const std::string path = NewFolder() + "/crm.sqlite";
  Exec(path, sql);
  return path;
}

// TIME decides the age while TIMESTAMP supplies the text shown in the refusal, so the two may
// disagree. The default stamp is 489 s before kNow, which alone would be too old, yet a marker
// whose TIME is 170 s old still refuses the open.
void WriteMarker(const std::string& db, const std::string& host, int64_t pid, int64_t time,
                 const std::string& stamp = "2024-05-06T07:00:00Z") {
  WriteAll(db + ".lock", "HOST: " + host + "\r\nPID: " + FormatInt(pid) + "\r\nTIMESTAMP: " + stamp +
                             "\r\nTIME: " + FormatInt(time) + "\r\n");
}

// Gives the pid of a process that has just ended. The child leaves through _exit so that it runs
// none of the test program's exit handlers, and waitpid reaps it, because an unreaped child would
// keep its pid in the process table.
int64_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST(DbOpen, PathChecks) {
  const std::string folder = NewFolder();
  // An existing folder is reported as a file not found, just like a missing path.
  struct Case {
    std::string path, message;
  } cases[] = {{"", "Database path cannot be empty"},
               {folder, "Database file not found: " + folder},
               {folder + "/none.sqlite", "Database file not found: " + folder + "/none.sqlite"}};
  for (const Case& c : cases) {
    // Starts from a non-null pointer, which shows that a failed open writes null rather than
    // leaving the caller's value.
    sqlite3* db = reinterpret_cast<sqlite3*>(1);
    std::u16string message;
    EXPECT_EQ(OpenDbbDatabase(U16(c.path), false, &db, 0, &message), DbbOpen_NotFound);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(U8(message), c.message);
    EXPECT_EQ(U8(DBB_Open_GetLastError()), c.message);
  }
}

TEST(DbOpen, OpenSetsPragmasAndMarkerAndCloseUndoesThem) {
  const std::string path = NewDatabase();
  sqlite3* db = nullptr;
  // A successful open must clear old text, so a caller can reuse one string across calls.
  std::u16string message = u"stale";
  ASSERT_EQ(OpenDbbDatabase(U16(path), false, &db, 0, &message), DbbOpen_Ok);
  EXPECT_EQ(message, u"");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(QueryText(db, "PRAGMA journal_mode;"), "wal");
  // SQLite keeps foreign_keys and synchronous per connection, not in the file, so each open has to
  // set them again.
  EXPECT_EQ(QueryInt(db, "PRAGMA foreign_keys;"), 1);
  EXPECT_EQ(QueryInt(db, "PRAGMA synchronous;"), 1);  // NORMAL

  const std::string marker = ReadAll(path + ".lock");
  // rfind from position 0 is a prefix test. The real clock runs here, so the time values are left
  // out and only the shape around them is checked.
  EXPECT_EQ(marker.rfind("HOST: " + U8(ThisHostName()) + "\r\nPID: " + FormatInt(getpid()) + "\r\nTIMESTAMP: ", 0), 0u)
      << marker;
  EXPECT_NE(marker.find("Z\r\nTIME: "), std::string::npos);
  EXPECT_EQ(marker.substr(marker.size() - 2), "\r\n");
  // Begins as true, so the false below must have been written by the read.
  bool stale = true;
  std::u16string host, stamp;
  int64_t pid = 0;
  ASSERT_TRUE(ReadDbLockMarker(U16(path), &stale, &host, &pid, &stamp));
  EXPECT_FALSE(stale);
  EXPECT_EQ(pid, getpid());

  // Our own live marker refuses a second read-write open, naming this host and process.
  sqlite3* second = nullptr;
  EXPECT_EQ(OpenDbbDatabase(U16(path), false, &second, 0, &message), DbbOpen_HeldElsewhere);
  EXPECT_EQ(U8(message), "Database appears to be open elsewhere (Host: " + U8(host) + ", PID: " + FormatInt(getpid()) +
                             ", Time: " + U8(stamp) + ")");

  // The write puts frames in the -wal, giving the close something to fold back. Afterwards the log
  // may be gone or empty, but it may not still hold frames.
  ASSERT_EQ(DbExec(db, u"INSERT INTO t VALUES (2);"), 0);
  EXPECT_TRUE(Exists(path + "-wal"));
  CloseDbbDatabase(db, U16(path));
  EXPECT_FALSE(Exists(path + ".lock"));
  EXPECT_TRUE(!Exists(path + "-wal") || ReadAll(path + "-wal").empty());
}

// For another host only the age counts: the limit lies between 170 and 190 s, and a time ahead of
// the clock is tolerated at 20 s but not at 40 s. For this host the process counts too: a marker
// only 10 s old is stale once its process has gone.
TEST(DbOpen, MarkerStaleness) {
  FixedClock clock;
  const std::string self = U8(ThisHostName());
  struct Case {
    const char* what;
    std::string host;
    int64_t pid;
    int64_t time;
    int expected;
  } cases[] = {
      {"same host, process gone", self, DeadPid(), kNow - 10, DbbOpen_Ok},
      {"other host, 170 s old", "elsewhere", 4242, kNow - 170, DbbOpen_HeldElsewhere},
      {"other host, 190 s old", "elsewhere", 4242, kNow - 190, DbbOpen_Ok},
      {"40 s in the future", "elsewhere", 4242, kNow + 40, DbbOpen_Ok},
      {"20 s in the future", "elsewhere", 4242, kNow + 20, DbbOpen_HeldElsewhere},
      {"same host, live process", self, getppid(), kNow - 10, DbbOpen_HeldElsewhere},
  };
  for (const Case& c : cases) {
    const std::string path = NewDatabase();
    WriteMarker(path, c.host, c.pid, c.time);
    sqlite3* db = nullptr;
    std::u16string message;
    EXPECT_EQ(OpenDbbDatabase(U16(path), false, &db, 0, &message), c.expected) << c.what;
    if (c.expected == DbbOpen_Ok) {
      // The stale marker was replaced by ours.
      int64_t pid = 0;
      // Null may be passed for the values a caller does not want.
      ASSERT_TRUE(ReadDbLockMarker(U16(path), nullptr, nullptr, &pid, nullptr)) << c.what;
      EXPECT_EQ(pid, getpid()) << c.what;
      CloseDbbDatabase(db, U16(path));
      EXPECT_FALSE(Exists(path + ".lock")) << c.what;
    } else {
      EXPECT_EQ(db, nullptr);
      EXPECT_EQ(U8(message), "Database appears to be open elsewhere (Host: " + c.host + ", PID: " + FormatInt(c.pid) +
                                 ", Time: 2024-05-06T07:00:00Z)")
          << c.what;
      // A refused open must leave the holder's marker in place, so its PID line is looked for
      // again.
      EXPECT_NE(ReadAll(path + ".lock").find("\r\nPID: " + FormatInt(c.pid) + "\r\n"), std::string::npos) << c.what;
    }
  }
}

TEST(DbOpen, MarkerTimeFromTimestampOrNone) {
  FixedClock clock;
  const std::string path = NewDatabase();
  // Only a TIMESTAMP: 100 s old, so live.
  WriteAll(path + ".lock", "HOST: elsewhere\r\nPID: 7\r\nTIMESTAMP: " + U8(FormatIsoDateTime(kNow - 100, 1, 1)) + "\r\n");
  bool stale = true;
  ASSERT_TRUE(ReadDbLockMarker(U16(path), &stale, nullptr, nullptr, nullptr));
  EXPECT_FALSE(stale);
  // A TIMESTAMP alone is held to the same limit: 100 s was live, 200 s is stale. The flag was
  // false before this read, so the true is newly written.
  WriteAll(path + ".lock", "HOST: elsewhere\r\nPID: 7\r\nTIMESTAMP: " + U8(FormatIsoDateTime(kNow - 200, 1, 1)) + "\r\n");
  ASSERT_TRUE(ReadDbLockMarker(U16(path), &stale, nullptr, nullptr, nullptr));
  EXPECT_TRUE(stale);
  // Also covers parsing: spaces around a value are trimmed, and lines may end in a bare newline
  // instead of CR LF.
  WriteAll(path + ".lock", "  HOST:   elsewhere  \nPID: 7\n");  // neither time: stale
  std::u16string host;
  ASSERT_TRUE(ReadDbLockMarker(U16(path), &stale, &host, nullptr, nullptr));
  EXPECT_TRUE(stale);
  EXPECT_EQ(host, u"elsewhere");
  DeleteDbLockMarker(U16(path));
  // With no marker the read returns false and also resets the flag, which was still true from the
  // read before.
  EXPECT_FALSE(ReadDbLockMarker(U16(path), &stale, nullptr, nullptr, nullptr));
  EXPECT_FALSE(stale);
}

TEST(DbOpen, OptionsForALiveMarker) {
  FixedClock clock;
  const std::string path = NewDatabase();
  WriteMarker(path, "elsewhere", 99, kNow - 5);
  // Kept byte for byte, because the next steps must show whether the foreign marker was touched at
  // all.
  const std::string before = ReadAll(path + ".lock");

  sqlite3* db = nullptr;
  std::u16string message;
  ASSERT_EQ(OpenDbbDatabase(U16(path), false, &db, DbbOpenOpt_ReadOnlyWhenHeld, &message), DbbOpen_Ok);
  EXPECT_TRUE(DbIsReadOnly(db, u"main"));
  EXPECT_EQ(message, u"");
  // The close gets the same path as a read-write close would, yet it must not delete a marker this
  // connection did not write.
  CloseDbbDatabase(db, U16(path));
  EXPECT_EQ(ReadAll(path + ".lock"), before);  // someone else's marker is left alone

  // A live marker does not stand in the way of a read-only request, even without an option.
  ASSERT_EQ(OpenDbbDatabase(U16(path), true, nullptr, 0, nullptr), DbbOpen_Ok);  // a read-only probe
  EXPECT_EQ(ReadAll(path + ".lock"), before);

  // Takes the database over despite the live marker. The marker is then ours, so this close does
  // remove it.
  ASSERT_EQ(OpenDbbDatabase(U16(path), false, &db, DbbOpenOpt_IgnoreMarker, nullptr), DbbOpen_Ok);
  EXPECT_FALSE(DbIsReadOnly(db, u"main"));
  EXPECT_NE(ReadAll(path + ".lock"), before);  // overwritten with ours
  CloseDbbDatabase(db, U16(path));
  EXPECT_FALSE(Exists(path + ".lock"));

  ASSERT_EQ(OpenDbbDatabase(U16(path), false, nullptr, 0, nullptr), DbbOpen_Ok);  // a probe leaves no marker
  EXPECT_FALSE(Exists(path + ".lock"));
}

TEST(DbOpen, NewerVersionIsRefused) {
  // 3 is the highest version accepted. The second argument of the open is true only for version 4,
  // so the refusal is shown to hold for a read-only request as well.
  for (int version : {3, 4}) {
    const std::string path = NewDatabase("CREATE TABLE t (x); PRAGMA user_version = " + std::to_string(version) + ";");
    sqlite3* db = nullptr;
    std::u16string message;
    const int rc = OpenDbbDatabase(U16(path), version == 4, &db, 0, &message);
    if (version == 3) {
      EXPECT_EQ(rc, DbbOpen_Ok);
      CloseDbbDatabase(db, U16(path));
      continue;
    }
    EXPECT_EQ(rc, DbbOpen_NewerVersion);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(U8(message), "This database was created by a newer version (version 4 > 3). Opening read-write is refused.");
    EXPECT_FALSE(Exists(path + ".lock"));
  }
}

TEST(DbOpen, CorruptAndWriteProtectedFilesChangeNothing) {
  const std::string folder = NewFolder();
  const std::string corrupt = folder + "/junk.sqlite";
  std::string noise(2048, '\0');
  // A repeatable pattern that starts 7, 138, 13 and so cannot be taken for the text header of a
  // SQLite file. Its 2048 bytes are more than the 100-byte header, so the content is rejected
  // rather than the length.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 131 + 7) & 0xFF);
  WriteAll(corrupt, noise);
  sqlite3* db = reinterpret_cast<sqlite3*>(1);
  std::u16string message;
  EXPECT_EQ(OpenDbbDatabase(U16(corrupt), false, &db, 0, &message), DbbOpen_CannotOpen);
  EXPECT_EQ(db, nullptr);
  EXPECT_EQ(U8(message), "Failed to open SQLite database: file is not a database");
  // The refusal must come before anything is written: neither the file nor its neighbours may
  // change.
  EXPECT_EQ(ReadAll(corrupt), noise);
  for (const char* side : {".lock", "-wal", "-shm", "-journal"}) EXPECT_FALSE(Exists(corrupt + side)) << side;

  FixedClock clock;
  const std::string locked = NewDatabase();
  // At 1000 s this marker would be replaced by a read-write open. A write-protected file is opened
  // read-only instead, and then even a stale marker stays.
  WriteMarker(locked, "elsewhere", 99, kNow - 1000);  // stale, but not ours to remove here
  chmod(locked.c_str(), 0444);
  // Taken after the marker and the mode are set, so the comparisons at the end cover just the
  // open, the refused insert and the close.
  const std::string bytes = ReadAll(locked), marker = ReadAll(locked + ".lock");
  ASSERT_EQ(OpenDbbDatabase(U16(locked), false, &db, 0, &message), DbbOpen_Ok);
  EXPECT_EQ(U8(message), "The database file is write-protected, so it was opened read-only.");
  EXPECT_TRUE(DbIsReadOnly(db, u"main"));
  EXPECT_EQ(QueryInt(db, "SELECT count(*) FROM t;"), 1);
  EXPECT_NE(DbExec(db, u"INSERT INTO t VALUES (2);"), 0);
  CloseDbbDatabase(db, U16(locked));
  EXPECT_EQ(ReadAll(locked), bytes);
  EXPECT_EQ(ReadAll(locked + ".lock"), marker);
  for (const char* side : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(Exists(locked + side)) << side;
  EXPECT_TRUE(IsWriteProtectedFile(U16(locked)));
  chmod(locked.c_str(), 0644);
}

TEST(DbOpen, NetworkStorageAndProcesses) {
  // For 0x65735546 the number alone does not settle the answer: the type text makes "fuse.sshfs"
  // network storage and "fuse.ntfs-3g" local. The other rows are decided with an empty type.
  struct Case {
    int64_t magic;
    std::string fuseType;
    bool network;
  } cases[] = {{0x6969, "", true},        {0x517B, "", true},          {0xFE534D42, "", true},
               {0xFF534D42, "", true},    {0x65735546, "fuse.sshfs", true}, {0x65735546, "fuse.ntfs-3g", false},
               {0xEF53, "", false},       {0x01021994, "", false}};
  for (const Case& c : cases) EXPECT_EQ(IsNetworkFileSystem(c.magic, c.fuseType), c.network) << std::hex << c.magic;
  const std::string local = NewDatabase();
  EXPECT_FALSE(IsNetworkStoragePath(U16(local)));
  // A path that does not exist yet must still get an answer.
  EXPECT_FALSE(IsNetworkStoragePath(U16(local + ".not-yet")));

  EXPECT_TRUE(IsProcessAlive(getpid()));
  // Process 1 usually belongs to another user, so a process that may not be signalled still has to
  // count as alive.
  EXPECT_TRUE(IsProcessAlive(1));
  // To kill(), zero and negative numbers mean process groups, so they must not pass as living
  // processes.
  EXPECT_FALSE(IsProcessAlive(0));
  EXPECT_FALSE(IsProcessAlive(-5));
  EXPECT_FALSE(IsProcessAlive(DeadPid()));
  EXPECT_EQ(DbLockMarkerPath(u"/data/crm.sqlite"), u"/data/crm.sqlite.lock");
}

TEST(DbOpen, MarkerIsNeverWrittenThroughALink) {
  const std::string path = NewDatabase();
  const std::string victim = NewFolder() + "/victim.txt";
  WriteAll(victim, "keep");
  // The marker's name now leads to another file. Following the link would overwrite "keep", so the
  // write has to fail and name the marker path.
  ASSERT_EQ(symlink(victim.c_str(), (path + ".lock").c_str()), 0);
  EXPECT_FALSE(WriteDbLockMarker(U16(path)));
  EXPECT_EQ(U8(DBB_Open_GetLastError()), "Failed to create sidecar lock marker: " + path + ".lock");
  EXPECT_EQ(ReadAll(victim), "keep");
}

// A probe (no connection wanted) reads only: the journal mode, the size and the side files stay.
TEST(DbOpen, AProbeWritesNothing) {
  const std::string folder = NewFolder();
  // An ordinary open switches the file to WAL, which is recorded in its header, so a rollback-mode
  // file reveals a probe that goes too far. The empty file does the same for size: SQLite accepts
  // zero bytes as an empty database, and switching its mode would make it grow.
  const std::string rollback = folder + "/rollback.sqlite";
  Exec(rollback, "PRAGMA journal_mode = DELETE; CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  const std::string empty = folder + "/empty.sqlite";
  WriteAll(empty, "");
  for (const std::string& path : {rollback, empty}) {
    const std::string bytes = ReadAll(path);
    std::u16string message;
    EXPECT_EQ(OpenDbbDatabase(U16(path), false, nullptr, 0, &message), DbbOpen_Ok) << U8(message);
    EXPECT_TRUE(ReadAll(path) == bytes) << path;
    for (const char* side : {".lock", "-wal", "-shm", "-journal"}) EXPECT_FALSE(Exists(path + side)) << path << side;
  }
  // A probe still says what an open would.
  WriteMarker(rollback, "elsewhere", 99, kNow);
  // Needed only from here on: the marker's time is kNow, which the real clock would count as long
  // past and so stale.
  FixedClock clock;
  EXPECT_EQ(OpenDbbDatabase(U16(rollback), false, nullptr, 0, nullptr), DbbOpen_HeldElsewhere);
}

// A WAL database the reader may not write (another user's in a shared folder, immutable, on a
// read-only mount) opens read-only and leaves nothing of the reader beside it, in each state its
// owner can leave it in: closed cleanly (no side files), or ended without a close (frames in the
// -wal, with its -shm). A -wal with frames but no -shm cannot be read without making one: refused,
// saying why. Afterwards the owner writes it as before.
TEST(DbOpen, AFileTheReaderMayNotWriteGetsNoSideFilesOfTheReader) {
  enum class State { Closed, EndedWithoutClose, WalWithoutShm };
  const char* const stateNames[] = {"closed", "ended without a close", "-wal without -shm"};
  for (Guard guard : {Guard::OtherOwner, Guard::Immutable, Guard::ReadOnlyMount}) {
    for (State state : {State::Closed, State::EndedWithoutClose, State::WalWithoutShm}) {
      SCOPED_TRACE(std::string(GuardName(guard)) + ", " + stateNames[int(state)]);
      GuardedFolder folder("open");
      ASSERT_FALSE(folder.Dir().empty());
      const std::string path = folder.Dir() + "/own.sqlite";
      // The file is made under the owner's user id, and the outcome comes back as text to be
      // checked here.
      const std::string made = RunAs(GuardedFolder::OwnerOf(guard), [&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return std::string("cannot make");
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr,
                     nullptr, nullptr);
        if (state == State::Closed) {
          sqlite3_close(db);
          return std::string("made");
        }
        // Ends with the connection open, as a program that was killed: the row stays in the -wal.
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0; INSERT INTO t VALUES (2);", nullptr, nullptr, nullptr);
        return std::string("made");
      });
      ASSERT_EQ(made, "made");
      // Removed by hand after the owner has ended, leaving a -wal whose index would have to be
      // rebuilt by whoever reads it.
      if (state == State::WalWithoutShm) {
        ASSERT_EQ(unlink((path + "-shm").c_str()), 0);
      }
      // Returns the path to open, which the reader must use instead of the original. An empty
      // result skips this combination.
      const std::string guarded = folder.Protect(guard, "own.sqlite");
      if (guarded.empty()) continue;
      // Listed once the guard is in place, so setting it up does not count as a change made by the
      // reader.
      const std::vector<std::string> before = folder.Listing();
      // The reader's steps are gathered into one string, with the later parts added only if a
      // connection was given. A refused open therefore yields just its code and message.
      const std::string seen = RunAs(GuardedFolder::ReaderOf(guard), [&] {
        sqlite3* db = nullptr;
        std::u16string message;
        const int opened = OpenDbbDatabase(U16(guarded), false, &db, 0, &message);
        std::string out = FormatInt(opened) + " | " + U8(message);
        if (db) out += " | rows " + FormatInt(QueryInt(db, "SELECT count(*) FROM t;"));
        if (db) out += " | insert refused " + FormatInt(DbExec(db, u"INSERT INTO t VALUES (3);") != 0);
        // Looked at before the close as well, since side files that vanish on closing would escape
        // the listing taken at the end.
        if (db) out += folder.Listing() == before ? " | nothing beside while open" : " | side files while open";
        CloseDbbDatabase(db, U16(guarded));
        return out;
      });
      if (state == State::WalWithoutShm) {
        EXPECT_EQ(seen, FormatInt(DbbOpen_CannotOpen) +
                            " | The database file is write-protected, and its write-ahead log holds changes that only "
                            "a user who may write the file can fold in. Open it once as that user, or copy it "
                            "together with its -wal file.");
      } else {
        // The count proves that the log was read: row 2 exists only in the -wal, so 2 is expected
        // after an end without a close and 1 after a clean close.
        EXPECT_EQ(seen, "0 | The database file is write-protected, so it was opened read-only. | rows " +
                            std::string(state == State::Closed ? "1" : "2") +
                            " | insert refused 1 | nothing beside while open");
      }
      EXPECT_EQ(folder.Listing(), before);
      // Only here can the owner write without the guard being lifted first. The insert shows that
      // the reader left behind no lock or file that blocks the owner.
      if (guard == Guard::OtherOwner) {
        EXPECT_EQ(RunAs(kOwnerUid, [&] {
                    sqlite3* db = nullptr;
                    sqlite3_open(path.c_str(), &db);
                    char* error = nullptr;
                    const int rc = sqlite3_exec(db, "INSERT INTO t VALUES (4);", nullptr, nullptr, &error);
                    std::string out = rc == SQLITE_OK ? "written" : std::string(error ? error : "?");
                    sqlite3_free(error);
                    sqlite3_close(db);
                    return out;
                  }),
                  "written");
      }
    }
  }
}
