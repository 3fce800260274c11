// A test VFS over SQLite's default one: every change SQLite makes to a file
// (a write, a truncation, a deletion) is a numbered point, and when armed the
// process is killed at the Nth point (SIGKILL: nothing after it reaches the
// disk, exactly as when a station dies there) or the Nth point fails as a full
// disk does. Connections opened after install() go through it; unarmed it only
// passes calls on.
#pragma once
#include <signal.h>
#include <sqlite3.h>

#include <cstring>

namespace faultvfs {

// None is the unarmed state, in which points are neither counted nor made to fail.
enum class Action { None, Kill, Fail };

namespace detail {

// One record shared by install(), arm() and the callbacks. SQLite keeps pointers to vfs and
// methods, so both must stay at the same address while a connection can use them.
struct State {
  Action action = Action::None;
  long target = 0;
  long seen = 0;
  bool fired = false;
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
  sqlite3_io_methods methods{};
};

inline State& state() {
  static State s;
  return s;
}

// SQLite allocates szOsFile bytes and hands them over as a sqlite3_file, so base must stay the
// first member. The default VFS's own file object lies directly behind this struct in the same
// block.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
};

inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// SQLITE_OK, or the failure the point gives.
inline int point(int failure) {
  // With arm(Action::Fail, 3), the first two calls raise seen to 1 and 2 and return SQLITE_OK, the
  // third returns the failure, and later ones pass because fired is set. A target of 0 is never
  // met, since seen is at least 1 when compared, so such a run just counts its points.
  State& s = state();
  if (s.action == Action::None || s.fired) return SQLITE_OK;
  if (++s.seen != s.target) return SQLITE_OK;
  s.fired = true;
  // SIGKILL can't be caught, so no destructor, exit handler or SQLite rollback runs after this.
  if (s.action == Action::Kill) raise(SIGKILL);
  return failure;
}

inline int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
  return real(f)->pMethods->xRead(real(f), p, n, o);
}
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
  // The point comes before the real call, so a struck write leaves the file as it was.
  if (int rc = point(SQLITE_FULL)) return rc;
  return real(f)->pMethods->xWrite(real(f), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = point(SQLITE_IOERR_TRUNCATE)) return rc;
  return real(f)->pMethods->xTruncate(real(f), size);
}
inline int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
inline int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); }
inline int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* r) {
  return real(f)->pMethods->xCheckReservedLock(real(f), r);
}
inline int xFileControl(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
inline int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) {
  return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// SQLite changes the mapped memory directly, without calling back here, so those changes are not
// points.
inline int xShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
  return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, p);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
  return real(f)->pMethods->xFetch(real(f), o, n, p);
}
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
  return real(f)->pMethods->xUnfetch(real(f), o, p);
}

inline int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* p = reinterpret_cast<File*>(f);
  p->real = reinterpret_cast<sqlite3_file*>(p + 1);
  const int rc = state().real->xOpen(state().real, name, p->real, flags, outFlags);
  // SQLite calls xClose on a file whose pMethods is set, even after a failed open. Passing the
  // null on keeps it from closing a file the default VFS did not open.
  p->base.pMethods = p->real->pMethods ? &state().methods : nullptr;
  return rc;
}
inline int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
  // When the file is a rollback journal, a kill here leaves it in place and the transaction
  // uncommitted.
  if (int rc = point(SQLITE_IOERR_DELETE)) return rc;
  return state().real->xDelete(state().real, name, syncDir);
}
inline int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return state().real->xAccess(state().real, name, flags, out);
}
inline int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return state().real->xFullPathname(state().real, name, n, out);
}
inline int xRandomness(sqlite3_vfs*, int n, char* out) {
  return state().real->xRandomness(state().real, n, out);
}
inline int xSleep(sqlite3_vfs*, int us) { return state().real->xSleep(state().real, us); }
inline int xCurrentTime(sqlite3_vfs*, double* t) { return state().real->xCurrentTime(state().real, t); }
inline int xGetLastError(sqlite3_vfs*, int n, char* out) {
  return state().real->xGetLastError(state().real, n, out);
}
inline int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
  return state().real->xCurrentTimeInt64(state().real, t);
}

}  // namespace detail

// Makes the counting VFS the default one (once per process).
inline void install() {
  using namespace detail;
  State& s = state();
  // A set real marks the VFS as installed. Without this check a second call would find this VFS as
  // the default and make it forward to itself without end.
  if (s.real) return;
  sqlite3_initialize();
  s.real = sqlite3_vfs_find(nullptr);
  sqlite3_io_methods& m = s.methods;
  // Version 3 announces the xShm calls and xFetch/xUnfetch, which forward without a null check, so
  // the default VFS's files must have them too.
  m.iVersion = 3;
  m.xClose = xClose;
  m.xRead = xRead;
  m.xWrite = xWrite;
  m.xTruncate = xTruncate;
  m.xSync = xSync;
  m.xFileSize = xFileSize;
  m.xLock = xLock;
  m.xUnlock = xUnlock;
  m.xCheckReservedLock = xCheckReservedLock;
  m.xFileControl = xFileControl;
  m.xSectorSize = xSectorSize;
  m.xDeviceCharacteristics = xDeviceCharacteristics;
  m.xShmMap = xShmMap;
  m.xShmLock = xShmLock;
  m.xShmBarrier = xShmBarrier;
  m.xShmUnmap = xShmUnmap;
  m.xFetch = xFetch;
  m.xUnfetch = xUnfetch;
  sqlite3_vfs& v = s.vfs;
  v.iVersion = 2;
  // Room for File and, behind it, the default VFS's file object that xOpen places at p + 1.
  v.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
  v.mxPathname = s.real->mxPathname;
  v.zName = "faultvfs";
  v.xOpen = xOpen;
  v.xDelete = xDelete;
  v.xAccess = xAccess;
  v.xFullPathname = xFullPathname;
  v.xRandomness = xRandomness;
  v.xSleep = xSleep;
  v.xCurrentTime = xCurrentTime;
  v.xGetLastError = xGetLastError;
  v.xCurrentTimeInt64 = xCurrentTimeInt64;
  sqlite3_vfs_register(&v, 1);
}

// From now on, point `n` (1 for the next) kills the process or fails.
inline void arm(Action action, long n) {
  detail::State& s = detail::state();
  s.action = action;
  s.target = n;
  s.seen = 0;
  s.fired = false;
}
// Leaves seen and fired as they were, so both can still be read afterwards.
inline void disarm() { detail::state().action = Action::None; }
inline bool fired() { return detail::state().fired; }
inline long seen() { return detail::state().seen; }   // points passed since arm()

}  // namespace faultvfs
