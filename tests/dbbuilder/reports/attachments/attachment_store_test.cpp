// Attaching files to records: embedded below the threshold, linked at and above it, the row
// that describes them, re-attaching, clearing, relinking and the settings that choose.
#include <sys/stat.h>

#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/reports/attachments/inspect/image_decode.h"
#include "dbbuilder/reports/attachments/store/attachment_paths.h"
#include "dbbuilder/reports/attachments/store/attachment_store.h"
#include "tests/dbbuilder/data/sqlite_locks.h"
#include "tests/dbbuilder/reports/attachments/attachment_fixture.h"
#include "tests/dbbuilder/reports/attachments/image_fixtures.h"

namespace {

using namespace Dbb;
using namespace AttachmentTest;

// Attaches generated files to rows of items and checks the places that must agree: the column
// value, the row read by DBB_Attachment_Load and, for linked files, the copy under shop.files. The
// last argument of DBB_AttachFile steers the storage: -1 uses the database's threshold, 0 links
// everything. Tests for re-attaching, relinking and clearing first attach a file and then change
// it, looking for copies left behind. The last test runs the name and path helpers without storing
// anything.
class AttachmentStore : public AttachmentFixture {};

TEST_F(AttachmentStore, SmallFilesEmbedAndLargeOnesLinkWithTheirFacts) {
  // One byte below the default threshold of 1048576, so this is the largest file that is still
  // embedded.
  const std::string small = Pattern(1048575);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 41, U(File("small.bin", small)), -1), 1);
  EXPECT_EQ(ColumnValue("doc", 41), std::string("DBB\x01", 4) + small);
  DbbAttachmentInfo info;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 41, &info), 0);
  EXPECT_EQ(info.storage_mode, 1);
  EXPECT_EQ(info.file_name, u"small.bin");
  // The size is that of the file. The value in the column is four bytes longer because of its
  // header, 1048579 in all.
  EXPECT_EQ(info.file_size, 1048575);
  EXPECT_EQ(info.rel_path, u"");

  // A JPEG padded to exactly 1 MiB (decoders stop at its end marker).
  std::string jpeg = GradientJpeg(300, 200);
  jpeg.resize(1048576, '\0');
  // The size equals the threshold exactly, and that already links.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"photo", 42, U(File("Big Photo.jpg", jpeg)), -1), 1);
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"photo", 42, &info), 0);
  EXPECT_EQ(info.storage_mode, 2);
  EXPECT_EQ(info.mime_type, u"image/jpeg");
  EXPECT_EQ(info.file_size, 1048576);
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 200);
  const std::string rel = Utf16ToUtf8(info.rel_path);
  EXPECT_EQ(rel.rfind("shop.files/att_items_photo_42_", 0), 0u) << rel;
  EXPECT_EQ(rel.substr(rel.size() - 4), ".jpg");
  // The checked prefix holds four underscores, so the part after it has exactly one more, between
  // its two pieces.
  EXPECT_EQ(std::count(rel.begin(), rel.end(), '_'), 5) << rel;
  EXPECT_EQ(ColumnValue("photo", 42), std::string("DBB\x02", 4) + rel);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/" + rel), jpeg);
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/" + rel).c_str(), &st), 0);
  // The copy has no execute bit for anyone.
  EXPECT_EQ(st.st_mode & 0111, 0u);
  DecodedImage thumb;
  ASSERT_TRUE(DecodePngBytes(DBB_Attachment_LoadThumbnail(db_, u"items", u"photo", 42), kMaxAttachmentImagePixels, &thumb));
  EXPECT_EQ(thumb.width, 128);
  // The longer side is brought to 128 and the other follows: 200 * 128 / 300 = 85.33, cut to 85.
  EXPECT_EQ(thumb.height, 85);
}

TEST_F(AttachmentStore, TheDatabasesOwnFilesAreNotReadAsAttachmentsSoItsLocksStay) {
  ASSERT_EQ(Dbb::DbExec(db_, u"PRAGMA journal_mode = WAL;"), 0);
  // A real read, so that the connection has its WAL files open and holds its locks before they are
  // checked.
  ASSERT_EQ(Count(u"SELECT count(*) FROM items;"), 50);
  const std::string database = dir_ + "/shop.db";
  ASSERT_TRUE(DbbTest::WalLocksHeldByUs(database));
  // POSIX record locks belong to the process: closing any descriptor of a file drops all locks the
  // process holds on it. Opening one of these three files just to read it as an attachment could
  // therefore take SQLite's locks away, so the refusal has to come earlier.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    EXPECT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(database + suffix), -1), 0) << suffix;
    EXPECT_EQ(DBB_AttachFile(db_, u"items", u"doc", 2, U(database + suffix), 0), 0) << suffix << ", linked";
    EXPECT_TRUE(DbbTest::WalLocksHeldByUs(database)) << "after attaching " << suffix;
  }
  // None of the six attempts, embedded or linked, may have written a value.
  EXPECT_EQ(Count(u"SELECT count(*) FROM items WHERE doc IS NOT NULL;"), 0);
}

TEST_F(AttachmentStore, TheThresholdSettingFallsBackToOneMebibyte) {
  // Zero, a negative number, text, nothing, and digits with a letter after them: each gives the
  // default. " 12x" must not be read as 12.
  for (const char16_t* setting : {u"0", u"-5", u"abc", u"", u" 12x"}) {
    SCOPED_TRACE(Utf16ToUtf8(setting));
    DBB_EnsureAttachmentTables(db_);
    ASSERT_TRUE(SetDbbSetting(db_, u"attachment_threshold_bytes", setting));
    EXPECT_EQ(DBB_Attachment_ThresholdBytes(db_), 1048576);
  }
  // Blanks around a number are accepted, unlike the trailing letter above.
  ASSERT_TRUE(SetDbbSetting(db_, u"attachment_threshold_bytes", u" 100 "));
  EXPECT_EQ(DBB_Attachment_ThresholdBytes(db_), 100);
  // Twenty digits do not fit into 64 bits. The answer is the upper limit of 64 MiB, 67108864, not
  // the default and not a wrapped number.
  ASSERT_TRUE(SetDbbSetting(db_, u"attachment_threshold_bytes", u"99999999999999999999"));
  EXPECT_EQ(DBB_Attachment_ThresholdBytes(db_), int64_t(64) << 20);
  EXPECT_EQ(DBB_Attachment_ThresholdBytes(nullptr), 1048576);
  ASSERT_TRUE(SetDbbSetting(db_, u"attachment_threshold_bytes", u"100"));
  // With a threshold of 100, 99 bytes are embedded and 100 are linked, the same edge as with the
  // default.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(File("a.txt", Pattern(99))), -1), 1);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 2, U(File("b.txt", Pattern(100))), -1), 1);
  // A caller's 0 links everything, even an empty file.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 3, U(File("c.txt", "")), 0), 1);
  EXPECT_EQ(ColumnValue("doc", 1).substr(0, 4), std::string("DBB\x01", 4));
  EXPECT_EQ(ColumnValue("doc", 2).substr(0, 4), std::string("DBB\x02", 4));
  EXPECT_EQ(ColumnValue("doc", 3).substr(0, 4), std::string("DBB\x02", 4));
}

TEST_F(AttachmentStore, EdgeFilesAndDatabasesWithoutAFolder) {
  // An empty file is the header alone, with no picture facts.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"photo", 5, U(File("empty.png", "")), -1), 1);
  EXPECT_EQ(ColumnValue("photo", 5), std::string("DBB\x01", 4));
  DbbAttachmentInfo info;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"photo", 5, &info), 0);
  EXPECT_EQ(info.width, 0);
  // With no picture data there is no thumbnail either; the answer is empty although the attachment
  // itself exists.
  EXPECT_TRUE(DBB_Attachment_LoadThumbnail(db_, u"items", u"photo", 5).empty());
  // No extension: no trailing dot.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 7, U(File("README", "x")), 0), 1);
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 7, &info), 0);
  // The search starts at 11, the length of "shop.files/", because the dot in the folder name would
  // otherwise be found.
  EXPECT_EQ(info.rel_path.find(u'.', 11), std::u16string::npos) << Utf16ToUtf8(info.rel_path);
  // Refusals: bad keys, a folder, a missing file.
  EXPECT_EQ(DBB_AttachFile(nullptr, u"items", u"doc", 1, U(File("z", "z")), -1), 0);
  EXPECT_EQ(DBB_AttachFile(db_, u"", u"doc", 1, U(File("z", "z")), -1), 0);
  EXPECT_EQ(DBB_AttachFile(db_, u"items", u"doc", 0, U(File("z", "z")), -1), 0);
  EXPECT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(dir_), -1), 0);
  EXPECT_EQ(DBB_AttachFile(db_, u"items", u"doc", 1, U(dir_ + "/missing"), -1), 0);

  // A database without a file embeds small files and refuses the others.
  sqlite3* memory = nullptr;
  ASSERT_EQ(DbOpen(u":memory:", false, &memory), 0);
  ASSERT_EQ(DbExec(memory, u"CREATE TABLE items (id INTEGER PRIMARY KEY, doc BLOB); INSERT INTO items VALUES (1, NULL)"), 0);
  EXPECT_EQ(DBB_AttachFile(memory, u"items", u"doc", 1, U(File("s.bin", "abc")), -1), 1);
  // At the threshold the file would have to be linked, but without a database file there is no
  // folder for the copy. It is refused, not embedded instead.
  EXPECT_EQ(DBB_AttachFile(memory, u"items", u"doc", 1, U(File("l.bin", Pattern(1048576))), -1), 0);
  EXPECT_EQ(DBB_Attachment_Load(memory, u"items", u"doc", 1, &info), 0);
  // The refused attach left the earlier attachment of the same record in place.
  EXPECT_EQ(info.file_name, u"s.bin");
  DbClose(memory);
}

TEST_F(AttachmentStore, ReattachingReplacesTheRowAndDeletesTheEarlierCopy) {
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 9, U(File("one.pdf", "first")), 0), 1);
  DbbAttachmentInfo first, second;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 9, &first), 0);
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 9, U(File("two.pdf", "second")), 0), 1);
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 9, &second), 0);
  // Attaching again makes a new row with a new id, whereas relinking keeps the id.
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.rel_path, second.rel_path);
  EXPECT_EQ(QuorvexTest::RegularFileCount(FilesDir()), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/" + Utf16ToUtf8(second.rel_path)), "second");
  // An embedded attachment over it leaves no copy behind; clearing leaves nothing at all.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 9, U(File("three.pdf", "third")), -1), 1);
  EXPECT_EQ(QuorvexTest::RegularFileCount(FilesDir()), 0);
  EXPECT_EQ(DBB_Attachment_Clear(db_, u"items", u"doc", 9), 1);
  EXPECT_EQ(ColumnValue("doc", 9), "<null>");
  EXPECT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 9, &second), 1);
  // Clearing a record that has no attachment counts as done, so a caller need not look first.
  // Record 0 is no valid key and is refused.
  EXPECT_EQ(DBB_Attachment_Clear(db_, u"items", u"doc", 10), 1) << "nothing to clear";
  EXPECT_EQ(DBB_Attachment_Clear(db_, u"items", u"doc", 0), 0);
}

TEST_F(AttachmentStore, RelinkingPointsTheRowAtANewCopy) {
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 11, U(File("gone.pdf", "old")), 0), 1);
  DbbAttachmentInfo before, after;
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 11, &before), 0);
  // The linked copy is deleted behind the library's back, so relinking has to work when there is
  // no earlier copy left to remove.
  ASSERT_EQ(unlink((dir_ + "/" + Utf16ToUtf8(before.rel_path)).c_str()), 0);
  ASSERT_EQ(DBB_Attachment_Replace(db_, u"items", u"doc", 11, U(File("found.png", GradientPng(200, 300)))), 1);
  ASSERT_EQ(DBB_Attachment_Load(db_, u"items", u"doc", 11, &after), 0);
  // The row stays the same one, but its facts are taken anew from the new file: a PDF name becomes
  // a PNG with its type and width.
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(after.file_name, u"found.png");
  EXPECT_EQ(after.mime_type, u"image/png");
  EXPECT_EQ(after.width, 200);
  EXPECT_EQ(after.storage_mode, 2);
  EXPECT_EQ(ColumnValue("doc", 11), std::string("DBB\x02", 4) + Utf16ToUtf8(after.rel_path));
  DecodedImage thumb;
  ASSERT_TRUE(DecodePngBytes(DBB_Attachment_LoadThumbnail(db_, u"items", u"doc", 11), kMaxAttachmentImagePixels, &thumb));
  // The picture is upright this time, so the height becomes 128 and the width 200 * 128 / 300, cut
  // to 85.
  EXPECT_EQ(thumb.width, 85);
  // An embedded attachment has no copy to relink; a missing source and no row refuse too.
  ASSERT_EQ(DBB_AttachFile(db_, u"items", u"doc", 12, U(File("e.txt", "e")), -1), 1);
  EXPECT_EQ(DBB_Attachment_Replace(db_, u"items", u"doc", 12, U(File("f.txt", "f"))), 0);
  EXPECT_EQ(DBB_Attachment_Replace(db_, u"items", u"doc", 11, U(dir_ + "/missing")), 0);
  EXPECT_EQ(DBB_Attachment_Replace(db_, u"items", u"doc", 13, U(File("f.txt", "f"))), 0);
  // The refused relink has left the embedded value as it was, header and byte.
  EXPECT_EQ(ColumnValue("doc", 12), std::string("DBB\x01", 4) + "e");
}

TEST_F(AttachmentStore, FolderNamesAndResolvedPaths) {
  EXPECT_EQ(DBB_Attachment_FolderName(u"/d/shop.db"), u"shop.files");
  // A leading dot does not start an extension, so the whole name is kept before .files is added.
  // Of several extensions only the last is cut.
  EXPECT_EQ(DBB_Attachment_FolderName(u"/d/.db"), u".db.files");
  EXPECT_EQ(DBB_Attachment_FolderName(u"/d/archive.tar.db"), u"archive.tar.files");
  EXPECT_EQ(DBB_Attachment_FolderName(u":memory:"), u"");
  EXPECT_EQ(DBB_Attachment_FolderPath(u"/d/shop.db"), u"/d/shop.files/");
  EXPECT_EQ(DBB_Attachment_FolderPath(u""), u"");
  const std::u16string db = U(dir_ + "/shop.db");
  EXPECT_EQ(DBB_Attachment_ResolvePath(db, u"shop.files/a.png"), U(dir_ + "/shop.files/a.png"));
  // Below the folder a backslash is an ordinary character of a POSIX file name and stays. At the
  // start of a path, as in the list below, it is refused.
  EXPECT_EQ(DBB_Attachment_ResolvePath(db, u"shop.files/x\\y.png"), U(dir_ + "/shop.files/x\\y.png"));
  // A stored path must begin with this database's own folder and go on with real names.
  // "shop.files/./x" and "shop.files//x" would still end up inside, yet they are refused as well,
  // and so is the folder without a file name.
  for (const char16_t* outside : {u"", u"/etc/passwd", u"C:\\x.png", u"\\\\srv\\share\\x", u"\\x", u"../x",
                                  u"shop.files/../x", u"shop.files/./x", u"shop.files//x", u"other.files/x", u"shop.files",
                                  u"shop.files/"})
    EXPECT_EQ(DBB_Attachment_ResolvePath(db, outside), u"") << Utf16ToUtf8(outside);
  // The preview name keeps name characters and blanks, and the extension as it is.
  const std::u16string preview = PreviewFileName(u"Été rapport.v2.pdf", 3);
  EXPECT_EQ(preview.rfind(u"_t_ rapport_v2_3_", 0), 0u) << Utf16ToUtf8(preview);
  EXPECT_EQ(preview.substr(preview.size() - 4), u".pdf");
  // ".pdf" is all name and no extension, so its dot turns into an underscore. An empty name is
  // replaced by "attachment".
  EXPECT_EQ(PreviewFileName(u".pdf", 1).rfind(u"_pdf_1_", 0), 0u);
  EXPECT_EQ(PreviewFileName(u"", 1).rfind(u"attachment_1_", 0), 0u);
  // Table and column pass through the same replacement: "../t" becomes ___t and the quote in c"x
  // an underscore. Only the start is compared, as the rest differs from copy to copy.
  EXPECT_EQ(LinkedCopyName(u"../t", u"c\"x", 2, u"a.b/c.PDF").rfind(u"att____t_c_x_2_", 0), 0u);
}

}  // namespace
