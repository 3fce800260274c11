/*
 * Walks a source tree, assigns each source file to a layer by its path, and turns each #include
 * line into a path whose layer is looked up the same way. An include passes when both files share
 * a layer or the target's layer is in the including layer's `below` set; otherwise a violation
 * with its reason is recorded. The rules come from one static table, and layers are compared by
 * their address in it.
 */
#include "layer_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <tuple>

namespace layers {
namespace fs = std::filesystem;

namespace {

struct Layer {
  std::string name;
  std::vector<std::string> prefixes;   // paths relative to src/ that belong to it
  // Nothing expands this set, so indirect layers must be listed too: data names runtime although
  // services already links it.
  std::set<std::string> below;         // the layers it links, directly or not
  // Affects only the wording of a report; what a subsystem may include is decided by `below`.
  bool subsystem = false;
};

// Built once and not changed afterwards, because findLayer hands out pointers into it.
const std::vector<Layer>& layerTable() {
  static const std::vector<Layer> table = [] {
    const std::set<std::string> engines = {"runtime", "services", "records", "data", "screens"};
    const std::vector<std::string> subsystems = {"vendors", "codes", "payables", "reports",
                                                 "printing", "tags", "viewer"};
    std::vector<Layer> t = {
        {"runtime", {"runtime/"}, {}},
        {"services", {"services/"}, {"runtime"}},
        {"records", {"data/records", "data/file_settings.h"}, {"runtime"}},
        {"data", {"data/"}, {"runtime", "services", "records"}},
        {"screens", {"screens/"}, {"runtime", "services", "records", "data"}},
    };
    std::set<std::string> all = engines;
    for (const std::string& s : subsystems) {
      // A subsystem gets the engines alone, so no subsystem lists another.
      t.push_back({s, {s + "/"}, engines, true});
      all.insert(s);
    }
    t.push_back({"program", {"program/"}, all});
    return t;
  }();
  return table;
}

// The longest matching prefix wins, whatever the table order: data/records_x.cpp matches "data/"
// (5 characters) and "data/records" (12), so it belongs to records. Returns null when no prefix
// matches.
const Layer* findLayer(const std::string& rel) {
  const Layer* best = nullptr;
  size_t bestLength = 0;
  for (const Layer& l : layerTable())
    for (const std::string& p : l.prefixes)
      if (rel.compare(0, p.size(), p) == 0 && p.size() > bestLength) {
        best = &l;
        bestLength = p.size();
      }
  return best;
}

bool isSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".cc";
}

// The folder names directly under src/ that hold layers (for <layer/x.h> includes).
bool namesALayerFolder(const std::string& include) {
  // Without a slash the whole name is taken, so <vector> gives "vector", which is no layer folder.
  const std::string first = include.substr(0, include.find('/'));
  for (const Layer& l : layerTable())
    for (const std::string& p : l.prefixes)
      if (p.substr(0, p.find('/')) == first) return true;
  return false;
}

}  // namespace

std::vector<Violation> checkIncludes(const fs::path& srcRoot) {
  static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  const fs::path root = fs::weakly_canonical(srcRoot);
  std::vector<Violation> found;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || !isSource(e.path())) continue;
    // Forward slashes on each platform, as the prefixes in the table are written.
    const std::string rel = e.path().lexically_relative(root).generic_string();
    const Layer* own = findLayer(rel);
    if (!own) {
      found.push_back({rel, 0, "", "is in no layer (add its folder to the layer table)"});
      continue;
    }
    std::ifstream in(e.path());
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
      ++lineNo;
      std::smatch m;
      if (!std::regex_search(text, m, includeLine)) continue;
      const bool quoted = m[1] == "\"";
      const std::string written = m[2];
      if (!quoted && !namesALayerFolder(written)) continue;   // a system or library header
      // As the compiler looks: the including file's folder first, then src/.
      fs::path target = (e.path().parent_path() / written).lexically_normal();
      // The fallback need not exist: the layer is judged from the path alone. In screens/engine.h,
      // "vendors/vendor.h" is not found under screens/, so it becomes src/vendors/vendor.h.
      if (!quoted || !fs::exists(target)) target = (root / written).lexically_normal();
      const std::string targetRel = target.lexically_relative(root).generic_string();
      auto report = [&](std::string reason) {
        found.push_back({rel, lineNo, written, std::move(reason)});
      };
      // From screens/, "../../outside.h" comes out as "../outside.h", which starts above the root.
      if (targetRel.empty() || targetRel.rfind("..", 0) == 0) {
        report("includes a file outside src/");
        continue;
      }
      const Layer* theirs = findLayer(targetRel);
      if (!theirs)
        report("includes a file of no layer");
      else if (theirs == own || own->below.count(theirs->name))
        continue;
      else if (own->subsystem && theirs->subsystem)
        report("includes another subsystem (" + theirs->name + ")");
      else if (theirs->below.count(own->name))
        report("includes a higher layer (" + theirs->name + ")");
      else
        report("includes a layer it does not link (" + theirs->name + ")");
    }
  }
  // Directory iteration has no fixed order; a line yields at most one violation, so file and line
  // settle the order completely.
  std::sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  return found;
}

}  // namespace layers
