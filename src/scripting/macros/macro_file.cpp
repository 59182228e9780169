// The macro file's writer and reader; see macro_file.h.
#include "scripting/macros/macro_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/text/ascii_text.h"
#include "core/text/hotkey_text.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/files/regular_open.h"

namespace {

// Every number in the file goes through here as plain decimal, with no padding or grouping, which
// is the form LeadingInteger reads back.
void AppendNumber(std::string& out, int64_t n) { out += std::to_string(n); }

bool HasLineBreak(const std::u16string& text) {
  return text.find_first_of(u"\r\n") != std::u16string::npos;
}

// The leading decimal integer of a field, 0 when there is none; huge numbers stay huge (clamped)
// instead of wrapping into the valid range.
int64_t LeadingInteger(std::u16string_view field) {
  // No blanks are skipped, and reading ends at the first character that is not a digit: "12ab"
  // gives 12, while "ab", a lone "-" and an empty field give 0.
  size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) negative = field[i++] == u'-';
  int64_t value = 0;
  for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
    // Once the value reaches 2^40 further digits are dropped, so the multiplication cannot
    // overflow. Twenty nines stop at 9,999,999,999,999 after the thirteenth digit, which the
    // repeat check still sees as far too large.
    if (value < (int64_t(1) << 40)) value = value * 10 + (field[i] - u'0');
  }
  return negative ? -value : value;
}

// The fields of a step line split on "|"; the last one asked for keeps the rest of the line.
std::u16string_view Field(std::u16string_view line, size_t index, bool rest = false) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    const size_t bar = line.find(u'|', start);
    // A field that is not there reads as empty, which LeadingInteger turns into 0. "K|65" is
    // therefore key 65 with its three flags off.
    if (bar == std::u16string_view::npos) return {};
    start = bar + 1;
  }
  // Find texts may hold bars of their own: for "M|31|a|b", index 2 with rest set gives "a|b",
  // where the plain form would give just "a".
  if (rest) return line.substr(start);
  const size_t end = line.find(u'|', start);
  return line.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
}

// Counts bars and does not look at the content, so a field that is present but empty still counts:
// index 2 exists in "M|31|" and does not in "M|31".
bool HasField(std::u16string_view line, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    const size_t bar = line.find(u'|', start);
    if (bar == std::u16string_view::npos) return false;
    start = bar + 1;
  }
  return true;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// One step line into a step; false for a line the reader refuses.
bool ParseStepLine(std::u16string_view line, MacroStep* step) {
  const std::u16string_view kind = Field(line, 0);
  // The kind must be a single character, so a longer word, or a line that starts with a bar,
  // refuses the whole file.
  if (kind.size() != 1) return false;
  // Lower-case kinds are accepted too: 'm' is 109, and 109 - 32 is 77, 'M'.
  const char16_t letter = kind[0] >= u'a' && kind[0] <= u'z' ? char16_t(kind[0] - 32) : kind[0];
  switch (letter) {
    case u'M':
      step->kind = kMacroCommandStep;
      step->commandId = LeadingInteger(Field(line, 1));
      if (HasField(line, 2)) step->text = std::u16string(Field(line, 2, true));
      return true;
    case u'K':
      step->kind = kMacroKeyStep;
      step->virtualKey = LeadingInteger(Field(line, 1));
      step->shift = LeadingInteger(Field(line, 2)) != 0;
      step->ctrl = LeadingInteger(Field(line, 3)) != 0;
      step->alt = LeadingInteger(Field(line, 4)) != 0;
      // 0 stands for a missing field as well as one without a number, so neither becomes a key
      // step.
      return step->virtualKey != 0;
    case u'T':
      step->kind = kMacroCharStep;
      step->character = LeadingInteger(Field(line, 1));
      // The text is derived from the code, so a loaded step carries the same two values as one
      // made by RecordMacroCharStep.
      step->text = MacroCharacterText(step->character);
      return !step->text.empty();  // below 1, a lone surrogate or past U+10FFFF
    default: return false;
  }
}

// A UTF-32 text (after its mark) as UTF-16; false for an invalid code.
bool DecodeUtf32(std::string_view bytes, bool bigEndian, std::u16string* text) {
  // UTF-32 takes four bytes a character. The check also keeps the reads at i + 1 to i + 3 inside
  // the view.
  if (bytes.size() % 4 != 0) return false;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    // The step through uint8_t matters where char is signed: without it a byte such as 0xFF would
    // widen to 0xFFFFFFFF and spoil the other three.
    const auto b = [&](size_t k) { return uint32_t(uint8_t(bytes[i + k])); };
    const uint32_t code = bigEndian ? (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3))
                                    : (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0));
    const std::u16string one = MacroCharacterText(code);
    // MacroCharacterText answers empty for code 0 as well as for invalid codes, so 0 is told apart
    // here and kept as a NUL character.
    if (one.empty() && code != 0) return false;
    if (code == 0) text->push_back(u'\0');
    else *text += one;
  }
  return true;
}

// The file's bytes as text, by its byte-order mark (UTF-8 without one).
bool DecodeMacroFileBytes(std::string_view bytes, std::u16string* text) {
  // substr shortens at the end of the bytes, so a file smaller than the mark compares unequal
  // instead of being read past its end.
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  // The UTF-32 marks are tested before the UTF-16 ones because FF FE 00 00 begins with FF FE and
  // would otherwise be taken for UTF-16. The sv suffix keeps the zero bytes: as a plain C string
  // the next mark would have length 0 and match every file.
  if (starts("\xFF\xFE\x00\x00"sv)) return DecodeUtf32(bytes.substr(4), false, text);
  if (starts("\x00\x00\xFE\xFF"sv)) return DecodeUtf32(bytes.substr(4), true, text);
  if (starts("\xEF\xBB\xBF"sv)) {
    *text = Utf8ToUtf16(bytes.substr(3));
    return true;
  }
  if (starts("\xFF\xFE"sv)) return DecodeBytesWithEncoding(2, bytes.substr(2), *text) != 0;
  if (starts("\xFE\xFF"sv)) return DecodeBytesWithEncoding(3, bytes.substr(2), *text) != 0;
  *text = Utf8ToUtf16(bytes);
  return true;
}

// The whole file, when it is a regular file of at most the limit.
bool ReadBoundedFile(const std::string& path, std::string* bytes) {
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return false;
  struct stat st{};
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0 && st.st_size <= kMacroFileByteLimit;
  if (ok) {
    bytes->resize(size_t(st.st_size));
    // An empty file succeeds here without a read; ParseMacroFileText then refuses it for want of a
    // first line.
    ok = bytes->empty() || Platform_Files::ReadAllBytes(fd, bytes->data(), bytes->size());
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool MacroFileBytes(const std::vector<MacroStep>& steps, int64_t repeat, const std::u16string& hotkeyText,
                    std::string* bytes, std::u16string* error) {
  // Built in a local string and moved out at the end, so a refused macro leaves *bytes as it was.
  std::string out;
  // An estimate to save reallocations, not a limit: "K|65|0|1|0" with its CR LF is exactly 12
  // bytes, and longer lines just make the string grow.
  out.reserve(64 + steps.size() * 12);
  out += kMacroFileMagic;
  out += "\r\nrepeat=";
  AppendNumber(out, repeat);
  out += "\r\nhotkey=";
  out += Utf16ToUtf8(hotkeyText);
  out += "\r\n";
  for (const MacroStep& step : steps) {
    switch (step.kind) {
      case kMacroCommandStep:
        if (HasLineBreak(step.text)) {
          if (error) *error = kMacroSaveMultiline;
          return false;
        }
        out += "M|";
        AppendNumber(out, step.commandId);
        // The text needs no escaping for bars, since the reader takes the rest of the line as one
        // field.
        if (!step.text.empty()) out += "|" + Utf16ToUtf8(step.text);
        break;
      case kMacroKeyStep:
        out += "K|";
        AppendNumber(out, step.virtualKey);
        out += step.shift ? "|1" : "|0";
        out += step.ctrl ? "|1" : "|0";
        out += step.alt ? "|1" : "|0";
        break;
      case kMacroCharStep:
        out += "T|";
        // Asks for the code instead of reading step.character, so a step that has just its text is
        // still written with a number.
        AppendNumber(out, MacroStepCharacterCode(step));
        break;
      // Goes on with the next step, past the line ending below, so an unknown kind leaves no blank
      // line.
      default: continue;
    }
    out += "\r\n";
  }
  *bytes = std::move(out);
  return true;
}

bool ParseMacroFileText(std::u16string_view text, MacroFileContent* content) {
  size_t pos = 0;
  const auto nextLine = [&](std::u16string_view* line) {
    // A last line without LF is still returned: stop is then the text's size and pos ends one past
    // it, which ends the next call. A final LF puts pos at the size, so no extra empty line
    // follows.
    if (pos >= text.size()) return false;
    const size_t end = text.find(u'\n', pos);
    const size_t stop = end == std::u16string_view::npos ? text.size() : end;
    *line = TrimBlanks(text.substr(pos, stop - pos));
    pos = stop + 1;
    return true;
  };
  std::u16string_view line;
  // The mark must be the very first line; a blank line before it refuses the file, though blank
  // lines further down are skipped.
  if (text.empty() || !nextLine(&line) || line != u"QUORVEX_MACRO_V2") return false;
  std::vector<MacroStep> steps;
  // The caller's values stand in when the file has no such line. Should a line occur twice, the
  // later one wins.
  int64_t repeat = content->repeat;
  std::u16string hotkey = content->hotkeyText;
  while (nextLine(&line)) {
    if (line.empty()) continue;
    if (StartsWith(line, u"repeat=")) {
      repeat = LeadingInteger(line.substr(7));
      if (repeat < kMacroRepeatMin || repeat > kMacroRepeatMax) return false;
    } else if (StartsWith(line, u"hotkey=")) {
      std::u16string_view value = line.substr(7);
      value = value.substr(0, value.find(u'='));
      hotkey = std::u16string(TrimBlanks(value));
    } else {
      // Tested before the step is added, so a file with exactly 1,000,000 steps passes and the
      // next step line refuses it.
      if (steps.size() >= kMacroFileStepLimit) return false;
      MacroStep step;
      if (!ParseStepLine(line, &step)) return false;
      steps.push_back(std::move(step));
    }
  }
  // The caller's content changes from here on, after the last line has passed; each refusal above
  // leaves it whole.
  content->steps = std::move(steps);
  content->repeat = repeat;
  content->hotkeyText = std::move(hotkey);
  return true;
}

int SaveMacroToFile(const std::string& path, std::u16string* error) {
  // The general message is set first so that the plain returns below need not set it.
  // MacroFileBytes overwrites it for a multi-line text, and success clears it.
  if (error) *error = kMacroSaveFailed;
  if (path.empty() || MacroSteps.empty()) return 0;
  std::string bytes;
  if (!MacroFileBytes(MacroSteps, MacroRepeatCount, MacroHotkeyText(), &bytes, error)) return 0;
  if (!Platform_Files::ReplaceFileContents(path, bytes).ok) return 0;
  if (error) error->clear();
  return 1;
}

int LoadMacroFromFile(const std::string& path) {
  std::string bytes;
  if (path.empty() || !ReadBoundedFile(path, &bytes)) return 0;
  std::u16string text;
  if (!DecodeMacroFileBytes(bytes, &text)) return 0;
  // Frees the raw bytes, up to 16 MiB, before the steps are built, which lowers the peak memory of
  // a large load.
  bytes = std::string();
  MacroFileContent content;
  // Seeds the parser with the current settings, so a file without these lines keeps them.
  content.repeat = MacroRepeatCount;
  content.hotkeyText = MacroHotkeyText();
  if (!ParseMacroFileText(text, &content)) return 0;
  int64_t key = 0, ctrl = 0, shift = 0, alt = 0;
  // The last check that can fail. It comes before the first global is written, so a bad hotkey
  // leaves the old macro and settings in place.
  if (!ParseHotkeyText(content.hotkeyText, &key, &ctrl, &shift, &alt)) return 0;
  MacroSteps = std::move(content.steps);
  MacroRepeatCount = content.repeat;
  G_MacroHotkeyKey = key;
  G_MacroHotkeyCtrl = ctrl;
  G_MacroHotkeyShift = shift;
  G_MacroHotkeyAlt = alt;
  G_MacroHotkeyText = MacroHotkeyText();
  const MacroHostSlots& h = G_MacroHostSlots;
  // Runs after the hotkey globals are set, because the slot installs the shortcut from them.
  if (h.installHotkey) h.installHotkey();
  if (h.refreshCommandStates) h.refreshCommandStates();
  return 1;
}
