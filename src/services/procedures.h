// Procedures called by name: the menus look up the procedure behind a choice
// here, so a subsystem joins the program by adding one row to the table in
// procedure_table.cpp (its header and its name) without touching the menu.
// A name with no row is a procedure this build does not have yet; the caller
// says so to the user instead of failing.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace zeph {

using Procedure = void (*)();

struct NamedProcedure {
  std::string_view name;   // as the procedures call it: "VENDOR", "REPORTX"
  Procedure proc;
};

// Every procedure the menus may call (procedure_table.cpp).
std::span<const NamedProcedure> procedureTable();

// The procedure of that name (upper case, as written), or nullptr when this build has none.
Procedure findProcedure(std::string_view name);

// Puts `proc` in place of the table's procedure of that name until it is set
// back with nullptr (tests run a menu over procedures of their own this way).
void overrideProcedure(std::string_view name, Procedure proc);

}  // namespace zeph
