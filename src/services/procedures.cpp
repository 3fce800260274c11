/*
 * Finds procedures by name, looking first in a map of overrides and then in the table in force.
 * Both are function-local statics, so they exist from their first use.
 */
#include "services/procedures.h"

#include <map>

namespace zeph {
namespace {

std::map<std::string, Procedure, std::less<>>& overrides() {
  static std::map<std::string, Procedure, std::less<>> table;
  return table;
}

std::span<const NamedProcedure>& inForce() {
  static std::span<const NamedProcedure> table;
  return table;
}

}  // namespace

void setProcedureTable(std::span<const NamedProcedure> table) { inForce() = table; }

Procedure findProcedure(std::string_view name) {
  if (auto it = overrides().find(name); it != overrides().end()) return it->second;
  // The first row wins if a name occurs twice, and an empty name matches no row.
  for (const NamedProcedure& p : inForce())
    if (!name.empty() && p.name == name) return p.proc;
  return nullptr;
}

void overrideProcedure(std::string_view name, Procedure proc) {
  if (proc)
    overrides().insert_or_assign(std::string(name), proc);
  else if (auto it = overrides().find(name); it != overrides().end())
    overrides().erase(it);
}

}  // namespace zeph
