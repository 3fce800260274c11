// zeph-data set-statement and set-company: what the vendor statements print
// besides the invoices. The statement lines are ADS record 1 (LINE1..LINE5,
// 30 characters each), the "Payment From" block an INFO company (by CODE).
//
// Both change one record the way a station does: held (waiting up to the
// storage's hold time for a station that holds it), read again, only the
// fields given changed, written and released; a bad value is refused with the
// field named before anything is written.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "data/records_defs.h"
#include "field_text.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "tool_files.h"

namespace {

int fail(const std::string& message) {
  complain(message);
  return kExitFailed;
}

// The fields set, in the order given: (field index, text).
using Values = std::vector<std::pair<int, std::string>>;

// Checks every value against its field in a scratch buffer; empty, or why not.
std::string checkValues(const rt::FileDef& def, const Values& values) {
  rt::Record scratch(def);
  for (const auto& [field, text] : values) {
    const std::string why = fieldtext::parse(scratch, field, text);
    if (!why.empty()) return def.name + "." + def.fields[static_cast<size_t>(field)].name + ": " + why;
  }
  return {};
}

void setValues(rt::Record& rec, const Values& values) {
  for (const auto& [field, text] : values) fieldtext::parse(rec, field, text);
}

}  // namespace

int cmdSetStatement(const CommandLine& cl) {
  const rt::FileDef& def = data::adsDef();
  Values values;
  for (size_t i = 0; i < 5; ++i)
    values.emplace_back(def.fieldIndex("LINE" + std::to_string(i + 1)), i < cl.args.size() ? cl.args[i] : "");
  std::string why = checkValues(def, values);
  if (!why.empty()) return fail(why);
  ToolFile ads(def);
  why = ads.open(rt::OpenMode::Shared);
  if (!why.empty()) return fail(why);
  rt::RecordFile& f = ads.file();
  f.get(int64_t{1});
  const bool exists = rt::errorCode() == 0;
  if (!exists && rt::errorCode() != rt::RecordNotFound) return fail("cannot read ADS record 1: " + lastError());
  rt::clearError();
  if (exists) {
    f.hold();
    if (rt::errorCode() != 0) return fail("ADS record 1 is held by a station: " + lastError());
    f.get(int64_t{1});
  } else {
    if (f.records() != 0) return fail("ADS has records but no record 1: the statements read record 1 only");
    ads.rec().clear();
  }
  setValues(ads.rec(), values);
  if (exists) f.put();
  else f.add();
  if (rt::errorCode() != 0) return fail("cannot write ADS record 1: " + lastError());
  f.release();
  f.close();
  std::printf("Statement lines (ADS record 1):\n");
  for (const auto& [field, text] : values) std::printf("  |%-30s|\n", text.c_str());
  return kExitOk;
}

int cmdSetCompany(const CommandLine& cl) {
  const rt::FileDef& def = data::infoDef();
  const std::string code = cl.args[0];
  Values values;
  values.emplace_back(def.fieldIndex("CODE"), code);
  for (const char* name : {"title", "name", "address", "address2", "city", "state", "zip", "phone"})
    if (const auto v = cl.option(name)) values.emplace_back(def.fieldIndex(rt::upper(name)), *v);
  std::string why = checkValues(def, values);
  if (!why.empty()) return fail(why);
  if (rt::clip(code).empty()) return fail("INFO.CODE: a company needs a code");
  ToolFile info(def);
  why = info.open(rt::OpenMode::Shared);
  if (!why.empty()) return fail(why);
  rt::RecordFile& f = info.file();
  const int key = 0;   // CODEKEY
  info.rec().clear();
  fieldtext::parse(info.rec(), def.fieldIndex("CODE"), code);
  f.get(key);
  const bool exists = rt::errorCode() == 0;
  if (!exists && rt::errorCode() != rt::RecordNotFound) return fail("cannot read INFO: " + lastError());
  rt::clearError();
  if (exists) {
    f.hold();
    if (rt::errorCode() != 0) return fail("company " + code + " is held by a station: " + lastError());
    f.get(f.pointer());
  } else {
    info.rec().clear();
  }
  setValues(info.rec(), values);
  if (exists) f.put();
  else f.add();
  if (rt::errorCode() != 0) return fail("cannot write INFO: " + lastError());
  f.release();
  f.close();
  std::printf("%s company %s (INFO)\n", exists ? "Changed" : "Added", code.c_str());
  return kExitOk;
}
