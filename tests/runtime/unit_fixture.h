// Fixture for the unit-of-work tests: files of the parts layout (ALPHA, BETA,
// GAMMA, and DELTA, which reuses the numbers of deleted records) under a drive root made afresh from a template for every trial,
// the test unit over them, whole-file dumps to compare, and a child process
// helper for stations that die.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "parts_def.h"
#include "runtime/errors.h"
#include "runtime/record_file.h"
#include "runtime/unit_of_work.h"

namespace unittest {

namespace fs = std::filesystem;

inline const rt::FileDef& unitDef(int i) {
  static const std::array<rt::FileDef, 4> defs = [] {
    std::array<rt::FileDef, 4> d;
    const char* names[] = {"ALPHA", "BETA", "GAMMA", "DELTA"};
    for (int k = 0; k < 4; ++k) {
      d[k] = testdefs::partsDef();
      d[k].name = names[k];
      d[k].path = std::string("MENU/DATA/") + names[k] + ".DAT";
    }
    d[3].reuse = true;
    return d;
  }();
  return defs[static_cast<size_t>(i)];
}

struct Part : rt::Record {
  explicit Part(const rt::FileDef& def) : rt::Record(def) {}
  rt::StringField CODE{*this, "CODE"};
  rt::StringField NAME{*this, "NAME"};
  rt::IntField QTY{*this, "QTY"};
  rt::DecimalField PRICE{*this, "PRICE"};
};

// The files with their buffers, as a station has them.
struct Files {
  Part a{unitDef(0)}, b{unitDef(1)}, g{unitDef(2)}, dl{unitDef(3)};
  rt::RecordFile alpha{unitDef(0), a}, beta{unitDef(1), b}, gamma{unitDef(2), g}, delta{unitDef(3), dl};

  bool open(rt::OpenMode mode = rt::OpenMode::Shared) {
    for (rt::RecordFile* f : {&alpha, &beta, &gamma, &delta}) {
      f->open(mode);
      if (rt::errorCode() != 0) return false;
    }
    return true;
  }
  // GET by the unique code; `hold` first when asked.
  static bool find(rt::RecordFile& f, Part& p, const std::string& code, bool hold = false) {
    p.clear();
    p.CODE = code;
    if (hold) f.hold();
    f.get(testdefs::CodeKey);
    return rt::errorCode() == 0;
  }
  static void addPart(rt::RecordFile& f, Part& p, const std::string& code, const std::string& name,
                      int qty, double price) {
    p.clear();
    p.CODE = code;
    p.NAME = name;
    p.QTY = qty;
    p.PRICE = price;
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << code << ": " << rt::errorText();
  }
};

// Stages the test unit (four writes on three files) without committing it: a
// new part A3 in ALPHA, B1 of BETA rewritten, G2 of GAMMA deleted and G3 of
// GAMMA rewritten. `g3Code` is the code G3 gets (a taken one makes the last
// write fail). Returns false, with the error set, when a step fails.
inline bool stageTestUnit(Files& f, rt::UnitOfWork& unit, const std::string& g3Code = "G3") {
  f.a.clear();
  f.a.CODE = "A3";
  f.a.NAME = "third alpha";
  f.a.QTY = 3;
  f.a.PRICE = 3.00;
  unit.add(f.alpha);
  if (rt::errorCode()) return false;
  if (!Files::find(f.beta, f.b, "B1", true)) return false;
  f.b.QTY = 7;
  f.b.PRICE = 2.75;
  unit.put(f.beta);
  if (rt::errorCode()) return false;
  if (!Files::find(f.gamma, f.g, "G2", true)) return false;
  unit.remove(f.gamma);
  if (rt::errorCode()) return false;
  if (!Files::find(f.gamma, f.g, "G3", true)) return false;
  f.g.CODE = g3Code;
  f.g.NAME = "third gamma, renamed";
  unit.put(f.gamma);
  return rt::errorCode() == 0;
}

// Stages a unit on a file that reuses record numbers: DELTA's last record D2 is
// deleted and D3 added, which takes D2's number; and B1 of BETA is rewritten.
inline bool stageReuseUnit(Files& f, rt::UnitOfWork& unit) {
  if (!Files::find(f.delta, f.dl, "D2", true)) return false;
  unit.remove(f.delta);
  f.dl.clear();
  f.dl.CODE = "D3";
  f.dl.NAME = "third delta";
  f.dl.PRICE = 0.03;
  unit.add(f.delta);
  if (!Files::find(f.beta, f.b, "B1", true)) return false;
  f.b.QTY = 7;
  unit.put(f.beta);
  return rt::errorCode() == 0;
}

// Runs SQL through a connection of its own, as another program would; the
// result rows as "a|b|c" lines.
inline std::string sql(const std::string& db, const std::string& query) {
  sqlite3* c = nullptr;
  std::string out;
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return "cannot open " + db;
  }
  sqlite3_busy_timeout(c, 2000);
  sqlite3_stmt* st = nullptr;
  const char* tail = query.c_str();
  while (*tail) {
    if (sqlite3_prepare_v2(c, tail, -1, &st, &tail) != SQLITE_OK) {
      out += std::string("error: ") + sqlite3_errmsg(c) + "\n";
      break;
    }
    if (!st) break;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        out += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      out += "\n";
    }
    if (rc != SQLITE_DONE) out += std::string("error: ") + sqlite3_errmsg(c) + "\n";
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return out;
}

// A drive root made from a template: the three files with their first records.
class UnitDirs {
 public:
  UnitDirs() {
    // In memory where there is a memory file system: the trials sync often, and a
    // process killed keeps what it wrote to the system's cache either way.
    const std::string tmp =
        access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : fs::temp_directory_path().string();
    std::string pattern = tmp + "/zeph-unit-XXXXXX";
    base_ = mkdtemp(pattern.data());
    template_ = base_ / "template";
    work_ = base_ / "work";
    rt::setDriveRoot(template_.string());
    rt::setHoldWaitSeconds(0);
    {
      Files f;
      for (rt::RecordFile* file : {&f.alpha, &f.beta, &f.gamma, &f.delta}) {
        file->create();
        EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
      }
      Files::addPart(f.alpha, f.a, "A1", "first alpha", 1, 1.00);
      Files::addPart(f.alpha, f.a, "A2", "second alpha", 2, 2.00);
      Files::addPart(f.beta, f.b, "B1", "first beta", 10, 2.50);
      Files::addPart(f.beta, f.b, "B2", "second beta", 20, 5.00);
      Files::addPart(f.gamma, f.g, "G1", "first gamma", 1, 0.10);
      Files::addPart(f.gamma, f.g, "G2", "second gamma", 2, 0.20);
      Files::addPart(f.gamma, f.g, "G3", "third gamma", 3, 0.30);
      Files::addPart(f.delta, f.dl, "D1", "first delta", 1, 0.01);
      Files::addPart(f.delta, f.dl, "D2", "second delta", 2, 0.02);
    }
    fresh();
    before_ = dump();
    beforeAll_ = dump(4);
  }
  ~UnitDirs() {
    rt::setDriveRoot("");
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // The work root again as the template made it; it is the drive root.
  void fresh() {
    std::error_code ec;
    fs::remove_all(work_, ec);
    fs::copy(template_, work_, fs::copy_options::recursive);
    rt::setDriveRoot(work_.string());
  }
  // Keeps the work root as it is now under `name`, to start later trials from.
  void keep(const std::string& name) {
    std::error_code ec;
    fs::remove_all(kept(name), ec);
    fs::copy(work_, kept(name), fs::copy_options::recursive);
  }
  // The work root again as kept under `name`; false when nothing was kept so.
  bool freshFrom(const std::string& name) {
    if (!fs::exists(kept(name))) return false;
    std::error_code ec;
    fs::remove_all(work_, ec);
    fs::copy(kept(name), work_, fs::copy_options::recursive);
    rt::setDriveRoot(work_.string());
    return true;
  }

  std::string file(int i) const { return (work_ / unitDef(i).path).string(); }
  std::string journal() const { return rt::unitJournalPath(work_.string()); }

  // Every row and record count of the first `files` files, as text.
  std::string dump(int files = 3) const {
    std::string out;
    for (int i = 0; i < files; ++i) {
      const std::string& t = unitDef(i).name;
      out += t + ":\n" + sql(file(i), "SELECT * FROM \"" + t + "\" ORDER BY RECNO") +
             "count " + sql(file(i), "SELECT n FROM \"" + t + "_RECORDS\"");
    }
    return out;
  }
  // Which files hold the test unit's writes: "ABG" for all three, "-" for none.
  std::string written() const {
    std::string out;
    if (!sql(file(0), "SELECT 1 FROM ALPHA WHERE CODE = 'A3'").empty()) out += "A";
    if (!sql(file(1), "SELECT 1 FROM BETA WHERE CODE = 'B1' AND QTY = 7").empty()) out += "B";
    if (sql(file(2), "SELECT 1 FROM GAMMA WHERE CODE = 'G2'").empty()) out += "G";
    return out.empty() ? "-" : out;
  }
  // Rows of UNITS; 0 when there is no journal.
  int units() const {
    if (!fs::exists(journal())) return 0;
    const std::string n = sql(journal(), "SELECT count(*) FROM sqlite_master WHERE name = 'UNITS'");
    if (n != "1\n") return 0;
    return std::atoi(sql(journal(), "SELECT count(*) FROM UNITS").c_str());
  }
  bool sound() const {
    for (int i = 0; i < 4; ++i)
      if (sql(file(i), "PRAGMA integrity_check") != "ok\n") return false;
    return true;
  }

  const std::string& before() const { return before_; }
  const std::string& beforeAll() const { return beforeAll_; }   // DELTA too

 private:
  fs::path kept(const std::string& name) const { return base_ / ("kept-" + name); }
  fs::path base_, template_, work_;
  std::string before_, beforeAll_;
};

// Runs `body` in a child process (which must not inherit open files): its exit
// status, or minus the signal that ended it.
inline int inChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

}  // namespace unittest
