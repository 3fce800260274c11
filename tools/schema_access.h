// The data tool's direct SQL access to a data file, through the documented schema
// (sqlite_storage.h), for what the record-file manager has no operation for:
// reading the stored indexes (check) and setting the keys aside for a bulk load.
#pragma once
#include <string>

#include "runtime/file_def.h"

// Drops the key indexes and count triggers of the (open, idle) file, so that a bulk
// load does not grow them record by record; RecordFile::build() restores them.
// Empty on success, else the message.
std::string dropKeysForLoad(const rt::FileDef& def);
