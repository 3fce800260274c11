#include "frame/procedures.h"

#include <map>

namespace zeph {
namespace {

std::map<std::string, Procedure, std::less<>>& overrides() {
  static std::map<std::string, Procedure, std::less<>> table;
  return table;
}

}  // namespace

Procedure findProcedure(std::string_view name) {
  if (auto it = overrides().find(name); it != overrides().end()) return it->second;
  for (const NamedProcedure& p : procedureTable())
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
