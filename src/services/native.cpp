/*
 * Adds capitalising, program ending and saved screen rectangles to what the run time offers. GODOS
 * drains the list of end steps, then calls the two handlers set beforehand and finally std::exit.
 * GETTEXT__ and PUTTEXT__ share the map of saved rectangles, where an entry lives from the save to
 * its restore.
 */
#include "services/native.h"

#include "runtime/cp437.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/screen.h"

namespace {
constexpr int kInsufficientMemory = 8;
}

void CLRERR() { rt::clearError(); }

std::string PROPER(std::string_view text) {
  // Letters of the code page, accented ones included ("café" gives "Café").
  auto isUpper = [](unsigned char c) { return rt::cp437::isUpper(c); };
  auto isLower = [](unsigned char c) { return rt::cp437::isLetter(c) && !rt::cp437::isUpper(c); };
  std::string out;
  out.reserve(text.size());
  bool inWord = false;
  int mcCount = 0;  // 1 after a word-starting M, 2 after "Mc"
  for (unsigned char c : text) {
    if (!inWord) {
      if (isUpper(c) || isLower(c)) {
        c = rt::cp437::toUpper(c);
        inWord = true;
        mcCount = (c == 'M') ? 1 : 0;
      }
      out.push_back(static_cast<char>(c));
      continue;
    }
    // Capitals are made small before the Mc test below, so MCDONALD also gives McDonald.
    if (isUpper(c)) {
      c = rt::cp437::toLower(c);
    } else if (!isLower(c) && c != '\'') {
      inWord = false;
    }
    if (inWord) {
      if (mcCount == 1 && c == 'c') {
        mcCount = 2;
      } else if (mcCount == 2 && isLower(c)) {
        c = rt::cp437::toUpper(c);
        mcCount = 0;
      } else {
        // Any other character ends the chance of an Mc: the a in "Mac" does, so "macdonald" gives
        // "Macdonald".
        mcCount = 0;
      }
    }
    out.push_back(static_cast<char>(c));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {
std::function<void()> g_endProcessing;
std::function<void(int)> g_exit;
struct EndStep {
  int id;
  std::function<void()> step;
};
std::vector<EndStep> g_endSteps;

struct SavedRect {
  int row, col, rows, cols;
  std::vector<rt::Cell> cells;
};
std::map<int32_t, SavedRect> g_saved;
int32_t g_nextHandle = 1;
}  // namespace

void setEndProcessing(std::function<void()> handler) { g_endProcessing = std::move(handler); }
void setProgramExit(std::function<void(int)> exitFunction) { g_exit = std::move(exitFunction); }

int addEndStep(std::function<void()> step) {
  static int next = 0;
  // Numbers start at 1 and are not reused after a removal.
  g_endSteps.push_back({++next, std::move(step)});
  return next;
}

void removeEndStep(int id) {
  // A number already removed, or whose step GODOS has taken, matches nothing and is ignored.
  std::erase_if(g_endSteps, [id](const EndStep& s) { return s.id == id; });
}

void GODOS(int32_t code) {
  // Only the low byte is kept: 256 gives 0 and -1 gives 255.
  const int exitCode = code & 0xFF;
  // Each step runs once even when a step ends the program again (CHKERR inside it).
  std::vector<EndStep> steps;
  // The swap empties the shared list before the first step runs, so a nested GODOS finds none of
  // these, and removeEndStep no longer reaches them.
  steps.swap(g_endSteps);
  for (EndStep& s : steps) s.step();
  if (g_endProcessing) g_endProcessing();
  if (g_exit) g_exit(exitCode);
  std::exit(exitCode);
}

void setCommandTail(std::string_view tail) { rt::setCommandTail(tail); }

std::string COMMAND_LINE() {
  // The cut to 128 comes before the trim, so blanks it leaves at the end go too.
  std::string tail = rt::commandTail().substr(0, 128);
  while (!tail.empty() && tail.back() == ' ') tail.pop_back();
  return tail;
}

void GETTEXT__(int32_t& handle, int16_t row, int16_t column, int16_t rows, int16_t columns) {
  handle = 0;
  if (rows < 0) rows = 0;       // an empty area saves nothing and gives nothing back
  if (columns < 0) columns = 0;
  try {
    SavedRect saved{row, column, rows, columns, rt::screen().save(row, column, rows, columns)};
    const int32_t h = g_nextHandle++;
    g_saved.emplace(h, std::move(saved));
    // Set only after the map holds the rectangle, so a bad_alloc from the save or the insertion
    // leaves the caller with 0.
    handle = h;
  } catch (const std::bad_alloc&) {
    rt::setError(kInsufficientMemory, "INSUFFICIENT MEMORY");
  }
}

void PUTTEXT__(int32_t handle, int16_t, int16_t, int16_t, int16_t) {
  auto it = g_saved.find(handle);
  if (it == g_saved.end()) {
    rt::setError(rt::EntryNotFound);
    return;
  }
  const SavedRect& s = it->second;
  rt::screen().restore(s.row, s.col, s.rows, s.cols, s.cells);
  // This must follow the restore, because s refers into the entry being erased.
  g_saved.erase(it);
}

int savedRectangleCount() { return static_cast<int>(g_saved.size()); }
