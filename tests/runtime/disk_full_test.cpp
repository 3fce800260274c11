// Storage failures put their reason first, so that the 32 characters of the error
// screen and the 40 of the error log still say it: a record file on a full disk
// (simulated below the storage engine, where the disk would refuse the bytes), a
// text file and a report on /dev/full. The records written before stay intact.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "record_file_fixture.h"
#include "runtime/dos_names.h"
#include "runtime/report.h"
#include "runtime/text_file.h"

namespace testdefs {
namespace {

// A disk that fills up: an SQLite VFS over the system's own whose files, while
// `g_full` is set, refuse every write as a full disk does (SQLITE_FULL), and
// otherwise pass everything through.
bool g_full = false;
sqlite3_vfs* g_system = nullptr;
sqlite3_vfs g_vfs;

struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;  // the system's file, in the memory right after this struct
};
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shimClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int shimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), p, n, at); }
int shimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  return g_full ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), p, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int shimSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int shimReserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shimControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shimSector(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDevice(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int shimFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); }
int shimUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

const sqlite3_io_methods kShimMethods = {
    3,           shimClose,   shimRead,   shimWrite,  shimTruncate,  shimSync,   shimFileSize,
    shimLock,    shimUnlock,  shimReserved, shimControl, shimSector, shimDevice, shimShmMap,
    shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(f);
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  shim->base.pMethods = nullptr;
  const int rc = g_system->xOpen(g_system, name, shim->real, flags, outFlags);
  if (shim->real->pMethods) shim->base.pMethods = &kShimMethods;
  return rc;
}

void installFullDiskVfs() {
  g_system = sqlite3_vfs_find(nullptr);
  ASSERT_NE(g_system, nullptr);
  ASSERT_GE(g_system->iVersion, 1);
  g_vfs = *g_system;
  g_vfs.zName = "zeph-test-full-disk";
  g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_system->szOsFile;
  g_vfs.xOpen = shimOpen;
  g_vfs.pNext = nullptr;
  ASSERT_EQ(sqlite3_vfs_register(&g_vfs, 1), SQLITE_OK);
}

void removeFullDiskVfs() {
  sqlite3_vfs_unregister(&g_vfs);
  sqlite3_vfs_register(g_system, 1);
}

class FullDisk : public RecordFileTest {
 protected:
  void SetUp() override {
    installFullDiskVfs();
    RecordFileTest::SetUp();
  }
  void TearDown() override {
    g_full = false;
    RecordFileTest::TearDown();
    removeFullDiskVfs();
  }
};

// What the error screen (32 characters) and the log (40) keep of the text.
void expectDiskFull(const char* what) {
  EXPECT_EQ(rt::errorCode(), rt::StorageError) << what;
  const std::string& text = rt::errorText();
  EXPECT_EQ(text.substr(0, 11), "DISK FULL: ") << what << ": " << text;
}

TEST_F(FullDisk, AWriteOnAFullDiskSaysSoFirstAndLeavesTheRecordsWrittenBefore) {
  addPart("A1", "First", 1, 1.5);
  addPart("A2", "Second", 2, 2.5);
  g_full = true;

  PAR.clear();
  PAR.CODE = "A3";
  file.add();
  expectDiskFull("ADD");

  PAR.CODE = "A1";
  file.get(CodeKey);
  ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  PAR.NAME = "Changed";
  file.put();
  expectDiskFull("PUT");

  PAR.CODE = "A2";
  file.get(CodeKey);
  ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  file.remove();
  expectDiskFull("DELETE");

  g_full = false;
  file.close();
  file.open(rt::OpenMode::Exclusive);
  ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  EXPECT_EQ(file.records(), 2);
  file.set(CodeKey);
  EXPECT_EQ(readCodes(), (std::vector<std::string>{"A1", "A2"}));
  PAR.CODE = "A1";
  file.get(CodeKey);
  EXPECT_EQ(PAR.NAME.clip(), "First");
  EXPECT_EQ(PAR.PRICE.scaled(), 150);
  addPart("A3", "Third");  // room again: the file takes writes as before
  EXPECT_EQ(file.records(), 3);
}

TEST(FullDiskFiles, TextFilesAndReportsOnAFullDiskSaySoFirst) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  rt::TextFile log("/dev/full", 10);
  log.openAppend();
  ASSERT_EQ(rt::errorCode(), 0);
  log.add("data");
  log.close();  // the buffered write fails when it reaches the disk
  expectDiskFull("text file");

  const rt::DeviceSettings saved = rt::deviceSettings();
  rt::deviceSettings().ports[0] = "/dev/full";  // a port set to a file on a full disk
  rt::Report report(rt::ReportLayout{});
  ASSERT_TRUE(report.open("LPT1")) << rt::errorText();
  EXPECT_FALSE(report.fellBackToPrinter());
  ASSERT_TRUE(report.print({"line"}));
  EXPECT_FALSE(report.close());
  expectDiskFull("report");
  rt::deviceSettings() = saved;
}

}  // namespace
}  // namespace testdefs
