// Compression kinds, archive refusal, size estimates and decompression to temp files and memory.
#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/archive/decompress_stream.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <random>
#include <zlib.h>

#include "platform/os/folders.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using namespace Platform_Archive;
using QuorvexTest::WriteBytes;

// This only joins the path and creates nothing, so tests also use it to name files that must not
// exist, such as "missing/data.tgz".
std::string Temp(const std::string& name) { return QuorvexTest::TempDir() + "/" + name; }

// The name matters as much as the bytes: the kind is taken from the extension first, so a fixture
// called "x.gz" is treated as gzip whatever it holds.
std::string Fixture(const std::string& name, const std::string& bytes) {
  WriteBytes(Temp(name), bytes);
  return Temp(name);
}

// The same length and seed give the same bytes on each run, because the standard fixes the output
// of mt19937. About one byte in seven can take any value and the rest are letters from 'a' to 'f'.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // Compressible but not trivial: text-like runs with NULs and high bytes sprinkled in.
  for (size_t i = 0; i < n; ++i) s[i] = rng() % 7 == 0 ? char(rng() % 256) : char('a' + rng() % 6);
  return s;
}

TEST(ArchiveKinds, ClassifiesByExtensionThenLeadingBytes) {
  // Each row gives a file name, its contents and the two expected kinds. "report.txt" is gzip by
  // its bytes, while "notes.gz" is gzip by its name although it holds plain text. The near misses
  // matter as much: "BZh0" fails because the digit must be 1 to 9, four of the six xz bytes are
  // not enough, and the RAR signature needs a valid seventh byte. "data.tar.zstd" has both a
  // compression kind and an archive kind.
  struct Case {
    const char* name;
    std::string bytes;
    int64_t compression;
    int64_t archive;
  } cases[] = {
      {"report.txt", "\x1F\x8B rest", kCompressionGzip, kArchiveNone},
      {"notes.gz", "plain text", kCompressionGzip, kArchiveNone},
      {"a.bin", "PK\x03\x04....", kCompressionZip, kArchiveNone},
      {"b.bin", "\x28\xB5\x2F\xFD..", kCompressionZstd, kArchiveNone},
      {"c.bin", "BZh9....", kCompressionBzip2, kArchiveNone},
      {"d.bin", "BZh0....", kCompressionNone, kArchiveNone},
      {"e.bin", "BZ", kCompressionNone, kArchiveNone},
      {"f.bin", "\xFD\x37\x7A\x58", kCompressionNone, kArchiveNone},
      {"g.bin", std::string("\xFD\x37\x7A\x58\x5A\x00", 6), kCompressionXz, kArchiveNone},
      {"h.bin", "\x37\x7A\xBC\xAF\x27\x1C", kCompressionNone, kArchive7Zip},
      {"i.bin", "Rar!\x1A\x07", kCompressionNone, kArchiveNone},
      {"j.bin", std::string("Rar!\x1A\x07\x01", 7), kCompressionNone, kArchiveRar},
      {"k.bin", std::string("Rar!\x1A\x07\x02", 7), kCompressionNone, kArchiveNone},
      {"data.ZSTD", "x", kCompressionZstd, kArchiveNone},
      {"data.tar.zstd", "x", kCompressionZstd, kArchiveCompressedTar},
      {"blob.dat", std::string(1024, '\0'), kCompressionNone, kArchiveNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Fixture(c.name, c.bytes);
    EXPECT_EQ(CompressionKind(path), c.compression);
    EXPECT_EQ(ArchiveKindByExtension(path), c.archive);
  }
  // Nothing is written at this path, so the answer can come from the name alone.
  EXPECT_EQ(ArchiveKindByExtension(Temp("missing/data.tgz")), kArchiveCompressedTar);
  EXPECT_EQ(ArchiveKindName(kArchiveCompressedTar), u"compressed TAR (.tar.*)");
  // A number that is no known kind still gets a readable name.
  EXPECT_EQ(ArchiveKindName(9), u"unsupported archive");
  EXPECT_EQ(ArchiveKindByExtension(""), kArchiveNone);
}

TEST(ArchiveKinds, RecognisesTarHeadersOnlyOnWholeBlocks) {
  // The magic sits at offset 257 and is 8 bytes long, so it ends at 264 and the block must have at
  // least 265 bytes. The length is passed separately because the magic contains a NUL.
  auto tar = [](size_t size, const char* magic, size_t magicLen) {
    std::string b(size, '\0');
    if (size >= 265) b.replace(257, magicLen, magic, magicLen);
    return b;
  };
  // The literal is split after \0 because "\000" would be read as a single octal escape, which
  // would lose the two '0' characters of the version field.
  EXPECT_EQ(ArchiveKindByExtension(Fixture("posix.dat", tar(1536, "ustar\0" "00", 8))), kArchiveTar);
  EXPECT_EQ(ArchiveKindByExtension(Fixture("gnu.dat", tar(1024, "ustar  \0", 8))), kArchiveTar);
  // The magic is the same as in posix.dat, but 1000 is not a multiple of 512, whereas 1536 and
  // 1024 are.
  EXPECT_EQ(ArchiveKindByExtension(Fixture("odd.dat", tar(1000, "ustar\0" "00", 8))), kArchiveNone);
  EXPECT_EQ(HasTarHeader(Temp("posix.dat")), 1);
  EXPECT_EQ(HasTarHeader(Temp("odd.dat")), 0);
  EXPECT_EQ(HasTarHeader(""), 0);
}

TEST(ArchiveKinds, InnerNamesAndSizeEstimates) {
  // Only a compression suffix is removed, in either letter case. Names of archives such as .7z and
  // .zip stay whole.
  EXPECT_EQ(InnerFileName("/x/logs/app.log.bz2"), "app.log");
  EXPECT_EQ(InnerFileName("/x/data.ZST"), "data");
  EXPECT_EQ(InnerFileName("/x/archive.7z"), "archive.7z");
  EXPECT_EQ(InnerFileName("/x/bundle.zip"), "bundle.zip");

  // A gzip file ends with its uncompressed size as four little-endian bytes, here at offsets 996
  // to 999 of a 1000-byte file. For 50000, which is 0xC350, they are 50 C3 00 00.
  auto gzipWithTrailer = [](uint32_t size) {
    std::string b(1000, 'x');
    b[0] = '\x1F', b[1] = '\x8B';
    for (int k = 0; k < 4; ++k) b[996 + k] = char((size >> (8 * k)) & 0xFF);
    return b;
  };
  EXPECT_EQ(EstimateDecompressedSize(Fixture("big.gz", gzipWithTrailer(50000)), 0), 50000);
  // The trailer says 700, less than the 1000 bytes of the file itself, so the estimate is 8 times
  // the file size instead.
  EXPECT_EQ(EstimateDecompressedSize(Fixture("small.gz", gzipWithTrailer(700)), 0), 8000);
  // The contents are not xz at all: the estimate rests on the extension and the length, 13 times
  // 1000.
  EXPECT_EQ(EstimateDecompressedSize(Fixture("k.xz", std::string(1000, 'x')), 0), 13000);
  EXPECT_EQ(EstimateDecompressedSize(Fixture("empty.gz", ""), 0), 0);

  // A 10 MiB bzip2 file needs 150 MiB + 50 MiB free.
  const std::string bz = Fixture("ten.bz2", std::string(10 << 20, 'x'));
  // 209715200 is exactly 200 MiB. Two answers are compared, rather than one with a fixed value,
  // because the result depends on the free space of the machine running the test.
  EXPECT_EQ(CheckTempSpace(bz, "", 209715200), CheckTempSpace(bz, "", 0));
  EXPECT_EQ(CheckTempSpace(bz, "", int64_t(1) << 62), 0);
}

// The name serves as the file extension, which selects the decoder, and also as the suffix of the
// generated test's name.
struct FormatCase {
  const char* name;
  int64_t kind;
  std::string (*compress)(const std::string&);
};

class Decompress : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Decompress, GivesTheExactBytesAndLeavesNothingOnFailure) {
  const FormatCase& f = GetParam();
  const std::string data = RandomBytes(3 << 19, 11);  // crosses the 1 MiB block size
  const std::string path = Fixture(std::string("data.") + f.name, f.compress(data));

  std::string temp;
  int64_t calls = 0, lastWritten = 0;
  // The plus sign turns the lambda into a plain function pointer, which is possible only without
  // captures, so the counters travel through the user pointer.
  auto progress = +[](void* user, int64_t written, int64_t) {
    auto* c = static_cast<std::pair<int64_t*, int64_t*>*>(user);
    ++*c->first;
    *c->second = written;
    // A nonzero result lets the work go on; the stop callback below returns 0 and the outcome is
    // Canceled.
    return 1;
  };
  std::pair<int64_t*, int64_t*> counters{&calls, &lastWritten};
  ASSERT_EQ(DecompressToTempFile(path, 0, &temp, progress, &counters, nullptr), DecompressStatus_Ok);
  // Comparing inside EXPECT_TRUE keeps a failure from printing 1.5 MiB of binary data.
  EXPECT_TRUE(QuorvexTest::ReadBytes(temp) == data);
  EXPECT_NE(temp.find("/qv_archive_decomp_"), std::string::npos);
  EXPECT_GT(calls, 1);
  EXPECT_EQ(lastWritten, int64_t(data.size()));
  // After a success the temp file belongs to the caller. If it stayed, the count of leftover files
  // further down would not be 0.
  unlink(temp.c_str());

  // The flag is already set before the call. The string still holds the path from the first run,
  // so finding it empty shows that a canceled run clears it.
  std::atomic<int> cancel{1};
  EXPECT_EQ(DecompressToTempFile(path, 0, &temp, nullptr, nullptr, &cancel), DecompressStatus_Canceled);
  EXPECT_TRUE(temp.empty());
  auto stop = +[](void*, int64_t, int64_t) { return 0; };
  EXPECT_EQ(DecompressToTempFile(path, 0, &temp, stop, nullptr, nullptr), DecompressStatus_Canceled);

  // Damage the middle of the stream, and cut it short.
  std::string damaged = f.compress(data);
  // Inverting guarantees that each of the 64 bytes changes, which writing a constant would not.
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) damaged[i] = char(~damaged[i]);
  EXPECT_EQ(DecompressToTempFile(Fixture(std::string("bad.") + f.name, damaged), 0, &temp, nullptr, nullptr, nullptr),
            DecompressStatus_Corrupt);
  const std::string full = f.compress(data);
  // Half a stream decodes without fault up to the cut, so the missing end has to be noticed and
  // must not pass for a shorter success.
  EXPECT_EQ(DecompressToTempFile(Fixture(std::string("cut.") + f.name, full.substr(0, full.size() / 2)), 0, &temp,
                                 nullptr, nullptr, nullptr),
            DecompressStatus_Corrupt);
  // This covers the two canceled runs and the two corrupt ones together.
  EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), 0);

  // Extraction to memory honours the limit exactly.
  std::string bytes;
  // The limit is inclusive: 1572864 bytes pass a limit of 1572864 and are refused at 1572863. The
  // refused call also empties the string, which still held the data.
  EXPECT_EQ(ExtractInnerFileBytes(path, "", &bytes, int64_t(data.size())), 1);
  EXPECT_TRUE(bytes == data) << bytes.size() << " bytes";
  EXPECT_EQ(ExtractInnerFileBytes(path, "", &bytes, int64_t(data.size()) - 1), 0);
  EXPECT_TRUE(bytes.empty());
}

// GoogleTest finds this through the type's namespace; without it, a failure would show the
// parameter as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Formats, Decompress,
                         ::testing::Values(FormatCase{"gz", kCompressionGzip, QuorvexTest::GzipBytes},
                                           FormatCase{"zst", kCompressionZstd, QuorvexTest::ZstdBytes},
                                           FormatCase{"bz2", kCompressionBzip2, QuorvexTest::Bzip2Bytes},
                                           FormatCase{"xz", kCompressionXz, QuorvexTest::XzBytes}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decompress, ConcatenatedStreamsAreReadWhole) {
  // Each of these formats allows several complete streams in one file, so a decoder that stops at
  // the first end marker would return only "first part".
  for (auto compress : {QuorvexTest::Bzip2Bytes, QuorvexTest::XzBytes, QuorvexTest::GzipBytes}) {
    // The extension must fit the compressor, since it decides which decoder reads the file.
    const std::string path = Fixture(compress == QuorvexTest::Bzip2Bytes ? "two.bz2"
                                     : compress == QuorvexTest::XzBytes  ? "two.xz"
                                                                         : "two.gz",
                                     compress("first part\n") + compress("second part\n"));
    std::string temp;
    ASSERT_EQ(DecompressToTempFile(path, 0, &temp, nullptr, nullptr, nullptr), DecompressStatus_Ok) << path;
    EXPECT_EQ(QuorvexTest::ReadBytes(temp), "first part\nsecond part\n");
    unlink(temp.c_str());
  }
}

TEST(Decompress, RefusesWhatIsNotASingleStream) {
  std::string temp;
  // Unusable input yields Failed, while Corrupt is kept for a stream that was recognised and then
  // broke.
  EXPECT_EQ(DecompressToTempFile(Fixture("a.zip", QuorvexTest::ZipBytes({{"a.txt", "x"}})),
                                 0, &temp, nullptr, nullptr, nullptr),
            DecompressStatus_Failed);
  EXPECT_EQ(DecompressToTempFile(Fixture("plain.txt", "hello"), 0, &temp, nullptr, nullptr, nullptr),
            DecompressStatus_Failed);
  EXPECT_EQ(DecompressToTempFile(Temp("missing.gz"), 0, &temp, nullptr, nullptr, nullptr), DecompressStatus_Failed);
  EXPECT_EQ(DecompressToTempFile(Fixture("plain.txt", "hello"), 0, nullptr, nullptr, nullptr, nullptr),
            DecompressStatus_Failed);
  // zlib reads a .gz without the signature as it is.
  ASSERT_EQ(DecompressToTempFile(Fixture("text.gz", "not compressed\n"), 0, &temp, nullptr, nullptr, nullptr),
            DecompressStatus_Ok);
  EXPECT_EQ(QuorvexTest::ReadBytes(temp), "not compressed\n");
  unlink(temp.c_str());
  EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), 0);
}

TEST(ExtractInnerFile, PicksZipEntriesByFullOrLastNameWithinTheLimit) {
  const std::string big = RandomBytes(100 * 1024, 3);
  // The literal is split before "e" because a hex escape takes as many hex digits as follow, and
  // \x9Fe would be a single escape.
  const std::string zip = Fixture(
      "bundle.zip", QuorvexTest::ZipBytes({{"logs/auth.log", "auth line\n"},
                                           {"notes/readme.txt", "Gr\xC3\xBC\xC3\x9F" "e " + std::string(70000, 'x')},
                                           {"big.bin", big}}));
  std::u16string text;
  // A limit of 0 does not mean zero bytes: the readme entry, 70008 bytes long, also comes through
  // with it.
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "auth.log", &text, 0), 1);
  EXPECT_EQ(text, u"auth line\n");
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "logs/auth.log", &text, 0), 1);
  // An empty name picks the first entry of the archive.
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "", &text, 0), 1);
  EXPECT_EQ(text, u"auth line\n");
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "readme.txt", &text, 0), 1);
  // The 70008 UTF-8 bytes become 70006 UTF-16 units, as the two umlaut-range letters take two
  // bytes each but one unit.
  EXPECT_EQ(text, u"Gr\u00FC\u00DFe " + std::u16string(70000, u'x'));
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "nothing.txt", &text, 0), 0);
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "Auth.log", &text, 0), 0);  // case-sensitive

  std::string bytes;
  EXPECT_EQ(ExtractInnerFileBytes(zip, "big.bin", &bytes, 10), 0);
  EXPECT_EQ(ExtractInnerFileBytes(zip, "big.bin", &bytes, 1000000), 1);
  EXPECT_TRUE(bytes == big);
  EXPECT_EQ(ExtractInnerFileToMemory(Fixture("plain.txt", "x"), "", &text, 0), 0);
}

// An encrypted entry, or one of a method the reader does not decode, is not handed out as text
// (the reader would give its raw bytes); the entry named after it still opens.
TEST(ExtractInnerFile, EncryptedAndUnknownMethodEntriesAreRefused) {
  // The good entry comes last, so reaching it shows that the two refused ones do not end the walk
  // through the archive.
  std::string bytes = QuorvexTest::ZipBytes({{"secret.log", "plain words\n"}, {"odd.log", "odd\n"}, {"ok.log", "ok\n"}});
  QuorvexTest::DamageZipEntry(bytes, 0, QuorvexTest::ZipDamage::Encrypted);
  QuorvexTest::DamageZipEntry(bytes, 1, QuorvexTest::ZipDamage::UnknownMethod);
  const std::string zip = Fixture("locked.zip", bytes);
  std::u16string text;
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "secret.log", &text, 0), 0);
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "odd.log", &text, 0), 0);
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "ok.log", &text, 0), 1);
  EXPECT_EQ(text, u"ok\n");
  // Nor is an entry whose data does not match its checksum.
  std::string crc = QuorvexTest::ZipBytes({{"bad.log", "changed\n"}, {"ok.log", "ok\n"}});
  QuorvexTest::DamageZipEntry(crc, 0, QuorvexTest::ZipDamage::WrongChecksum);
  const std::string crcZip = Fixture("crc.zip", crc);
  // Extraction is stricter than searching, which keeps the hits such an entry gave before its end:
  // here nothing is handed out.
  EXPECT_EQ(ExtractInnerFileToMemory(crcZip, "bad.log", &text, 0), 0);
  EXPECT_EQ(ExtractInnerFileToMemory(crcZip, "ok.log", &text, 0), 1);
}

// A record that says 10 bytes for 64 MiB of data: the entry's stream hands out those 10 bytes
// and stops there as damage, without inflating the rest, and the entry is not extracted; the
// same data under its true size is.
TEST(ExtractInnerFile, AnEntryLongerThanItsRecordStopsAtTheDeclaredSize) {
  const std::string data(size_t(64) << 20, 'z');
  std::string bytes = QuorvexTest::ZipBytes({{"bomb.log", data}});
  // The intact copy has to be written before the next call changes the record in the same buffer.
  const std::string honest = Fixture("honest.zip", bytes);
  // The checksum is that of the first 10 bytes, so it agrees with the shortened output and only
  // the size can reveal the mismatch.
  QuorvexTest::DeclareZipEntry(bytes, 0, 10, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), 10)));
  const std::string zip = Fixture("lying.zip", bytes);
  int64_t declared = 0;
  std::unique_ptr<DecompressStream> stream = OpenZipEntryStream(zip, "bomb.log", declared);
  ASSERT_TRUE(stream);
  EXPECT_EQ(declared, 10);
  // The block is far larger than 10 bytes, so it is the stream and not the buffer that ends the
  // output.
  std::vector<unsigned char> block(1 << 20);
  size_t total = 0, produced = 0;
  // Bytes are added only after a read that returned Ok. A total of 10 therefore means the declared
  // bytes were delivered first and the damage was reported by a later read.
  StreamStatus rc = StreamStatus::Ok;
  while ((rc = stream->Read(block.data(), block.size(), produced)) == StreamStatus::Ok) total += produced;
  EXPECT_EQ(rc, StreamStatus::Corrupt);
  EXPECT_EQ(total, 10u);
  std::string out;
  EXPECT_EQ(ExtractInnerFileBytes(zip, "bomb.log", &out, 0), 0);
  EXPECT_TRUE(out.empty());
  // The limit equals the entry's size exactly, which is still allowed.
  EXPECT_EQ(ExtractInnerFileBytes(honest, "bomb.log", &out, int64_t(64) << 20), 1);
  EXPECT_EQ(out.size(), data.size());
}

// Names longer than any fixed buffer are read whole (they were once read past their buffer).
TEST(ExtractInnerFile, EntryNamesOfAnyLengthAreReadWhole) {
  // The two names are 1509 and 4009 bytes long. The second has its length in the directory part,
  // so finding it as "last.txt" requires reading past all 4000 characters.
  const std::string longName = "deep/" + std::string(1500, 'n') + ".txt";
  const std::string longer = std::string(4000, 'm') + "/last.txt";
  const std::string zip = Fixture("long_names.zip", QuorvexTest::ZipBytes({{longName, "first\n"}, {longer, "second\n"}}));
  std::u16string text;
  EXPECT_EQ(ExtractInnerFileToMemory(zip, longName, &text, 0), 1);
  EXPECT_EQ(text, u"first\n");
  EXPECT_EQ(ExtractInnerFileToMemory(zip, "last.txt", &text, 0), 1);
  EXPECT_EQ(text, u"second\n");
  ZipWalker walker;
  ASSERT_TRUE(walker.Open(zip));
  std::vector<std::string> names;
  // Next fills in the name and returns false at the end of the list. Comparing the whole vector
  // checks the order and the number of entries as well as the names.
  for (std::string name; walker.Next(name);) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{longName, longer}));
}

}  // namespace
