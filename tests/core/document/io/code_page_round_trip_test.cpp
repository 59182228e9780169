// Every code page of the catalogue, read from disk by the real loader and saved unchanged: the
// text is what Python's codec reads from the bytes, and the saved file holds the very bytes it
// came from. The texts are random (a fixed seed), drawn from what the code page can write: its
// single bytes, its two-byte (and GB18030's four-byte, EUC-JP's three-byte) characters, ASCII,
// line breaks, and combining marks after a letter (Windows-1258 writes its tones so: a decoder
// that composes a letter with its mark writes other bytes back). Byte forms that a code page
// reads as the same character as another form, and never writes, are left out (cp932's NEC rows
// of IBM's characters).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "core/document/io/document_open.h"
#include "core/document/io/document_save.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/buffer/piece_table.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// The catalogue's code pages (encoding id) with the name Python's codecs know them by.
struct CodePageCase {
  TextEncodingId id;
  const char* codec;
};
constexpr CodePageCase kCodePages[] = {
    {4, "cp1252"},        {10, "cp1250"},       {11, "cp1251"},     {12, "cp1252"},       {13, "cp1253"},
    {14, "cp1254"},       {15, "cp1255"},       {16, "cp1256"},     {17, "cp1257"},       {18, "cp1258"},
    {19, "cp866"},        {20, "koi8_r"},       {21, "koi8_u"},     {22, "iso8859_1"},    {23, "iso8859_2"},
    {24, "iso8859_3"},    {25, "iso8859_4"},    {26, "iso8859_5"},  {27, "iso8859_6"},    {28, "iso8859_7"},
    {29, "iso8859_8"},    {30, "iso8859_9"},    {31, "iso8859_13"}, {32, "iso8859_15"},   {33, "cp932"},
    {34, "euc_jp"},       {35, "gb18030"},      {36, "cp950"},      {37, "euc_kr"},       {38, "cp949"},
    {39, "gbk"},
};

// Writes <folder>/<id>.bin (the bytes) and <folder>/<id>.txt (the text as UTF-8) for each
// "id:codec" argument. A character is drawn only when the codec reads its bytes back to it alone
// and writes it back to the same bytes (and is no control or private-use character).
constexpr char kGenerator[] = R"PY(
import random, sys, unicodedata
folder, seed = sys.argv[1], int(sys.argv[2])
rng = random.Random(seed)

def one(codec, raw):
    try:
        c = raw.decode(codec)
    except UnicodeDecodeError:
        return None
    if len(c) != 1 or c.encode(codec) != raw or unicodedata.category(c) in ('Cc', 'Cs', 'Co', 'Cn'):
        return None
    return c

def repertoire(codec):
    found = set()
    for b in range(0x80, 0x100):
        c = one(codec, bytes([b]))
        if c: found.add(c)
    for lead in range(0x81, 0xFF):
        for trail in range(0x30, 0xFF):
            # Big5's user-defined rows: Windows (and glibc) read them as private-use characters,
            # Python's cp950 as the kana of the ETEN extension.
            if codec == 'cp950' and 0xC6A1 <= (lead << 8 | trail) <= 0xC8FE:
                continue
            # NEC's selection of IBM's characters (rows ED and EE) reads as the same characters
            # as IBM's own rows FA to FC, and Windows (and glibc) writes them there, Python at
            # NEC's codes: one text, two byte forms, only one of which a save can give back.
            if codec == 'cp932' and lead in (0xED, 0xEE):
                continue
            c = one(codec, bytes([lead, trail]))
            if c: found.add(c)
    for _ in range(3000):  # GB18030's four bytes, EUC-JP's three
        c = one(codec, bytes([rng.randrange(0x81, 0xFF), rng.randrange(0x30, 0x3A),
                              rng.randrange(0x81, 0xFF), rng.randrange(0x30, 0x3A)]))
        if c: found.add(c)
        c = one(codec, bytes([0x8F, rng.randrange(0xA1, 0xFF), rng.randrange(0xA1, 0xFF)]))
        if c: found.add(c)
    return sorted(found)

ascii = [chr(c) for c in range(0x20, 0x7F)]
for arg in sys.argv[3:]:
    name, codec = arg.split(':')
    chars = repertoire(codec)
    marks = [c for c in chars if unicodedata.combining(c)]
    letters = [c for c in chars if not unicodedata.combining(c)]
    text = []
    for i in range(4000):
        r = rng.random()
        if r < 0.03:
            text.append('\n')
        elif r < 0.35 or not letters:
            text.append(rng.choice(ascii))
        else:
            text.append(rng.choice(letters))
        if marks and text[-1].isalpha() and rng.random() < 0.3:
            text.append(rng.choice(marks))
    text = 'x' + ''.join(text) + '\n'  # no byte-order mark by chance at the start
    open(folder + '/' + name + '.bin', 'wb').write(text.encode(codec))
    open(folder + '/' + name + '.txt', 'wb').write(text.encode('utf-8'))
    print(name, len(chars), len(marks))
)PY";

std::string Python() { return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

class CodePageRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    G_DocumentHooks = {};
    G_OpenEncoding = 0;
  }
  void TearDown() override {
    G_DocumentHooks = {};
    G_OpenEncoding = 0;
  }
  // Opens the file in `id` the way File > Reopen with Encoding reads it, saves it unchanged, and
  // answers the text it showed.
  std::string OpenAndSaveUnchanged(const std::string& path, TextEncodingId id) {
    auto s = std::make_unique<EditorSession>();
    ResetEditorSession(s.get());
    EXPECT_EQ(LoadDocumentFromPathWithEncoding(s.get(), path, id), 1) << path;
    const std::string text = Utf16ToUtf8(GetText(s->text, 0, GetLength(s->text)));
    EXPECT_EQ(s->stamp.modified, 0) << "reading changes nothing";
    EXPECT_EQ(SaveDocumentToPath(s.get(), path), 1) << Utf16ToUtf8(LastSaveError());
    return text;
  }
  std::string dir_;
};

// The bytes of the report: a letter followed by its tone mark, twice, then a letter the page
// has whole followed by a mark.
TEST_F(CodePageRoundTrip, AWindows1258TextWithItsTonesAfterTheLettersKeepsItsBytes) {
  const std::string path = dir_ + "/tones.txt", bytes = "\x41\xCC\x75\xEC\xDD\xF2";
  WriteBytes(path, bytes);
  EXPECT_EQ(OpenAndSaveUnchanged(path, 18), "A\xCC\x80u\xCC\x81\xC6\xAF\xCC\xA3") << "the marks stay marks";
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(CodePageRoundTrip, EveryCodePageReadsAsPythonDoesAndSavesItsOwnBytes) {
  std::string args;
  for (const CodePageCase& c : kCodePages) args += " " + std::to_string(c.id) + ":" + c.codec;
  WriteBytes(dir_ + "/generate.py", kGenerator);
  const std::string made =
      QuorvexTest::CommandOutput(Python() + " '" + dir_ + "/generate.py' '" + dir_ + "' 1258" + args + " 2>&1");
  ASSERT_NE(made.find("39 "), std::string::npos) << made;
  for (const CodePageCase& c : kCodePages) {
    SCOPED_TRACE(std::string(c.codec) + " (encoding " + std::to_string(c.id) + ")");
    const std::string path = dir_ + "/" + std::to_string(c.id) + ".bin";
    const std::string bytes = ReadBytes(path), expected = ReadBytes(dir_ + "/" + std::to_string(c.id) + ".txt");
    ASSERT_GT(bytes.size(), 4000u);
    const std::string shown = OpenAndSaveUnchanged(path, c.id);
    EXPECT_TRUE(shown == expected) << "the text differs from Python's reading";
    EXPECT_TRUE(ReadBytes(path) == bytes) << "the saved bytes differ";
  }
}

}  // namespace
