// Which patterns the JIT must not run.
//
// PCRE2's JIT does not charge backtracking into a quantified assertion against the match limit:
// "\d+" followed by a few hundred "(?=px)+" runs for hours on a short line and never reports the
// limit, where the interpreter stops with "match limit exceeded". Such patterns are therefore
// matched by the interpreter, so that every match ends under its limit.
#pragma once

#include <string_view>

// True when a lookahead or lookbehind assertion, or a group holding one, is followed by a
// quantifier. Escapes, \Q…\E, character classes and comments are skipped; a pattern that does
// not parse is answered as it reads (the compiler reports its errors).
bool QuantifiesAnAssertion(std::u16string_view pattern);
