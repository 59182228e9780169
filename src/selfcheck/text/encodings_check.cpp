// The text-encodings self-check; see encodings_check.h.
#include "selfcheck/text/encodings_check.h"

#include <chrono>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "selfcheck/common/case_tally.h"
#include "core/files/document_writer.h"
#include "core/files/path_masks.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "selfcheck/common/check_text.h"

namespace {

using CheckText::kRule;
using CheckText::N;
using CheckText::NowMs;

// Writes a short sample to a file in each encoding of a table, reads it back and requires the same
// text and the same encoding id. Two further cases run without files: EUC-JP through the
// converters in memory, and the resolution of encoding names. RunEncodingsTests makes a folder
// named after the start time, hands it to RunEncodingRoundTripCase for each table entry and
// deletes it at the end. A round trip builds its own document and removes its own file, so the
// cases share just the folder and the tally.
struct RoundTripCase {
  const char* key;
  const char16_t* label;
  TextEncodingId id;
  const char16_t* sample;
};

// A sample may hold only characters that its encoding can represent, because the text read back
// must be identical; one character outside the code page would fail the case. The id is also what
// the read must report.
const RoundTripCase kCases[] = {
    {"case_utf8", u"UTF-8", 1, u"UTF-8 test: Привет こんにちは"},
    {"case_utf16le", u"UTF-16 LE", 2, u"UTF-16LE test: Привет"},
    {"case_utf16be", u"UTF-16 BE", 3, u"UTF-16BE test: Привет"},
    {"case_ansi", u"ANSI", 4, u"ANSI test: © ® °"},
    {"case_cp1250", u"Windows-1250", 10, u"CP1250: čšžěťď"},
    {"case_cp1251", u"Windows-1251", 11, u"CP1251: Привет, мир!"},
    {"case_cp1252", u"Windows-1252", 12, u"CP1252: éàüö €100"},
    {"case_cp1253", u"Windows-1253", 13, u"CP1253: αβγδε"},
    {"case_cp1254", u"Windows-1254", 14, u"CP1254: ğışöüç"},
    {"case_cp1255", u"Windows-1255", 15, u"CP1255: אבגדה"},
    {"case_cp1256", u"Windows-1256", 16, u"CP1256: العربية"},
    {"case_cp1257", u"Windows-1257", 17, u"CP1257: āēīūčšž"},
    {"case_cp1258", u"Windows-1258", 18, u"CP1258: àáâăèéê ơưđ ₫"},
    {"case_cp866", u"CP866", 19, u"CP866: Привет мир"},
    {"case_koi8r", u"KOI8-R", 20, u"KOI8-R: Привет мир"},
    {"case_koi8u", u"KOI8-U", 21, u"KOI8-U: Привіт ґєї"},
    {"case_iso_8859_1", u"ISO-8859-1", 22, u"ISO-8859-1: éàüöç"},
    {"case_iso_8859_2", u"ISO-8859-2", 23, u"ISO-8859-2: čšžłąę"},
    {"case_iso_8859_3", u"ISO-8859-3", 24, u"ISO-8859-3: ĉĝĥĵŝŭ"},
    {"case_iso_8859_4", u"ISO-8859-4", 25, u"ISO-8859-4: āēīūčš"},
    {"case_iso_8859_5", u"ISO-8859-5", 26, u"ISO-8859-5: Привет"},
    {"case_iso_8859_6", u"ISO-8859-6", 27, u"ISO-8859-6: العرب"},
    {"case_iso_8859_7", u"ISO-8859-7", 28, u"ISO-8859-7: αβγδε"},
    {"case_iso_8859_8", u"ISO-8859-8", 29, u"ISO-8859-8: אבגד"},
    {"case_iso_8859_9", u"ISO-8859-9", 30, u"ISO-8859-9: ğışöü"},
    {"case_iso_8859_13", u"ISO-8859-13", 31, u"ISO-8859-13: āčēģīķ"},
    {"case_iso_8859_15", u"ISO-8859-15", 32, u"ISO-8859-15: € œ Œ š ž"},
    {"case_shift_jis", u"Shift-JIS", 33, u"Shift-JIS: こんにちは世界"},
    {"case_euc_jp", u"EUC-JP", 34, u"EUC-JP: こんにちは世界"},
    {"case_gb18030", u"GB18030", 35, u"GB18030: 中文测试，世界你好"},
    {"case_big5", u"Big5", 36, u"Big5: 繁體中文測試"},
    {"case_euc_kr", u"EUC-KR", 37, u"EUC-KR: 안녕하세완 세계"},
};

// Several names may lead to one id: windows-1251 and cp1251 both give 11, shift-jis and sjis both
// give 33.
struct Alias {
  const char16_t* name;
  TextEncodingId id;
};
const Alias kAliases[] = {{u"windows-1251", 11}, {u"cp1251", 11}, {u"koi8-r", 20},  {u"koi8-u", 21},
                          {u"shift-jis", 33},    {u"sjis", 33},   {u"euc-jp", 34},  {u"gb18030", 35},
                          {u"big5", 36},         {u"euc-kr", 37}, {u"iso-8859-15", 32}};

}  // namespace

int64_t RunEncodingRoundTripCase(TextEncodingId encoding, std::u16string_view label, std::u16string_view sample,
                                 const std::string& folder) {
  // The id makes the file name unique within the folder, for example enc_33.dat for Shift-JIS.
  const std::string path = folder + "enc_" + N(encoding) + ".dat";
  Document_Core::PieceTable doc;
  Document_Core::Reset(doc);
  Document_Core::InsertText(doc, 0, std::u16string(sample));
  const int writeOk = WriteDocumentToFileWithEncoding(doc, path, encoding, 0);
  // These start values stay in place when the write fails, so the case fails as well and its line
  // shows detEnc=-1, an id that no table entry uses.
  int readOk = 0;
  std::u16string text;
  TextEncodingId reported = -1;
  int64_t kind = -1;
  if (writeOk) readOk = ReadFileTextWithEncoding(nullptr, path, encoding, &text, &reported, &kind, nullptr);
  // Matching text alone is not enough: the reader must also report the id it was given.
  const bool passed = readOk && text == sample && reported == encoding;
  Document_Core::Free(doc);
  // The document and the file are released before the result is printed, on success and failure
  // alike. If the write left no file, unlink just returns an error, which is ignored here.
  unlink(path.c_str());
  const std::string name = Utf16ToUtf8(label);
  if (passed) {
    CliPrintLine(" [PASS] " + name + " (ID=" + N(encoding) + ", CP=" + N(EncodingCodePage(encoding)) + ")");
  } else {
    // Both lengths count UTF-16 code units, so a difference points to characters lost or added on
    // the way.
    CliPrintLine(" [FAIL] " + name + " (ID=" + N(encoding) + ") writeOk=" + N(writeOk) + " readOk=" + N(readOk) +
                 " detEnc=" + N(reported) + " lenExpected=" + N(int64_t(sample.size())) +
                 " lenRead=" + N(int64_t(text.size())));
  }
  return passed ? 1 : 0;
}

int64_t RunEncodingsTests(std::string* details) {
  const int64_t start = NowMs();
  std::string report = "mode=test-encodings\r\n";
  CaseTally tally(report);
  const std::string folder = Platform_Folders::EnsurePrivateTempDir() + "/qv_enc_test_" + N(start) + "/";
  // The folder text keeps its closing "/" because the round trip appends the file name directly;
  // the slash is cut off for the creation call.
  Platform_Folders::MakeDirectories(folder.substr(0, folder.size() - 1));

  CliPrintLine(kRule);
  CliPrintLine(" Quorvex Text Encodings Test Suite (P1-14)");
  CliPrintLine(kRule);
  for (const RoundTripCase& c : kCases) tally.Add(c.key, RunEncodingRoundTripCase(c.id, c.label, c.sample, folder));

  // EUC-JP through the converters directly: written with 20932, read with 20932 (51932 fallback).
  {
    const std::u16string sample = u"EUC-JP: こんにちは世界";
    std::string bytes;
    std::u16string back;
    // The && chain runs in order: the bytes are decoded only if encoding succeeded, and compared
    // only if decoding did.
    const bool ok = EncodeTextToCodePage(20932, sample, &bytes, nullptr) &&
                    DecodeCodePageBytes(20932, reinterpret_cast<const unsigned char*>(bytes.data()),
                                        int64_t(bytes.size()), back) &&
                    back == sample;
    CliPrintLine(ok ? " [PASS] EUC-JP Read/Write split (write=20932, read=20932/51932 fallback)"
                    : " [FAIL] EUC-JP Read/Write split");
    tally.Add("case_eucjp_split", ok);
  }
  {
    bool ok = true;
    // The parse stands to the left of &&, so each name is resolved even after a mismatch, and one
    // wrong id fails the case as a whole.
    for (const Alias& a : kAliases) ok = (ParseEncodingName(a.name) == a.id) && ok;
    CliPrintLine(ok ? " [PASS] CLI Encoding Alias Name Resolution" : " [FAIL] CLI Encoding Alias Name Resolution");
    tally.Add("case_alias_resolution", ok);
  }

  // Taken before the summary and the clean-up, so neither counts in the reported time.
  const int64_t duration = NowMs() - start;
  tally.PrintSummary("Encodings Test Results", duration);
  tally.AppendTotals(duration);
  if (details) *details = report;
  // Must come after the last round trip; it also takes away whatever a case could not delete
  // itself.
  DeleteDirectoryTree(folder);
  return tally.allPassed();
}
