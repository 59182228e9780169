// A validating pass over JSON text that builds nothing: it answers whether a text is one JSON
// value as RFC 8259 writes it (strict strings and numbers, at most 128 levels, blanks around),
// where the first error is, how far it read before it knew, and for an array root where each
// element lies. Works on UTF-16 text and on UTF-8 bytes alike: outside strings only ASCII counts;
// inside them the text must be well formed (surrogates paired, UTF-8 sequences complete and
// shortest), and so must a \u escape of a surrogate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "search/inspect/json_document.h"

namespace JsonValidate {

// Where one element of an array root lies in its text (code units of the text).
struct ElementSpan {
  int64_t start = 0;
  int64_t length = 0;
};

template <typename Unit>
class Validator {
 public:
  Validator(const Unit* text, size_t length) : p_(text), n_(length) {}

  // The whole text as one value.
  bool Document() {
    if (!Value(1)) return Fail(at_);
    Blank();
    return at_ == n_ || Fail(at_);  // a value followed by more
  }
  // Where the first error is (0-based, in code units), once Document answered false.
  size_t ErrorAt() const { return error_ < n_ ? error_ : n_; }

  // The whole text as one value whose root is an array of objects; each element's span is
  // recorded. A well-formed text of another shape answers kNotArrayOfObjects.
  enum class ArrayShape { kMalformed, kNotArrayOfObjects, kArrayOfObjects };
  ArrayShape ArrayOfObjects(std::vector<ElementSpan>& spans) {
    Blank();
    if (at_ >= n_ || p_[at_] != '[') return Document() ? ArrayShape::kNotArrayOfObjects : ArrayShape::kMalformed;
    bool allObjects = true;
    ++at_;
    Blank();
    if (at_ < n_ && p_[at_] == ']') {
      ++at_;
    } else {
      for (;;) {
        Blank();
        const size_t start = at_;
        if (at_ < n_ && p_[at_] != '{') allObjects = false;
        if (!Value(2)) return ArrayShape::kMalformed;
        if (allObjects) spans.push_back(ElementSpan{int64_t(start), int64_t(at_ - start)});
        Blank();
        if (at_ < n_ && p_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ >= n_ || p_[at_] != ']') return ArrayShape::kMalformed;
        ++at_;
        break;
      }
    }
    Blank();
    if (at_ != n_) return ArrayShape::kMalformed;
    if (!allObjects) spans.clear();
    return allObjects ? ArrayShape::kArrayOfObjects : ArrayShape::kNotArrayOfObjects;
  }

  // Units read so far (on failure: up to the unit that decided it).
  size_t Read() const { return at_ < n_ ? at_ + 1 : n_; }

 private:
  void Blank() {
    while (at_ < n_ && (p_[at_] == ' ' || p_[at_] == '\t' || p_[at_] == '\n' || p_[at_] == '\r')) ++at_;
  }
  bool Word(const char* w) {
    size_t i = 0;
    for (; w[i]; ++i)
      if (at_ + i >= n_ || p_[at_ + i] != Unit(w[i])) return false;
    at_ += i;
    return true;
  }
  static constexpr size_t kNone = ~size_t(0);
  bool Fail(size_t at) {
    if (error_ == kNone) error_ = at;
    return false;
  }
  static bool Hex(Unit c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
  uint32_t UnitAt(size_t i) const { return static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(p_[i])); }
  // The four hex digits after "\u" at at_ (false when they are not four hex digits).
  bool Escape4(uint32_t* value) {
    if (at_ + 4 > n_) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const Unit h = p_[at_ + size_t(i)];
      if (!Hex(h)) return false;
      v = v * 16 + uint32_t(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    at_ += 4;
    *value = v;
    return true;
  }
  // One character of string content that is not ASCII, starting at at_ - 1: a UTF-16 surrogate
  // pair, or a complete shortest UTF-8 sequence of a scalar value.
  bool WideCharacter(uint32_t c) {
    if constexpr (sizeof(Unit) == 2) {
      if (c >= 0xDC00 && c <= 0xDFFF) return false;
      if (c < 0xD800 || c > 0xDBFF) return true;
      if (at_ >= n_ || UnitAt(at_) < 0xDC00 || UnitAt(at_) > 0xDFFF) return false;
      ++at_;
      return true;
    } else {
      int more = 0;
      uint32_t low = 0x80, high = 0xBF;  // the range of the first continuation byte
      if (c >= 0xC2 && c <= 0xDF) more = 1;
      else if (c == 0xE0) more = 2, low = 0xA0;
      else if (c == 0xED) more = 2, high = 0x9F;  // no surrogates
      else if (c >= 0xE1 && c <= 0xEF) more = 2;
      else if (c == 0xF0) more = 3, low = 0x90;
      else if (c >= 0xF1 && c <= 0xF3) more = 3;
      else if (c == 0xF4) more = 3, high = 0x8F;
      else return false;
      for (int i = 0; i < more; ++i, low = 0x80, high = 0xBF) {
        if (at_ >= n_ || UnitAt(at_) < low || UnitAt(at_) > high) return false;
        ++at_;
      }
      return true;
    }
  }
  bool String() {
    ++at_;  // the opening quote
    while (at_ < n_) {
      const size_t from = at_;
      const uint32_t c = UnitAt(at_++);
      if (c == '"') return true;
      if (c < 0x20) return Fail(from);  // a raw control character
      if (c >= 0x80) {
        if (!WideCharacter(c)) return Fail(from);
        continue;
      }
      if (c != '\\') continue;
      if (at_ >= n_) return Fail(from);
      const Unit e = p_[at_++];
      switch (e) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
        case 'u': {
          uint32_t v = 0;
          if (!Escape4(&v)) return Fail(from);
          if (v >= 0xDC00 && v <= 0xDFFF) return Fail(from);  // a low surrogate alone
          if (v >= 0xD800 && v <= 0xDBFF) {
            uint32_t low = 0;
            if (at_ + 2 > n_ || p_[at_] != '\\' || p_[at_ + 1] != 'u') return Fail(from);
            at_ += 2;
            if (!Escape4(&low) || low < 0xDC00 || low > 0xDFFF) return Fail(from);
          }
          break;
        }
        default: return Fail(from);
      }
    }
    return Fail(at_);  // the text ended inside the string
  }
  bool Digits() {
    const size_t from = at_;
    while (at_ < n_ && p_[at_] >= '0' && p_[at_] <= '9') ++at_;
    return at_ > from;
  }
  bool Number() {
    const size_t from = at_;
    if (at_ < n_ && p_[at_] == '-') ++at_;
    if (at_ < n_ && p_[at_] == '0') {
      ++at_;
      if (at_ < n_ && p_[at_] >= '0' && p_[at_] <= '9') return Fail(from);  // a leading zero
    } else if (!Digits()) {
      return Fail(from);
    }
    if (at_ < n_ && p_[at_] == '.') {
      ++at_;
      if (!Digits()) return Fail(from);
    }
    if (at_ < n_ && (p_[at_] == 'e' || p_[at_] == 'E')) {
      ++at_;
      if (at_ < n_ && (p_[at_] == '+' || p_[at_] == '-')) ++at_;
      if (!Digits()) return Fail(from);
    }
    return true;
  }
  bool Value(int depth) {
    if (depth > kJsonDocumentMaxDepth) return Fail(at_);
    Blank();
    if (at_ >= n_) return Fail(at_);
    const Unit c = p_[at_];
    if (c == '{') {
      ++at_;
      Blank();
      if (at_ < n_ && p_[at_] == '}') return ++at_, true;
      for (;;) {
        Blank();
        if (at_ >= n_ || p_[at_] != '"') return Fail(at_);
        if (!String()) return false;
        Blank();
        if (at_ >= n_ || p_[at_] != ':') return Fail(at_);
        ++at_;
        if (!Value(depth + 1)) return false;
        Blank();
        if (at_ < n_ && p_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ >= n_ || p_[at_] != '}') return Fail(at_);
        return ++at_, true;
      }
    }
    if (c == '[') {
      ++at_;
      Blank();
      if (at_ < n_ && p_[at_] == ']') return ++at_, true;
      for (;;) {
        if (!Value(depth + 1)) return false;
        Blank();
        if (at_ < n_ && p_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ >= n_ || p_[at_] != ']') return Fail(at_);
        return ++at_, true;
      }
    }
    if (c == '"') return String();
    if (Word("true") || Word("false") || Word("null")) return true;
    return Number();
  }

  const Unit* p_;
  size_t n_;
  size_t at_ = 0;
  size_t error_ = kNone;
};

}  // namespace JsonValidate
