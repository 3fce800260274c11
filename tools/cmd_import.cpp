// zeph-data import FILE CSV: adds the CSV's records to FILE, all or nothing.
//
// The whole import is one batch of the file. It starts by adding records one by
// one with every key kept up to date, which is fastest while the file holds many
// more records than the import has added. Once the import has added more records
// than the file held (and enough to matter), it sets the keys aside for the rest
// of the batch and builds them from the records at the end, as a bulk load does:
// a unique key broken meanwhile is found then, and reported with the CSV line of
// the first record that broke it. Whatever fails, the batch is rolled back, so
// the file is as it was, keys included; a file the import created is removed.
//
// When it refuses a line, the import names the first line that is wrong: a check
// that waits for the end (a broken unique key while the keys are aside, a
// duplicate vendor invoice) is also made on the lines before a line refused for
// another reason.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "commands.h"
#include "csv.h"
#include "data/records_defs.h"
#include "field_text.h"
#include "progress.h"
#include "transaction.h"
#include "runtime/errors.h"
#include "tool_files.h"

namespace {

// Keys are set aside once the import has added this many records, and more than
// the file held when it began.
constexpr int64_t kBulkAfter = 1000;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lineText(long line) { return "line " + std::to_string(line); }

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
      error = "line 1: " + def.name + " has no field " + fieldtext::quoted(raw) + " (its fields: " +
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

// The CSV line of every record the import added, by record number. Record
// numbers come in runs of consecutive numbers (in practice a single run).
class RecordLines {
 public:
  void add(int64_t record, long line) {
    if (runs_.empty() || record != runs_.back().first + static_cast<int64_t>(lines_.size() - runs_.back().at))
      runs_.push_back({record, lines_.size()});
    lines_.push_back(line);
  }
  // 0 when the record is not one the import added.
  long lineOf(int64_t record) const {
    for (size_t r = 0; r < runs_.size(); ++r) {
      const size_t end = r + 1 < runs_.size() ? runs_[r + 1].at : lines_.size();
      if (record >= runs_[r].first && record < runs_[r].first + static_cast<int64_t>(end - runs_[r].at))
        return lines_[runs_[r].at + static_cast<size_t>(record - runs_[r].first)];
    }
    return 0;
  }
  int64_t lowest() const {
    int64_t low = 0;
    for (const Run& r : runs_) low = low == 0 ? r.first : std::min(low, r.first);
    return low;
  }
  bool empty() const { return lines_.empty(); }

 private:
  struct Run {
    int64_t first;
    size_t at;   // index in lines_ of its first record
  };
  std::vector<Run> runs_;
  std::vector<long> lines_;
};

// A problem found on a line: the earliest line wins.
struct Problem {
  long line = 0;   // 0: none
  std::string message;
  void keepEarlier(long l, const std::string& m) {
    if (l > 0 && (line == 0 || l < line)) line = l, message = m;
  }
};

class Import {
 public:
  Import(const rt::FileDef& def, bool allowDuplicateInvoices)
      : file_(def), checkInvoices_(!allowDuplicateInvoices && def.name == "ORDERAP") {}

  ToolFile& file() { return file_; }
  const rt::FileDef& def() { return file_.def(); }

  std::string start() {
    held_ = file_.file().records();
    if (rt::errorCode() != 0) return "cannot count the records of " + def().name + ": " + lastError();
    batch_ = std::make_unique<Transaction>(file_.file());
    if (rt::errorCode() != 0) return "cannot start the import: " + lastError();
    return {};
  }

  // Adds the record in the buffer, read from `line`; empty, or why the line is refused.
  std::string add(long line) {
    file_.file().add();
    if (rt::errorCode() == rt::DuplicateKey) return refuse(line, uniqueMessageByTest(line));
    if (rt::errorCode() != 0) return refuse(line, lineText(line) + ": cannot add the record: " + lastError());
    lines_.add(file_.file().pointer(), line);
    ++added_;
    if (!keysAside_ && added_ >= kBulkAfter && added_ > held_) {
      file_.file().setKeysAside();
      if (rt::errorCode() != 0) return "cannot set the keys aside for the import: " + lastError();
      keysAside_ = true;
    }
    return {};
  }

  // The message for a line refused for its own content, or for an earlier line
  // found wrong by the checks that wait for the end.
  std::string refuse(long line, const std::string& message) {
    Problem p = pending();
    p.keepEarlier(line, message);
    return p.message;
  }

  // Builds the keys and makes the checks that wait for the end; empty when the
  // records may be kept.
  std::string finish() {
    Problem p = pending();
    if (p.line > 0) return p.message;
    if (!pendingError_.empty()) return pendingError_;
    batch_->commit();
    if (rt::errorCode() != 0) return "cannot finish the import: " + lastError();
    return {};
  }

  int64_t added() const { return added_; }

  // Rolls back whatever was added and closes the file.
  void abandon() {
    batch_.reset();
    file_.file().close();
  }

 private:
  // What the checks that wait for the end find on the records added so far.
  Problem pending() {
    Problem p;
    if (keysAside_) {
      rt::RecordFile::Repeat broken;
      file_.file().restoreKeys(&broken);
      keysAside_ = false;
      if (rt::errorCode() == rt::DuplicateKey && broken.record > 0)
        p.keepEarlier(lines_.lineOf(broken.record),
                      uniqueMessage(broken.key, broken.record, lines_.lineOf(broken.record)));
      else if (rt::errorCode() != 0)
        pendingError_ = "cannot build the keys of " + def().name + ": " + lastError();
    }
    if (checkInvoices_ && pendingError_.empty()) duplicateInvoice(p);
    return p;
  }

  // After ADD refused a duplicate: the unique key the buffer's record repeats.
  std::string uniqueMessageByTest(long line) {
    file_.file().forgetCurrent();   // the duplicate test leaves out the current record
    for (size_t k = 0; k < def().keys.size(); ++k)
      if (def().keys[k].unique && file_.file().duplicate(static_cast<int>(k)))
        return keyMessage(static_cast<int>(k), line);
    return lineText(line) + ": the record duplicates a unique key";
  }

  // Record `record` (read into the buffer) repeats key `key`.
  std::string uniqueMessage(int key, int64_t record, long line) {
    file_.file().get(record);
    if (rt::errorCode() != 0) return lineText(line) + ": the record duplicates a unique key";
    return keyMessage(key, line);
  }

  std::string keyMessage(int key, long line) {
    const rt::KeyDef& k = def().keys[static_cast<size_t>(key)];
    std::string fields, values;
    for (int c : k.fields) {
      fields += (fields.empty() ? "" : ", ") + def().fields[c].name;
      values += (values.empty() ? "" : ", ") + fieldtext::format(file_.rec(), c);
    }
    return lineText(line) + ", field " + fields + ": " + fieldtext::quoted(values) + " is already in " +
           def().name + " (key " + k.name + " is unique)";
  }

  // An added invoice whose vendor and vendor invoice number another invoice has.
  void duplicateInvoice(Problem& p) {
    if (lines_.empty()) return;
    const int invoice = def().keyIndex("INVOICE"), vendor = def().fieldIndex("CUS_CODE");
    const int order = def().fieldIndex("ORDER"), number = def().fieldIndex("INVOICENUM");
    for (int64_t from = lines_.lowest();;) {
      rt::RecordFile::Repeat r = file_.file().firstRepeat(invoice, {vendor}, from);
      if (rt::errorCode() != 0) {
        pendingError_ = "cannot look for duplicate invoices: " + lastError();
        return;
      }
      if (r.record == 0) return;
      const long line = lines_.lineOf(r.record);
      if (line == 0) {   // two stored invoices: not this import's
        from = r.record + 1;
        continue;
      }
      file_.file().get(r.earlier);
      const std::string first = fieldtext::format(file_.rec(), order);
      const long firstLine = lines_.lineOf(r.earlier);
      file_.file().get(r.record);
      const std::string where =
          firstLine > 0 ? "is also on " + lineText(firstLine) + " (order " + first + ")"
                        : "is already on file (order " + first + ")";
      p.keepEarlier(line, lineText(line) + ", fields CUS_CODE, INVOICENUM: vendor " +
                              fieldtext::quoted(fieldtext::format(file_.rec(), vendor)) + " invoice " +
                              fieldtext::format(file_.rec(), number) + " " + where + "; this is order " +
                              fieldtext::format(file_.rec(), order) +
                              " (--allow-duplicate-invoices imports such invoices)");
      return;
    }
  }

  ToolFile file_;
  bool checkInvoices_;
  std::unique_ptr<Transaction> batch_;
  RecordLines lines_;
  int64_t held_ = 0, added_ = 0;
  bool keysAside_ = false;
  std::string pendingError_;
};

// The files SQLite keeps beside a database, and the lock file.
// Removes a file the import created, and its directory when the import made
// that too (MENU/ for a logon file) and nothing else is in it.
void removeDataFile(const rt::FileDef& def, bool directoryCreated) {
  std::error_code ec;
  const std::string path = rt::resolvePath(def);
  for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lck"})
    std::filesystem::remove(path + suffix, ec);
  if (directoryCreated) std::filesystem::remove(std::filesystem::path(path).parent_path(), ec);
}

}  // namespace

int cmdImport(const CommandLine& cl) {
  const rt::FileDef* def = data::findFileDef(cl.args[0]);
  if (!def) {
    complain("no data file is called " + fieldtext::quoted(cl.args[0]));
    return kExitFailed;
  }
  const std::string& csvName = cl.args[1];
  std::FILE* in = csvName == "-" ? stdin : std::fopen(csvName.c_str(), "rb");
  if (!in) {
    complain("cannot read " + csvName);
    return kExitFailed;
  }
  std::string source = csvName == "-" ? "stdin" : csvName;
  Import import(*def, cl.option("allow-duplicate-invoices").has_value());
  bool created = false, directoryCreated = false;
  auto fail = [&](const std::string& message) {
    complain(source + ": " + message + "; " + def->name + (created ? " was not created" : " is unchanged"));
    import.abandon();
    if (created) removeDataFile(*def, directoryCreated);
    if (in != stdin) std::fclose(in);
    return kExitFailed;
  };

  csv::Reader reader(in);
  std::vector<std::string> row;
  if (!reader.next(row)) return fail(reader.error().empty() ? "no header row" : reader.error());
  std::vector<int> columns;
  std::string error;
  if (!readHeader(*def, row, columns, error)) return fail(error);

  if ((def->base == rt::FileBase::CurrentDir || data::isLogonFile(*def)) && !dataFileExists(*def)) {
    created = true;   // files that zeph-data init does not make
    std::error_code ec;
    directoryCreated = !std::filesystem::exists(std::filesystem::path(rt::resolvePath(*def)).parent_path(), ec);
    error = import.file().create();
  } else {
    error = import.file().open(rt::OpenMode::Exclusive);
  }
  if (error.empty()) error = import.start();
  if (!error.empty()) return fail(error);

  Progress progress;
  rt::Record& rec = import.file().rec();
  while (reader.next(row)) {
    long line = reader.recordLine();
    if (row.empty()) continue;   // an empty line
    if (row.size() != columns.size())
      return fail(import.refuse(line, lineText(line) + " has " + std::to_string(row.size()) +
                                          " fields; the header names " + std::to_string(columns.size())));
    rec.clear();
    for (size_t c = 0; c < columns.size(); ++c) {
      std::string why = def->fields[columns[c]].role == rt::FieldRole::Secret && !row[c].empty()
                            ? "a password is never kept in the clear; set it with zeph-data user passwd"
                            : fieldtext::parse(rec, columns[c], row[c]);
      if (!why.empty())
        return fail(import.refuse(line, lineText(line) + ", field " + def->fields[columns[c]].name + ": " + why));
    }
    error = import.add(line);
    if (!error.empty()) return fail(error);
    progress.update("Importing into " + def->name, import.added());
  }
  if (!reader.error().empty()) {
    // The reader names the line it stopped on, which follows every line read.
    return fail(import.refuse(LONG_MAX, reader.error()));
  }
  progress.update("Building the keys of " + def->name, import.added());
  error = import.finish();
  if (!error.empty()) return fail(error);
  progress.finish();
  if (in != stdin) std::fclose(in);
  const int64_t added = import.added();
  std::printf("Imported %lld record%s into %s (%s)%s\n", static_cast<long long>(added),
              added == 1 ? "" : "s",
              def->name.c_str(), shownPath(*def).c_str(), created ? ", created it" : "");
  return kExitOk;
}
