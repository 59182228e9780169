// The action-tree compiler: one pass over the nodes of an action tree, JavaScript statements out.
//
// The output is a plain sequence of statements for a DB Builder script context (the caller wraps
// it in a function and runs it); every line ends with LF. The compiler accepts more than the
// builder writes: several type texts per kind (trimmed, compared without case), alternative
// member names (compared exactly), a single object in place of the array, and members of other
// JSON types. It checks the block structure as it goes; the first fault stops it with a message
// and the 0-based position of the node.
//
// What reaches the output: texts that the tree holds as data (fields, messages, paths, names of
// scripts) only as escaped string literals; variable names only when they are plain identifiers;
// conditions, expressions, parameters, results and run_javascript code as the JavaScript they are
// meant to be. Nodes that match no kind compile to a throw statement, not to a failure.
#pragma once

#include <string>
#include <string_view>

namespace Dbb {

// 1 with the statements in *out; 0 with *out empty, the failure text in *error and, for block
// faults, the node's position in *errorNode (-1 for other faults). Both slots may be null.
// `debug` non-zero adds a dbb_debug.step call for every node.
int DBB_CompileActionTreeToJS(std::u16string_view tree, std::u16string* out, std::u16string* error, int debug,
                              int* errorNode);
// Compiles without debug lines into a scratch output and answers the compiler's result.
int DBB_ValidateActionTree(std::u16string_view tree, std::u16string* error, int* errorNode);

}  // namespace Dbb
