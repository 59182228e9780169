// A validating pass over JSON text that builds nothing: it answers whether a text is one JSON
// value under the same rules as ParseJsonDocument (strict strings and numbers, at most 128
// levels, blanks around), how far it read before it knew, and for an array root where each
// element lies. Works on UTF-16 text and on UTF-8 bytes alike (bytes of 0x80 and up are string
// content; they never decide the syntax).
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
    if (!Value(1)) return false;
    Blank();
    return at_ == n_;
  }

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
  static bool Hex(Unit c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
  bool String() {
    ++at_;  // the opening quote
    while (at_ < n_) {
      const auto c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(p_[at_++]));
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at_ >= n_) return false;
      const Unit e = p_[at_++];
      switch (e) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
        case 'u':
          if (at_ + 4 > n_) return false;
          for (int i = 0; i < 4; ++i)
            if (!Hex(p_[at_ + size_t(i)])) return false;
          at_ += 4;
          break;
        default: return false;
      }
    }
    return false;
  }
  bool Digits() {
    const size_t from = at_;
    while (at_ < n_ && p_[at_] >= '0' && p_[at_] <= '9') ++at_;
    return at_ > from;
  }
  bool Number() {
    if (at_ < n_ && p_[at_] == '-') ++at_;
    if (!Digits()) return false;
    if (at_ < n_ && p_[at_] == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (at_ < n_ && (p_[at_] == 'e' || p_[at_] == 'E')) {
      ++at_;
      if (at_ < n_ && (p_[at_] == '+' || p_[at_] == '-')) ++at_;
      if (!Digits()) return false;
    }
    return true;
  }
  bool Value(int depth) {
    if (depth > kJsonDocumentMaxDepth) return false;
    Blank();
    if (at_ >= n_) return false;
    const Unit c = p_[at_];
    if (c == '{') {
      ++at_;
      Blank();
      if (at_ < n_ && p_[at_] == '}') return ++at_, true;
      for (;;) {
        Blank();
        if (at_ >= n_ || p_[at_] != '"' || !String()) return false;
        Blank();
        if (at_ >= n_ || p_[at_++] != ':') return false;
        if (!Value(depth + 1)) return false;
        Blank();
        if (at_ < n_ && p_[at_] == ',') {
          ++at_;
          continue;
        }
        return at_ < n_ && p_[at_++] == '}';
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
        return at_ < n_ && p_[at_++] == ']';
      }
    }
    if (c == '"') return String();
    if (Word("true") || Word("false") || Word("null")) return true;
    return Number();
  }

  const Unit* p_;
  size_t n_;
  size_t at_ = 0;
};

}  // namespace JsonValidate
