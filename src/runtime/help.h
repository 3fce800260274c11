// The help file: the text F1 shows for a screen or an entry field, one topic per
// help id ("VENDTBL", "VEN1"). This module reads the file and looks topics up;
// the help window that shows them belongs to the program.
//
// File format (plain text, code page 437 bytes; keep to ASCII so any editor
// shows it):
//   - Everything before the first topic header is the file's own preamble and
//     is ignored (the format note at the top of help/HELP.HLP).
//   - A topic header is a line "[ID]" starting in column 1, optionally followed
//     by a blank and a title: "[VENDTBL] Vendor Table". An id is letters,
//     digits, "_", "$" or "-"; ids compare case-insensitively.
//   - The lines after a header up to the next header are the topic's text,
//     shown as written: tabs become blanks to the next multiple of 8, CR and
//     trailing blanks are dropped, and blank lines at the start and the end of
//     a topic are dropped. Any other line starting with "[" is text.
//   - When an id appears twice the first topic counts; duplicates() names the
//     others so a test can keep the shipped file clean.
//
// Where the file is: a name with a "/" is used as given; a bare name
// ("HELP.HLP") is looked for next to the executable (/proc/self/exe), then in
// the current directory. The file is read at the first lookup after it is named
// and kept; naming it again reads it again.
//
// A missing file or topic is an explicit result, never the last error: help is
// shown between fields and must not disturb an error check.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct HelpTopic {
  std::string id;                  // as written in the file
  std::string title;               // "" when the header has none
  std::vector<std::string> lines;  // the text, tabs expanded, trailing blanks dropped
};

enum class HelpStatus { Found, TopicNotFound, FileNotFound };

struct HelpLookup {
  HelpStatus status = HelpStatus::FileNotFound;
  HelpTopic topic;  // filled when found
  bool found() const { return status == HelpStatus::Found; }
};

class HelpFile {
 public:
  // Reads a help file; false (and an empty help file) when it cannot be read.
  bool load(const std::string& path);
  // Takes the file's text directly.
  void parse(std::string_view text);

  bool loaded() const { return loaded_; }
  const HelpTopic* find(std::string_view id) const;   // nullptr: no such topic
  const std::vector<HelpTopic>& topics() const { return topics_; }  // file order
  const std::vector<std::string>& duplicates() const { return duplicates_; }

 private:
  bool loaded_ = false;
  std::vector<HelpTopic> topics_;
  std::map<std::string, size_t> index_;  // upper-cased id -> topics_ position
  std::vector<std::string> duplicates_;
};

// The directory of the running executable, without a trailing "/"; "" if unknown.
std::string executableDirectory();
// Where a help file name is read from (rule above); the name itself when no
// candidate exists, so a message can show what was looked for.
std::string resolveHelpPath(std::string_view name);

// The program's help file, as the main procedure names it.
void setHelpFile(std::string_view name);
const std::string& helpFilePath();           // resolved path ("" until named)
HelpLookup helpTopic(std::string_view id);   // FileNotFound until named or when unreadable

}  // namespace rt
