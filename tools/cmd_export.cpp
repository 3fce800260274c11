// zeph-data export FILE [--key KEY] [--output CSV]: every record as CSV.
#include <cctype>
#include <cstdio>

#include "commands.h"
#include "csv.h"
#include "data/records_defs.h"
#include "field_text.h"
#include "runtime/errors.h"
#include "tool_files.h"

namespace {

// Builds the key list for the message about an unknown --key, such as "CODE, NAME", or "none" for
// a file without keys.
std::string keyNames(const rt::FileDef& def) {
  std::string s;
  for (const rt::KeyDef& k : def.keys) s += (s.empty() ? "" : ", ") + k.name;
  return s.empty() ? "none" : s;
}

}  // namespace

// Checks the file name, the key and the output name, then opens the data file, and only after that
// the output: mode "w" empties an existing file, so a command refused earlier leaves it as it was.
int cmdExport(const CommandLine& cl) {
  const rt::FileDef* def = data::findFileDef(cl.args[0]);
  if (!def) {
    complain("no data file is called \"" + cl.args[0] + "\"");
    return kExitFailed;
  }
  int key = rt::kRecordOrder;
  if (auto k = cl.option("key")) {
    key = def->keyIndex(*k);
    if (key < 0) {
      complain(def->name + " has no key \"" + *k + "\" (its keys: " + keyNames(*def) + ")");
      return kExitFailed;
    }
  }
  auto outName = cl.option("output");
  // Data files end in .DAT: writing CSV over one would destroy it (the program
  // refuses such names for disk reports for the same reason).
  if (outName && outName->size() >= 4) {
    // Compared in upper case, so orders.dat is refused like ORDERS.DAT. A name shorter than four
    // characters cannot end in .DAT and skips the test.
    std::string tail = outName->substr(outName->size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (tail == ".DAT") {
      complain("--output " + *outName + ": a name ending in .DAT is a data file's; choose another");
      return kExitFailed;
    }
  }
  ToolFile f(*def);
  std::string error = f.open(rt::OpenMode::Shared);
  if (!error.empty()) {
    complain(error);
    return kExitFailed;
  }
  std::FILE* out = stdout;
  if (outName && *outName != "-") {
    out = std::fopen(outName->c_str(), "w");
    if (!out) {
      complain("cannot write " + *outName);
      return kExitFailed;
    }
  }
  std::vector<int> columns;
  // row[c] belongs to columns[c]. The row carries the header first and is then overwritten for
  // each record, so the values stay in the header's order. Groups are left out because the fields
  // inside them have columns of their own.
  std::vector<std::string> row;
  for (size_t i = 0; i < def->fields.size(); ++i)
    if (def->fields[i].type != rt::FieldType::Group) {
      columns.push_back(static_cast<int>(i));
      row.push_back(def->fields[i].name);
    }
  csv::writeRecord(out, row);
  rt::RecordFile& file = f.file();
  file.set(key);
  int64_t count = 0, secretsLeftOut = 0;
  for (;;) {
    file.next();
    // The end of the records also sets an error code, so it is tested before the general check.
    if (rt::errorCode() == rt::RecordNotAvailable) break;
    if (rt::errorCode() != 0) {
      complain("reading " + def->name + " after " + std::to_string(count) + " records: " +
               lastError());
      if (out != stdout) std::fclose(out);
      return kExitFailed;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      // A secret is never written out, even where another program left one in the clear.
      const bool secret = def->fields[columns[c]].role == rt::FieldRole::Secret;
      // Counts values, not records: a record with two filled secret fields adds 2.
      if (secret && !f.rec().isBlank(columns[c])) ++secretsLeftOut;
      row[c] = secret ? std::string() : fieldtext::format(f.rec(), columns[c]);
    }
    csv::writeRecord(out, row);
    ++count;
  }
  // Flushing brings out errors still waiting in the buffer, such as a full disk. Below, fclose
  // stands left of &&, so the file is closed even when written is already false.
  bool written = std::fflush(out) == 0 && !std::ferror(out);
  if (out != stdout) written = std::fclose(out) == 0 && written;
  if (!written) {
    complain("could not write the CSV");
    return kExitFailed;
  }
  std::string order = key == rt::kRecordOrder ? "record order" : def->keys[key].name + " order";
  std::string what = "Exported " + std::to_string(count) + (count == 1 ? " record of " : " records of ") + def->name + " in " +
                     order +
                     (secretsLeftOut ? "; " + std::to_string(secretsLeftOut) +
                                           " clear password" + (secretsLeftOut == 1 ? "" : "s") +
                                           " left out (zeph-data check names them)"
                                     : std::string()) +
                     "\n";
  // The summary must not mix with CSV written to stdout.
  std::fputs(what.c_str(), out == stdout ? stderr : stdout);
  return kExitOk;
}
