// Values of the expression language.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

enum ExprValueKind : int64_t {
  Value_Null = 0,
  Value_Integer = 1,
  Value_Real = 2,
  Value_Text = 3,
  Value_Boolean = 4,
  Value_Error = 5,
};

struct ExprValue {
  int64_t kind = Value_Null;
  int64_t intValue = 0;   // the integer; 1/0 for a boolean; a computed real truncated toward zero
  double realValue = 0;   // the real; 1.0/0.0 for a boolean; a computed integer as a double
  std::u16string text;    // a text; "1"/"0" for a boolean; the raw cell text of a field value
  std::u16string errorMessage;
  int64_t isError = 0;
};

// "NULL", decimal, the text form of a real, the text, "1"/"0", or "ERROR: " + message.
std::u16string ExprValueToText(const ExprValue* value);

// The text form an operator uses: integers in decimal, reals with up to ten decimals and no
// trailing zeros, texts as they are, booleans "1"/"0"; empty for null.
std::u16string ExprTextForm(const ExprValue& value);

}  // namespace Dbb
