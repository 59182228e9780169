// Conversions between engine values and the bridge's texts and numbers, error throwing, and the
// small text helpers the API files share.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/text/text_utf.h"
#include "scripting/host/js_host_internal.h"

#include <algorithm>

#include <js/Symbol.h>

namespace {

// One message format per error class: the whole message is the single argument.
const JSErrorFormatString* ErrorFormat(void*, const unsigned number) {
  static const JSErrorFormatString kFormats[] = {
      {"JSHOST_ERROR", "{0}", 1, JSEXN_ERR},
      {"JSHOST_INTERNALERROR", "{0}", 1, JSEXN_INTERNALERR},
      {"JSHOST_AGGREGATEERROR", "{0}", 1, JSEXN_ERR},
      {"JSHOST_EVALERROR", "{0}", 1, JSEXN_EVALERR},
      {"JSHOST_RANGEERROR", "{0}", 1, JSEXN_RANGEERR},
      {"JSHOST_REFERENCEERROR", "{0}", 1, JSEXN_REFERENCEERR},
      {"JSHOST_SYNTAXERROR", "{0}", 1, JSEXN_SYNTAXERR},
      {"JSHOST_TYPEERROR", "{0}", 1, JSEXN_TYPEERR},
      {"JSHOST_URIERROR", "{0}", 1, JSEXN_URIERR},
  };
  return number < sizeof(kFormats) / sizeof(kFormats[0]) ? &kFormats[number] : &kFormats[0];
}

bool AppendJson(const char16_t* chars, uint32_t length, void* data) {
  static_cast<std::u16string*>(data)->append(chars, length);
  return true;
}

}  // namespace

namespace JsHostJs {

JsHostContext* RecordOfGlobal(JSObject* global) {
  if (!global || JS::GetClass(global) != &kJsHostGlobalClass) return nullptr;
  const JS::Value& slot = JS::GetReservedSlot(global, 0);
  return slot.isUndefined() ? nullptr : static_cast<JsHostContext*>(slot.toPrivate());
}

JsHostContext* RecordOf(const JS::CallArgs& args) {
  return RecordOfGlobal(JS::GetNonCCWObjectGlobal(&args.callee()));
}

bool Throw(JSContext* cx, JSExnType type, const std::string& message) {
  JS_ReportErrorNumberUTF8(cx, ErrorFormat, nullptr, static_cast<unsigned>(type), message.c_str());
  return false;
}

bool ThrowUnbound(JSContext* cx) { return Throw(cx, JSEXN_INTERNALERR, "Unbound host"); }

bool ToInt64(JSContext* cx, JS::HandleValue value, int64_t* out) {
  double number = 0;
  if (!JS::ToNumber(cx, value, &number)) return false;
  if (std::isnan(number)) *out = 0;
  else if (number >= 9223372036854775807.0) *out = INT64_MAX;
  else if (number <= -9223372036854775808.0) *out = INT64_MIN;
  else *out = static_cast<int64_t>(number);  // truncates toward zero
  return true;
}

// Read where the engine keeps the characters (no copy of them first): a Latin-1 string, as every
// ASCII text a script passes is, turns into UTF-8 a byte or two a character; a two-byte one
// through the shared converter. Nothing here can collect garbage while the characters are read.
bool StringToUtf8(JSContext* cx, JSString* string, std::string* out) {
  JS::RootedString rooted(cx, string);
  JSLinearString* linear = JS_EnsureLinearString(cx, rooted);
  if (!linear) return false;
  const size_t length = JS::GetLinearStringLength(linear);
  JS::AutoCheckCannotGC nogc;
  if (!JS::LinearStringHasLatin1Chars(linear)) {
    *out = Utf16ToUtf8(std::u16string_view(JS::GetTwoByteLinearStringChars(nogc, linear), length));
    return true;
  }
  const auto* chars = reinterpret_cast<const char*>(JS::GetLatin1LinearStringChars(nogc, linear));
  const size_t ascii = size_t(Utf8AsciiPrefixLength(std::string_view(chars, length)));
  out->assign(chars, ascii);
  for (size_t i = ascii; i < length; ++i) {
    const auto c = static_cast<unsigned char>(chars[i]);
    if (c < 0x80) {
      out->push_back(char(c));
    } else {
      out->push_back(char(0xC0 | (c >> 6)));
      out->push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

bool ToUtf8(JSContext* cx, JS::HandleValue value, std::string* out) {
  JS::RootedString string(cx, JS::ToString(cx, value));
  if (!string) return false;
  return StringToUtf8(cx, string, out);
}

namespace {

// No byte >= 0x80; eight bytes at a time, as every line a script reads passes here.
bool IsAsciiText(std::string_view text) {
  size_t i = 0;
  uint64_t high = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080ull) == 0;
}

}  // namespace

JSString* NewString(JSContext* cx, std::string_view utf8) {
  // ASCII is the common case (log lines, CSV cells): it becomes a one-byte string as it is.
  if (IsAsciiText(utf8))
    return JS_NewStringCopyN(cx, utf8.data(), utf8.size());
  std::u16string wide = Utf8ToUtf16(utf8);
  return JS_NewUCStringCopyN(cx, wide.data(), wide.size());
}

JSString* NewStringOrEmpty(JSContext* cx, const char* utf8) {
  return NewString(cx, utf8 ? std::string_view(utf8, std::strlen(utf8)) : std::string_view());
}

bool Stringify(JSContext* cx, JS::HandleValue value, std::string* out, bool* produced) {
  std::u16string json;
  JS::RootedValue copy(cx, value);
  if (!JS_Stringify(cx, &copy, nullptr, JS::NullHandleValue, AppendJson, &json)) return false;
  *produced = !json.empty();
  // JS_Stringify writes "null" where JSON.stringify answers undefined: tell the two apart for
  // the values that serialise to nothing.
  if (*produced && json == u"null" && !value.isNull()) {
    if (value.isUndefined() || value.isSymbol()) {
      *produced = false;
    } else if (value.isObject() && JS::IsCallable(&value.toObject())) {
      JS::RootedObject object(cx, &value.toObject());
      JS::RootedValue toJson(cx);
      if (!JS_GetProperty(cx, object, "toJSON", &toJson)) return false;
      if (!toJson.isObject() || !JS::IsCallable(&toJson.toObject())) *produced = false;
    }
  }
  if (!*produced) json.clear();
  *out = Utf16ToUtf8(json);
  return true;
}

bool ParseJson(JSContext* cx, std::string_view utf8, JS::MutableHandleValue out) {
  // ASCII text (most answers) becomes a one-byte string the parser reads as it is, without a
  // UTF-16 copy twice its size.
  if (utf8.size() <= UINT32_MAX && IsAsciiText(utf8)) {
    JS::RootedString text(cx, JS_NewStringCopyN(cx, utf8.data(), utf8.size()));
    if (!text) return false;
    return JS_ParseJSON(cx, text, out);
  }
  std::u16string wide = Utf8ToUtf16(utf8);
  if (wide.size() > UINT32_MAX) return Throw(cx, JSEXN_RANGEERR, "JSON answer too long");
  return JS_ParseJSON(cx, wide.data(), static_cast<uint32_t>(wide.size()), out);
}

bool ExceptionText(JSContext* cx, JS::HandleValue exception, std::string* out) {
  if (exception.isSymbol()) {
    // A symbol has no string conversion; it reads as it prints: "Symbol(description)".
    JS::RootedSymbol symbol(cx, exception.toSymbol());
    std::string description;
    if (JSString* text = JS::GetSymbolDescription(symbol); text && !StringToUtf8(cx, text, &description))
      return false;
    *out = "Symbol(" + description + ")";
    return true;
  }
  if (!ToUtf8(cx, exception, out)) return false;
  return true;
}

bool SwallowException(JSContext* cx) {
  if (!JS_IsExceptionPending(cx)) return false;
  JS_ClearPendingException(cx);
  return true;
}

void CopyToBuffer(char* out, size_t outSize, std::string_view text) {
  if (!out || outSize == 0) return;
  size_t count = text.size() < outSize - 1 ? text.size() : outSize - 1;
  if (count > 0) std::memcpy(out, text.data(), count);
  out[count] = '\0';
}

std::string JsonQuote(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + static_cast<size_t>(Utf8SequenceLength(bytes, static_cast<int64_t>(end),
                                                               static_cast<int64_t>(text.size())));
    if (next > maxBytes) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

std::string FormatMessage(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return std::string();
  if (static_cast<size_t>(length) < sizeof buffer) return std::string(buffer, static_cast<size_t>(length));
  std::string big(static_cast<size_t>(length) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  big.resize(static_cast<size_t>(length));
  return big;
}

JSFunction* DefineFunction(JSContext* cx, JS::HandleObject object, const char* name, JSNative native,
                           unsigned argCount) {
  return JS_DefineFunction(cx, object, name, native, argCount, JSPROP_ENUMERATE);
}

bool DefineApiObject(JSContext* cx, JS::HandleObject global, const char* name, const ApiFunction* functions,
                     size_t count, JS::MutableHandleObject out) {
  out.set(JS_NewPlainObject(cx));
  if (!out) return false;
  for (size_t i = 0; i < count; ++i)
    if (!DefineFunction(cx, out, functions[i].name, functions[i].native, functions[i].argCount)) return false;
  return JS_DefineProperty(cx, global, name, out, JSPROP_ENUMERATE);
}

}  // namespace JsHostJs
