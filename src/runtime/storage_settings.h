// Memory the record files may use, program-wide. Both figures bound what a process
// holds while it reads or loads a large file; the defaults favour speed on a
// machine of today, and a tool that loads millions of records may lower them.
//  - mapBytes: how much of each database is read through a memory map instead of
//    read() calls (SQLite's mmap_size). Mapped pages count in the process's
//    resident memory while they are used; the kernel may drop them at any time.
//    Applies to files opened after the change.
//  - batchCacheKiB: the page cache of a file during a batch (begin() to commit()),
//    so that a bulk load keeps its pages and its key indexes in memory instead of
//    writing them out and reading them back. Applies to batches begun after the
//    change; the file's own cache size comes back at the batch's end.
#pragma once
#include <cstdint>

namespace rt {

struct StorageSettings {
  int64_t mapBytes = int64_t{256} << 20;
  int batchCacheKiB = 64 * 1024;
};

StorageSettings& storageSettings();

}  // namespace rt
