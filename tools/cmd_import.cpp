// zeph-data import FILE CSV: adds the CSV's records to FILE, all or nothing.
#include <cctype>
#include <cstdio>

#include "commands.h"
#include "csv.h"
#include "data/records_defs.h"
#include "field_text.h"
#include "progress.h"
#include "transaction.h"
#include "runtime/errors.h"
#include "tool_files.h"

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string fieldNames(const rt::FileDef& def) {
  std::string s;
  for (const rt::FieldDef& f : def.fields)
    if (f.type != rt::FieldType::Group) s += (s.empty() ? "" : " ") + f.name;
  return s;
}

// Maps the header's names (any case, with or without "PREFIX:") to field indexes.
bool readHeader(const rt::FileDef& def, const std::vector<std::string>& names,
                std::vector<int>& columns, std::string& error) {
  std::vector<bool> seen(def.fields.size());
  for (const std::string& raw : names) {
    // Field names hold no blanks: "CODE, NAME" names CODE and NAME.
    const size_t from = raw.find_first_not_of(' ');
    std::string name = from == std::string::npos ? "" : upper(raw.substr(from, raw.find_last_not_of(' ') - from + 1));
    std::string prefix = upper(def.prefix) + ":";
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    int f = def.fieldIndex(name);
    if (f < 0) {
      error = "line 1: " + def.name + " has no field \"" + raw + "\" (its fields: " +
              fieldNames(def) + ")";
      return false;
    }
    if (def.fields[f].type == rt::FieldType::Group) {
      error = "line 1, field " + def.fields[f].name +
              ": a group of other fields; name the fields inside it instead";
      return false;
    }
    if (seen[f]) {
      error = "line 1: the field " + def.fields[f].name + " is named twice";
      return false;
    }
    seen[f] = true;
    columns.push_back(f);
  }
  if (columns.empty()) error = "line 1: the header row names no fields";
  return !columns.empty();
}

// After ADD refused a duplicate: names the unique key and its first field.
std::string duplicateMessage(ToolFile& f, long line) {
  const rt::FileDef& def = f.def();
  f.file().forgetCurrent();   // the duplicate test leaves out the current record
  for (size_t k = 0; k < def.keys.size(); ++k) {
    const rt::KeyDef& key = def.keys[k];
    if (!key.unique || !f.file().duplicate(static_cast<int>(k))) continue;
    std::string fields, values;
    for (int c : key.fields) {
      fields += (fields.empty() ? "" : ", ") + def.fields[c].name;
      values += (values.empty() ? "" : ", ") + fieldtext::format(f.rec(), c);
    }
    return "line " + std::to_string(line) + ", field " + fields + ": \"" + values +
           "\" is already in " + def.name + " (key " + key.name + " is unique)";
  }
  return "line " + std::to_string(line) + ": the record duplicates a unique key";
}

}  // namespace

int cmdImport(const CommandLine& cl) {
  const rt::FileDef* def = data::findFileDef(cl.args[0]);
  if (!def) {
    complain("no data file is called \"" + cl.args[0] + "\"");
    return kExitFailed;
  }
  const std::string& csvName = cl.args[1];
  std::FILE* in = csvName == "-" ? stdin : std::fopen(csvName.c_str(), "rb");
  if (!in) {
    complain("cannot read " + csvName);
    return kExitFailed;
  }
  auto closeInput = [&] {
    if (in != stdin) std::fclose(in);
  };
  std::string source = csvName == "-" ? "stdin" : csvName;
  auto fail = [&](const std::string& message) {
    complain(source + ": " + message + "; " + def->name + " is unchanged");
    closeInput();
    return kExitFailed;
  };

  csv::Reader reader(in);
  std::vector<std::string> row;
  if (!reader.next(row)) return fail(reader.error().empty() ? "no header row" : reader.error());
  std::vector<int> columns;
  std::string error;
  if (!readHeader(*def, row, columns, error)) return fail(error);

  ToolFile f(*def);
  bool created = false;
  if ((def->base == rt::FileBase::CurrentDir || data::isLogonFile(*def)) && !dataFileExists(*def)) {
    error = f.create();   // files that zeph-data init does not make
    created = true;
  } else {
    error = f.open(rt::OpenMode::Exclusive);
  }
  if (!error.empty()) return fail(error);

  Transaction load(f.file());
  if (rt::errorCode() != 0) return fail("cannot start the import: " + lastError());
  Progress progress;
  int64_t added = 0;
  while (reader.next(row)) {
    long line = reader.recordLine();
    if (row.empty()) continue;   // an empty line
    if (row.size() != columns.size())
      return fail("line " + std::to_string(line) + " has " + std::to_string(row.size()) +
                  " fields; the header names " + std::to_string(columns.size()));
    f.rec().clear();
    for (size_t c = 0; c < columns.size(); ++c) {
      std::string why = def->fields[columns[c]].role == rt::FieldRole::Secret && !row[c].empty()
                            ? "a password is never kept in the clear; set it with zeph-data user passwd"
                            : fieldtext::parse(f.rec(), columns[c], row[c]);
      if (!why.empty())
        return fail("line " + std::to_string(line) + ", field " + def->fields[columns[c]].name +
                    ": " + why);
    }
    f.file().add();
    if (rt::errorCode() == rt::DuplicateKey) return fail(duplicateMessage(f, line));
    if (rt::errorCode() != 0)
      return fail("line " + std::to_string(line) + ": cannot add the record: " + lastError());
    ++added;
    progress.update("Importing into " + def->name, added);
  }
  if (!reader.error().empty()) return fail(reader.error());
  load.commit();
  if (rt::errorCode() != 0) return fail("cannot finish the import: " + lastError());
  progress.finish();
  closeInput();
  std::printf("Imported %lld record%s into %s (%s)%s\n", static_cast<long long>(added),
              added == 1 ? "" : "s",
              def->name.c_str(), shownPath(*def).c_str(), created ? ", created it" : "");
  return kExitOk;
}
