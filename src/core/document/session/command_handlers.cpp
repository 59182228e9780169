// The command handler table; see command_handlers.h.
#include "core/document/session/command_handlers.h"

#include <vector>

namespace {

// Indexed by command id; ids are small and dense, so a lookup is one bounds check.
std::vector<CommandHandler>& Table() {
  static std::vector<CommandHandler> table;
  return table;
}

}  // namespace

void RegisterCommandHandler(int id, CommandHandler handler) {
  if (id < 1 || id > 65535) return;
  std::vector<CommandHandler>& table = Table();
  if (size_t(id) >= table.size()) table.resize(size_t(id) + 1);
  table[size_t(id)] = std::move(handler);
}

void RegisterCommandHandlers(int first, int last, const CommandHandler& handler) {
  for (int id = first; id <= last; ++id) RegisterCommandHandler(id, handler);
}

const CommandHandler* FindCommandHandler(int id) {
  const std::vector<CommandHandler>& table = Table();
  if (id < 1 || size_t(id) >= table.size() || !table[size_t(id)].run) return nullptr;
  return &table[size_t(id)];
}

void ClearCommandHandlers() { Table().clear(); }
