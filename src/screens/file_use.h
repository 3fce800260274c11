// A data file as a screen procedure opens it: the file, its program-wide open
// flag (Mem.VendorsOpen ...) and its name for OPEN_'s messages.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/record_file.h"

namespace screens {

struct FileUse {
  rt::RecordFile* file = nullptr;
  uint8_t* openFlag = nullptr;
  std::string_view name{};
};

}  // namespace screens
