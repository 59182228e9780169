// Text helpers of the script tests: cases are written in UTF-8, the code works in UTF-16.
#pragma once

#include <string>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/scripts/action_compiler.h"

namespace ScriptTest {

inline std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }
inline std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

struct Compiled {
  int result = 0;
  std::string out;
  std::string error;
  int node = -7;
};

inline Compiled Compile(const std::string& tree, int debug = 0) {
  Compiled c;
  std::u16string out, error;
  c.result = Dbb::DBB_CompileActionTreeToJS(U16(tree), &out, &error, debug, &c.node);
  c.out = U8(out);
  c.error = U8(error);
  return c;
}

}  // namespace ScriptTest
