// Ownership of compiled expressions.
#include "dbbuilder/data/expr/expr_tree.h"

namespace Dbb {

ExprNode* ExprNewNode(Expression* expr, int64_t kind) {
  expr->nodes.push_back(std::make_unique<ExprNode>());
  ExprNode* node = expr->nodes.back().get();
  node->kind = kind;
  return node;
}

void ExprSetError(Expression* expr, std::u16string_view message, int64_t position) {
  if (!expr || expr->ok == 0) return;
  expr->ok = 0;
  expr->error = std::u16string(message);
  expr->errorPos = position;
}

int64_t ExprIsOk(const Expression* expr) { return expr ? expr->ok : 0; }

// Nodes are freed from the owning list, never by walking the tree, so a tree of any shape is
// released without recursion.
void ExprFree(Expression* expr) { delete expr; }

}  // namespace Dbb
