// Getting attachments out again: result codes, preview copies, opening with the desktop, and
// the databases from elsewhere whose stored paths point at other files.
#include <sys/stat.h>
#include <unistd.h>

#include "dbbuilder/reports/attachments/store/attachment_store.h"
#include "tests/dbbuilder/reports/attachments/attachment_fixture.h"
#include "tests/support/file_faults.h"

namespace {

using namespace Dbb;
using namespace AttachmentTest;

// Puts attachments into records, by attaching files or by writing rows by hand, then runs the
// readers and writers over them and compares result codes, column values and the files on disk. A
// column value is "DBB", a mode byte and then either the file's bytes (mode 1) or a relative path
// (mode 2), while the row in _dbb_attachments holds mode and path a second time. The tests make
// these two disagree, point them outside the attachment folder, or let file calls and updates
// fail. Readers answer 0 for success, 1 for no row, 2 for a linked copy that cannot be reached, 3
// for an unusable value or a failed write, and 4 for bad arguments or an unknown mode.
class AttachmentExtract : public AttachmentFixture {
 protected:
  // A row written by hand, as a database from elsewhere could hold it.
  void PlantRow(int64_t id, int64_t mode, const std::string& relPath, const std::string& value,
                const std::string& table = "items") {
    // A planted row may be the first attachment in the database, and the insert below cannot be
    // prepared before the table exists.
    DBB_EnsureAttachmentTables(db_);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_,
                                 "INSERT OR REPLACE INTO _dbb_attachments (table_name, column_name, record_id, file_name, "
                                 "file_size, mime_type, storage_mode, rel_path) VALUES (?, 'doc', ?, 'victim.txt', 1, "
                                 "'text/plain', ?, ?)",
                                 -1, &s, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, id);
    sqlite3_bind_int64(s, 3, mode);
    sqlite3_bind_text(s, 4, relPath.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    // A table name cannot be a bound parameter, so it is quoted into the text; the quotes are what
    // let a name such as ../t work. rowid is the same number as the INTEGER PRIMARY KEY id.
    ASSERT_EQ(sqlite3_prepare_v2(db_, ("UPDATE \"" + table + "\" SET doc = ? WHERE rowid = ?").c_str(), -1, &s, nullptr),
              SQLITE_OK);
    // Bound as a blob with its own length, so the control byte of the mode and any zero byte
    // arrive unchanged.
    sqlite3_bind_blob(s, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, id);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
  }
};

TEST_F(AttachmentExtract, ResultCodesOfEveryReader) {
  // A threshold of -1 leaves the choice to the database's setting, which embeds this small file; 0
  // links whatever the size. Records 1 and 2 so cover both kinds of storage.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(File("in.txt", "embedded bytes")), -1), 1);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 2, U(File("link.txt", "linked bytes")), 0), 1);
  // The header alone takes four bytes, so this value is too short to be one. For records 3 to 5
  // the row claims an embedded file, and a reader that trusted the row without looking at the
  // value would hand out wrong bytes.
  PlantRow(3, 1, "", "DBB");             // three bytes
  PlantRow(4, 1, "", "XYZ\x01 not ours");  // not a field value
  PlantRow(5, 1, "", "DBB\x02" "shop.files/x");  // the mode byte disagrees
  PlantRow(6, 2, "shop.files/nothing-here.txt", "DBB\x02shop.files/nothing-here.txt");
  // Row and value agree on mode 9, so this is not the disagreement of record 5: the mode itself is
  // unknown and gives 4 instead of 3.
  PlantRow(7, 9, "", "DBB\x09");
  const std::string target = dir_ + "/out.txt";
  struct Case {
    int64_t id;
    int extract, local;
  };
  // Record 8 exists in items but has no attachment row, which gives 1. Record 0 is not a valid key
  // and gives 4 like any other bad argument.
  const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 3, 3}, {4, 3, 3}, {5, 3, 3}, {6, 2, 2}, {7, 4, 4}, {8, 1, 1}, {0, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.id));
    EXPECT_EQ(DBB_Attachment_ExtractBlob(db_, u"items", u"doc", c.id, U(target)), c.extract);
    // The old text shows that a failed call empties the result, so a caller cannot go on with a
    // path from an earlier call. Record 0 is left out of that check.
    std::u16string local = u"stale";
    EXPECT_EQ(DBB_Attachment_GetLocalFile(db_, u"items", u"doc", c.id, &local), c.local);
    if (c.local != 0 && c.id > 0) {
      EXPECT_EQ(local, u"");
    }
    // Without a runtime behind it, opening fails after the same checks.
    EXPECT_EQ(DBB_Attachment_OpenExternal(db_, u"items", u"doc", c.id), c.local == 0 ? 3 : c.local);
    // The fixture has emptied the runtime slots. Only a record whose file could be provided gets
    // as far as the missing opener, so only there is this message expected.
    if (c.local == 0) {
      EXPECT_EQ(DBB_Attachment_LastError(), u"Opening files is not available in this build.");
    }
  }
  DbbAttachmentInfo info;
  // A missing database, result pointer or target path gives 4 even though record 1 itself is
  // readable.
  EXPECT_EQ(DBB_Attachment_Load(nullptr, u"items", u"doc", 1, &info), 4);
  EXPECT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 1, nullptr), 4);
  EXPECT_EQ(DBB_Attachment_ExtractBlob(db_, u"items", u"doc", 1, u""), 4);
  EXPECT_EQ(DBB_Attachment_GetLocalFile(db_, u"items", u"doc", 1, nullptr), 4);
  // What came out is what went in, and nothing is left beside the target.
  ASSERT_EQ(DBB_Attachment_ExtractBlob(db_, u"items", u"doc", 1, U(target)), 0);
  EXPECT_EQ(QuorvexTest::ReadBytes(target), "embedded bytes");
  ASSERT_EQ(DBB_Attachment_ExtractBlob(db_, u"items", u"doc", 2, U(target)), 0);
  EXPECT_EQ(QuorvexTest::ReadBytes(target), "linked bytes");
  // Two counts, because a temporary file could carry the target's name as a prefix or the same
  // name behind a dot. The target itself is the one entry allowed.
  EXPECT_EQ(QuorvexTest::EntriesStartingWith(dir_, "out.txt"), 1);
  EXPECT_EQ(QuorvexTest::EntriesStartingWith(dir_, ".out.txt"), 0);
  // A database without its table answers "no row".
  sqlite3* bare = nullptr;
  ASSERT_EQ(DbOpen(u":memory:", false, &bare), 0);
  EXPECT_EQ(DBB_Attachment_Load(bare, u"items", u"doc", 1, &info), 1);
  DbClose(bare);
}

TEST_F(AttachmentExtract, PreviewCopiesArePrivateAndCleanedUp) {
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 3, U(File("Été rapport.v2.pdf", "%PDF-1.4 tiny")), -1), 1);
  std::u16string first, second;
  ASSERT_EQ(DBB_Attachment_GetLocalFile(db_, u"items", u"doc", 3, &first), 0);
  ASSERT_EQ(DBB_Attachment_GetLocalFile(db_, u"items", u"doc", 3, &second), 0);
  // Each call writes a copy of its own, even for the same record.
  EXPECT_NE(first, second);
  const std::string path = Utf16ToUtf8(first);
  // É and é are not kept and turn into underscores, which makes "Été" into "_t_". The blank stays,
  // the dot before v2 becomes an underscore, and the record number 3 follows the name.
  EXPECT_NE(path.find("/dbb_att_preview/_t_ rapport_v2_3_"), std::string::npos) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".pdf");
  EXPECT_EQ(QuorvexTest::ReadBytes(path), "%PDF-1.4 tiny");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits. The copy and its folder are open to the owner alone, since
  // the content comes out of a database and lands in a folder of its own.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(path.substr(0, path.rfind('/')).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(AttachmentPreviewFiles().size(), 2u);
  // The answer is the number of files deleted. The list of copies is emptied with them, so a
  // second call finds nothing and answers 0.
  EXPECT_EQ(DBB_Attachment_DeletePreviewFiles(), 2);
  EXPECT_NE(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(AttachmentPreviewFiles().empty());
  EXPECT_EQ(DBB_Attachment_DeletePreviewFiles(), 0);
}

TEST_F(AttachmentExtract, ProgramsAreNeverOpened) {
  std::vector<std::u16string> opened;
  // The slot records paths instead of starting a program, so an empty list proves that a refused
  // file never got as far as the desktop.
  G_DbbMediaRuntimeSlots.openWithDesktop = [&](const std::u16string& path) {
    opened.push_back(path);
    return true;
  };
  // Harmless by its name, but the content starts with "#!", so the extension alone cannot decide.
  // Setup.EXE below shows the other side, with its extension in capitals.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(File("notes.txt", "#!/bin/sh\nrm -rf ~\n")), -1), 1);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 2, U(File("run.desktop", "[Desktop Entry]\n")), -1), 1);
  // The literal is split because a \x escape takes in every hex digit that follows, and the E of
  // ELF is one. This file is linked, so the refusal is tested for linked copies as well as
  // embedded ones.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 3, U(File("tool", "\x7f" "ELF\x02\x01")), 0), 1);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 4, U(File("Setup.EXE", "MZ")), -1), 1);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 5, U(File("letter.txt", "Dear reader")), -1), 1);
  const char16_t* names[] = {u"notes.txt", u"run.desktop", u"tool", u"Setup.EXE"};
  for (int64_t id = 1; id <= 4; ++id) {
    EXPECT_EQ(DBB_Attachment_OpenExternal(db_, u"items", u"doc", id), 3);
    EXPECT_EQ(DBB_Attachment_LastError(),
              u"Opening program files from a database is not allowed: " + std::u16string(names[id - 1]) + u".");
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(DBB_Attachment_OpenExternal(db_, u"items", u"doc", 5), 0);
  // A success clears the message that the refusal of record 4 left behind.
  EXPECT_EQ(DBB_Attachment_LastError(), u"");
  ASSERT_EQ(opened.size(), 1u);
  // Record 5 is embedded, so the path given to the desktop is a file written out for this call,
  // with the same bytes.
  EXPECT_EQ(QuorvexTest::ReadBytes(Utf16ToUtf8(opened[0])), "Dear reader");
  // When the desktop itself refuses, the result is again 3, and only the message tells it from a
  // refused program.
  G_DbbMediaRuntimeSlots.openWithDesktop = [](const std::u16string&) { return false; };
  EXPECT_EQ(DBB_Attachment_OpenExternal(db_, u"items", u"doc", 5), 3);
  EXPECT_EQ(DBB_Attachment_LastError(), u"The desktop could not open letter.txt.");
}

TEST_F(AttachmentExtract, StoredPathsNeverReachFilesOutsideTheFolder) {
  // The victim lies beside shop.files: within the test folder, but outside the one folder that
  // stored paths may name.
  const std::string victim = File("victim.txt", "precious");
  ASSERT_EQ(mkdir(FilesDir().c_str(), 0700), 0);
  // This path looks right as text, since it stays below shop.files; only following the link leads
  // out. A check of the string alone would let it through.
  ASSERT_EQ(symlink(victim.c_str(), (FilesDir() + "/link.txt").c_str()), 0);
  const std::string paths[] = {victim, "../victim.txt", "shop.files/../victim.txt", "shop.files/link.txt",
                               "C:\\victim.txt", "\\\\srv\\victim.txt"};
  ASSERT_EQ(DbExec(db_, u"CREATE TABLE \"../t\" (id INTEGER PRIMARY KEY, doc BLOB); INSERT INTO \"../t\" VALUES (1, NULL)"), 0);
  int64_t id = 1;
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    // Row and value carry the same path and mode, so nothing but the path check can refuse them.
    // The explicit length 4 keeps the header apart from the path that is added.
    PlantRow(id, 2, p, std::string("DBB\x02", 4) + p);
    EXPECT_EQ(DBB_Attachment_ExtractBlob(db_, u"items", u"doc", id, U(dir_ + "/out")), 2);
    std::u16string local;
    EXPECT_EQ(DBB_Attachment_GetLocalFile(db_, u"items", u"doc", id, &local), 2);
    EXPECT_EQ(DBB_Attachment_OpenExternal(db_, u"items", u"doc", id), 2);
    // Re-attach, relink and clear all delete "the earlier copy": never the victim.
    EXPECT_EQ(DBB_Attachment_Replace(db_, u"items", u"doc", id, U(File("new.txt", "new"))), 1);
    // The writer before has put its own path into the record, so the outside path is planted again
    // for the next one. Without that, only the first writer would meet it.
    PlantRow(id, 2, p, std::string("DBB\x02", 4) + p);
    EXPECT_EQ(DBB_AttachFile(db_, u"items", u"doc", id, U(File("new.txt", "new")), -1), 1);
    PlantRow(id, 2, p, std::string("DBB\x02", 4) + p);
    EXPECT_EQ(DBB_Attachment_Clear(db_, u"items", u"doc", id), 1);
    // Checked for each path, so a failure shows which spelling reached the victim.
    EXPECT_EQ(QuorvexTest::ReadBytes(victim), "precious");
    ++id;
  }
  // A table named "../t": its stored path is refused like any other, and a new copy's name
  // keeps name characters only.
  PlantRow(1, 2, "../victim.txt", "DBB\x02../victim.txt", "../t");
  EXPECT_EQ(DBB_Attachment_ExtractBlob(db_, u"../t", u"doc", 1, U(dir_ + "/out")), 2);
  ASSERT_EQ(DBB_AttachFile(db_, u"../t", u"doc", 1, U(File("n.txt", "n")), 0), 1);
  DbbAttachmentInfo info;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"../t", u"doc", 1, &info), 0);
  // The three characters "../" each become an underscore: "att_" and "___t" join to att____t, then
  // column and record follow. The slash can therefore not lead out of the folder.
  EXPECT_EQ(info.rel_path.rfind(u"shop.files/att____t_doc_1_", 0), 0u) << Utf16ToUtf8(info.rel_path);
  EXPECT_EQ(QuorvexTest::ReadBytes(victim), "precious");
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and succeed or fail with the victim
  // instead.
  EXPECT_EQ(lstat((FilesDir() + "/link.txt").c_str(), &st), 0) << "a link is never deleted";
}

// Every write of attach, relink and extract failing in turn: before and after agree.
TEST_F(AttachmentExtract, FailedWritesChangeNothing) {
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(File("first.txt", "first copy")), 0), 1);
  DbbAttachmentInfo before;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 1, &before), 0);
  const std::string value = ColumnValue("doc", 1);
  const std::string second = File("second.txt", Pattern(300000));
  // Runs after each failing call. An equal id shows that the row was not replaced, since attaching
  // again gives a new one. A single entry in the folder shows that the half-made second copy is
  // gone and the first was not deleted too early.
  auto unchanged = [&](int64_t step, int answer) {
    SCOPED_TRACE("failing call " + std::to_string(step));
    EXPECT_EQ(answer, 0);
    DbbAttachmentInfo now;
    ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 1, &now), 0);
    EXPECT_EQ(now.id, before.id);
    EXPECT_EQ(now.rel_path, before.rel_path);
    EXPECT_EQ(ColumnValue("doc", 1), value);
    EXPECT_EQ(QuorvexTest::FolderEntries(FilesDir()).size(), 1u);
    EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/" + Utf16ToUtf8(before.rel_path)), "first copy");
  };
  // The sweep fails one file call after another until a run gets through. A result above 0 proves
  // that at least one failure was really hit, otherwise the checks would pass without having run.
  EXPECT_GT(TestFaults::SweepFileCallFaults(Platform_Files::kCallAny, ENOSPC,
                                            [&] { return DBB_AttachFile(db_, u"items", u"doc", 1, U(second), 0); }, unchanged),
            0);
  // The sweep's last run succeeded: put the first attachment back for the relink sweep.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(File("first.txt", "first copy")), 0), 1);
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 1, &before), 0);
  // The attach just above made a copy under a new name, so the value noted at the start no longer
  // holds and the relink sweep needs its own.
  const std::string relinked = ColumnValue("doc", 1);
  auto relinkUnchanged = [&](int64_t step, int answer) {
    SCOPED_TRACE("failing call " + std::to_string(step));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ColumnValue("doc", 1), relinked);
    EXPECT_EQ(QuorvexTest::FolderEntries(FilesDir()).size(), 1u);
  };
  EXPECT_GT(TestFaults::SweepFileCallFaults(Platform_Files::kCallAny, EIO,
                                            [&] { return DBB_Attachment_Replace(db_, u"items", u"doc", 1, U(second)); },
                                            relinkUnchanged),
            0);
  // Extraction over an existing target: the target keeps its bytes (or, when only the folder
  // flush after the rename failed, holds the whole new ones), no temp stays beside it.
  const std::string target = File("target.txt", "keep me");
  const std::string embedded = Pattern(200000);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 2, U(File("e.bin", embedded)), -1), 1);
  // Record 1 is linked and record 2 embedded, so extraction is swept both when it copies a file
  // and when it writes bytes from the database.
  for (int64_t record : {1, 2}) {
    DbbAttachmentInfo now;
    ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 1, &now), 0);
    // The relink sweep ended with a success, so record 1 now holds the second file. Its bytes are
    // read through the current row instead of being taken as "first copy".
    const std::string whole = record == 1 ? QuorvexTest::ReadBytes(dir_ + "/" + Utf16ToUtf8(now.rel_path)) : embedded;
    auto targetUnchanged = [&](int64_t step, int answer) {
      SCOPED_TRACE("record " + std::to_string(record) + ", failing call " + std::to_string(step));
      EXPECT_EQ(answer, 3);
      const std::string now = QuorvexTest::ReadBytes(target);
      // Nothing in between is allowed: a part of the new bytes or an empty target would mean that
      // the target was written in place.
      EXPECT_TRUE(now == "keep me" || now == whole) << now.size() << " bytes";
      EXPECT_EQ(QuorvexTest::EntriesStartingWith(dir_, "target.txt"), 1);
      EXPECT_EQ(QuorvexTest::EntriesStartingWith(dir_, ".target.txt"), 0);
    };
    EXPECT_GT(TestFaults::SweepFileCallFaults(Platform_Files::kCallAny, ENOSPC,
                                              [&] { return DBB_Attachment_ExtractBlob(db_, u"items", u"doc", record, U(target)); },
                                              targetUnchanged),
              0);
    // The sweep's last run succeeded and left the new bytes in the target; without this the next
    // record would start from the wrong content.
    QuorvexTest::WriteBytes(target, "keep me");
  }
}

TEST_F(AttachmentExtract, AFailingUpdateKeepsValueRowAndCopy) {
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(File("first.txt", "first copy")), 0), 1);
  DbbAttachmentInfo before, after;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 1, &before), 0);
  const std::string value = ColumnValue("doc", 1);
  // The trigger blocks only updates of items.doc. Changes to _dbb_attachments still work, so a
  // writer that changed the row first has to take that back when the value cannot be written.
  ASSERT_EQ(DbExec(db_, u"CREATE TRIGGER no_change BEFORE UPDATE OF doc ON items BEGIN SELECT RAISE(ABORT, 'locked'); END"), 0);
  EXPECT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(File("second.txt", "second")), 0), 0);
  // The same refusal with an embedded value: there is no new file to remove, but the first copy
  // must not be deleted although the new value would not need it.
  EXPECT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(File("small.txt", "s")), -1), 0);
  EXPECT_EQ(DBB_Attachment_Replace(db_, u"items", u"doc", 1, U(File("second.txt", "second"))), 0);
  EXPECT_EQ(DBB_Attachment_Clear(db_, u"items", u"doc", 1), 0);
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 1, &after), 0);
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(after.rel_path, before.rel_path);
  EXPECT_EQ(ColumnValue("doc", 1), value);
  // One entry left: the copies made for the refused attach and relink were removed again, and the
  // clear did not delete the first.
  EXPECT_EQ(QuorvexTest::FolderEntries(FilesDir()).size(), 1u);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/" + Utf16ToUtf8(before.rel_path)), "first copy");
}

}  // namespace
