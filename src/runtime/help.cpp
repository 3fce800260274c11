/*
 * Splits help text into topics with an upper-cased index, and answers lookups from one
 * program-wide copy. setHelpFile() only resolves and records the path; the first helpTopic() after
 * it loads the file through load() and parse(). Later lookups reuse that outcome, whether or not
 * the load worked.
 */
#include "runtime/help.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rt {
namespace {

std::string upperId(std::string_view id) {
  std::string out(id);
  // The cast matters for bytes from 0x80 up: a negative char passed to toupper is undefined
  // behaviour.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isIdChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '-';
}

// "[ID]" or "[ID] title" in column 1: true with id and title filled.
bool readHeader(std::string_view line, std::string& id, std::string& title) {
  if (line.size() < 3 || line[0] != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos || close == 1) return false;
  for (size_t i = 1; i < close; ++i)
    if (!isIdChar(line[i])) return false;
  std::string_view rest = line.substr(close + 1);
  // "[ID]x" is no header, so parse() keeps the whole line as text.
  if (!rest.empty() && rest[0] != ' ') return false;
  size_t b = rest.find_first_not_of(' ');
  id = std::string(line.substr(1, close - 1));
  title = b == std::string_view::npos ? std::string() : std::string(rest.substr(b));
  return true;
}

std::string cleanLine(std::string_view raw) {
  std::string out;
  for (char c : raw) {
    if (c == '\r') continue;
    // With "ab" already in out, 8 - 2 % 8 = 6 blanks follow; at a multiple of 8, a full 8.
    if (c == '\t') out.append(8 - out.size() % 8, ' ');
    else out += c;
  }
  size_t e = out.find_last_not_of(' ');
  out.resize(e == std::string::npos ? 0 : e + 1);
  return out;
}

void trimBlankLines(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(first));
}

struct ProgramHelp {
  std::string path;
  bool named = false;
  bool read = false;
  HelpFile file;
};

ProgramHelp& programHelp() {
  static ProgramHelp h;
  return h;
}

}  // namespace

void HelpFile::parse(std::string_view text) {
  topics_.clear();
  index_.clear();
  duplicates_.clear();
  loaded_ = true;
  // Where text lines go: none before the first header, and nowhere for a duplicate.
  HelpTopic* current = nullptr;
  std::istringstream in{std::string(text)};
  std::string raw;
  while (std::getline(in, raw)) {
    std::string line = cleanLine(raw);
    std::string id, title;
    if (!readHeader(line, id, title)) {
      if (current) current->lines.push_back(std::move(line));
      continue;
    }
    std::string key = upperId(id);
    if (index_.count(key)) {
      duplicates_.push_back(id);
      current = nullptr;
      continue;
    }
    // The size before the push is the new topic's position.
    index_[key] = topics_.size();
    topics_.push_back(HelpTopic{id, title, {}});
    // Growing topics_ can move its elements, so current is set again at each header, before
    // another line is appended through it.
    current = &topics_.back();
  }
  // Trimming waits until here because a blank line may still turn out to be inside a topic.
  for (HelpTopic& t : topics_) trimBlankLines(t.lines);
}

bool HelpFile::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *this = HelpFile{};
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  parse(text.str());
  return true;
}

const HelpTopic* HelpFile::find(std::string_view id) const {
  auto it = index_.find(upperId(id));
  // The pointer leads into topics_, so it is good only until the next parse() or load().
  return it == index_.end() ? nullptr : &topics_[it->second];
}

std::string executableDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::string resolveHelpPath(std::string_view name) {
  std::string n(name);
  if (n.find('/') != std::string::npos) return n;
  std::error_code ec;
  std::string dir = executableDirectory();
  if (!dir.empty()) {
    std::string besideProgram = dir + "/" + n;
    if (std::filesystem::is_regular_file(besideProgram, ec)) return besideProgram;
  }
  // Made absolute because reading comes later: a change of directory in between must not lead to
  // another file.
  if (std::filesystem::is_regular_file(n, ec)) return std::filesystem::absolute(n, ec).string();
  return n;
}

void setHelpFile(std::string_view name) {
  ProgramHelp& h = programHelp();
  h.path = resolveHelpPath(name);
  h.named = true;
  // Makes the next lookup load again, even when the same name is given.
  h.read = false;
  h.file = HelpFile{};
}

const std::string& helpFilePath() { return programHelp().path; }

HelpLookup helpTopic(std::string_view id) {
  ProgramHelp& h = programHelp();
  HelpLookup result;
  if (!h.named) return result;
  if (!h.read) {
    h.file.load(h.path);
    // Set after a failed load too, so a missing file is tried once per setHelpFile(), not at each
    // lookup.
    h.read = true;
  }
  if (!h.file.loaded()) return result;
  const HelpTopic* t = h.file.find(id);
  if (!t) {
    result.status = HelpStatus::TopicNotFound;
    return result;
  }
  result.status = HelpStatus::Found;
  // A copy, so the result stays usable after setHelpFile() replaces the file.
  result.topic = *t;
  return result;
}

}  // namespace rt
