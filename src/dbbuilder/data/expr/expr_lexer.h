// The tokenizer of the expression language.
#pragma once

#include "dbbuilder/data/expr/expr_tree.h"

namespace Dbb {

// Starts a lexer on text (not trimmed); the first token is not read yet.
void ExprLexerStart(ExprLexer& lexer, std::u16string_view text);

// Reads the next token into lexer.token. Blanks (space, tab, CR, LF), "--" line comments and
// "/* */" block comments are skipped. Errors come back as a Tok_Error token whose text is the
// whole message; the lexer records nothing in an Expression.
void ExprNextToken(ExprLexer& lexer);

}  // namespace Dbb
