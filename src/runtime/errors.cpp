/*
 * Keeps one program-wide last error, a code with its text, which setError replaces and clearError
 * empties. The other functions build texts without touching it: systemErrorReason turns an errno
 * value into a short reason, and storageErrorText joins that with a detail for the caller to pass
 * on.
 */
#include "runtime/errors.h"

#include <cerrno>

namespace rt {
namespace {
int g_code = 0;
std::string g_text;
}  // namespace

const char* standardErrorText(int code) {
  switch (code) {
    case NoError: return "";
    case FileNotFound: return "FILE NOT FOUND";
    case AccessDenied: return "ACCESS DENIED";
    case EntryNotFound: return "ENTRY NOT FOUND";
    case FileLocked: return "FILE IS LOCKED";
    case RecordNotAvailable: return "RECORD NOT AVAILABLE";
    case RecordNotFound: return "RECORD NOT FOUND";
    case FileNotOpen: return "FILE NOT OPEN";
    case DuplicateKey: return "CREATES DUPLICATE KEY";
    case RecordHeld: return "RECORD IS ALREADY HELD";
    case KeysMustBeRebuilt: return "KEY FILE MUST BE REBUILT";
    case FileAlreadyOpen: return "FILE ALREADY OPEN";
    case NoCreateAttribute: return "NO CREATE ATTRIBUTE";
    case ExclusiveAccessRequired: return "EXCLUSIVE ACCESS REQUIRED";
    case MemoFileMissing: return "MEMO FILE MISSING";
    case FileExists: return "FILE EXISTS";
    case BadRecord: return "BAD RECORD DECLARATION";
    case StorageError: return "FILE SYSTEM ERROR";
    default: return "UNKNOWN ERROR";
  }
}

std::string storageErrorText(std::string_view reason, std::string_view detail) {
  // An empty reason, as systemErrorReason gives for numbers it does not list, falls back to "FILE
  // SYSTEM ERROR".
  std::string text(reason.empty() ? std::string_view(standardErrorText(StorageError)) : reason);
  if (!detail.empty()) text.append(": ").append(detail);
  return text;
}

std::string_view systemErrorReason(int err) {
  switch (err) {
    case ENOSPC: case EDQUOT: return "DISK FULL";
    case EFBIG: return "FILE TOO LARGE";
    case EIO: return "DISK ERROR";
    case ENOMEM: return "OUT OF MEMORY";
    default: return {};
  }
}

int errorCode() { return g_code; }
// Refers to the live text, which the next setError or clearError changes; copy it to keep it.
const std::string& errorText() { return g_text; }
void setError(int code, std::string text) {
  g_code = code;
  // setError(35) stores "RECORD NOT FOUND"; code 0 without a text leaves the same state as
  // clearError.
  g_text = text.empty() ? std::string(standardErrorText(code)) : std::move(text);
}
void clearError() {
  g_code = 0;
  g_text.clear();
}

}  // namespace rt
