/*
 * Keeps the process's single settings object, created on first use.
 */
#include "runtime/storage_settings.h"

namespace rt {

StorageSettings& storageSettings() {
  static StorageSettings settings;
  return settings;
}

}  // namespace rt
